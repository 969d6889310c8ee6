// Creating, completing and upgrading a database on the real MariaDB server.
#include "tests/core/query_rows.h"
#include "tests/core/test_database.h"

#include "core/base/errors.h"
#include "core/config/system_ini.h"
#include "core/config/system_setup.h"
#include "core/schema/schema_version.h"
#include "core/session.h"

#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <thread>

using namespace quarvo;

namespace {

// Every table after creation and the upgrade, as the server reports its
// columns: name, type, and "NN" for NOT NULL.
const char EsquemaEsperado[] = R"(
tbpais: Idpais varchar(3) NN, nome varchar(35) NN
tbestado: Idpais varchar(3) NN, idestado varchar(2) NN, nome varchar(40) NN
tbcidade: idcidade int(11) NN, idestado varchar(2) NN, Idpais varchar(3) NN, nomecidade varchar(50) NN
tbempresa: idempresa int(11) NN, nome varchar(60), endereco varchar(40), bairro varchar(35), cep varchar(8), ie varchar(20), telefone1 varchar(10), cnpj varchar(18), telefone2 varchar(10), idcidade int(11) NN, homepage varchar(40), email varchar(40), logomarca longblob, tipo int(11)
tbunidade: idunidade int(11) NN, idempresa int(11) NN, nomeunidade varchar(45) NN, idcentro varchar(4)
tbusuario: login varchar(20) NN, idempresa int(11) NN, senha text NN, nomeusuario varchar(45) NN, opincluir varchar(1), email varchar(100), opalterar varchar(1), telefone varchar(10), ramal varchar(7), opexcluir varchar(1), celular varchar(10), opimprimir varchar(1), ativo varchar(1), acessointegral varchar(1), todosmenus varchar(1), todasoperacoes varchar(1), criarusuario varchar(1), datacriacao datetime, logincriacao varchar(10), exportaabastecimento varchar(1), exportahoramecanica varchar(1), exportaproducao varchar(1)
tbusuarioempresa: idunidade int(11) NN, idempresa int(11) NN, login varchar(20) NN
tbmenu: login varchar(20) NN, nomemenu varchar(200) NN, descricao varchar(200), Itemacesso varchar(1) NN, opincluir varchar(1) NN, opalterar varchar(1) NN, opexcluir varchar(1) NN, opimprimir varchar(1) NN, Usuarioliberacao varchar(20) NN, Datalib datetime NN, idempresa int(11) NN
tbapontador: idapontador varchar(12) NN, nome varchar(50), tipo varchar(12), idunidade int(10), ibutton12 varchar(12)
tbveiculo: idveiculo char(12) NN, idtipoveiculo int(11), formapropriedade varchar(2), nomeveiculo varchar(30), codigo int(11), idunidade int(11), ibutton12 varchar(12)
tbtipoveiculo: idtipoveiculo int(11) NN, descricao varchar(35), tipoveiculo varchar(50), idunidade int(11)
tboperacao: idoperacao int(10) NN, descricao varchar(40), idunidade int(10), fator int(11)
tbtipoabastece: idabastece int(10) NN, descricao varchar(35), idunidade int(10)
tbtipomaterial: idtipomaterial int(10) NN, descricao varchar(70), idunidade int(10)
tbtipomaterialabastece: idtipomaterialabastece int(10) NN, descricao varchar(70), codigomaterial varchar(50), idunidade int(10)
tbtipooleo: idtipooleo int(11) NN, descricao varchar(40), idunidade int(11), codigosap varchar(20)
tblocaloperacao: idlocal int(10) NN, nomelocal varchar(35), idunidade int(10)
tbcompartimento: idcompartimento int(11) NN, nomecompartimento varchar(45), idunidade int(11), capacidade varchar(5)
tbdiagrama: codarg varchar(20) NN, descricao varchar(50), codkelv int(10), idunidade int(10)
tbocorrencia: idocorrencia int(11) NN, idunidade int(11) NN, descricao varchar(50)
tbcoletor: idcoletor int(11) NN, descricao varchar(40), idgrupomapa int(11), idunidade int(11) NN, iddeposito varchar(4), idcentro varchar(4)
tbresponsavel: idcoletor int(11) NN, idapontador varchar(12) NN
tbmapa: idmapa int(10) NN, descricao varchar(50), tipomapa varchar(20), idunidade int(10)
tbmapaaponta: idmapaaponta int(10) NN, idmapa int(10), ordem int(10), origemcoletor char(1), mensagem varchar(8), origemdados int(10), idunidade int(10)
tbgrupomapa: idgrupomapa int(10) NN, descricao varchar(50), idunidade int(10)
tbgrupomapaitens: idgrupomapa int(10) NN, idmapa int(10) NN, idunidade int(11)
tbcoleta: idcoleta int(11) NN, tipocoleta char(2), idmapa int(11), idcoletor int(11), datahora datetime, datahoracoleta datetime, aprovado char(1), consistenciaok char(1), valor varchar(10), quantidade varchar(10), hodometro varchar(10), idveiculocarga varchar(12), codarg varchar(20), idtipomaterial int(11), idlocal int(11), idoperacao int(11), idabastece int(11), idtipoabastece int(11), idcompartimento int(11), idocorrencia int(11), idveiculo varchar(12), idapontador varchar(12), idmotorista varchar(12), idoperador varchar(12), idlubrificador varchar(12), idcarreteiro varchar(12), idmecanico varchar(12), idunidade int(11), idtipooleo int(11), idit int(11), idft int(11), ignorado char(1)
tbconsistencia: idcoleta int(11) NN, consistencia varchar(100) NN
tbtrocakmhora: idtrocakmhora int(11) NN, idveiculo varchar(12), datatroca datetime, valoranterior int(11), novovalor int(11), login varchar(20), motivo varchar(200), datahoralancamento datetime
tbhproducao: idequipamento varchar(18) NN, dtapontamento datetime NN, posicao decimal(10,2), valorKMhora decimal(10,2), diagrama varchar(20) NN, statusaprovado enum('S','N') NN, statusSap enum('S','N','E') NN, usuario varchar(50) NN, motivo varchar(100), idapontamento int(11)
tbccombustivel: idequipamento varchar(18) NN, dtapontamento datetime NN, iddeposito varchar(4), compartimento varchar(250) NN, valorabastecido decimal(18,0) NN, tipooperacao varchar(2) NN, diagrama varchar(20), statusaprovado enum('S','N') NN, statussap char(1) NN, tipooleo varchar(20), usuario varchar(50) NN, motivo varchar(100), idapontamento int(11)
tbhmecanica: idcentro varchar(4) NN, dtapontamento datetime NN, idequipamento varchar(18) NN, horaapurada decimal(10,2) NN, statusaprovado enum('S','N') NN, statussap enum('S','N','E') NN, usuario varchar(50) NN, motivo varchar(100), idapontamento int(11)
tbversao: idversao int(11) NN, datahora datetime
tbcoletaalteracao: idalteracao int(11) NN, idcoleta int(11) NN, datahora datetime NN, login varchar(20), coluna varchar(30) NN, valoranterior varchar(50), valornovo varchar(50)
tbcoletaarquivo: idarquivo int(11) NN, digest char(64) NN, idunidade int(11), idcoletor int(11), datahora datetime NN, registros int(11), arquivo varchar(255)
)";

