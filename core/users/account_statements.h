#pragma once

#include "core/db/server_kind.h"

#include <QString>
#include <QStringList>

namespace quarvo {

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

// The database accounts of application users, per server: their
// statements, the catalogue queries about them and the refusals the account
// flow expects. Logins cannot be bound: they are checked against a strict
// pattern (Erro otherwise) and quoted. On MySQL the password never reaches
// the server: the statements carry its native hash ("*" and forty
// hexadecimal digits), computed here by senhaDaConta; SQL Server takes the
// password as an escaped literal.
class DialetoDeContas {
public:
    static const DialetoDeContas& de(TipoBanco tipo);
    virtual ~DialetoDeContas() = default;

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
    // "select count(*) …" of the accounts named :login (0 when there is none).
    virtual QString consultaContaExiste() const = 0;
};

} // namespace quarvo
