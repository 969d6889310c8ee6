/*
 * Builds, as text, the statements and catalogue queries that manage database accounts on MySQL and
 * SQL Server; nothing is run here. A shared base takes quoting and name checks from the server's
 * SQL dialect, and one stateless object per server is handed out by type. Names and passwords
 * cannot be bound in these statements, so each is checked, quoted or escaped before it is
 * inserted. Callers first pass the password through senhaDaConta, give its result to the create
 * and change builders, and run the revocations before the grants.
 */
#include "core/users/account_statements.h"

#include "core/base/errors.h"
#include "core/db/dialect.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace quarvo {

namespace {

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
    // Returns its own argument, so the check can sit inside an expression such as
    // citar(exigirIdentificador(t)); the reference is good only as long as that argument lives.
    if (!Dialeto::identificadorSimples(nome))
        throw Erro(QStringLiteral("Nome de tabela ou coluna inválido: %1").arg(nome));
    return nome;
}

// Quoting and checked names come from the server's SQL dialect.
class ContasDoDialeto : public DialetoDeContas {
protected:
    explicit ContasDoDialeto(TipoBanco tipo) : sql_(Dialeto::de(tipo)) {}
    QString citar(const QString& nome) const { return sql_.citar(nome); }
    QString exigirLogin(const QString& login) const { return sql_.exigirLogin(login); }
    QString exigirBanco(const QString& banco) const { return sql_.exigirBanco(banco); }

private:
    // A reference, not a copy: the dialect has to outlive this object, which is itself a static
    // that lasts until the program ends.
    const Dialeto& sql_;
};