// Turns the literal above into a map from table name to its columns, in the same text form
// esquemaDoServidor builds, so the two can be compared as strings. A column list keeps its order,
// because that order is part of what the test checks.
QMap<QString, QStringList> esquemaEsperado()
{
    QMap<QString, QStringList> tabelas;
    // The raw string starts and ends with a line break, so splitting it gives an empty piece at
    // each end; without SkipEmptyParts these would become a table with an empty name.
    for (const QString& linha : QString::fromLatin1(EsquemaEsperado).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // The name is what stands before the first colon. For "tbestado: Idpais varchar(3) NN,
        // ..." that is "tbestado", and the rest of the line holds the columns.
        const QString tabela = linha.section(QLatin1Char(':'), 0, 0);
        // The separator is a comma followed by a space. Types such as decimal(10,2) and
        // enum('S','N') have commas without a space and so stay whole; a space typed inside a type
        // would cut the column in two.
        for (const QString& coluna : linha.section(QLatin1Char(':'), 1).split(QStringLiteral(", ")))
            tabelas[tabela].append(coluna.trimmed());
    }
    return tabelas;
}

// Reads the columns of the connection's current database and writes each as "name type", with "
// NN" added for NOT NULL. The letter case of names is kept as the server reports it, so a column
// created as idpais instead of Idpais counts as a difference.
QMap<QString, QStringList> esquemaDoServidor(Conexao& conexao)
{
    QMap<QString, QStringList> tabelas;
    // Limiting the query to database() keeps out tables of the same name in other databases on the
    // server. Ordering by ordinal_position gives the columns in table order; the order of the
    // tables does not matter, since QMap sorts its keys.
    QSqlQuery q = conexao.executar(QStringLiteral("select table_name, column_name, column_type, is_nullable from information_schema.columns "
                                                  "where table_schema = database() order by table_name, ordinal_position"));
    while (q.next()) {
        QString coluna = q.value(1).toString() + QLatin1Char(' ') + q.value(2).toString();
        if (q.value(3).toString() == QLatin1String("NO"))
            coluna += QStringLiteral(" NN");
        tabelas[q.value(0).toString()].append(coluna);
    }
    return tabelas;
}

// Gives the first column of the first row, or an invalid QVariant when there is no row. An invalid
// value becomes 0 with toInt() and an empty text with toString(), so a check that expects 0 cannot
// tell "no row" from a count of zero.
QVariant escalar(Conexao& conexao, const QString& sql)
{
    QSqlQuery q = conexao.executar(sql);
    return q.next() ? q.value(0) : QVariant();
}

// GoogleTest builds a new fixture for each test, so no test sees another's settings or connection.
// The order of the members matters: ini is opened in the folder of pasta and must come after it,
// and conexao, declared last, is destroyed first, while banco and its administrator connection
// still exist.
class Esquema : public ::testing::Test {
protected:
    BancoDeTeste banco;
    QTemporaryDir pasta;
    ArquivoIni ini = abrirSistemaIni(pasta.path());
    SessaoAtual sessao;
    Conexao conexao{QStringLiteral("teste_esquema")};

