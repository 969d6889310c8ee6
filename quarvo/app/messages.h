#pragma once

#include <QString>

class QWidget;

namespace quarvo {

// The program's message boxes, captioned "Aviso" as users know them.
void informar(QWidget* pai, const QString& texto);
void mostrarErro(QWidget* pai, const QString& texto);
void alertar(QWidget* pai, const QString& texto);
// The confirmation kind of box with an OK button alone.
void mostrarConfirmacao(QWidget* pai, const QString& texto);
// Yes/No question; naoPorPadrao preselects No.
bool perguntar(QWidget* pai, const QString& texto, bool naoPorPadrao = false);

} // namespace quarvo
