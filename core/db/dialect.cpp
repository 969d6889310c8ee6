#include "core/db/dialect.h"

#include "core/base/errors.h"
#include "core/base/text/windows1252.h"
#include "core/db/connection.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSqlDatabase>

namespace quarvo {

namespace {

const QString Nolock = QStringLiteral("with (nolock)");

// "select[, insert][, update][, delete]".
QString direitosDeDados(bool incluir, bool alterar, bool excluir)
{
    QString texto = QStringLiteral("select");
    if (incluir)
        texto += QStringLiteral(", insert");
    if (alterar)
        texto += QStringLiteral(", update");
    if (excluir)
        texto += QStringLiteral(", delete");
    return texto;
}

// A table or column name read from the catalogue, before it goes into a statement.
const QString& exigirIdentificador(const QString& nome)
{
    if (!Dialeto::identificadorSimples(nome))
        throw Erro(QStringLiteral("Nome de tabela ou coluna inválido: %1").arg(nome));
    return nome;
}

// Whether the server's refusal carries one of codigos. The ODBC driver
// gives the code of every diagnostic record of a refusal, joined by ";"
// ("2627;3621"); the MySQL driver gives one.
bool algumDosCodigos(const QString& recebidos, std::initializer_list<const char*> codigos)
{
    for (const QStringView codigo : QStringView(recebidos).split(QLatin1Char(';')))
        for (const char* c : codigos)
            if (codigo.trimmed() == QLatin1String(c))
                return true;
    return false;
}

class DialetoMySQL final : public Dialeto {
public:
    TipoBanco tipo() const override { return TipoBanco::MySQL; }
    QString hintNolock() const override { return {}; }
    QString ajustarNolock(const QString& sql) const override { return SubstituirTexto(Nolock, {}, sql); }
    QString converterMinusculas(const QString& sql) const override { return sql.toLower(); }
    QVariant digestDaSenha(const QString& senha) const override
    {
        return QString::fromLatin1(QCryptographicHash::hash(paraWindows1252(senha), QCryptographicHash::Sha1).toHex());
    }
    QString consultaExistenciaBanco() const override
    {
        return QStringLiteral("select schema_name, @@lower_case_table_names <> 0 from information_schema.schemata where schema_name = :nome");
    }
    QString citar(const QString& nome) const override { return QLatin1Char('`') + nome + QLatin1Char('`'); }
    QString comandoIsolamento() const override { return QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED"); }
    QString primeirasLinhas(const QString& resto, int limite) const override { return QStringLiteral("select %1 limit %2").arg(resto).arg(limite); }
    QString selectDistintoLimitado(const QString& colunas, const QString& resto, int limite) const override
    {
        QString sql = QStringLiteral("SELECT distinct ") + colunas + resto;
        if (limite > 0)
            sql += QStringLiteral("\nlimit ") + QString::number(limite);
        return sql;
    }
    QString consultaTabelas() const override
    {
        return QStringLiteral("select table_name from information_schema.tables where table_schema = database() "
                              "and table_type = 'BASE TABLE'");
    }
    QStringList colunasStatusSapRestritas() const override
    {
        return {QStringLiteral("tbhproducao.statusSap"), QStringLiteral("tbhmecanica.statussap")};
    }
    void configurar(QSqlDatabase& db, const ParametrosConexao& p) const override
    {
        db.setHostName(p.host);
        db.setPort(p.porta);
        db.setDatabaseName(p.banco);
        const int t = qMax(p.tempoLimite, 1);
        QString opcoes = QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1;MYSQL_OPT_READ_TIMEOUT=%2;MYSQL_OPT_WRITE_TIMEOUT=%2").arg(qMin(t, 10)).arg(t);
        const std::pair<const char*, QString> ssl[] = {{"SSL_CA", p.sslCa}, {"SSL_CERT", p.sslCert}, {"SSL_KEY", p.sslKey}};
        for (const auto& [chave, arquivo] : ssl) {
            if (arquivo.isEmpty())
                continue;
            // The option list is split at ";": a path holding one cannot be passed.
            if (arquivo.contains(QLatin1Char(';')))
                throw Erro(QStringLiteral("O caminho de %1 em SISTEMA.INI não pode conter \";\": %2").arg(QLatin1String(chave), arquivo));
            opcoes += QStringLiteral(";%1=%2").arg(QLatin1String(chave), arquivo);
        }
        db.setConnectOptions(opcoes);
    }
    QString consultaCifraDaConexao() const override
    {
        return QStringLiteral("select variable_value from information_schema.session_status where variable_name = 'SSL_CIPHER'");
    }
    // mysql_native_password: SHA-1 of the SHA-1 of the password's bytes.
    QString senhaDaConta(const QString& senha) const override
    {
        const QByteArray uma = QCryptographicHash::hash(senha.toUtf8(), QCryptographicHash::Sha1);
        return QLatin1Char('*') + QString::fromLatin1(QCryptographicHash::hash(uma, QCryptographicHash::Sha1).toHex().toUpper());
    }
    QStringList comandosCriarConta(const QString& login, const QString& hash, const QString&) const override
    {
        QStringList comandos;
        for (const QString& conta : contas(login))
            comandos << QStringLiteral("CREATE USER %1 IDENTIFIED BY PASSWORD %2").arg(conta, literalHash(hash));
        return comandos;
    }
    QStringList comandosAlterarSenhaConta(const QString& login, const QString& hash) const override
    {
        QStringList comandos;
        for (const QString& conta : contas(login))
            comandos << QStringLiteral("SET PASSWORD FOR %1 = %2").arg(conta, literalHash(hash));
        return comandos;
    }
    QStringList comandosExcluirConta(const QString& login) const override
    {
        QStringList comandos;
        for (const QString& conta : contas(login))
            comandos << QStringLiteral("DROP USER %1").arg(conta);
        return comandos;
    }
    QStringList comandosRevogarDireitos(const QString& login, const QString&) const override
    {
        QStringList comandos;
        for (const QString& conta : contas(login))
            comandos << QStringLiteral("REVOKE ALL PRIVILEGES, GRANT OPTION FROM %1").arg(conta);
        return comandos;
    }
    QString consultaColunas() const override
    {
        return QStringLiteral("select column_name from information_schema.columns where table_schema = database() and table_name = :tabela "
                              "order by ordinal_position");
    }
    QString consultaPodeAdministrarContas() const override
    {
        return QStringLiteral("select count(*) from information_schema.user_privileges where privilege_type = 'CREATE USER' and grantee = "
                              "concat('''', substring_index(current_user(), '@', 1), '''@''', substring_index(current_user(), '@', -1), '''')");
    }
    QString consultaContasComDireitosAmplos() const override
    {
        // grantee reads 'login'@'host'.
        const QString conta = QStringLiteral("substring_index(substring_index(grantee, '''', 2), '''', -1)");
        // A database-wide grant names the database as written, "_" escaped or not.
        return QStringLiteral("select %1 from information_schema.schema_privileges where table_schema in (database(), "
                              "replace(replace(database(), '_', '\\\\_'), '%', '\\\\%')) "
                              "union select %1 from information_schema.user_privileges where privilege_type <> 'USAGE' "
                              "union select %1 from information_schema.table_privileges where table_schema = database() and is_grantable = 'YES'")
            .arg(conta);
    }
    QStringList contasDoServidor() const override
    {
        return {QStringLiteral("root"),
                QStringLiteral("mysql"),
                QStringLiteral("mariadb.sys"),
                QStringLiteral("mysql.sys"),
                QStringLiteral("mysql.session"),
                QStringLiteral("mysql.infoschema"),
                QStringLiteral("debian-sys-maint"),
                QStringLiteral("PUBLIC")};
    }
    // 1396: CREATE/DROP USER refused for an account that exists / does not;
    // 1133: no such account to grant to; 1141, 1147, 1269: no such grant.
    bool contaJaExiste(const QString& codigo) const override { return algumDosCodigos(codigo, {"1396"}); }
    bool chaveDuplicada(const QString& codigo) const override { return algumDosCodigos(codigo, {"1062"}); }
    bool esperaPorTravaEsgotada(const QString& codigo) const override { return algumDosCodigos(codigo, {"1205"}); }
    QString concessaoParaCriarTabelas(const QString& banco, const QString& usuario) const override
    {
        return QStringLiteral("GRANT CREATE, INDEX, DELETE ON `") + banco + QStringLiteral("`.* TO '") + usuario + QStringLiteral("'@'%';");
    }
    bool contaNaoExiste(const QString& codigo) const override { return algumDosCodigos(codigo, {"1396", "1133"}); }
    bool direitoInexistente(const QString& codigo) const override { return algumDosCodigos(codigo, {"1141", "1147", "1269"}); }
    QString consultaContaExiste() const override
    {
        return QStringLiteral("select count(*) from mysql.user where user = :login and host in ('%', 'localhost')");
    }
    // The lock belongs to the connection: released by the guard's query.
    QString consultaObterTrava() const override { return QStringLiteral("select get_lock(:nome, :espera)"); }
    QString consultaLiberarTrava() const override { return QStringLiteral("select release_lock(:nome)"); }
    QString comandoEsperaPorTravas(int segundos) const override { return QStringLiteral("SET SESSION lock_wait_timeout = %1").arg(segundos); }
    QString comandoEsperaPadraoPorTravas() const override { return QStringLiteral("SET SESSION lock_wait_timeout = DEFAULT"); }
    QString comandoCriarPonto(const QString& nome) const override { return QStringLiteral("SAVEPOINT ") + nome; }
    QString comandoVoltarAoPonto(const QString& nome) const override { return QStringLiteral("ROLLBACK TO SAVEPOINT ") + nome; }
    QString comandoLiberarPonto(const QString& nome) const override { return QStringLiteral("RELEASE SAVEPOINT ") + nome; }
    // MySQL has no "every table but": the rights go table by table, and
    // column by column on tbusuario.
    QStringList comandosConcederDireitos(const QString& login, const QString& banco, const TabelasDaConta& tabelas, bool gereUsuarios, bool incluir,
                                         bool alterar, bool excluir) const override
    {
        const QString b = exigirBanco(banco);
        // In a database-wide grant "_" and "%" match any character: escaped,
        // the grant reaches this database alone.
        const QString todoOBanco = QString(b).replace(QLatin1String("_"), QLatin1String("\\_")).replace(QLatin1String("%"), QLatin1String("\\%"));
        if (gereUsuarios) {
            QStringList comandos;
            for (const QString& conta : contas(login))
                comandos << QStringLiteral("GRANT ALL PRIVILEGES on %1.* to %2 WITH GRANT OPTION").arg(todoOBanco, conta);
            return comandos;
        }
        QStringList colunas;
        for (const QString& c : tabelas.colunasDeUsuario)
            colunas << citar(exigirIdentificador(c));
        QStringList comandos;
        for (const QString& conta : contas(login)) {
            comandos << QStringLiteral("GRANT execute on %1.* to %2").arg(todoOBanco, conta);
            for (const QString& t : tabelas.dados) {
                if (TabelasDosUsuarios.contains(t, Qt::CaseInsensitive))
                    continue;
                const QString direitos =
                    TabelasDoPrograma.contains(t, Qt::CaseInsensitive) ? QStringLiteral("select") : direitosDeDados(incluir, alterar, excluir);
                comandos << QStringLiteral("GRANT %1 on %2.%3 to %4").arg(direitos, b, citar(exigirIdentificador(t)), conta);
            }
            comandos << QStringLiteral("GRANT select on %1.tbusuarioempresa to %2").arg(b, conta)
                     << QStringLiteral("GRANT select on %1.tbmenu to %2").arg(b, conta);
            if (!colunas.isEmpty())
                comandos << QStringLiteral("GRANT select (%1) on %2.tbusuario to %3").arg(colunas.join(QStringLiteral(", ")), b, conta);
        }
        return comandos;
    }
    QString dataHoraEmDigitos(const QString& coluna) const override { return QStringLiteral("date_format(%1, '%Y%m%d%H%i%s')").arg(coluna); }
    QString inteiroDoTexto(const QString& coluna) const override
    {
        return QStringLiteral("(case when trim(%1) regexp '^[0-9]{1,9}$' then cast(trim(%1) as signed) else 0 end)").arg(coluna);
    }
    QString comandoCriarTabelaAlteracoes() const override
    {
        return QStringLiteral("create table tbcoletaalteracao (idalteracao int NOT NULL AUTO_INCREMENT, idcoleta int NOT NULL, "
                              "datahora datetime NOT NULL, login varchar(20) DEFAULT NULL, coluna varchar(30) NOT NULL, "
                              "valoranterior varchar(50) DEFAULT NULL, valornovo varchar(50) DEFAULT NULL, PRIMARY KEY (idalteracao))");
    }
    QString comandoCriarTabelaArquivos() const override
    {
        return QStringLiteral("create table tbcoletaarquivo (idarquivo int NOT NULL AUTO_INCREMENT, digest char(64) NOT NULL, "
                              "idunidade int DEFAULT NULL, idcoletor int DEFAULT NULL, datahora datetime NOT NULL, registros int DEFAULT NULL, "
                              "arquivo varchar(255) DEFAULT NULL, PRIMARY KEY (idarquivo))");
    }
    QString consultaIndiceExiste() const override
    {
        return QStringLiteral("select 1 from information_schema.statistics where table_schema = database() "
                              "and table_name = :tabela and index_name = :indice");
    }
    QString consultaLarguraColuna() const override
    {
        return QStringLiteral("select character_maximum_length from information_schema.columns "
                              "where table_schema = database() and table_name = :tabela and column_name = :coluna");
    }
    QString driverQt() const override { return QStringLiteral("QMYSQL"); }
    int maximoParametros() const override { return 65535; }

private:
    // The account from anywhere and from the server's own host.
    QStringList contas(const QString& login) const
    {
        const QString l = exigirLogin(login);
        return {QStringLiteral("'%1'@'%'").arg(l), QStringLiteral("'%1'@'localhost'").arg(l)};
    }
    // PASSWORD()'s result: "*" and forty hexadecimal digits, nothing else.
    static QString literalHash(const QString& hash)
    {
        static const QRegularExpression padrao(QStringLiteral("^\\*[0-9A-F]{40}$"));
        if (!padrao.match(hash).hasMatch())
            throw Erro(QStringLiteral("Hash de senha inválido para a conta do banco."));
        return QLatin1Char('\'') + hash + QLatin1Char('\'');
    }
};

class DialetoSqlServer final : public Dialeto {
public:
    TipoBanco tipo() const override { return TipoBanco::SqlServer; }
    QString hintNolock() const override { return QStringLiteral(" with (nolock) "); }
    QString ajustarNolock(const QString& sql) const override { return sql; }
    QString converterMinusculas(const QString& sql) const override { return sql; }
    QVariant digestDaSenha(const QString& senha) const override { return QCryptographicHash::hash(paraWindows1252(senha), QCryptographicHash::Md5); }
    QString consultaExistenciaBanco() const override { return QStringLiteral("select name, 1 from sys.databases where name = :nome"); }
    QString citar(const QString& nome) const override { return QLatin1Char('[') + nome + QLatin1Char(']'); }
    QString comandoIsolamento() const override { return QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ COMMITTED"); }
    QString primeirasLinhas(const QString& resto, int limite) const override { return QStringLiteral("select top %2 %1").arg(resto).arg(limite); }
    QString selectDistintoLimitado(const QString& colunas, const QString& resto, int limite) const override
    {
        QString sql = QStringLiteral("SELECT distinct ");
        if (limite > 0)
            sql += QStringLiteral(" TOP ") + QString::number(limite) + QLatin1Char(' ');
        return sql + colunas + resto;
    }
    QString consultaTabelas() const override
    {
        return QStringLiteral("select TABLE_NAME from INFORMATION_SCHEMA.TABLES where TABLE_TYPE = 'BASE TABLE'");
    }
    QStringList colunasStatusSapRestritas() const override { return {}; }
    void configurar(QSqlDatabase& db, const ParametrosConexao& p) const override { db.setDatabaseName(textoConexaoOdbc(p)); }
    QString senhaDaConta(const QString& senha) const override { return senha; }
    QStringList comandosCriarConta(const QString& login, const QString& senha, const QString& banco) const override
    {
        const QString l = citar(exigirLogin(login));
        return {QStringLiteral("CREATE LOGIN %1 WITH PASSWORD = %2, DEFAULT_DATABASE = %3").arg(l, literal(senha), exigirBanco(banco)),
                QStringLiteral("CREATE user %1 for login %1").arg(l)};
    }
    QStringList comandosAlterarSenhaConta(const QString& login, const QString& senha) const override
    {
        return {QStringLiteral("ALTER LOGIN %1 WITH PASSWORD = %2").arg(citar(exigirLogin(login)), literal(senha))};
    }
    QStringList comandosExcluirConta(const QString& login) const override
    {
        const QString l = citar(exigirLogin(login));
        return {QStringLiteral("DROP USER %1").arg(l), QStringLiteral("DROP LOGIN %1").arg(l)};
    }
    QStringList comandosRevogarDireitos(const QString& login, const QString&) const override
    {
        const QString l = citar(exigirLogin(login));
        QStringList comandos = {QStringLiteral("REVOKE execute, select, insert, update, delete FROM %1").arg(l)};
        for (const QString& t : TabelasDosUsuarios + TabelasDoPrograma)
            comandos << QStringLiteral("REVOKE insert, update, delete ON dbo.%1 FROM %2").arg(t, l);
        comandos << QStringLiteral("REVOKE select ON dbo.tbusuario (senha) FROM %1").arg(l);
        return comandos;
    }
    QString consultaColunas() const override
    {
        return QStringLiteral("select COLUMN_NAME from INFORMATION_SCHEMA.COLUMNS where TABLE_NAME = :tabela order by ORDINAL_POSITION");
    }
    QString consultaPodeAdministrarContas() const override { return QStringLiteral("select has_perms_by_name(null, null, 'ALTER ANY LOGIN')"); }
    // Not looked for: each account is brought in step when its user is saved.
    QString consultaContasComDireitosAmplos() const override { return {}; }
    QStringList contasDoServidor() const override
    {
        return {QStringLiteral("sa"),    QStringLiteral("dbo"), QStringLiteral("guest"), QStringLiteral("sys"), QStringLiteral("INFORMATION_SCHEMA"),
                QStringLiteral("public")};
    }
    // 15025/15023: login/user exists; 15151, 15007, 15401: no such principal.
    bool contaJaExiste(const QString& codigo) const override { return algumDosCodigos(codigo, {"15025", "15023"}); }
    bool chaveDuplicada(const QString& codigo) const override { return algumDosCodigos(codigo, {"2627", "2601", "1505"}); }
    bool esperaPorTravaEsgotada(const QString& codigo) const override { return algumDosCodigos(codigo, {"1222"}); }
    QString concessaoParaCriarTabelas(const QString& banco, const QString& usuario) const override
    {
        return QStringLiteral("USE [") + banco + QStringLiteral("]; GRANT CREATE TABLE TO [") + usuario
            + QStringLiteral("]; GRANT ALTER, DELETE ON SCHEMA::dbo TO [") + usuario + QStringLiteral("];");
    }
    bool contaNaoExiste(const QString& codigo) const override { return algumDosCodigos(codigo, {"15151", "15007", "15401"}); }
    bool direitoInexistente(const QString&) const override { return false; }
    QString consultaContaExiste() const override
    {
        // A login of the server, or a user of this database.
        return QStringLiteral("select (select count(*) from sys.server_principals where name = :login) + "
                              "(select count(*) from sys.database_principals where name = :login)");
    }
    // The lock belongs to the transaction and ends with it.
    QString consultaObterTrava() const override
    {
        return QStringLiteral("declare @ms int = :espera * 1000; declare @r int; "
                              "exec @r = sp_getapplock @Resource = :nome, @LockMode = 'Exclusive', @LockOwner = 'Transaction', "
                              "@LockTimeout = @ms; select case when @r >= 0 then 1 when @r = -1 then 0 end");
    }
    QString consultaLiberarTrava() const override { return {}; }
    QString comandoEsperaPorTravas(int segundos) const override { return QStringLiteral("SET LOCK_TIMEOUT %1").arg(segundos * 1000); }
    QString comandoEsperaPadraoPorTravas() const override { return QStringLiteral("SET LOCK_TIMEOUT -1"); }
    QString comandoCriarPonto(const QString& nome) const override { return QStringLiteral("SAVE TRANSACTION ") + nome; }
    QString comandoVoltarAoPonto(const QString& nome) const override { return QStringLiteral("ROLLBACK TRANSACTION ") + nome; }
    QString comandoLiberarPonto(const QString&) const override { return {}; }
    // The database-wide rights of the flags; for anyone but a user who
    // manages users, DENY, which overrides them, on the users' own tables
    // and on the password digest.
    QStringList comandosConcederDireitos(const QString& login, const QString&, const TabelasDaConta&, bool gereUsuarios, bool incluir, bool alterar,
                                         bool excluir) const override
    {
        const QString l = citar(exigirLogin(login));
        QStringList comandos = {QStringLiteral("GRANT execute, %1 to %2").arg(direitosDeDados(incluir, alterar, excluir), l)};
        if (gereUsuarios)
            return comandos;
        for (const QString& t : TabelasDosUsuarios + TabelasDoPrograma)
            comandos << QStringLiteral("DENY insert, update, delete ON dbo.%1 TO %2").arg(t, l);
        comandos << QStringLiteral("DENY select ON dbo.tbusuario (senha) TO %1").arg(l);
        return comandos;
    }
    QString dataHoraEmDigitos(const QString& coluna) const override
    {
        return QStringLiteral("replace(replace(replace(convert(varchar(19), %1, 120), '-', ''), ' ', ''), ':', '')").arg(coluna);
    }
    QString inteiroDoTexto(const QString& coluna) const override
    {
        return QStringLiteral("(case when len(ltrim(rtrim(%1))) between 1 and 9 and ltrim(rtrim(%1)) not like '%[^0-9]%'"
                              " then convert(int, ltrim(rtrim(%1))) else 0 end)")
            .arg(coluna);
    }
    QString comandoCriarTabelaAlteracoes() const override
    {
        return QStringLiteral("create table tbcoletaalteracao (idalteracao int IDENTITY(1,1) NOT NULL, idcoleta int NOT NULL, "
                              "datahora datetime NOT NULL, login varchar(20) NULL, coluna varchar(30) NOT NULL, "
                              "valoranterior varchar(50) NULL, valornovo varchar(50) NULL, PRIMARY KEY (idalteracao))");
    }
    QString consultaCifraDaConexao() const override
    {
        return QStringLiteral("select encrypt_option from sys.dm_exec_connections where session_id = @@SPID");
    }
    QString comandoCriarTabelaArquivos() const override
    {
        return QStringLiteral("create table tbcoletaarquivo (idarquivo int IDENTITY(1,1) NOT NULL, digest char(64) NOT NULL, "
                              "idunidade int NULL, idcoletor int NULL, datahora datetime NOT NULL, registros int NULL, "
                              "arquivo varchar(255) NULL, PRIMARY KEY (idarquivo))");
    }
    QString consultaIndiceExiste() const override
    {
        return QStringLiteral("select 1 from sys.indexes where name = :indice and object_id = object_id(:tabela)");
    }
    QString consultaLarguraColuna() const override
    {
        return QStringLiteral("select character_maximum_length from information_schema.columns "
                              "where table_catalog = db_name() and table_name = :tabela and column_name = :coluna");
    }
    QString driverQt() const override { return QStringLiteral("QODBC"); }
    int maximoParametros() const override { return 2100; }

private:
    // A T-SQL string literal: quotes doubled, the only escape it knows.
    static QString literal(const QString& texto)
    {
        return QStringLiteral("N'") + QString(texto).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    }
};

} // namespace

const Dialeto& Dialeto::de(TipoBanco tipo)
{
    static const DialetoMySQL mysql;
    static const DialetoSqlServer sqlServer;
    if (tipo == TipoBanco::MySQL)
        return mysql;
    return sqlServer;
}

QString Dialeto::comandoCriarBanco(const QString& nome) const
{
    return QStringLiteral("create database ") + exigirBanco(nome);
}

QString Dialeto::comandoExcluirBanco(const QString& nome) const
{
    return QStringLiteral("drop database ") + exigirBanco(nome);
}

QString Dialeto::consultaTabelaExiste() const
{
    return consultaTabelas() + QStringLiteral(" and table_name = :tabela");
}

QString Dialeto::consultaTipoColuna() const
{
    return QStringLiteral("select column_type from information_schema.columns where table_schema = database() "
                          "and table_name = :tabela and column_name = :coluna");
}

QString Dialeto::comandoPermitirRejeicaoSap(const QString& coluna) const
{
    const QString tabela = coluna.section(QLatin1Char('.'), 0, 0), nome = coluna.section(QLatin1Char('.'), 1);
    return QStringLiteral("alter table %1 modify %2 enum('S','N','E') NOT NULL").arg(tabela, nome);
}

QString Dialeto::exigirLogin(const QString& login) const
{
    if (!loginDeContaValido(login))
        throw Erro(QStringLiteral("Login inválido: \"%1\". Use de 1 a 20 letras sem acento, números, \".\", \"-\" ou \"_\".").arg(login));
    return login;
}

QString Dialeto::exigirBanco(const QString& banco) const
{
    if (!nomeValido(banco))
        throw Erro(QStringLiteral("Nome da base de dados inválido: \"%1\"").arg(banco));
    return citar(banco);
}

bool Dialeto::loginDeContaValido(const QString& login)
{
    static const QRegularExpression padrao(QStringLiteral("^[A-Za-z0-9_.-]{1,20}$"));
    return padrao.match(login).hasMatch();
}

bool Dialeto::identificadorSimples(const QString& nome)
{
    static const QRegularExpression padrao(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return padrao.match(nome).hasMatch();
}

bool Dialeto::nomeValido(const QString& nome)
{
    static const QRegularExpression padrao(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    return padrao.match(nome).hasMatch();
}

QString SubstituirTexto(const QString& oQue, const QString& porQue, const QString& texto)
{
    if (oQue.isEmpty())
        return texto;
    QString resultado = texto;
    for (;;) {
        const qsizetype i = resultado.indexOf(oQue, 0, Qt::CaseInsensitive);
        if (i < 0)
            return resultado;
        resultado = resultado.left(i) + porQue + resultado.mid(i + oQue.size());
    }
}

} // namespace quarvo