    // Returns a new value at each call, so a test can change one field of its copy and leave valid
    // options for a later configurar().
    OpcoesConfiguracao opcoes() const { return opcoesDeTeste(banco.nome()); }
    void configurar() { ConfigurarSistema(opcoes(), conexao, ini, sessao); }
    // Counts the rows of tbversao; it does not give the version number. A result of 1 after
    // several upgrades means that none of them recorded the version again.
    int versoes() { return escalar(conexao, QStringLiteral("select count(*) from tbversao")).toInt(); }
};

// Takes a database from nothing through configuration and upgrade, then compares the tables and
// columns with the list and checks the initial rows. Both steps are needed, because the history of
// corrections and the imported files are not among the creation script's tables.
TEST_F(Esquema, BancoNovoTemAs33TabelasOHistoricoAsLinhasIniciaisEOAdministrador)
{
    configurar();
    // The returned list holds the notices for the user. An empty one means that the upgrade ran
    // and had nothing to report.
    EXPECT_EQ(AtualizarVersaoBanco(conexao), QStringList());

    const QMap<QString, QStringList> esperado = esquemaEsperado();
    // A fatal check on the literal itself: if a table were lost from the text, the comparisons
    // below would be made against an incomplete list.
    ASSERT_EQ(esperado.size(), 35) << "the creation script's 33, the history of corrections and the imported files";
    const QMap<QString, QStringList> servidor = esquemaDoServidor(conexao);
    // Comparing the joined names shows a missing or extra table by name. Both lists come from QMap
    // keys and are already in the same order.
    EXPECT_EQ(servidor.keys().join(QLatin1Char(' ')).toStdString(), esperado.keys().join(QLatin1Char(' ')).toStdString());
    // Walks the expected tables. One that the server lacks gives an empty list from value() and so
    // fails with its name, without stopping the others.
    for (auto it = esperado.cbegin(); it != esperado.cend(); ++it)
        EXPECT_EQ(servidor.value(it.key()).join(QStringLiteral(", ")).toStdString(), it.value().join(QStringLiteral(", ")).toStdString())
            << it.key().toStdString();

    struct Linha {
        const char* sql;
        const char* valor;
    };
    // concat gives NULL when one of its arguments is NULL, so an empty column would spoil the
    // whole text. concat_ws skips NULL arguments instead, which is why the last query needs
    // ifnull: without it, a NULL exportaproducao would vanish from the text unnoticed.
    const Linha linhas[] = {
        {"select concat(idpais, '|', nome) from tbpais", "BRA|Brasil"},
        {"select concat(idpais, '|', idestado, '|', nome) from tbestado", "BRA|MG|Minas Gerais"},
        {"select concat(idcidade, '|', idestado, '|', idpais, '|', nomecidade) from tbcidade", "1|MG|BRA|Belo Horizonte"},
        {"select concat(idempresa, '|', nome, '|', idcidade) from tbempresa", "1|Empresa inicial|1"},
        {"select concat(idunidade, '|', idempresa, '|', nomeunidade) from tbunidade", "1|1|Unidade inicial"},
        {"select concat(idunidade, '|', idempresa, '|', login) from tbusuarioempresa", "1|1|ADMINISTRADOR"},
        {"select concat_ws('|', login, idempresa, nomeusuario, acessointegral, todosmenus, criarusuario, todasoperacoes, "
         "opincluir, opalterar, opexcluir, opimprimir, ativo, ifnull(exportaproducao, 'nulo')) from tbusuario",
         "ADMINISTRADOR|1|Administrador|S|S|S|S|S|S|S|S|S|nulo"},
    };
    // Each query is used twice: for the values of the row and, through its table name, to prove
    // that the row is the only one.
    for (const Linha& l : linhas) {
        EXPECT_EQ(escalar(conexao, QString::fromLatin1(l.sql)).toString(), QString::fromLatin1(l.valor)) << l.sql;
        // Takes what follows " from ", for example "tbpais" out of the first query. This works
        // while a query names one table and has no where clause or second " from ".
        const QString tabela = QString::fromLatin1(l.sql).section(QStringLiteral(" from "), 1);
        EXPECT_EQ(escalar(conexao, QStringLiteral("select count(*) from ") + tabela).toInt(), 1) << l.sql;
    }
    // The server does the comparison and returns 1 for equal, so the stored hash never has to be
    // read by the test.
    EXPECT_EQ(escalar(conexao, QStringLiteral("select senha = SHA1('BORLAVEX') from tbusuario")).toInt(), 1);
    // SHA1() returns 40 hexadecimal digits. A hash stored as its 20 raw bytes, or the password as
    // typed, would not have this length.
    EXPECT_EQ(escalar(conexao, QStringLiteral("select length(senha) from tbusuario")).toInt(), 40);
    EXPECT_EQ(versoes(), 1);
    EXPECT_EQ(escalar(conexao, QStringLiteral("select idversao from tbversao")).toInt(), 1);
}

