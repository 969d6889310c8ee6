/*
 * Builds a fixed-size dialog from the logo, a few lines of text with the session's program
 * version, and a side picture; its one button closes it as accepted.
 */
#include "quarvo/data/about_dialog.h"

#include "core/session.h"
#include "quarvo/data/pictures.h"
#include "widgets/button_bar.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quarvo {

TfSobre::TfSobre(const SessaoAtual& sessao, QWidget* pai) : T_FPai(sessao, pai)
{
    definirTitulo(QStringLiteral("Sobre"));
    auto* linha = new QHBoxLayout;
    auto* logo = new QLabel(this);
    logo->setPixmap(logotipo(48));
    linha->addWidget(logo);
    auto* textos = new QVBoxLayout;
    textos->addWidget(new QLabel(QStringLiteral("Apontamento de operações"), this));
    textos->addWidget(new QLabel(QStringLiteral("Versão: ") + sessao.VersaoPrograma, this));
    textos->addWidget(new QLabel(QStringLiteral("Protótipo"), this));
    // Only the texts have a stretch factor, so they take the spare width and push the two pictures
    // to the outer edges.
    linha->addLayout(textos, 1);
    auto* faixa = new QLabel(this);
    faixa->setPixmap(faixaLateral(40, 80));
    linha->addWidget(faixa);
    conteudo()->addLayout(linha);
    auto* fechar = new QAction(QStringLiteral("&Fechar"), this);
    barraDeFerramentas()->addAction(fechar);
    connect(fechar, &QAction::triggered, this, &QDialog::accept);
    fixarTamanho(QSize(700, 260));
}

} // namespace quarvo
