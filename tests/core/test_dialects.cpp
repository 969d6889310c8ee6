// What differs between MySQL and SQL Server, checked as text: no SQL Server
// can run here.
#include "core/base/errors.h"
#include "core/base/text/dates.h"
#include "core/base/text/windows1252.h"
#include "core/db/connection.h"
#include "core/db/dialect.h"
#include "core/db/server_lock.h"
#include "core/review/summary_query.h"
#include "core/schema/creation_scripts.h"
#include "core/schema/schema_statements.h"
#include "core/users/account_statements.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace quarvo;

namespace {

// Names keep the order of the commands, so comparing two results checks creation order as well as
// the set of tables.
QStringList tabelasCriadas(const QStringList& comandos)
{
    QStringList tabelas;
    static const QRegularExpression cria(QStringLiteral(R"(^CREATE TABLE (\w+) \()"));
    for (const QString& c : comandos)
        if (const auto m = cria.match(c); m.hasMatch())
            tabelas.append(m.captured(1));
    return tabelas;
}

// Gives the whole first matching command, or an empty string when no command creates the table, so
// an EXPECT_TRUE on its contents then fails.
QString definicaoDe(const QStringList& comandos, const QString& tabela)
{
    // The blank and parenthesis close the name: asking for tbcoleta must not return a longer name
    // such as tbcoletaarquivo.
    for (const QString& c : comandos)
        if (c.startsWith(QStringLiteral("CREATE TABLE %1 (").arg(tabela)))
            return c;
    return {};
}

// The scripts are compared by position: 32 tables, then seven further commands at indexes 32 to
// 38. A table added to one server's script has to be added to the other at the same place, and the
// numbers here changed with it.
TEST(ScriptsDeCriacao, MesmasTabelasELinhasIniciaisNosDoisServidores)
{
    const QStringList mysql = dividirScript(scriptCriacao(TipoBanco::MySQL));
    const QStringList sqlServer = dividirScript(scriptCriacao(TipoBanco::SqlServer));
    EXPECT_EQ(mysql.size(), 32 + 7);
    EXPECT_EQ(sqlServer.size(), 32 + 7);
    EXPECT_EQ(tabelasCriadas(mysql).size(), 32);
    EXPECT_EQ(tabelasCriadas(mysql), tabelasCriadas(sqlServer));
    EXPECT_FALSE(tabelasCriadas(mysql).contains(QStringLiteral("tbversao")));
    // Indexes 32 to 36; with 37 and the last one, 38, compared below, all seven commands after the
    // tables are covered.
    EXPECT_EQ(mysql.mid(32, 5), sqlServer.mid(32, 5));
    EXPECT_EQ(mysql.last(), sqlServer.last());
    EXPECT_EQ(mysql.last(), QStringLiteral("insert into tbusuarioempresa (idunidade, idempresa, login) values (1,1,'ADMINISTRADOR')"));
    // The initial password's digest is bound, computed by the program.
    EXPECT_TRUE(mysql[37].endsWith(QStringLiteral(", :senhainicial)")));
    EXPECT_EQ(mysql[37], sqlServer[37]);
    for (const QStringList* script : {&mysql, &sqlServer})
        for (const QString& c : *script)
            EXPECT_FALSE(c.contains(QStringLiteral("BORLAVEX"))) << "the initial password is a setting, not script text";
}

// Each spelling must stand in one script and be missing from the other. The search is literal, so
// case and blanks count, as in decimal(10, 2).
TEST(ScriptsDeCriacao, TiposDeCadaServidor)
{
    const QString mysql = scriptCriacao(TipoBanco::MySQL);
    const QString sqlServer = scriptCriacao(TipoBanco::SqlServer);
    for (const char* so : {"AUTO_INCREMENT", "enum('S','N')", "longblob", "senha text NOT NULL", "int(11)"}) {
        EXPECT_TRUE(mysql.contains(QString::fromLatin1(so))) << so;
        EXPECT_FALSE(sqlServer.contains(QString::fromLatin1(so))) << so;
    }
    for (const char* so : {"IDENTITY(1,1)", "logomarca image", "varchar(max)", "decimal(10, 2)", "decimal(18, 2)",
                           "CONSTRAINT DF__tbcompart__nomec__145C0A3F DEFAULT (NULL)"}) {
        EXPECT_TRUE(sqlServer.contains(QString::fromLatin1(so))) << so;
        EXPECT_FALSE(mysql.contains(QString::fromLatin1(so))) << so;
    }
    // tbcidade, tbempresa, tbunidade, tbmapaaponta, tbgrupomapa, tbcoleta, tbtrocakmhora
    EXPECT_EQ(sqlServer.count(QStringLiteral("IDENTITY(1,1)")), 7);
    EXPECT_EQ(mysql.count(QStringLiteral("AUTO_INCREMENT")), 7);

    // Split so that each check looks inside one table; in the whole script another table's column
    // could satisfy it.
    const QStringList s = dividirScript(sqlServer);
    // The line break and two blanks make this a check of column order: idunidade has to come right
    // after idempresa.
    EXPECT_TRUE(definicaoDe(s, QStringLiteral("tbunidade")).contains(QStringLiteral("idempresa int NOT NULL,\n  idunidade int IDENTITY")));
    EXPECT_FALSE(definicaoDe(s, QStringLiteral("tbcoletor")).contains(QStringLiteral("idcentro")));
    EXPECT_TRUE(definicaoDe(s, QStringLiteral("tbcoleta")).contains(QStringLiteral("idtipooleo int NULL,\n  idocorrencia")));
    EXPECT_TRUE(definicaoDe(s, QStringLiteral("tbccombustivel")).contains(QStringLiteral("usuario varchar(12) NOT NULL,\n  tipooleo")));
    EXPECT_TRUE(definicaoDe(s, QStringLiteral("tbempresa")).contains(QStringLiteral("nome varchar(60) NOT NULL")));
    EXPECT_TRUE(definicaoDe(s, QStringLiteral("tbusuario")).contains(QStringLiteral("todosmenus varchar(1) NOT NULL")));
}

TEST(Dialetos, HintsMinusculasELimites)
{
    const Dialeto& my = Dialeto::de(TipoBanco::MySQL);
    const Dialeto& ms = Dialeto::de(TipoBanco::SqlServer);
    EXPECT_EQ(my.hintNolock(), QString());
    EXPECT_EQ(ms.hintNolock(), QStringLiteral(" with (nolock) "));

    const QString sql = QStringLiteral("select * from tbcoletor with (nolock) inner join x WITH (NOLOCK) on 1=1 where idcoletor = :pidcoletor");
    // Only the hint goes, in either case; the blanks around it stay, which is why two of them
    // follow tbcoletor.
    EXPECT_EQ(my.ajustarNolock(sql), QStringLiteral("select * from tbcoletor  inner join x  on 1=1 where idcoletor = :pidcoletor"));
    EXPECT_EQ(ms.ajustarNolock(sql), sql);
    // Parameter names are lowered with the rest, :Plogin to :plogin, so on MySQL a value has to be
    // bound under the lower-case name.
    EXPECT_EQ(my.converterMinusculas(QStringLiteral("Select Idpais FROM tbpais where Login = :Plogin")),
              QStringLiteral("select idpais from tbpais where login = :plogin"));
    EXPECT_EQ(ms.converterMinusculas(QStringLiteral("Select Idpais")), QStringLiteral("Select Idpais"));

    // The argument starts after the word select, because MySQL takes the limit at the very end and
    // SQL Server right behind select; the method therefore writes select itself.
    EXPECT_EQ(my.primeirasLinhas(QStringLiteral("* from tbcoleta order by datahora"), 1),
              QStringLiteral("select * from tbcoleta order by datahora limit 1"));
    EXPECT_EQ(ms.primeirasLinhas(QStringLiteral("* from tbcoleta order by datahora"), 1),
              QStringLiteral("select top 1 * from tbcoleta order by datahora"));

    // Digests of the Windows-1252 bytes, as the servers hash a varchar.
    EXPECT_EQ(my.digestDaSenha(QStringLiteral("ação€")).toString(), QStringLiteral("7013ef700fea8dfe7227293d487d126330d066df"));
    EXPECT_EQ(ms.digestDaSenha(QStringLiteral("BORLAVEX")).toByteArray().toHex(), QByteArray("702a20ec3dd6e5da992f219bccbe6c71"));
    // One byte per character: é gives E9, € gives 80, Ÿ gives 9F, and a character outside the code
    // page becomes a question mark.
    EXPECT_EQ(paraWindows1252(QStringLiteral("aé€Ÿ\u4e2d")), QByteArray("a\xe9\x80\x9f?"));
    EXPECT_EQ(DialetoDoEsquema::de(TipoBanco::SqlServer).consultaExistenciaBanco(),
              QStringLiteral("select name, 1 from sys.databases where name = :nome"))
        << "a whole name, not a prefix";
    EXPECT_EQ(ms.driverQt(), QStringLiteral("QODBC"));
    EXPECT_EQ(ms.maximoParametros(), 2100) << "SQL Server's limit per statement";
}

// db_name() without an argument is the database the connection is using, so a table of the same
// name in another database does not count.
TEST(Dialetos, LarguraDeColunaNoBancoDaConexao)
{
    const Dialeto& ms = Dialeto::de(TipoBanco::SqlServer);
    EXPECT_TRUE(ms.consultaLarguraColuna().contains(QStringLiteral("table_catalog = db_name()")));
}

// A database name cannot be a bound parameter in these commands, so it is pasted into the text. It
// is therefore checked first, with Erro for a refused name, and then quoted in the server's own
// way, backticks or brackets.
TEST(Dialetos, NomesDeBancoSaoValidadosECitados)
{
    const DialetoDoEsquema& my = DialetoDoEsquema::de(TipoBanco::MySQL);
    const DialetoDoEsquema& ms = DialetoDoEsquema::de(TipoBanco::SqlServer);
    EXPECT_EQ(my.comandoCriarBanco(QStringLiteral("aponta_2")), QStringLiteral("create database `aponta_2`"));
    EXPECT_EQ(ms.comandoCriarBanco(QStringLiteral("aponta_2")), QStringLiteral("create database [aponta_2]"));
    EXPECT_EQ(ms.comandoExcluirBanco(QStringLiteral("aponta")), QStringLiteral("drop database [aponta]"));
    for (const char* ruim : {"", "a b", "x`; drop database mysql; --", "a]b", "apontá", "a;b"}) {
        // fromUtf8 keeps á a single letter; read as Latin-1 its two bytes would become two other
        // characters.
        EXPECT_THROW(my.comandoCriarBanco(QString::fromUtf8(ruim)), Erro) << ruim;
        EXPECT_THROW(ms.comandoCriarBanco(QString::fromUtf8(ruim)), Erro) << ruim;
    }
}

// Semicolons separate the attributes, so host and database are wrapped in braces, where a
// semicolon is plain text, and a closing brace inside is doubled: aponta}x becomes {aponta}}x}.
TEST(Dialetos, TextoDeConexaoOdbcNaoAceitaAtributosInjetados)
{
    ParametrosConexao p;
    p.tipo = TipoBanco::SqlServer;
    p.host = QStringLiteral("srv;UID=sa");
    p.banco = QStringLiteral("aponta}x");
    EXPECT_EQ(textoConexaoOdbc(p), QStringLiteral("DRIVER={FreeTDS};SERVER={srv;UID=sa};PORT=1433;DATABASE={aponta}}x};TDS_Version=7.4"));
    // An empty database name drops the whole DATABASE attribute instead of sending empty braces.
    p.banco.clear();
    EXPECT_EQ(textoConexaoOdbc(p), QStringLiteral("DRIVER={FreeTDS};SERVER={srv;UID=sa};PORT=1433;TDS_Version=7.4"));
    p.sslCa = QStringLiteral("/etc/ssl/ca.pem");
    EXPECT_EQ(textoConexaoOdbc(p), QStringLiteral("DRIVER={FreeTDS};SERVER={srv;UID=sa};PORT=1433;Encrypt=yes;TDS_Version=7.4"));
}

TEST(Dialetos, ContasDoSqlServerComoTexto)
{
    const DialetoDeContas& d = DialetoDeContas::de(TipoBanco::SqlServer);
    // One value serves the create and the alter statements. The quote in a'b]c ends up doubled;
    // the bracket stays, since it means nothing inside a string literal.
    const QString senha = d.senhaDaConta(QStringLiteral("a'b]c"));
    // The login comes first because the user is created for it.
    EXPECT_EQ(d.comandosCriarConta(QStringLiteral("maria.s-1"), senha, QStringLiteral("aponta")),
              (QStringList{QStringLiteral("CREATE LOGIN [maria.s-1] WITH PASSWORD = N'a''b]c', DEFAULT_DATABASE = [aponta]"),
                           QStringLiteral("CREATE user [maria.s-1] for login [maria.s-1]")}));
    EXPECT_EQ(d.comandosAlterarSenhaConta(QStringLiteral("maria"), senha),
              QStringList{QStringLiteral("ALTER LOGIN [maria] WITH PASSWORD = N'a''b]c'")});
    // The reverse of creation: the user goes before its login.
    EXPECT_EQ(d.comandosExcluirConta(QStringLiteral("maria")),
              (QStringList{QStringLiteral("DROP USER [maria]"), QStringLiteral("DROP LOGIN [maria]")}));
    // On SQL Server REVOKE takes back denials as well as grants. The lines after the first name
    // the same seven objects as the DENY statements below; one missing here would leave its denial
    // in force.
    EXPECT_EQ(d.comandosRevogarDireitos(QStringLiteral("maria"), QStringLiteral("aponta")),
              (QStringList{QStringLiteral("REVOKE execute, select, insert, update, delete FROM [maria]"),
                           QStringLiteral("REVOKE insert, update, delete ON dbo.tbusuario FROM [maria]"),
                           QStringLiteral("REVOKE insert, update, delete ON dbo.tbusuarioempresa FROM [maria]"),
                           QStringLiteral("REVOKE insert, update, delete ON dbo.tbmenu FROM [maria]"),
                           QStringLiteral("REVOKE insert, update, delete ON dbo.tbversao FROM [maria]"),
                           QStringLiteral("REVOKE insert, update, delete ON dbo.tbcoletaarquivo FROM [maria]"),
                           QStringLiteral("REVOKE insert, update, delete ON dbo.tbcoletaalteracao FROM [maria]"),
                           QStringLiteral("REVOKE select ON dbo.tbusuario (senha) FROM [maria]")}));
    const TabelasDaConta tabelas{{QStringLiteral("tbcoleta"), QStringLiteral("tbusuario")}, {QStringLiteral("login")}};
    // The four flags are, in order: manages users, insert, update, delete. Here false, true,
    // false, true gives insert and delete without update, and the first false brings the DENY
    // lines.
    EXPECT_EQ(d.comandosConcederDireitos(QStringLiteral("maria"), QStringLiteral("aponta"), tabelas, false, true, false, true),
              (QStringList{QStringLiteral("GRANT execute, select, insert, delete to [maria]"),
                           QStringLiteral("DENY insert, update, delete ON dbo.tbusuario TO [maria]"),
                           QStringLiteral("DENY insert, update, delete ON dbo.tbusuarioempresa TO [maria]"),
                           QStringLiteral("DENY insert, update, delete ON dbo.tbmenu TO [maria]"),
                           QStringLiteral("DENY insert, update, delete ON dbo.tbversao TO [maria]"),
                           QStringLiteral("DENY insert, update, delete ON dbo.tbcoletaarquivo TO [maria]"),
                           QStringLiteral("DENY insert, update, delete ON dbo.tbcoletaalteracao TO [maria]"),
                           QStringLiteral("DENY select ON dbo.tbusuario (senha) TO [maria]")}))
        << "DENY overrides the database-wide grant";
    EXPECT_EQ(d.comandosConcederDireitos(QStringLiteral("maria"), QStringLiteral("aponta"), tabelas, true, true, true, true),
              QStringList{QStringLiteral("GRANT execute, select, insert, update, delete to [maria]")})
        << "who manages users keeps the users' tables";
    for (const char* ruim : {"o'brien", "a]b", "com espaco", "", "x;drop"})
        EXPECT_THROW(d.comandosCriarConta(QString::fromLatin1(ruim), senha, QStringLiteral("aponta")), Erro) << ruim;
}

// MySQL has no "all tables but": a user who does not manage users gets
// each data table, the users' tables to read, and tbusuario without senha.
TEST(Dialetos, DireitosDaContaMySqlTabelaATabela)
{
    const DialetoDeContas& d = DialetoDeContas::de(TipoBanco::MySQL);
    // tbusuario and tbmenu are in the list too: they must not get the update right that tbcoleta
    // gets below.
    const TabelasDaConta tabelas{{QStringLiteral("tbcoleta"), QStringLiteral("tbusuario"), QStringLiteral("tbmenu")},
                                 {QStringLiteral("login"), QStringLiteral("nomeusuario")}};
    const QStringList c = d.comandosConcederDireitos(QStringLiteral("maria"), QStringLiteral("aponta"), tabelas, false, false, true, false);
    // The five statements for host '%'. tbusuarioempresa appears though the list lacks it, and
    // tbusuario is opened column by column, which leaves senha out.
    EXPECT_EQ(c.mid(0, 5),
              (QStringList{QStringLiteral("GRANT execute on `aponta`.* to 'maria'@'%'"),
                           QStringLiteral("GRANT select, update on `aponta`.`tbcoleta` to 'maria'@'%'"),
                           QStringLiteral("GRANT select on `aponta`.tbusuarioempresa to 'maria'@'%'"),
                           QStringLiteral("GRANT select on `aponta`.tbmenu to 'maria'@'%'"),
                           QStringLiteral("GRANT select (`login`, `nomeusuario`) on `aponta`.tbusuario to 'maria'@'%'")}));
    // MySQL treats 'maria'@'%' and 'maria'@'localhost' as two accounts, so the five grants are
    // needed twice.
    EXPECT_EQ(c.size(), 10) << "and the same from localhost";
    EXPECT_FALSE(c.join(QString()).contains(QStringLiteral("grant option"), Qt::CaseInsensitive));
    EXPECT_EQ(d.comandosConcederDireitos(QStringLiteral("maria"), QStringLiteral("aponta"), tabelas, true, false, false, false).value(0),
              QStringLiteral("GRANT ALL PRIVILEGES on `aponta`.* to 'maria'@'%' WITH GRANT OPTION"))
        << "the database only, never the whole server";
    // A backtick would close the quoted table name, so the name is refused.
    const TabelasDaConta ruim{{QStringLiteral("tb`x")}, {}};
    EXPECT_THROW(d.comandosConcederDireitos(QStringLiteral("maria"), QStringLiteral("aponta"), ruim, false, false, false, false), Erro);
}

// Commit or rollback frees a lock owned by the transaction, so the caller must have a transaction
// open when asking for it, and there is no release statement to run.
TEST(Dialetos, TravaDoSqlServerPertenceATransacao)
{
    const Dialeto& d = Dialeto::de(TipoBanco::SqlServer);
    EXPECT_TRUE(d.consultaObterTrava().contains(QStringLiteral("@LockOwner = 'Transaction'")));
    EXPECT_TRUE(d.consultaObterTrava().contains(QStringLiteral("@Resource = :nome")));
    EXPECT_TRUE(d.consultaLiberarTrava().isEmpty()) << "ends with the transaction";
}

// MySQL's savepoints are released; SQL Server's have no release and end
// with the transaction.
TEST(Dialetos, PontosDeRetornoDasGuardasInternas)
{
    const Dialeto& m = Dialeto::de(TipoBanco::MySQL);
    const Dialeto& s = Dialeto::de(TipoBanco::SqlServer);
    const QString p = QStringLiteral("quarvo_ponto_2");
    EXPECT_EQ(QStringList({m.comandoCriarPonto(p), m.comandoVoltarAoPonto(p), m.comandoLiberarPonto(p)}),
              QStringList({QStringLiteral("SAVEPOINT quarvo_ponto_2"), QStringLiteral("ROLLBACK TO SAVEPOINT quarvo_ponto_2"),
                           QStringLiteral("RELEASE SAVEPOINT quarvo_ponto_2")}));
    // The name is what limits SQL Server's rollback to the savepoint; ROLLBACK TRANSACTION without
    // one undoes the whole transaction.
    EXPECT_EQ(QStringList({s.comandoCriarPonto(p), s.comandoVoltarAoPonto(p), s.comandoLiberarPonto(p)}),
              QStringList({QStringLiteral("SAVE TRANSACTION quarvo_ponto_2"), QStringLiteral("ROLLBACK TRANSACTION quarvo_ponto_2"), QString()}));
}

// The ODBC driver joins the codes of a refusal's diagnostic records.
TEST(Dialetos, CodigosDeErroDoServidorMesmoQuandoVemVarios)
{
    const Dialeto& s = Dialeto::de(TipoBanco::SqlServer);
    const Dialeto& m = Dialeto::de(TipoBanco::MySQL);
    // Both 2627 and 2601 mean a duplicate key, and either may stand before or after another code
    // such as 3621.
    EXPECT_TRUE(s.chaveDuplicada(QStringLiteral("2627;3621")));
    EXPECT_TRUE(s.chaveDuplicada(QStringLiteral("3621;2601")));
    EXPECT_TRUE(DialetoDeContas::de(TipoBanco::SqlServer).contaJaExiste(QStringLiteral("15025")));
    EXPECT_TRUE(DialetoDeContas::de(TipoBanco::SqlServer).contaNaoExiste(QStringLiteral("3701;15151")));
    // Codes are compared whole: 26270 begins with 2627 but is another error.
    EXPECT_FALSE(s.chaveDuplicada(QStringLiteral("26270;3621")));
    EXPECT_FALSE(s.chaveDuplicada(QString()));
    EXPECT_TRUE(m.chaveDuplicada(QStringLiteral("1062")));
    EXPECT_FALSE(m.chaveDuplicada(QStringLiteral("1064")));
}

// MySQL takes lock names of up to 64 characters. Longer ones must be shortened without two
// different locks ending up under one name.
TEST(TravaDoServidor, NomeDeAte64CaracteresMesmoComBancoDeNomeLongo)
{
    EXPECT_EQ(nomeDaTravaDoServidor(QStringLiteral("quarvo"), QStringLiteral("consistencia"), 1), QStringLiteral("quarvo.quarvo.consistencia.1"))
        << "the names older versions take stay as they were";
    // Written out, the name would take 91 characters: 7 for "quarvo.", 60 for the database, 1 for
    // the dot, 21 for the purpose and 2 for ".1". Cut at 64, the three names below would all be
    // the same.
    const QString longo = QString(60, QLatin1Char('b'));
    const QString a = nomeDaTravaDoServidor(longo, QStringLiteral("importacao-coletor123"), 1);
    EXPECT_LE(a.size(), 64);
    // Equal input must give equal names, or two programs would take different locks and not wait
    // for each other.
    EXPECT_EQ(a, nomeDaTravaDoServidor(longo, QStringLiteral("importacao-coletor123"), 1));
    EXPECT_NE(a, nomeDaTravaDoServidor(longo, QStringLiteral("importacao-coletor124"), 1));
    EXPECT_NE(a, nomeDaTravaDoServidor(longo, QStringLiteral("importacao-coletor123"), 2));
}

// The digest goes into the statement ready-made. Each of the two host entries, '%' and localhost,
// has a password of its own, hence two statements.
TEST(Dialetos, HashDaContaMySqlCalculadoNoPrograma)
{
    const DialetoDeContas& d = DialetoDeContas::de(TipoBanco::MySQL);
    const QStringList c = d.comandosAlterarSenhaConta(QStringLiteral("maria"), d.senhaDaConta(QStringLiteral("x")));
    ASSERT_EQ(c.size(), 2);
    EXPECT_TRUE(c[0].startsWith(QStringLiteral("SET PASSWORD FOR 'maria'@'%' = '*")));
    EXPECT_TRUE(c[1].startsWith(QStringLiteral("SET PASSWORD FOR 'maria'@'localhost' = '*")));
    EXPECT_FALSE(c.join(QString()).contains(QStringLiteral("'x'"))) << "no clear password in a statement";
}

TEST(Dialetos, ResumoDaRevisaoNosDoisServidoresComChavesLigadas)
{
    FiltrosRevisao filtros;
    // Pasted into a quoted list, this key would close its literal and add a condition; bound, it
    // is just an odd vehicle key.
    const QString malicioso = QStringLiteral("V1') or 1=1 --");
    filtros[int(DimensaoFiltro::Veiculo)] = {malicioso, QStringLiteral("V2")};
    const SelecaoResumo selecao = SelecaoResumo::filtrada(QDate(2026, 3, 1), QDate(2026, 3, 31), filtros);
    const ConsultaResumo sqlServer = montarConsultaResumo(selecao, Dialeto::de(TipoBanco::SqlServer), 7);
    const ConsultaResumo mySql = montarConsultaResumo(selecao, Dialeto::de(TipoBanco::MySQL), 7);
    for (const ConsultaResumo* c : {&sqlServer, &mySql}) {
        EXPECT_FALSE(c->sql.contains(malicioso)) << "keys are bound, never pasted";
        EXPECT_EQ(c->parametros.value(QStringLiteral("filtro0_0")).toString(), malicioso);
        // The start is included and the end is not, so a record exactly at :dfim is outside the
        // range.
        EXPECT_TRUE(c->sql.contains(QStringLiteral("tbcoleta.datahora >= :dini and tbcoleta.datahora < :dfim")));
        // A value bound without a placeholder in the text would not match the statement, so each
        // key is looked up in it.
        for (auto it = c->parametros.cbegin(); it != c->parametros.cend(); ++it)
            EXPECT_TRUE(c->sql.contains(QLatin1Char(':') + it.key())) << it.key().toStdString();
    }
    // hodometro holds text, so it is trimmed and converted. The pattern checked next accepts text
    // with no character other than a digit.
    EXPECT_TRUE(sqlServer.sql.contains(QStringLiteral("convert(int, ltrim(rtrim(tbcoleta.hodometro)))")));
    EXPECT_TRUE(sqlServer.sql.contains(QStringLiteral("not like '%[^0-9]%'")));
    EXPECT_TRUE(sqlServer.sql.contains(QStringLiteral("tbhmecanica with (nolock)")));
    EXPECT_FALSE(sqlServer.sql.contains(QStringLiteral("regexp")));
    // One to nine digits: the largest, 999999999, still fits a signed 32-bit integer.
    EXPECT_TRUE(mySql.sql.contains(QStringLiteral("regexp '^[0-9]{1,9}$'")));
    EXPECT_FALSE(mySql.sql.contains(QStringLiteral("nolock")));
}

TEST(SubstituirTexto, SubstituiSemDiferenciarMaiusculas)
{
    EXPECT_EQ(SubstituirTexto(QStringLiteral("with (nolock)"), QString(), QStringLiteral("a WITH (NoLock) b with (nolock)")),
              QStringLiteral("a  b "));
    // Read from the left: a stays, Ab becomes X, B stays, ab becomes X.
    EXPECT_EQ(SubstituirTexto(QStringLiteral("ab"), QStringLiteral("X"), QStringLiteral("aAbBab")), QStringLiteral("aXBX"));
    EXPECT_EQ(SubstituirTexto(QStringLiteral("zz"), QStringLiteral("X"), QStringLiteral("abc")), QStringLiteral("abc"));
}

} // namespace

namespace {

// The number holds year, month, day, hour, minute and second as decimal digits: 20260302063007 is
// 2 March 2026, 06:30:07.
TEST(Momentos, DigitosDoServidorViramDataHoraSemFuso)
{
    const QDateTime m = momentoDosDigitos(20260302063007);
    EXPECT_EQ(m.date(), QDate(2026, 3, 2));
    EXPECT_EQ(m.time(), QTime(6, 30, 7));
    EXPECT_LT(m, momentoDosDigitos(20260302063008));
    EXPECT_EQ(meiaNoiteNaive(QDate(2026, 3, 2)), momentoDosDigitos(20260302000000));
    EXPECT_FALSE(momentoDosDigitos(0).isValid()) << "a missing moment";
    EXPECT_EQ(m.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), QStringLiteral("2026-03-02 06:30:07")) << "written back as read";
}

} // namespace