// Checks the settings in two ways: read back through lerConfiguracaoBanco, and key by key in the
// BANCO section, which also covers keys whose value is not compared here.
TEST_F(Esquema, ConfiguracaoGravaAsSeteChavesSoNoFim)
{
    configurar();
    const ConfiguracaoBanco lida = lerConfiguracaoBanco(ini);
    EXPECT_EQ(lida.banco, banco.nome());
    EXPECT_EQ(lida.porta, servidorDeTeste().porta);
    EXPECT_EQ(lida.usuario, servidorDeTeste().usuario);
    EXPECT_EQ(lida.senha, servidorDeTeste().senha);
    for (const char* chave : {"database", "PORTA", "hostname", "qualbanco", "user", "senha", "mascarado"})
        EXPECT_TRUE(ini.existe(QStringLiteral("BANCO"), QString::fromLatin1(chave))) << chave;
    EXPECT_EQ(sessao.Banco, banco.nome());
    EXPECT_TRUE(conexao.aberta());

    // A second configuration finds the database and creates nothing.
    conexao.executarDireto(QStringLiteral("insert into tbpais (idpais, nome) values ('ARG', 'Argentina')"));
    // The extra country was inserted beforehand, so the count tells the outcomes apart: 2 is
    // Brasil plus Argentina, left as they were. A database created anew would give 1.
    configurar();
    EXPECT_EQ(escalar(conexao, QStringLiteral("select count(*) from tbpais")).toInt(), 2);
}

// Runs one wrong setting at a time and requires an error that names the cause, no settings file
// and, at the end, no database.
TEST_F(Esquema, ConfiguracaoQueFalhaNaoGravaNada)
{
    // One case: a label for the failure message, the change that makes valid options wrong, and a
    // piece of the expected message. Only a piece is given because server messages carry details
    // such as the account and host.
    struct Caso {
        const char* nome;
        std::function<void(OpcoesConfiguracao&)> alterar;
        const char* trecho;
    };
    // The first three cases expect words of the server or its client library, the others the
    // program's own messages. "33o6" has a letter o in place of the zero, and 70000 is a number
    // but lies above 65535, the last TCP port.
    const Caso casos[] = {
        {"password", [](OpcoesConfiguracao& o) { o.senha = QStringLiteral("errada"); }, "Access denied"},
        {"user", [](OpcoesConfiguracao& o) { o.usuario = QStringLiteral("ninguem"); }, "Access denied"},
        {"closed port", [](OpcoesConfiguracao& o) { o.porta = QStringLiteral("1"); }, "connect"},
        {"port not a number", [](OpcoesConfiguracao& o) { o.porta = QStringLiteral("33o6"); }, "A porta deve ser um número inteiro de 1 a 65535."},
        {"port out of range", [](OpcoesConfiguracao& o) { o.porta = QStringLiteral("70000"); }, "A porta deve ser um número inteiro de 1 a 65535."},
        {"empty account", [](OpcoesConfiguracao& o) { o.usuario = QStringLiteral("  "); }, "Informe a conta (usuário) e a senha do servidor"},
        {"unsafe name", [](OpcoesConfiguracao& o) { o.banco = QStringLiteral("x`; drop database mysql"); }, "inválido"},
        {"empty name", [](OpcoesConfiguracao& o) { o.banco.clear(); }, "inválido"},
    };
    for (const Caso& c : casos) {
        // Starts again from valid options in each round, so a change made by one case cannot hide
        // or cause the error of the next.
        OpcoesConfiguracao o = opcoes();
        c.alterar(o);
        try {
            ConfigurarSistema(o, conexao, ini, sessao);
            ADD_FAILURE() << c.nome << ": accepted";
        } catch (const Erro& e) {
            // Compared without regard to case. The handler takes Erro, so an exception of an
            // unrelated type would leave the loop and fail the test.
            EXPECT_TRUE(e.mensagem().contains(QString::fromUtf8(c.trecho), Qt::CaseInsensitive)) << c.nome << ": " << e.mensagem().toStdString();
        }
        // Checked after each case, not once at the end, so the failure names the case that wrote
        // the file. The cases share one path, and a file left by one would also fail those after
        // it.
        EXPECT_FALSE(QFile::exists(ini.caminho())) << c.nome;
    }
    // Asked through the administrator connection, because none of the attempts is expected to
    // leave conexao usable. The count must be 0, which toBool() turns into false.
    EXPECT_FALSE(escalar(banco.admin(), QStringLiteral("select count(*) from information_schema.schemata where schema_name = '%1'").arg(banco.nome()))
                     .toBool());
}

