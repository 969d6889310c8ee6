#pragma once

#include <QString>

class QWidget;

namespace quarvo {

class Erro;

// The program's message boxes, captioned "Aviso" as users know them.
void informar(QWidget* pai, const QString& texto);
void mostrarErro(QWidget* pai, const QString& texto);
void alertar(QWidget* pai, const QString& texto);
// An error box whose details (behind its "Mostrar detalhes" button) hold the
// technical reason.
void mostrarErroComDetalhes(QWidget* pai, const QString& texto, const QString& detalhes);
// A failure caught from the core: a database error keeps the server's text
// after the sentence that says what failed; the core's own messages already
// say it and are shown as they are.
void mostrarErro(QWidget* pai, const QString& oQueFalhou, const Erro& erro);
// The confirmation kind of box with an OK button alone.
void mostrarConfirmacao(QWidget* pai, const QString& texto);
// Yes/No question; naoPorPadrao preselects No.
bool perguntar(QWidget* pai, const QString& texto, bool naoPorPadrao = false);

} // namespace quarvo
