#pragma once

#include <QList>
#include <QString>

namespace quarvo {

class Conexao;
struct SessaoAtual;

// The main-window action whose window does the work of a quarvo-cli
// command. A user who may not use that action in the company is refused
// (exit code SemPermissao) before the command reads or changes anything.
struct AcaoDoComando {
    QString comando;
    QString acao;
    QString legenda;
};

// Every command that signs in, with its action: the one table --help and
// the README print.
const QList<AcaoDoComando>& acoesDosComandos();
AcaoDoComando acaoDoComando(const QString& comando);
// relatorio NOME: the action of that report's window.
AcaoDoComando acaoDoRelatorio(const QString& nome);
// The table as --help prints it.
QString textoDasAcoes();

} // namespace quarvo