TEST_F(Esquema, CriacaoInterrompidaECompletadaNaProximaConfiguracao)
{
    // An account that may create databases and tables but not insert rows:
    // the creation script stops at its first initial row.
    const QString conta = QStringLiteral("limitado_") + banco.nome().right(8);
    // Accounts belong to the server and not to a database, so the name carries the last eight
    // characters of this test's database name to keep it apart from accounts of other runs.
    banco.admin().executarDireto(QStringLiteral("create user '%1'@'127.0.0.1' identified by 'x'").arg(conta));
    // The right is given on *.* since the account has to create the database itself. Leaving out
    // INSERT is what stops the script halfway.
    banco.admin().executarDireto(QStringLiteral("grant create, select on *.* to '%1'@'127.0.0.1'").arg(conta));
    OpcoesConfiguracao limitado = opcoes();
    limitado.usuario = conta;
    limitado.senha = QStringLiteral("x");
    EXPECT_THROW(ConfigurarSistema(limitado, conexao, ini, sessao), ErroBanco);
    // Runs even when the expectation above fails, as EXPECT_THROW does not end the test, so the
    // account does not stay on the server.
    banco.admin().executarDireto(QStringLiteral("drop user '%1'@'127.0.0.1'").arg(conta));
    EXPECT_FALSE(QFile::exists(ini.caminho()));
    // Looks at the result through a connection of its own with the full account, whatever state
    // the failed attempt left conexao in.
    Conexao olhar(QStringLiteral("olhar"));
    olhar.abrir(banco.parametros());
    // 32 tables are there, one fewer than the creation script's 33. The first initial row is
    // therefore tried before the whole set exists, and the next configuration has to supply tables
    // as well as rows.
    EXPECT_EQ(escalar(olhar, QStringLiteral("select count(*) from information_schema.tables where table_schema = database()")).toInt(), 32);
    EXPECT_EQ(escalar(olhar, QStringLiteral("select count(*) from tbusuario")).toInt(), 0);

    configurar();
    EXPECT_EQ(AtualizarVersaoBanco(conexao), QStringList());
    // One row shows that the initial data was filled in once: 0 would mean the existing tables
    // were taken for a finished database.
    EXPECT_EQ(escalar(conexao, QStringLiteral("select count(*) from tbpais")).toInt(), 1);
    EXPECT_EQ(escalar(conexao, QStringLiteral("select senha = SHA1('BORLAVEX') from tbusuario where login = 'ADMINISTRADOR'")).toInt(), 1);
    EXPECT_EQ(esquemaDoServidor(conexao).size(), 35);
    EXPECT_EQ(versoes(), 1);
}

// The setting must be in the ini before configurar(), because the administrator's row, with the
// hash of the password, is written while the database is being created.
TEST_F(Esquema, SenhaInicialVemDaConfiguracao)
{
    ini.gravarTexto(QStringLiteral("CONFIG"), QStringLiteral("SENHAINICIAL"), QStringLiteral("OutraSenha"));
    configurar();
    EXPECT_EQ(escalar(conexao, QStringLiteral("select senha = SHA1('OutraSenha') from tbusuario")).toInt(), 1);
}

// Goes through the states in which a start can find tbversao: version 1, no row, no table, and
// another version. Each step builds on the state the previous one left, so their order matters.
TEST_F(Esquema, AtualizacaoDeVersao)
{
    configurar();
    EXPECT_EQ(AtualizarVersaoBanco(conexao), QStringList());
    const QVariant quando = escalar(conexao, QStringLiteral("select datahora from tbversao"));
    EXPECT_TRUE(quando.toDateTime().isValid());

    // Already at version 1: no statement, no new row.
    EXPECT_EQ(AtualizarVersaoBanco(conexao), QStringList());
    EXPECT_EQ(versoes(), 1);

    // Version 0 again, with the staging columns already there: every ALTER that
    // fails is skipped and version 1 is recorded.
    conexao.executarDireto(QStringLiteral("delete from tbversao"));
    // Dropping one column that the upgrade adds makes the run a mixed one: this ALTER has to
    // succeed among others that fail because their column is already there.
    conexao.executarDireto(QStringLiteral("alter table tbcoleta drop column ignorado"));
    EXPECT_EQ(AtualizarVersaoBanco(conexao), QStringList());
    EXPECT_EQ(versoes(), 1);
    // The expected text has no " NN", so the column must come back as nullable and with its exact
    // type.
    EXPECT_TRUE(esquemaDoServidor(conexao).value(QStringLiteral("tbcoleta")).contains(QStringLiteral("ignorado char(1)")));

    // No tbversao at all: it is created.
    conexao.executarDireto(QStringLiteral("drop table tbversao"));
    EXPECT_EQ(AtualizarVersaoBanco(conexao), QStringList());
    EXPECT_EQ(versoes(), 1);

    // Another version is refused.
    conexao.executarDireto(QStringLiteral("insert into tbversao (idversao) values (2)"));
    try {
        (void)AtualizarVersaoBanco(conexao);
        ADD_FAILURE() << "version 2 accepted";
    } catch (const Erro& e) {
        // The whole message is compared, including the carriage return in it, so a change of
        // wording has to be made here too.
        EXPECT_EQ(e.mensagem(),
                  QStringLiteral("Versão do banco de dados é diferente da versão da aplicação. Favor entrar em "
                                 "contato com nosso suporte técnico para verificar. \rO sistema será finalizado"));
    }
    // Both rows are still there: the refusal neither removed the unknown version nor added another
    // row.
    EXPECT_EQ(versoes(), 2);
}

