#pragma once

#include "server_kind.h"

#include <QDate>
#include <QString>

namespace quarvo {

// Everything that differs between MySQL and SQL Server lives here: hints,
// case, digests, catalogue queries, identifier quoting and the driver's
// connection settings.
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

    // "select <digest of :senha> as senha": the server computes a password digest.
    virtual QString consultaDigestSenha() const = 0;
    // The expression computing the digest of a bound parameter.
    virtual QString digestSenha(const QString& parametro) const = 0;

    // Lists the databases whose name matches the bound :nome (MySQL: "like"
    // the name; SQL Server: names starting with it).
    virtual QString consultaExistenciaBanco() const = 0;
    virtual QString padraoExistenciaBanco(const QString& nome) const = 0;
    // Database names cannot be bound: they are checked against a strict
    // pattern (Erro otherwise) and quoted.
    QString comandoCriarBanco(const QString& nome) const;
    QString comandoExcluirBanco(const QString& nome) const;
    virtual QString comandoIsolamento() const = 0;

    // SELECT with a row limit, in the server's syntax.
    virtual QString primeirasLinhas(const QString& colunasEResto, int limite) const = 0;

    // The day of a datetime column as text, and a date written the same way,
    // so that days compare as text.
    virtual QString diaComoTexto(const QString& coluna) const = 0;
    virtual QString textoDia(const QDate& dia) const = 0;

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
};

// Replaces every occurrence of oQue, found without regard to case.
QString SubstituirTexto(const QString& oQue, const QString& porQue, const QString& texto);

} // namespace quarvo
