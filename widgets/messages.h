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
// A failure caught from the core: a server's refusal shows the sentence that
// says what failed, a Portuguese explanation of the common ones, and the
// server's text behind "Mostrar detalhes"; the core's own messages already
// say what failed and are shown as they are.
void mostrarErro(QWidget* pai, const QString& oQueFalhou, const Erro& erro);
// The same where the window has no sentence of its own.
void mostrarErro(QWidget* pai, const Erro& erro);
// The confirmation kind of box with an OK button alone.
void mostrarConfirmacao(QWidget* pai, const QString& texto);
// Yes/No question; naoPorPadrao preselects No.
bool perguntar(QWidget* pai, const QString& texto, bool naoPorPadrao = false);

} // namespace quarvo