TEST_F(Esquema, CadaInicioCriaOHistoricoEOsIndicesQueFaltam)
{
    configurar();
    EXPECT_EQ(AtualizarVersaoBanco(conexao), QStringList());
    // information_schema.statistics has one row for each column of an index, hence count(distinct
    // index_name). The doubled backslash reaches the server as \_, which makes the underscore
    // literal in LIKE instead of matching any character.
    const auto indices = [&] {
        return escalar(conexao,
                       QStringLiteral("select count(distinct index_name) from information_schema.statistics "
                                      "where table_schema = database() and index_name like 'ix\\_%'"))
            .toInt();
    };
    EXPECT_EQ(indices(), int(indicesAdicionais().size()));
    // An older program's database: neither the table nor an index yet.
    conexao.executarDireto(QStringLiteral("drop table tbcoletaalteracao"));
    // Removes one index from a table that stays, besides those that went with the dropped table,
    // so both ways of lacking an index are covered.
    conexao.executarDireto(QStringLiteral("drop index ix_tbcoleta_idit on tbcoleta"));
    // ... and an index that a later one covers.
    conexao.executarDireto(QStringLiteral("create index ix_tbcoleta_veiculo_datahora on tbcoleta (idveiculo, datahora)"));
    EXPECT_EQ(AtualizarVersaoBanco(conexao), QStringList());
    EXPECT_EQ(indices(), int(indicesAdicionais().size()));
    // The total alone is not enough: one missing index and one left over would cancel out. This
    // looks for the covered index by its name.
    EXPECT_EQ(escalar(conexao,
                      QStringLiteral("select count(*) from information_schema.statistics where table_schema = database() "
                                     "and index_name = 'ix_tbcoleta_veiculo_datahora'"))
                  .toInt(),
              0);
    // The value matters less than the query working at all, which it does only if the table was
    // created again.
    EXPECT_EQ(escalar(conexao, QStringLiteral("select count(*) from tbcoletaalteracao")).toInt(), 0);
    EXPECT_EQ(versoes(), 1) << "the version stays";
    EXPECT_EQ(AtualizarVersaoBanco(conexao), QStringList());
    EXPECT_EQ(indices(), int(indicesAdicionais().size()));
}

// An older program could store one file twice: the start-up keeps the
// earliest row of each and creates the unique key, and says so once.
TEST_F(Esquema, ArquivosRepetidosDeVersaoAntigaSaoLimposEAChaveCriada)
{
    configurar();
    EXPECT_EQ(AtualizarVersaoBanco(conexao), QStringList());
    // The unique key has to go first, or the server would refuse the repeated rows inserted next.
    conexao.executarDireto(QStringLiteral("drop index %1 on tbcoletaarquivo").arg(ChaveDosArquivos));
    // Three rows share digest and unit, a fourth has the same digest in another unit, and a fifth
    // has a different digest. Only the first three are repeats of one another, so 3 - 1 = 2 rows
    // have to go, the number the notice must give.
    conexao.executarDireto(QStringLiteral(
        "insert into tbcoletaarquivo (digest, idunidade, idcoletor, datahora, registros, arquivo) values "
        "(repeat('a', 64), 1, 123, '2026-03-01 10:00', 5, 'primeiro'), (repeat('a', 64), 1, 123, '2026-03-02 10:00', 5, 'segundo'), "
        "(repeat('a', 64), 1, 123, '2026-03-03 10:00', 5, 'terceiro'), (repeat('a', 64), 2, 123, '2026-03-01 11:00', 5, 'outra unidade'), "
        "(repeat('b', 64), 1, 124, '2026-03-01 12:00', 3, 'outro arquivo')"));

    const QStringList avisos = AtualizarVersaoBanco(conexao);
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos[0].startsWith(QStringLiteral("A tabela tbcoletaarquivo tinha 2 registro(s) repetido(s)"))) << avisos[0].toStdString();
    // Ordered by idarquivo, which the insert leaves to the server. Of the three repeats "primeiro"
    // survives, the one with the earliest date, and the same file in another unit is kept.
    EXPECT_EQ(linhasDaConsulta(conexao, QStringLiteral("select arquivo from tbcoletaarquivo order by idarquivo")),
              (QStringList{QStringLiteral("primeiro"), QStringLiteral("outra unidade"), QStringLiteral("outro arquivo")}));
    // The count is of index columns and not of indexes: 2 means one key over two columns, and
    // non_unique = 0 means that it is unique.
    EXPECT_EQ(escalar(conexao,
                      QStringLiteral("select count(*) from information_schema.statistics where table_schema = database() "
                                     "and index_name = '%1' and non_unique = 0")
                          .arg(ChaveDosArquivos))
                  .toInt(),
              2);
    // The row repeats digest and unit of "outro arquivo" but has another date and no idcoletor, so
    // the refusal shows that these other columns do not make a file different.
    EXPECT_THROW(
        conexao.executarDireto(QStringLiteral("insert into tbcoletaarquivo (digest, idunidade, datahora) values (repeat('b', 64), 1, now())")),
        ErroBanco);
    EXPECT_EQ(AtualizarVersaoBanco(conexao), QStringList()) << "said once";
}

