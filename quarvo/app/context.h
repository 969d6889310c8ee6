#pragma once

#include "core/base/ini_file.h"
#include "core/data/data_module.h"
#include "core/db/connection.h"
#include "core/session.h"
#include "quarvo/app/window_openers.h"

#include <memory>

namespace quarvo {

// What lives from start-up to the end of the run: the session, the
// configuration file, the one connection, the shared data module and how
// windows open one another.
struct Contexto {
    explicit Contexto(const QString& pastaSistema);

    SessaoAtual sessao;
    ArquivoIni ini;
    Conexao conexao;
    std::unique_ptr<Dados> dados;
    Aberturas aberturas;
};

// Thrown to end the program from anywhere in the start-up (after the
// message the user has already seen).
struct FimDoPrograma {
    int codigo = 1;
};

// The application title every window carries as its caption.
inline const QString TituloAplicacao = QStringLiteral("Zodarirovi du Dozidudezav");

} // namespace quarvo
