#pragma once

#include "core/db/server_kind.h"

#include <QDate>
#include <QString>
#include <QStringList>

class QSqlDatabase;

namespace quarvo {

struct ParametrosConexao;

// The tables an application user's database account is given rights on:
// every table but the users' own (tbusuario, tbusuarioempresa, tbmenu),
// and the columns of tbusuario but the password digest.
struct TabelasDaConta {
    QStringList dados;
    QStringList colunasDeUsuario;
};
inline const QStringList TabelasDosUsuarios = {QStringLiteral("tbusuario"), QStringLiteral("tbusuarioempresa"), QStringLiteral("tbmenu")};
// The program's own record of the schema, of imported files and of record
// corrections: only read by the users' accounts, whatever their flags.
inline const QStringList TabelasDoPrograma = {QStringLiteral("tbversao"), QStringLiteral("tbcoletaarquivo"), QStringLiteral("tbcoletaalteracao")};

// Everything that differs between MySQL and SQL Server lives here: hints,
// case, digests, catalogue queries, row limits, identifier quoting, account
// statements and the driver's connection settings. No other file branches on
// the server kind.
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

    // The databases named :nome as the server compares names, each with
    // whether the server folds the case of names (1) or not (0): where it
    // does not, only a name equal letter for letter is the same database.
    virtual QString consultaExistenciaBanco() const = 0;
    // Database names cannot be bound: they are checked against a strict
    // pattern (Erro otherwise) and quoted.
    QString comandoCriarBanco(const QString& nome) const;
    QString comandoExcluirBanco(const QString& nome) const;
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
    // The statements that let the SAP side write "E" into the staging status
    // columns of a database created before it could (MySQL's enums); each
    // runs only when consultaTipoColuna's column_type lacks "'E'".
    virtual QStringList colunasStatusSapRestritas() const = 0;
    QString consultaTipoColuna() const;
    QString comandoPermitirRejeicaoSap(const QString& coluna) const;

    // The history of record corrections (who changed which column of a
    // collected record, when, from what to what).
    virtual QString comandoCriarTabelaAlteracoes() const = 0;
    // The files imported, by digest, so that a file is never imported twice.
    virtual QString comandoCriarTabelaArquivos() const = 0;
    // A row when the index :indice exists on table :tabela of the
    // connection's database.
    virtual QString consultaIndiceExiste() const = 0;

    // One row telling whether the connection is encrypted: a cipher name (or
    // "TRUE") when it is, an empty value (or "FALSE") when not.
    virtual QString consultaCifraDaConexao() const = 0;
    // Driver settings of a connection to the server.
    virtual void configurar(QSqlDatabase& banco, const ParametrosConexao& parametros) const = 0;

    // Database accounts of application users. Logins cannot be bound: they
    // are checked against a strict pattern (Erro otherwise) and quoted. On
    // MySQL the password never reaches the server: the statements carry its
    // native hash ("*" and forty hexadecimal digits), computed here by
    // senhaDaConta; SQL Server takes the password as an escaped literal.
    virtual QString senhaDaConta(const QString& senha) const = 0;
    // The account alone (both hosts on MySQL; login and user on SQL Server).
    virtual QStringList comandosCriarConta(const QString& login, const QString& senhaDaConta, const QString& banco) const = 0;
    virtual QStringList comandosAlterarSenhaConta(const QString& login, const QString& senhaDaConta) const = 0;
    virtual QStringList comandosExcluirConta(const QString& login) const = 0;
    // Every right the account holds, at every level, taken back.
    virtual QStringList comandosRevogarDireitos(const QString& login, const QString& banco) const = 0;
    // The rights of a user's account, after comandosRevogarDireitos. A user
    // who manages users (gereUsuarios): on MySQL every privilege on banco
    // with grant option; on SQL Server the operation flags' rights. Any
    // other user: execute, and select plus insert, update and delete as the
    // operation flags say on the data tables; the users' own tables only
    // read, and never the password digest; no grant option.
    virtual QStringList comandosConcederDireitos(const QString& login, const QString& banco, const TabelasDaConta& tabelas, bool gereUsuarios,
                                                 bool incluir, bool alterar, bool excluir) const = 0;
    // The columns of :tabela in the connection's database, one per row.
    virtual QString consultaColunas() const = 0;
    // One row: 1 when the connection's account may create server accounts
    // and grant rights, 0 otherwise.
    virtual QString consultaPodeAdministrarContas() const = 0;
    // The accounts (one name per row) that hold rights on the whole
    // connection's database or the whole server, or a grant option, as far
    // as the connection's account can see; empty where the server keeps no
    // such grants for the program's accounts.
    virtual QString consultaContasComDireitosAmplos() const = 0;
    // The server's own accounts, which the program never creates, changes
    // or drops whatever program user bears the name.
    virtual QStringList contasDoServidor() const = 0;
    // Whether a server error code says the account already exists, does not
    // exist, or holds no such grant: the account flow expects those.
    virtual bool contaJaExiste(const QString& codigo) const = 0;
    virtual bool contaNaoExiste(const QString& codigo) const = 0;
    virtual bool direitoInexistente(const QString& codigo) const = 0;
    // Whether a server error code says a unique key refused a duplicate, or
    // a statement gave up waiting for a lock.
    virtual bool chaveDuplicada(const QString& codigo) const = 0;
    virtual bool esperaPorTravaEsgotada(const QString& codigo) const = 0;
    // The grant an administrator gives an account so that it can create
    // the program's own tables and keys (shown, never run).
    virtual QString concessaoParaCriarTabelas(const QString& banco, const QString& usuario) const = 0;
    // A named lock on the server that serialises one kind of work: the query
    // takes :nome waiting up to :espera seconds and gives 1 (taken), 0 (time
    // out) or null; the release query frees it (empty where the lock ends
    // with the transaction).
    virtual QString consultaObterTrava() const = 0;
    virtual QString consultaLiberarTrava() const = 0;
    // "select count(*) …" of the accounts named :login (0 when there is none).
    virtual QString consultaContaExiste() const = 0;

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

protected:
    virtual QString citar(const QString& identificador) const = 0;

public:
    // Whether a database name is safe to place in statements (it cannot be bound).
    static bool nomeValido(const QString& nome);
    // A login that can name a database account: 1 to 20 of A-Z, a-z, 0-9, "_", ".", "-".
    static bool loginDeContaValido(const QString& login);
    // A plain table or column name: a letter or "_", then letters, digits, "_".
    static bool identificadorSimples(const QString& nome);

protected:
    QString exigirLogin(const QString& login) const;
    QString exigirBanco(const QString& banco) const;
};

// Replaces every occurrence of oQue, found without regard to case.
QString SubstituirTexto(const QString& oQue, const QString& porQue, const QString& texto);

} // namespace quarvo