// An account that may not create tables on a database the program has not
// completed: the start-up says what is missing and what grant would do.
TEST_F(Esquema, ContaSemDireitoDeCriarLeQualConcessaoPedir)
{
    configurar();
    EXPECT_EQ(AtualizarVersaoBanco(conexao), QStringList());
    // Without this the database would be complete and the limited account would have nothing to
    // create.
    conexao.executarDireto(QStringLiteral("drop table tbcoletaarquivo"));
    const QString conta = QStringLiteral("semcriar_") + banco.nome().right(8);
    banco.admin().executarDireto(QStringLiteral("create user '%1'@'127.0.0.1' identified by 'x'").arg(conta));
    // Drops the account on every way out, including the return of a failed ASSERT. It is declared
    // before semCriar, so that connection is destroyed before the account is dropped.
    const auto remover = qScopeGuard([&] { banco.admin().executarDireto(QStringLiteral("drop user '%1'@'127.0.0.1'").arg(conta)); });
    // Enough for daily work on the data, but without CREATE or INDEX. The start-up is expected to
    // return a notice in this case and not to throw.
    banco.admin().executarDireto(QStringLiteral("grant select, insert, update, delete on `%1`.* to '%2'@'127.0.0.1'").arg(banco.nome(), conta));
    ParametrosConexao limitado = banco.parametros();
    limitado.usuario = conta;
    limitado.senha = QStringLiteral("x");
    Conexao semCriar(QStringLiteral("sem_criar"));
    semCriar.abrir(limitado);

    const QStringList avisos = AtualizarVersaoBanco(semCriar);
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos[0].startsWith(mensagemSemGuardaDosArquivos(semCriar))) << avisos[0].toStdString();
    EXPECT_TRUE(avisos[0].contains(QStringLiteral("GRANT CREATE, INDEX, DELETE ON `%1`.* TO '%2'@'%';").arg(banco.nome(), conta)));
    EXPECT_TRUE(avisos[0].contains(QStringLiteral("Mensagem do sistema: "))) << "with the server's own reason";
    // Read through conexao, with the full account: the failed creation left the recorded version
    // as it was.
    EXPECT_EQ(versoes(), 1);
}

// Two programs starting at once both create the key: neither complains.
// A program that keeps a transaction open on the table does not make the
// start-up hang: it says so and the next start creates the key.
TEST_F(Esquema, ChaveDosArquivosComOutrosProgramasAbertos)
{
    configurar();
    EXPECT_EQ(AtualizarVersaoBanco(conexao), QStringList());
    const QString semChave = QStringLiteral("drop index %1 on tbcoletaarquivo").arg(ChaveDosArquivos);
    conexao.executarDireto(semChave);
    // Each thread writes only its own element, and the elements are read after both joins, so no
    // lock is needed.
    QStringList avisos[2];
    std::thread inicios[2];
    for (int n = 0; n < 2; ++n)
        inicios[n] = std::thread([&, n] {
            // The connection is created, used and destroyed inside the thread, because a Qt SQL
            // connection may be used only by the thread that created it.
            Conexao c(QStringLiteral("inicio%1").arg(n));
            c.abrir(banco.parametros());
            avisos[n] = AtualizarVersaoBanco(c);
        });
    for (std::thread& t : inicios)
        t.join();
    // Whichever program comes second finds the key already made or being made, and must treat that
    // as success and not as something to report.
    EXPECT_EQ(avisos[0], QStringList());
    EXPECT_EQ(avisos[1], QStringList());

    conexao.executarDireto(semChave);
    Conexao outro(QStringLiteral("outro_programa"));
    outro.abrir(banco.parametros());
    // With auto-commit off, the select below opens a transaction that stays open. In MariaDB even
    // a read holds a metadata lock on the table until the transaction ends, and creating an index
    // has to wait for it.
    outro.definirAutoCommit(false);
    outro.executar(QStringLiteral("select count(*) from tbcoletaarquivo"));
    QElapsedTimer relogio;
    relogio.start();
    const QStringList enquantoAberta = AtualizarVersaoBanco(conexao);
    // The limit proves that the start-up gives up by itself: outro ends its transaction only
    // further down in this same thread, so an unlimited wait would never finish.
    EXPECT_LT(relogio.elapsed(), 30000);
    ASSERT_EQ(enquantoAberta.size(), 1);
    EXPECT_TRUE(enquantoAberta[0].contains(QStringLiteral("outro programa mantém uma transação aberta"))) << enquantoAberta[0].toStdString();
    // Ends the transaction and with it the lock, so the next start can create the key without a
    // notice.
    outro.rollback();
    EXPECT_EQ(AtualizarVersaoBanco(conexao), QStringList());
    EXPECT_EQ(escalar(conexao,
                      QStringLiteral("select count(*) from information_schema.statistics where table_schema = database() "
                                     "and index_name = '%1'")
                          .arg(ChaveDosArquivos))
                  .toInt(),
              2);
}

