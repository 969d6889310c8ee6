#pragma once

#include "core/db/server_kind.h"

#include <QList>
#include <QString>

namespace quarvo {

// The one process-wide context: server kind, connection settings, the user
// signed in and the company and unit chosen for the run.
struct SessaoAtual {
    QString PastaSistema; // folder of the running program, ending in the separator
    QString VersaoPrograma;
    QString Host = QStringLiteral("localhost");
    QString Banco;
    int Porta = 3306;
    bool ConexaoMascarada = false;
    QString UsuarioBanco;
    QString SenhaBanco;
    TipoBanco QualBanco = TipoBanco::MySQL;
    QString Login;
    // The companies whose row of the login took the password typed at the
    // sign-in: the only ones the user may enter.
    QList<int> EmpresasDoLogin;
    QString HintNolock;
    int PortaIButton = 1;
    int IdEmpresa = 0;
    QString NomeEmpresa;
    int IdUnidade = 0;
    QString NomeUnidade;
};

} // namespace quarvo
