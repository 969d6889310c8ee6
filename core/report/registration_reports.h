#pragma once

#include "core/report/report.h"

#include <QList>

#include <functional>

namespace quarvo {

struct SessaoAtual;

// The message of a code-and-description report without rows; no preview
// and no file follow it.
inline const QString MensagemSemRegistros = QStringLiteral("Não existem registros para serem exibidos");

// A report of the menu "Relatórios" › "Cadastros": its command-line name,
// the main window's action that opens it and its declaration for a session.
struct RelatorioDeCadastro {
    QString nome;
    QString acao;
    bool codigoEDescricao; // empty: a message instead of a preview
    std::function<DefinicaoRelatorio(const SessaoAtual& sessao)> definir;
};

const QList<RelatorioDeCadastro>& relatoriosDeCadastro();

// By command-line name or action name; nullptr when there is none.
const RelatorioDeCadastro* relatorioDeCadastro(const QString& nomeOuAcao);

} // namespace quarvo