TEST_F(Esquema, StatusDeRejeicaoDoSapEAceitoTambemEmBancosAntigos)
{
    configurar();
    EXPECT_EQ(AtualizarVersaoBanco(conexao), QStringList());
    // A database created before: the two SAP status columns only took S and N.
    conexao.executarDireto(QStringLiteral("alter table tbhproducao modify statusSap enum('S','N') NOT NULL"));
    conexao.executarDireto(QStringLiteral("alter table tbhmecanica modify statussap enum('S','N') NOT NULL"));
    EXPECT_THROW(conexao.executarDireto(QStringLiteral("insert into tbhmecanica (idcentro, dtapontamento, idequipamento, horaapurada, "
                                                       "statusaprovado, statussap, usuario) values ('C1', now(), 'EQ', 1, 'S', 'E', 'U')")),
                 ErroBanco)
        << "the strict server refuses E before the upgrade";

    EXPECT_EQ(AtualizarVersaoBanco(conexao), QStringList());
    EXPECT_EQ(AtualizarVersaoBanco(conexao), QStringList()); // safe on every start
    EXPECT_EQ(versoes(), 1) << "still version 1";
    // Both tables are tried, since each has its own status column. The values are read back below
    // because a server that is not strict could store an empty text in place of an unknown enum
    // value.
    conexao.executarDireto(QStringLiteral("insert into tbhproducao (idequipamento, dtapontamento, diagrama, statusaprovado, statusSap, usuario) "
                                          "values ('EQ', now(), 'DR', 'S', 'E', 'U')"));
    conexao.executarDireto(QStringLiteral("insert into tbhmecanica (idcentro, dtapontamento, idequipamento, horaapurada, statusaprovado, "
                                          "statussap, usuario) values ('C1', now(), 'EQ', 1, 'S', 'E', 'U')"));
    EXPECT_EQ(escalar(conexao, QStringLiteral("select statusSap from tbhproducao")).toString(), QStringLiteral("E"));
    EXPECT_EQ(escalar(conexao, QStringLiteral("select statussap from tbhmecanica")).toString(), QStringLiteral("E"));
}

// A second database on the same server has a tbversao while the one being configured does not
// exist yet. A search by table name alone would find the neighbour's and take the table for
// present.
TEST_F(Esquema, TbversaoDeOutroBancoNaoEngana)
{
    BancoDeTeste outro;
    outro.admin().executarDireto(QStringLiteral("create database `%1`").arg(outro.nome()));
    outro.admin().executarDireto(
        QStringLiteral("create table `%1`.tbversao (idversao int not null primary key, datahora datetime)").arg(outro.nome()));
    configurar();
    EXPECT_EQ(AtualizarVersaoBanco(conexao), QStringList());
    // Counted in the test's own database, so the table must have been created and its version
    // recorded there.
    EXPECT_EQ(versoes(), 1);
}

// If banco.nome() were "abc", the neighbour would be "abcx" and the new database "abc_". LIKE
// 'abc_' matches both, so a lookup by pattern would report the new one as existing and skip its
// creation.
TEST_F(Esquema, NomeDoBancoComparadoPorInteiroENaoComoPadrao)
{
    // "_" is a wildcard of LIKE: the neighbour would pass for the new database.
    const QString vizinho = banco.nome() + QStringLiteral("x");
    const QString novo = banco.nome() + QStringLiteral("_");
    // These two names are not the one banco holds, so the test drops them itself. The guard runs
    // before the fixture's members are destroyed, while the administrator connection is still
    // open.
    const auto limpar = qScopeGuard([&] {
        for (const QString& nome : {vizinho, novo})
            banco.admin().executarDireto(QStringLiteral("drop database if exists `%1`").arg(nome));
    });
    banco.admin().executarDireto(QStringLiteral("create database `%1`").arg(vizinho));
    ConfigurarSistema(opcoesDeTeste(novo), conexao, ini, sessao);
    EXPECT_EQ(escalar(conexao, QStringLiteral("select database()")).toString(), novo);
    EXPECT_EQ(escalar(conexao, QStringLiteral("select count(*) from tbusuario")).toInt(), 1) << "the new database was created and filled";
}

// Watches the data from a second connection, which sees only what has been committed, while
// conexao inserts, rolls back and commits.
TEST_F(Esquema, AutoCommitDesligadoMantemTudoPendenteAteOCommit)
{
    configurar();
    conexao.definirAutoCommit(false);
    Conexao outra(QStringLiteral("outra"));
    outra.abrir(banco.parametros());
    // Reads through outra; asking conexao would count its own pending rows and prove nothing.
    auto paises = [&] { return escalar(outra, QStringLiteral("select count(*) from tbpais")).toInt(); };

    conexao.iniciarTransacao();
    conexao.executarDireto(QStringLiteral("insert into tbpais (idpais, nome) values ('ARG', 'Argentina')"));
    EXPECT_EQ(paises(), 1) << "read committed: the other connection does not see it yet";
    conexao.rollback();
    EXPECT_EQ(paises(), 1);
    // No iniciarTransacao() here: after the rollback the insert must still be pending until the
    // explicit commit.
    conexao.executarDireto(QStringLiteral("insert into tbpais (idpais, nome) values ('URU', 'Uruguai')"));
    conexao.commit();
    // Brasil and Uruguai. Argentina was rolled back, and a count of 3 would mean that it had been
    // committed along with the later row.
    EXPECT_EQ(paises(), 2);
    EXPECT_TRUE(conexao.emTransacao()) << "with auto-commit off the next transaction starts at once";
    EXPECT_EQ(escalar(conexao, QStringLiteral("select @@tx_isolation")).toString(), QStringLiteral("READ-COMMITTED"));
}

} // namespace
