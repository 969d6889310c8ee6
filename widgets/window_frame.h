#pragma once

#include <QString>

class QLabel;
class QStatusBar;
class QWidget;

namespace quarvo {

struct SessaoAtual;

// The blue header strip of every window, with its title label.
QWidget* criarCabecalho(QWidget* pai, QLabel*& titulo);

// The status bar of the window bases: company, version, user, date.
QStatusBar* criarBarraDeStatus(QWidget* pai, const SessaoAtual& sessao);

} // namespace quarvo
