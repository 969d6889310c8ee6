#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace quarvo {

// Whether the connection runs on MariaDB's client library, whose array
// binding sends many rows of one prepared statement in one execution.
bool suportaExecucaoEmMassa(const QSqlDatabase& banco);

// Runs the one-row statement sql ("insert ... values (?, ...)", "update ...
// where x = ?") once for every row of linhas, all in one execution, every
// value bound. Throws ErroBanco with the server's text.
void executarEmMassa(const QSqlDatabase& banco, const QString& sql, const QList<QVariantList>& linhas);

// Whether the server's last answer on this connection said a transaction
// is open (a statement such as DDL ends one implicitly); nullopt where the
// client library cannot tell.
std::optional<bool> transacaoAbertaNoServidor(const QSqlDatabase& banco);

// Answers every LOAD DATA LOCAL request of the server on this connection
// from the bytes carregarLocal hands over, and refuses it at any other
// time: the server never gets a file of this machine by naming it.
void protegerCargaLocal(const QSqlDatabase& banco);

enum class ResultadoCarga { Carregada, Recusada };

// Appends valor as LOAD DATA reads an integer.
void acrescentarInteiro(QByteArray& texto, qint64 valor);
// Appends valor as LOAD DATA reads a text: UTF-8, with backslash, tab,
// line ends and NUL escaped.
void acrescentarTexto(QByteArray& texto, const QString& valor);

// The rows as LOAD DATA reads them by default: tab-separated lines, null
// as \N, backslash, tab, line ends and NUL escaped. Pure, so it can run in
// any thread. Throws Erro for a row whose width is not colunas.
QByteArray textoDeCargaLocal(const QList<QVariantList>& linhas, qsizetype colunas);

// Loads the rows of texto (textoDeCargaLocal's, linhas of them) into
// tabela(colunas) with one LOAD DATA LOCAL. Such a load turns data errors
// into warnings, so any warning, or a row count other than linhas, is an
// error here (ErroBanco with the server's first warning); the caller's
// transaction rolls back what was loaded. Recusada when the server does
// not allow local loads.
ResultadoCarga carregarLocal(const QSqlDatabase& banco, const QString& tabela, const QStringList& colunas, const QByteArray& texto, qsizetype linhas);

} // namespace quarvo
