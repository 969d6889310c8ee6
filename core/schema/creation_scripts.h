#pragma once

#include "core/db/server_kind.h"

#include <QString>
#include <QStringList>

namespace quarvo {

// The statements of the script that creates a new database: 32 tables and
// the initial rows. The administrator's password digest is computed by the
// server from the bound parameter :senhainicial.
QString scriptCriacao(TipoBanco tipo);
// The tables of each server's script; the dialect picks its own.
QString tabelasMySQL();
QString tabelasSqlServer();

// A script split on its ";" delimiter into statements, blanks trimmed and
// empty pieces dropped.
QStringList dividirScript(const QString& script);

// The statements of schema version 1, in order; each may fail on its own.
QStringList comandosVersao1();

inline constexpr char ComandoCriarTbversao[] = "CREATE TABLE tbversao(idversao  int NOT NULL, datahora datetime, PRIMARY KEY (idversao))";

} // namespace quarvo
