#pragma once

#include "core/db/server_kind.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <initializer_list>

class QSqlDatabase;

namespace quarvo {

struct ParametrosConexao;

// The SQL fragments that differ between MySQL and SQL Server: hints, case,
// digests, catalogue queries, row limits, identifier quoting, locks,
// refusal codes and the driver's connection settings. The statements of
// database accounts (core/users/account_statements.h) and of the schema
// (core/schema/schema_statements.h) differ per server too, each in a
// dialect of its own; nothing else branches on the server kind.
class Dialeto {
public:
    static const Dialeto& de(TipoBanco tipo);
    virtual ~Dialeto() = default;

    virtual TipoBanco tipo() const = 0;

    // " with (nolock) " on SQL Server, empty on MySQL: inserted after a table
    // name in SQL built at run time.
    virtual QString hintNolock() const = 0;
    // The adaptation of a stored select or script: MySQL drops every
    // "with (nolock)", in any letter case; SQL Server keeps the text.
    virtual QString ajustarNolock(const QString& sql) const = 0;
    // The data module's stored SQL in lower case on MySQL; unchanged on SQL Server.
    virtual QString converterMinusculas(const QString& sql) const = 0;

    // The stored digest of an application password, computed here so the
    // password itself never reaches the server (nor its logs): SHA-1 as
    // lower-case hexadecimal text on MySQL, MD5's 16 bytes on SQL Server,
    // both of the password's Windows-1252 bytes, as the servers hash a
    // varchar.
    virtual QVariant digestDaSenha(const QString& senha) const = 0;

    virtual QString comandoIsolamento() const = 0;
    // How long the session's statements wait for a table lock (a DDL for
    // the other sessions' transactions): segundos, and the server's default.
    virtual QString comandoEsperaPorTravas(int segundos) const = 0;
    virtual QString comandoEsperaPadraoPorTravas() const = 0;
    // Savepoints, by which a transaction guard opened inside another undoes
    // only its own work: set one, roll back to it, and release it (empty
    // where the server has no release).
    virtual QString comandoCriarPonto(const QString& nome) const = 0;
    virtual QString comandoVoltarAoPonto(const QString& nome) const = 0;
    virtual QString comandoLiberarPonto(const QString& nome) const = 0;

    // SELECT with a row limit, in the server's syntax.
    virtual QString primeirasLinhas(const QString& colunasEResto, int limite) const = 0;
    // "SELECT distinct <colunas> <resto>" returning at most limite rows
    // (every row when limite <= 0), in the server's syntax.
    virtual QString selectDistintoLimitado(const QString& colunas, const QString& resto, int limite) const = 0;

    // The base tables of the connection's database, one name per row.
    virtual QString consultaTabelas() const = 0;
    // A row when the base table :tabela exists in the connection's database.
    QString consultaTabelaExiste() const;

    // A row when the index :indice exists on table :tabela of the
    // connection's database.
    virtual QString consultaIndiceExiste() const = 0;

    // One row telling whether the connection is encrypted: a cipher name (or
    // "TRUE") when it is, an empty value (or "FALSE") when not.
    virtual QString consultaCifraDaConexao() const = 0;
    // Driver settings of a connection to the server.
    virtual void configurar(QSqlDatabase& banco, const ParametrosConexao& parametros) const = 0;

    // Whether a server error code says a unique key refused a duplicate, or
    // a statement gave up waiting for a lock.
    virtual bool chaveDuplicada(const QString& codigo) const = 0;
    virtual bool esperaPorTravaEsgotada(const QString& codigo) const = 0;
    // A named lock on the server that serialises one kind of work: the query
    // takes :nome waiting up to :espera seconds and gives 1 (taken), 0 (time
    // out) or null; the release query frees it (empty where the lock ends
    // with the transaction).
    virtual QString consultaObterTrava() const = 0;
    virtual QString consultaLiberarTrava() const = 0;

    // A datetime column as the fourteen digits yyyymmddhhnnss: read as text,
    // a season of moments costs no time-zone work on the client.
    virtual QString dataHoraEmDigitos(const QString& coluna) const = 0;
    // The whole number a text column holds; 0 for a missing value, for text
    // that is not a number or one of more than nine digits: never an error
    // that would stop a list.
    virtual QString inteiroDoTexto(const QString& coluna) const = 0;

    // The declared width of the text column :coluna of table :tabela in the
    // connection's database.
    virtual QString consultaLarguraColuna() const = 0;

    virtual QString driverQt() const = 0;
    // Most placeholders one statement may hold.
    virtual int maximoParametros() const = 0;

    // An identifier quoted in the server's way.
    virtual QString citar(const QString& identificador) const = 0;

    // Whether a database name is safe to place in statements (it cannot be bound).
    static bool nomeValido(const QString& nome);
    // A login that can name a database account: 1 to 20 of A-Z, a-z, 0-9, "_", ".", "-".
    static bool loginDeContaValido(const QString& login);
    // A plain table or column name: a letter or "_", then letters, digits, "_".
    static bool identificadorSimples(const QString& nome);

    // A login or a database name, checked (Erro otherwise); the name quoted.
    QString exigirLogin(const QString& login) const;
    QString exigirBanco(const QString& banco) const;
};

// Whether the server's refusal carries one of codigos. The ODBC driver
// gives the code of every diagnostic record of a refusal, joined by ";"
// ("2627;3621"); the MySQL driver gives one.
bool codigoEntre(const QString& recebidos, std::initializer_list<const char*> codigos);

// Replaces every occurrence of oQue, found without regard to case.
QString SubstituirTexto(const QString& oQue, const QString& porQue, const QString& texto);

} // namespace quarvo
