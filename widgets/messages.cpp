/*
 * Shows the message boxes under one caption, with carriage returns turned into line breaks. Caught
 * errors are sorted by type first, then shown through the plain error box or the one with details.
 * The boxes are modal, so each call returns after the user answers.
 */
#include "widgets/messages.h"

#include "core/base/errors.h"
#include "core/base/server_errors.h"

#include <QMessageBox>

namespace quarvo {

namespace {

const QString Aviso = QStringLiteral("Aviso");

// Some messages break their line with a carriage return, as the Windows boxes did.
QString paraExibir(QString texto)
{
    return texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

} // namespace

void informar(QWidget* pai, const QString& texto)
{
    QMessageBox::information(pai, Aviso, paraExibir(texto));
}

void mostrarErro(QWidget* pai, const QString& texto)
{
    QMessageBox::critical(pai, Aviso, paraExibir(texto));
}

void mostrarErro(QWidget* pai, const QString& oQueFalhou, const Erro& erro)
{
    // Three cases: an error of another type shows its own message and oQueFalhou is not used; a
    // database error without a code shows both; one with a code hides the server's text in the
    // details.
    const auto* banco = dynamic_cast<const ErroBanco*>(&erro);
    if (!banco) {
        mostrarErro(pai, erro.mensagem());
    } else if (banco->codigo().isEmpty()) {
        // Our own refusal, already in Portuguese.
        mostrarErro(pai, oQueFalhou + QStringLiteral("\n\n") + erro.mensagem());
    } else {
        const QString explicacao = explicacaoDoErro(*banco);
        // Without a known explanation the sentence stands alone; the details hold the server's
        // text either way.
        mostrarErroComDetalhes(pai, explicacao.isEmpty() ? oQueFalhou : oQueFalhou + QStringLiteral("\n\n") + explicacao, erro.mensagem());
    }
}

void mostrarErro(QWidget* pai, const Erro& erro)
{
    mostrarErro(pai, QStringLiteral("O servidor de banco de dados recusou a operação."), erro);
}

void mostrarErroComDetalhes(QWidget* pai, const QString& texto, const QString& detalhes)
{
    QMessageBox caixa(QMessageBox::Critical, Aviso, paraExibir(texto), QMessageBox::Ok, pai);
    // With empty details Qt shows no details button.
    caixa.setDetailedText(detalhes);
    caixa.exec();
}

void alertar(QWidget* pai, const QString& texto)
{
    QMessageBox::warning(pai, Aviso, paraExibir(texto));
}

void mostrarConfirmacao(QWidget* pai, const QString& texto)
{
    QMessageBox caixa(QMessageBox::Question, Aviso, paraExibir(texto), QMessageBox::Ok, pai);
    caixa.exec();
}

bool perguntar(QWidget* pai, const QString& texto, bool naoPorPadrao)
{
    // Escape chooses No whichever button is preselected, so dismissing the box never counts as
    // consent.
    return QMessageBox::question(pai, Aviso, paraExibir(texto), QMessageBox::Yes | QMessageBox::No, naoPorPadrao ? QMessageBox::No : QMessageBox::Yes)
        == QMessageBox::Yes;
}

} // namespace quarvo
