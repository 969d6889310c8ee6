#pragma once

#include "core/db/server_kind.h"

#include <QString>

#include <optional>

namespace quarvo {

class ArquivoIni;
class Conexao;
struct SessaoAtual;

// What the configuration dialog collects.
struct OpcoesConfiguracao {
    QString host = QStringLiteral("localhost");
    QString banco = QStringLiteral("aponta");
    TipoBanco tipo = TipoBanco::SqlServer;
    QString porta = QStringLiteral("3309"); // as typed; must be a whole number
    bool mascarado = false;
    QString usuario;
    QString senha;
};

// What is wrong in the options before any connection is tried: the field
// to correct and the message. The port counts only for MySQL; the account
// is always needed (an empty one would sign in as the system's user).
struct ProblemaDeConfiguracao {
    enum class Campo { Porta, Usuario } campo;
    QString mensagem;
};
std::optional<ProblemaDeConfiguracao> problemaNasOpcoes(const OpcoesConfiguracao& opcoes);

// Connects to the server, creates the database when it does not exist and
// runs the creation script into it, then writes the BANCO keys (last, so a
// failure leaves the file as it was). On return the connection is open on
// the configured database. Throws Erro with the problem of the options or
// the server's own text.
//
// The creation script runs through completarEsquema, so a database left
// half-created by an interrupted earlier run is completed here.
void ConfigurarSistema(const OpcoesConfiguracao& opcoes, Conexao& conexao, ArquivoIni& sistemaIni, SessaoAtual& sessao);

// Runs the creation script on the connected database unless its schema is
// complete (every table of the script there and at least one user). On an
// incomplete one only the missing tables are created, and the initial rows
// go only into those of their tables that are empty.
void completarEsquema(Conexao& conexao, const QString& senhaInicial);

} // namespace quarvo
