// quarvo-cli relatorio: a registration or collection report written to PDF and/or mailed
// through the configured sender, with the windows' engine.
#include "cli/command_line.h"
#include "cli/command_rights.h"

#include "core/base/errors.h"
#include "core/base/text/dates.h"
#include "core/base/version.h"
#include "core/db/connection.h"
#include "core/mail/mail_settings.h"
#include "core/mail/smtp_sender.h"
#include "core/report/collection_reports.h"
#include "core/report/registration_reports.h"
#include "core/report/report.h"
#include "core/session.h"

#include <QDir>
#include <QTemporaryDir>

namespace quarvo {

namespace {

// Built from the report table, so a report added there appears in the usage text by itself.
QString nomesDosRelatorios()
{
    QStringList nomes;
    for (const RelatorioDeCadastro& r : relatoriosDeCadastro())
        nomes << r.nome;
    return nomes.join(QStringLiteral(", "));
}

// Makes its own PDF of the loaded report, so mailing does not depend on --saida having been given.
void enviar(const OpcoesGlobais& g, const Relatorio& relatorio, const QString& destinatarios, const QString& assunto)
{
    if (!existeCfgMail(g.pasta))
        throw Erro(QStringLiteral("O envio de email não foi configurado (%1 em %2).").arg(ArquivoCfgMail, g.pasta));
    // The directory is deleted with its contents when this object goes out of scope, also on an
    // exception. It must therefore live until EnviarEmail has returned, as the attachment is
    // passed by path.
    QTemporaryDir temporaria;
    const QString anexo = QDir(temporaria.path()).filePath(QStringLiteral("relatorio.pdf"));
    exportarPdf(relatorio, anexo);
    MensagemEmail m = mensagemDaConfiguracao(lerCfgMail(g.pasta));
    m.destinatarios = destinatarios;
    m.assunto = assunto.isEmpty() ? QStringLiteral("Enviando relatório ") + relatorio.titulo() : assunto;
    m.anexos = {anexo};
    // Only the sending is wrapped in the general message; an error from reading the settings or
    // writing the PDF reaches the caller as it is.
    try {
        EnviarEmail(m);
    } catch (const Erro& erro) {
        throw Erro(QStringLiteral("Não foi possível enviar o email! Verifique as configurações com o Administrador\n") + erro.mensagem());
    }
}

} // namespace

QString usoDoRelatorio()
{
    return QStringLiteral("relatorio NOME [--saida ARQUIVO.pdf] [--email DESTINATARIOS [--assunto TEXTO]]\n"
                          "    NOME: %1\n"
                          "  relatorio coletas-do-dia --dia dd/mm/aaaa [--saida ARQUIVO.pdf] [--email ...]\n"
                          "  relatorio respostas-ocorrencia --ocorrencia N --de dd/mm/aaaa --ate dd/mm/aaaa [--saida ARQUIVO.pdf] [--email ...]")
        .arg(nomesDosRelatorios());
}

// Works in three stages: read the arguments, refuse bad combinations before signing in, then load
// the report once and use it for both the file and the mail.
int relatorio(const OpcoesGlobais& g, const QString&, const QStringList& argumentos)
{
    QString nome, saida, destinatarios, assunto, dia, ocorrencia, de, ate;
    for (qsizetype i = 0; i < argumentos.size(); ++i) {
        const QString& a = argumentos[i];
        // Points at the variable the option fills, or is null when the argument is not an option
        // with a value. An option given twice keeps its last value.
        QString* destino = a == QLatin1String("--saida") ? &saida
            : a == QLatin1String("--email")              ? &destinatarios
            : a == QLatin1String("--assunto")            ? &assunto
            : a == QLatin1String("--dia")                ? &dia
            : a == QLatin1String("--ocorrencia")         ? &ocorrencia
            : a == QLatin1String("--de")                 ? &de
            : a == QLatin1String("--ate")                ? &ate
                                                         : nullptr;
        if (destino) {
            // The step forward consumes the value, so the loop does not read it again as an
            // argument. An option at the very end has no value and is refused.
            if (++i >= argumentos.size())
                throw Erro(QStringLiteral("%1 precisa de um valor.").arg(a));
            *destino = argumentos[i];
        } else if (nome.isEmpty() && !a.startsWith(QLatin1String("--"))) {
            // The first bare word is the report name; a second one no longer finds nome empty and
            // is refused as unknown.
            nome = a;
        } else {
            throw Erro(QStringLiteral("Argumento desconhecido: %1").arg(a));
        }
    }
    const RelatorioDeCadastro* cadastro = relatorioDeCadastro(nome);
    const bool doDia = nome == QLatin1String("coletas-do-dia"), deOcorrencia = nome == QLatin1String("respostas-ocorrencia");
    bool ocorrenciaOk = false;
    // An empty or non-numeric text leaves ocorrenciaOk false, which only matters for
    // respostas-ocorrencia.
    const int idocorrencia = ocorrencia.toInt(&ocorrenciaOk);
    const bool opcoesDeColeta = !dia.isEmpty() || !ocorrencia.isEmpty() || !de.isEmpty() || !ate.isEmpty();
    // Refused are an unknown name, a call with neither file nor recipients, a subject without
    // recipients, a registration report with collection options, and a collection report lacking
    // its own. For example, "coletas-do-dia --saida a.pdf" fails because --dia is missing.
    if ((!cadastro && !doDia && !deOcorrencia) || (saida.isEmpty() && destinatarios.isEmpty()) || (!assunto.isEmpty() && destinatarios.isEmpty())
        || (cadastro && opcoesDeColeta) || (doDia && dia.isEmpty()) || (deOcorrencia && (!ocorrenciaOk || de.isEmpty() || ate.isEmpty()))) {
        escrever(stderr, QStringLiteral("uso: quarvo-cli ") + usoDoRelatorio());
        return UsoIncorreto;
    }

    SessaoAtual sessao;
    Conexao conexao;
    entrar(g, conexao, sessao, acaoDoRelatorio(nome));
    sessao.VersaoPrograma = versaoDoPrograma();
    // The check above left three kinds of name, so the last branch can only be
    // respostas-ocorrencia, with its number already converted.
    const DefinicaoRelatorio definicao = cadastro ? cadastro->definir(sessao)
        : doDia                                   ? definicaoColetasDoDia(conexao.dialeto(), sessao.IdUnidade, TextoParaData(dia))
                : definicaoRespostasOcorrencia(conexao.dialeto(), idocorrencia, TextoParaData(de), TextoParaData(ate));
    const Relatorio r = carregarRelatorio(conexao, definicao, sessao.VersaoPrograma);
    // Only registration reports marked codigoEDescricao stop when they have no detail rows; the
    // others are written or mailed even when empty.
    if (cadastro && cadastro->codigoEDescricao && r.linhasDeDetalhe() == 0) {
        escrever(stderr, MensagemSemRegistros);
        return SemRegistros;
    }
    if (!saida.isEmpty()) {
        exportarPdf(r, saida);
        escrever(stdout, QStringLiteral("Relatório gravado em %1 (%2 páginas).").arg(QDir::toNativeSeparators(saida)).arg(r.paginas()));
    }
    // Comes after the file, so when the sending fails the PDF asked for with --saida is already
    // written.
    if (!destinatarios.isEmpty()) {
        enviar(g, r, destinatarios, assunto);
        escrever(stdout, QStringLiteral("Email enviado com sucesso!"));
    }
    return Sucesso;
}

} // namespace quarvo
