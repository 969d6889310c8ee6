/*
 * Supplies the SQL text and driver settings of the two server kinds through two subclasses of
 * Dialeto without fields, one of which Dialeto::de picks. Apart from configurar, which fills in a
 * QSqlDatabase, the methods hand back values and run nothing; names with a colon, such as :tabela,
 * are left for the caller to bind. Table, column and savepoint names go into the text as given, so
 * the checks near the end of the code belong before that step.
 */
#include "core/db/dialect.h"

#include "core/base/errors.h"
#include "core/base/text/windows1252.h"
#include "core/db/connection.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSqlDatabase>

namespace quarvo {

namespace {

// Without spaces at either end, so what surrounds the hint does not matter; removing it may leave
// two spaces, which SQL ignores.
const QString Nolock = QStringLiteral("with (nolock)");

class DialetoMySQL final : public Dialeto {
public:
    TipoBanco tipo() const override { return TipoBanco::MySQL; }
    QString hintNolock() const override { return {}; }
    QString ajustarNolock(const QString& sql) const override { return SubstituirTexto(Nolock, {}, sql); }
    // Lowers everything, quoted literals and :placeholders included, so a name bound to the result
    // must be in lower case too.
    QString converterMinusculas(const QString& sql) const override { return sql.toLower(); }
    QVariant digestDaSenha(const QString& senha) const override
    {
        // The conversion comes first because the digest depends on the bytes: "ç" is one byte in
        // Windows-1252 and two in UTF-8. The 20 bytes of SHA-1 become 40 hexadecimal characters.
        return QString::fromLatin1(QCryptographicHash::hash(paraWindows1252(senha), QCryptographicHash::Sha1).toHex());
    }
    QString citar(const QString& nome) const override { return QLatin1Char('`') + nome + QLatin1Char('`'); }
    QString comandoIsolamento() const override { return QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED"); }
    QString primeirasLinhas(const QString& resto, int limite) const override { return QStringLiteral("select %1 limit %2").arg(resto).arg(limite); }
    QString selectDistintoLimitado(const QString& colunas, const QString& resto, int limite) const override
    {
        // colunas and resto are joined with nothing between them, so resto must bring its own
        // leading space.
        QString sql = QStringLiteral("SELECT distinct ") + colunas + resto;
        if (limite > 0)
            sql += QStringLiteral("\nlimit ") + QString::number(limite);
        return sql;
    }
    // Must end inside a where clause, because consultaTabelaExiste appends an "and" to it.
    QString consultaTabelas() const override
    {
        return QStringLiteral("select table_name from information_schema.tables where table_schema = database() "
                              "and table_type = 'BASE TABLE'");
    }
    // Has to run before the connection is opened, since the driver reads these options while
    // connecting.
    void configurar(QSqlDatabase& db, const ParametrosConexao& p) const override
    {
        db.setHostName(p.host);
        db.setPort(p.porta);
        db.setDatabaseName(p.banco);
        // At least one second, and connecting is capped at ten: tempoLimite 300 gives 10 to
        // connect and 300 to read or write, 5 gives 5 for all three, and 0 gives 1.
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
    bool chaveDuplicada(const QString& codigo) const override { return codigoEntre(codigo, {"1062"}); }
    bool esperaPorTravaEsgotada(const QString& codigo) const override { return codigoEntre(codigo, {"1205"}); }
    // The lock belongs to the connection: released by the guard's query.
    QString consultaObterTrava() const override { return QStringLiteral("select get_lock(:nome, :espera)"); }
    QString consultaLiberarTrava() const override { return QStringLiteral("select release_lock(:nome)"); }
    QString comandoEsperaPorTravas(int segundos) const override { return QStringLiteral("SET SESSION lock_wait_timeout = %1").arg(segundos); }
    QString comandoEsperaPadraoPorTravas() const override { return QStringLiteral("SET SESSION lock_wait_timeout = DEFAULT"); }
    QString comandoCriarPonto(const QString& nome) const override { return QStringLiteral("SAVEPOINT ") + nome; }
    QString comandoVoltarAoPonto(const QString& nome) const override { return QStringLiteral("ROLLBACK TO SAVEPOINT ") + nome; }
    QString comandoLiberarPonto(const QString& nome) const override { return QStringLiteral("RELEASE SAVEPOINT ") + nome; }
    QString dataHoraEmDigitos(const QString& coluna) const override { return QStringLiteral("date_format(%1, '%Y%m%d%H%i%s')").arg(coluna); }
    QString inteiroDoTexto(const QString& coluna) const override
    {
        // The pattern guards the cast: " 0042 " gives 42, while "12a", "-5", null and a run of ten
        // digits fall to 0. Nine digits keep the result within 32 bits.
        return QStringLiteral("(case when trim(%1) regexp '^[0-9]{1,9}$' then cast(trim(%1) as signed) else 0 end)").arg(coluna);
    }
    QString consultaIndiceExiste() const override
    {
        // The catalogue holds one row per column of an index, so an index on three columns gives
        // three rows: test for a row, not for exactly one.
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
};

class DialetoSqlServer final : public Dialeto {
public:
    TipoBanco tipo() const override { return TipoBanco::SqlServer; }
    QString hintNolock() const override { return QStringLiteral(" with (nolock) "); }
    QString ajustarNolock(const QString& sql) const override { return sql; }
    QString converterMinusculas(const QString& sql) const override { return sql; }
    QVariant digestDaSenha(const QString& senha) const override { return QCryptographicHash::hash(paraWindows1252(senha), QCryptographicHash::Md5); }
    QString citar(const QString& nome) const override { return QLatin1Char('[') + nome + QLatin1Char(']'); }
    QString comandoIsolamento() const override { return QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ COMMITTED"); }
    // The limit stands ahead of the columns here, hence %2 before %1: "nome from clientes" with 5
    // gives "select top 5 nome from clientes", where MySQL gets "select nome from clientes limit
    // 5".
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
        // INFORMATION_SCHEMA covers just the current database here, so no schema filter is needed
        // as on MySQL. The where clause must stay last for consultaTabelaExiste.
        return QStringLiteral("select TABLE_NAME from INFORMATION_SCHEMA.TABLES where TABLE_TYPE = 'BASE TABLE'");
    }
    // The ODBC driver accepts a whole connection string in place of a data source name, so host
    // and port are not set separately.
    void configurar(QSqlDatabase& db, const ParametrosConexao& p) const override { db.setDatabaseName(textoConexaoOdbc(p)); }
    bool chaveDuplicada(const QString& codigo) const override { return codigoEntre(codigo, {"2627", "2601", "1505"}); }
    bool esperaPorTravaEsgotada(const QString& codigo) const override { return codigoEntre(codigo, {"1222"}); }
    // The lock belongs to the transaction and ends with it.
    QString consultaObterTrava() const override
    {
        // sp_getapplock counts in milliseconds, so :espera 10 becomes 10000. It returns 0 or 1
        // when the lock is granted and -1 on time-out; other negative results match no branch and
        // come out null. The owner 'Transaction' requires an open transaction.
        return QStringLiteral("declare @ms int = :espera * 1000; declare @r int; "
                              "exec @r = sp_getapplock @Resource = :nome, @LockMode = 'Exclusive', @LockOwner = 'Transaction', "
                              "@LockTimeout = @ms; select case when @r >= 0 then 1 when @r = -1 then 0 end");
    }
    QString consultaLiberarTrava() const override { return {}; }
    // This setting is in milliseconds, where MySQL's is in seconds: 5 gives 5000.
    QString comandoEsperaPorTravas(int segundos) const override { return QStringLiteral("SET LOCK_TIMEOUT %1").arg(segundos * 1000); }
    QString comandoEsperaPadraoPorTravas() const override { return QStringLiteral("SET LOCK_TIMEOUT -1"); }
    QString comandoCriarPonto(const QString& nome) const override { return QStringLiteral("SAVE TRANSACTION ") + nome; }
    QString comandoVoltarAoPonto(const QString& nome) const override { return QStringLiteral("ROLLBACK TRANSACTION ") + nome; }
    QString comandoLiberarPonto(const QString&) const override { return {}; }
    QString dataHoraEmDigitos(const QString& coluna) const override
    {
        // Style 120 gives 19 characters, yyyy-mm-dd hh:mi:ss; dropping two dashes, one space and
        // two colons leaves the 14 digits.
        return QStringLiteral("replace(replace(replace(convert(varchar(19), %1, 120), '-', ''), ' ', ''), ':', '')").arg(coluna);
    }
    QString inteiroDoTexto(const QString& coluna) const override
    {
        // The length test rejects empty text, which would pass the digit test, and caps the number
        // at nine digits. The conversion runs only for text that passed both, so "12a" gives 0
        // instead of an error.
        return QStringLiteral("(case when len(ltrim(rtrim(%1))) between 1 and 9 and ltrim(rtrim(%1)) not like '%[^0-9]%'"
                              " then convert(int, ltrim(rtrim(%1))) else 0 end)")
            .arg(coluna);
    }
    QString consultaCifraDaConexao() const override
    {
        return QStringLiteral("select encrypt_option from sys.dm_exec_connections where session_id = @@SPID");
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

bool codigoEntre(const QString& recebidos, std::initializer_list<const char*> codigos)
{
    // Codes are compared whole after trimming: "11062" does not match "1062", while "2627; 3621"
    // matches either of its two. Empty text yields one empty piece, which equals none of the codes
    // used here.
    for (const QStringView codigo : QStringView(recebidos).split(QLatin1Char(';')))
        for (const char* c : codigos)
            if (codigo.trimmed() == QLatin1String(c))
                return true;
    return false;
}

// Both objects are built on first use and last until the program ends, so the reference may be
// kept, and connections can share them.
const Dialeto& Dialeto::de(TipoBanco tipo)
{
    static const DialetoMySQL mysql;
    static const DialetoSqlServer sqlServer;
    if (tipo == TipoBanco::MySQL)
        return mysql;
    return sqlServer;
}

QString Dialeto::consultaTabelaExiste() const
{
    return consultaTabelas() + QStringLiteral(" and table_name = :tabela");
}

QString Dialeto::exigirLogin(const QString& login) const
{
    if (!loginDeContaValido(login))
        throw Erro(QStringLiteral("Login inválido: \"%1\". Use de 1 a 20 letras sem acento, números, \".\", \"-\" ou \"_\".").arg(login));
    return login;
}

// Unlike exigirLogin, which hands back its argument unchanged, this returns the name already
// quoted: loja becomes [loja] on SQL Server. Do not pass the result to citar again.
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
    // An empty oQue would be found at position 0 on every turn, and the loop would not end.
    if (oQue.isEmpty())
        return texto;
    QString resultado = texto;
    for (;;) {
        // Each search starts over at the beginning, so a match formed by joining the text around a
        // replacement is caught too. For the same reason porQue must not contain oQue, in any
        // letter case.
        const qsizetype i = resultado.indexOf(oQue, 0, Qt::CaseInsensitive);
        if (i < 0)
            return resultado;
        resultado = resultado.left(i) + porQue + resultado.mid(i + oQue.size());
    }
}

} // namespace quarvo