// On MySQL 'login'@'%' and 'login'@'localhost' are two separate accounts, so each builder emits
// its statements once per host. Leaving one out would give the same person different passwords or
// rights depending on where the connection comes from.
class ContasMySQL final : public ContasDoDialeto {
public:
    ContasMySQL() : ContasDoDialeto(TipoBanco::MySQL) {}
    // mysql_native_password: SHA-1 of the SHA-1 of the password's bytes.
    QString senhaDaConta(const QString& senha) const override
    {
        // The inner digest enters the second hash as its 20 raw bytes, not as hexadecimal text,
        // which would give another result. The upper case at the end is needed too: literalHash
        // refuses lower-case digits.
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
        // This form of REVOKE clears global, database, table and column rights together, so the
        // database name is not needed.
        for (const QString& conta : contas(login))
            comandos << QStringLiteral("REVOKE ALL PRIVILEGES, GRANT OPTION FROM %1").arg(conta);
        return comandos;
    }
    // MySQL has no "every table but": the rights go table by table, and
    // column by column on tbusuario.
    QStringList comandosConcederDireitos(const QString& login, const QString& banco, const TabelasDaConta& tabelas, bool gereUsuarios, bool incluir,
                                         bool alterar, bool excluir) const override
    {
        // Two spellings of the name are kept: the escaped one for grants on the whole database,
        // and this plain one for grants on a single table, where MySQL takes the name literally
        // and a backslash would name another database.
        const QString b = exigirBanco(banco);
        // In a database-wide grant "_" and "%" match any character: escaped,
        // the grant reaches this database alone.
        const QString todoOBanco = QString(b).replace(QLatin1String("_"), QLatin1String("\\_")).replace(QLatin1String("%"), QLatin1String("\\%"));
        // A user who manages users gets the whole database at once, so the table and column lists
        // are not consulted.
        if (gereUsuarios) {
            QStringList comandos;
            for (const QString& conta : contas(login))
                comandos << QStringLiteral("GRANT ALL PRIVILEGES on %1.* to %2 WITH GRANT OPTION").arg(todoOBanco, conta);
            return comandos;
        }
        QStringList colunas;
        // Columns are checked and quoted once, ahead of the loop, since both hosts get the same
        // list.
        for (const QString& c : tabelas.colunasDeUsuario)
            colunas << citar(exigirIdentificador(c));
        QStringList comandos;
        for (const QString& conta : contas(login)) {
            comandos << QStringLiteral("GRANT execute on %1.* to %2").arg(todoOBanco, conta);
            for (const QString& t : tabelas.dados) {
                // The users' own tables are skipped here because they get narrower grants after
                // the loop; a grant from the flags would let the account change its own
                // permissions.
                if (TabelasDosUsuarios.contains(t, Qt::CaseInsensitive))
                    continue;
                // With only incluir set, an ordinary table gets "select, insert", while a table of
                // TabelasDoPrograma stays at "select".
                const QString direitos =
                    TabelasDoPrograma.contains(t, Qt::CaseInsensitive) ? QStringLiteral("select") : direitosDeDados(incluir, alterar, excluir);
                comandos << QStringLiteral("GRANT %1 on %2.%3 to %4").arg(direitos, b, citar(exigirIdentificador(t)), conta);
            }
            comandos << QStringLiteral("GRANT select on %1.tbusuarioempresa to %2").arg(b, conta)
                     << QStringLiteral("GRANT select on %1.tbmenu to %2").arg(b, conta);
            // Rights on tbusuario are given by column, which leaves out whatever the caller
            // removed from the list. An empty list must produce no statement, since "select ()" is
            // a syntax error.
            if (!colunas.isEmpty())
                comandos << QStringLiteral("GRANT select (%1) on %2.tbusuario to %3").arg(colunas.join(QStringLiteral(", ")), b, conta);
        }
        return comandos;
    }
    QString consultaPodeAdministrarContas() const override
    {
        // current_user() gives login@host without quotes, while grantee holds them quoted, so the
        // text is rebuilt before comparing: root@localhost becomes 'root'@'localhost'. The part
        // after the last "@" is the host.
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
    bool contaJaExiste(const QString& codigo) const override { return codigoEntre(codigo, {"1396"}); }
    // 1396 is also in contaJaExiste: the code alone does not tell which case it is, so the caller
    // must choose the test by the statement it ran, CREATE or DROP.
    bool contaNaoExiste(const QString& codigo) const override { return codigoEntre(codigo, {"1396", "1133"}); }
    bool direitoInexistente(const QString& codigo) const override { return codigoEntre(codigo, {"1141", "1147", "1269"}); }
    QString consultaContaExiste() const override
    {
        // Counts just the two hosts that contas() builds; an account of the same name under
        // another host does not count, as no statement here would reach it.
        return QStringLiteral("select count(*) from mysql.user where user = :login and host in ('%', 'localhost')");
    }
    QString consultaColunas() const override
    {
        return QStringLiteral("select column_name from information_schema.columns where table_schema = database() and table_name = :tabela "
                              "order by ordinal_position");
    }

private:
    // The account from anywhere and from the server's own host.
    QStringList contas(const QString& login) const
    {
        // The login goes between the quotes with no escaping, so the check by exigirLogin has to
        // come first.
        const QString l = exigirLogin(login);
        // The host's "%" is not followed by a digit, so arg() leaves it as it is.
        return {QStringLiteral("'%1'@'%'").arg(l), QStringLiteral("'%1'@'localhost'").arg(l)};
    }
    // PASSWORD()'s result: "*" and forty hexadecimal digits, nothing else.
    static QString literalHash(const QString& hash)
    {
        // The hash is placed between quotes as it stands, so its shape is checked here even though
        // senhaDaConta normally produced it.
        static const QRegularExpression padrao(QStringLiteral("^\\*[0-9A-F]{40}$"));
        if (!padrao.match(hash).hasMatch())
            throw Erro(QStringLiteral("Hash de senha inválido para a conta do banco."));
        return QLatin1Char('\'') + hash + QLatin1Char('\'');
    }
};

// An account on SQL Server is a pair: a login of the server, which carries the password, and a
// user of the database, which carries the rights. Create and drop handle both; a password change
// touches the login, and grants and revocations the user.
class ContasSqlServer final : public ContasDoDialeto {
public:
    ContasSqlServer() : ContasDoDialeto(TipoBanco::SqlServer) {}
    // Left as typed, since the server does the hashing; the escaping waits until literal() writes
    // it into a statement.
    QString senhaDaConta(const QString& senha) const override { return senha; }
    QStringList comandosCriarConta(const QString& login, const QString& senha, const QString& banco) const override
    {
        const QString l = citar(exigirLogin(login));
        // The login comes first because the user is created for it and needs it to exist.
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
        // The reverse of creation: dropping the login first would leave the database user
        // orphaned.
        return {QStringLiteral("DROP USER %1").arg(l), QStringLiteral("DROP LOGIN %1").arg(l)};
    }
    QStringList comandosRevogarDireitos(const QString& login, const QString&) const override
    {
        const QString l = citar(exigirLogin(login));
        // REVOKE on SQL Server removes an earlier DENY as well as a GRANT. The statements
        // therefore mirror the denials of comandosConcederDireitos, table by table and on the
        // senha column: a DENY left behind would still override the grants of someone who has
        // since become a manager of users.
        QStringList comandos = {QStringLiteral("REVOKE execute, select, insert, update, delete FROM %1").arg(l)};
        for (const QString& t : TabelasDosUsuarios + TabelasDoPrograma)
            comandos << QStringLiteral("REVOKE insert, update, delete ON dbo.%1 FROM %2").arg(t, l);
        comandos << QStringLiteral("REVOKE select ON dbo.tbusuario (senha) FROM %1").arg(l);
        return comandos;
    }
    // The database-wide rights of the flags; for anyone but a user who
    // manages users, DENY, which overrides them, on the users' own tables
    // and on the password digest.
    QStringList comandosConcederDireitos(const QString& login, const QString&, const TabelasDaConta&, bool gereUsuarios, bool incluir, bool alterar,
                                         bool excluir) const override
    {
        const QString l = citar(exigirLogin(login));
        // Without an ON clause the rights cover the whole current database, tables added later
        // included. With incluir and excluir set the text reads "GRANT execute, select, insert,
        // delete to" and the login.
        QStringList comandos = {QStringLiteral("GRANT execute, %1 to %2").arg(direitosDeDados(incluir, alterar, excluir), l)};
        if (gereUsuarios)
            return comandos;
        // Only writing is denied, so these tables stay readable through the database-wide select.
        for (const QString& t : TabelasDosUsuarios + TabelasDoPrograma)
            comandos << QStringLiteral("DENY insert, update, delete ON dbo.%1 TO %2").arg(t, l);
        comandos << QStringLiteral("DENY select ON dbo.tbusuario (senha) TO %1").arg(l);
        return comandos;
    }
    // Null for both the object and its class asks about the server itself; the answer is 1 or 0.
    QString consultaPodeAdministrarContas() const override { return QStringLiteral("select has_perms_by_name(null, null, 'ALTER ANY LOGIN')"); }
    // Not looked for: each account is brought in step when its user is saved.
    QString consultaContasComDireitosAmplos() const override { return {}; }
    QStringList contasDoServidor() const override
    {
        return {QStringLiteral("sa"),    QStringLiteral("dbo"), QStringLiteral("guest"), QStringLiteral("sys"), QStringLiteral("INFORMATION_SCHEMA"),
                QStringLiteral("public")};
    }
    // 15025/15023: login/user exists; 15151, 15007, 15401: no such principal.
    bool contaJaExiste(const QString& codigo) const override { return codigoEntre(codigo, {"15025", "15023"}); }
    bool contaNaoExiste(const QString& codigo) const override { return codigoEntre(codigo, {"15151", "15007", "15401"}); }
    // Revoking a right that was not held is no error on SQL Server, so no refusal is excused
    // during the revocation.
    bool direitoInexistente(const QString&) const override { return false; }
    // The two counts are added, so a complete account gives 2 and a login or user left alone gives
    // 1; callers should test for more than zero, not for exactly one.
    QString consultaContaExiste() const override
    {
        // A login of the server, or a user of this database.
        return QStringLiteral("select (select count(*) from sys.server_principals where name = :login) + "
                              "(select count(*) from sys.database_principals where name = :login)");
    }
    QString consultaColunas() const override
    {
        return QStringLiteral("select COLUMN_NAME from INFORMATION_SCHEMA.COLUMNS where TABLE_NAME = :tabela order by ORDINAL_POSITION");
    }

private:
    // A T-SQL string literal: quotes doubled, the only escape it knows.
    static QString literal(const QString& texto)
    {
        // The N prefix makes the literal Unicode. A password d'água becomes N'd''água'; a quote
        // left single would end the literal early.
        return QStringLiteral("N'") + QString(texto).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    }
};

} // namespace

const DialetoDeContas& DialetoDeContas::de(TipoBanco tipo)
{
    // Built on the first call and shared from then on, which works because the objects hold no
    // state that changes.
    static const ContasMySQL mysql;
    static const ContasSqlServer sqlServer;
    if (tipo == TipoBanco::MySQL)
        return mysql;
    // Any type other than MySQL gets the SQL Server statements, so a new server kind needs its own
    // branch above.
    return sqlServer;
}

} // namespace quarvo
