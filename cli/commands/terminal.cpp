// quarvo-cli enviar-configuracao and formatar: the collector window's
// "Enviar" and the formatting window, their messages as lines of text.
#include "cli/command_line.h"
#include "cli/command_rights.h"
#include "core/link/terminal_link.h"

#include "core/base/errors.h"
#include "core/db/connection.h"
#include "core/session.h"
#include "core/terminal/config_transfer.h"
#include "core/terminal/configuration_block.h"
#include "core/terminal/formatting.h"

#include <vantilink/ports.h>

#include <QDir>
#include <QSqlQuery>
#include <QThread>

namespace quarvo {

using namespace Qt::StringLiterals;

namespace {

// The switch has no default, so a compiler can warn when an ending is added. SemResposta leaves
// through the final return, which also gives the function a value on every path.
int codigoDoDesfecho(EnvioConfiguracao::Desfecho desfecho)
{
    switch (desfecho) {
    case EnvioConfiguracao::Desfecho::Enviado:
        return Sucesso;
    case EnvioConfiguracao::Desfecho::Recusado:
        return Falha;
    case EnvioConfiguracao::Desfecho::SemResposta:
        break;
    }
    return SemResposta;
}

// Sends a block and says how it went, as the windows' boxes do.
int enviarBloco(int porta, const QByteArray& bloco, const QString& sucesso, const QString& falha)
{
    EnvioConfiguracao envio;
    bool portaAbriu = false;
    const EnvioConfiguracao::Desfecho desfecho = envio.enviarEAguardar(porta, bloco, vantilink::pastaDoPrograma(), portaAbriu);
    // Looked at before desfecho: with the port closed there was no exchange to report, and the
    // text comes from erro() instead.
    if (!portaAbriu) {
        escrever(stderr, envio.erro());
        return PortaNaoAbriu;
    }
    const QString texto = EnvioConfiguracao::mensagemDoDesfecho(desfecho, sucesso, falha);
    escrever(desfecho == EnvioConfiguracao::Desfecho::Enviado ? stdout : stderr, texto);
    return codigoDoDesfecho(desfecho);
}

// Prints the messages of Formatacao and remembers in falhou that an error was shown. The flag is
// never reset, so formatar can still tell afterwards that the user has already read the reason.
class SaidaFormatacao : public InterfaceFormatacao {
public:
    void informar(const QString& texto) override { escrever(stdout, texto); }
    void mostrarErro(const QString& texto) override
    {
        falhou = true;
        escrever(stderr, texto);
    }
    void aguardar(int ms) override { QThread::msleep(ms); }
    void aguardandoPorta(const QString& texto) override { escrever(stdout, texto); }
    bool falhou = false;
};

} // namespace

int enviarConfiguracao(const OpcoesGlobais& g, const QString&, const QStringList& argumentos)
{
    const qsizetype i = argumentos.indexOf(u"--coletor"_s);
    bool numero = false;
    // Covers both omissions: without --coletor the conversion is not tried, and with --coletor as
    // the last argument value() gives an empty text that does not convert. numero stays false
    // either way.
    const int coletor = i < 0 ? 0 : argumentos.value(i + 1).toInt(&numero);
    if (!numero || coletor <= 0) {
        escrever(stderr, u"Informe o coletor: quarvo-cli enviar-configuracao --coletor N [--porta P]"_s);
        return UsoIncorreto;
    }
    SessaoAtual sessao;
    Conexao conexao;
    entrar(g, conexao, sessao, acaoDoComando(u"enviar-configuracao"_s));
    // A port on the command line goes before the session's; the latter is read only after sign-in.
    const int porta = portaInformada(argumentos).value_or(sessao.PortaIButton);
    // The unit is part of the condition, so a collector that belongs to another unit counts as not
    // registered.
    QSqlQuery q = conexao.executar(u"select idgrupomapa from tbcoletor where idcoletor = :idcoletor and idunidade = :idunidade"_s,
                                   {{u"idcoletor"_s, coletor}, {u"idunidade"_s, sessao.IdUnidade}});
    if (!q.next())
        throw Erro(u"O coletor %1 não está cadastrado na unidade."_s.arg(coletor));
    const BlocoConfiguracao bloco = MontarConfiguracao(conexao, q.value(0));
    // Warnings about the block are shown but do not stop it from being sent.
    for (const QString& aviso : bloco.avisos)
        escrever(stderr, aviso);
    return enviarBloco(porta, bloco.bytes, u"Configurações enviadas com sucesso!"_s, u"Falha ao enviar configurações"_s);
}

int formatar(const OpcoesGlobais& g, const QString&, const QStringList& argumentos)
{
    // Asked before sign-in, so a call without --confirmar touches neither the database nor the
    // collector.
    if (!argumentos.contains(u"--confirmar"_s)) {
        escrever(stderr, Formatacao::Confirmacao);
        escrever(stderr, u"Para formatar o coletor, repita o comando com --confirmar."_s);
        return UsoIncorreto;
    }
    SessaoAtual sessao;
    Conexao conexao;
    entrar(g, conexao, sessao, acaoDoComando(u"formatar"_s));
    const int porta = portaInformada(argumentos).value_or(sessao.PortaIButton);

    SaidaFormatacao saida;
    TerminalVantilink terminal([](const QString& linha) { escrever(stdout, linha); });
    Formatacao formatacao(terminal, saida, sessao.PastaSistema);
    // A false result has several causes, told apart from the most specific to the least: the
    // exchange code, an error already shown, a failed reception, and only then a collector with no
    // records. Changing the order would report a failed reception as an empty collector.
    if (!formatacao.apagarTerminal(porta, QDateTime::currentDateTime())) {
        switch (formatacao.resultadoDaTroca()) {
        case 0:
            // 0 names no failure of the exchange, so the checks after the switch decide.
            break;
        case 1:
            return SemResposta;
        case 2:
            return PortaNaoAbriu;
        default:
            return Falha;
        }
        // mostrarErro has printed the reason, so only the exit code is left to give.
        if (saida.falhou)
            return Falha;
        if (terminal.recepcaoFalhou()) {
            escrever(stderr, u"Os registros do coletor não foram recebidos corretamente: o coletor não foi apagado."_s);
            return ErroRecepcao;
        }
        escrever(stdout, u"O coletor não tem registros: nada foi apagado nem enviado."_s);
        return SemRegistros;
    }
    if (!formatacao.ultimaCopia().isEmpty())
        escrever(stdout, u"Cópia dos registros do coletor: %1"_s.arg(QDir::toNativeSeparators(formatacao.ultimaCopia())));
    // The blank block goes out only after apagarTerminal has succeeded. The exit code is that of
    // this second exchange, so a failure here does not mean that the erasing failed.
    return enviarBloco(porta, blocoEmBranco(), Formatacao::MensagemSucesso, Formatacao::MensagemFalha);
}

} // namespace quarvo
