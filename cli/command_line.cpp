#include "cli/command_line.h"

#include "cli/command_rights.h"
#include "core/users/rights.h"

#include "cli/sign_in.h"
#include "core/base/errors.h"
#include "core/base/text/numbers.h"
#include "core/config/system_ini.h"
#include "core/session.h"
#include "core/startup/sign_in.h"

#include <QTextStream>

namespace quarvo {

namespace {

// The whole text and a line break: a NUL inside (a value read from a file)
// shows as "\0" instead of ending the line there.
void escreverLinha(FILE* saida, const QString& texto)
{
    QByteArray bytes = texto.toLocal8Bit();
    // Checked first: the replacement searches with a matcher even for one byte.
    if (bytes.contains('\0'))
        bytes.replace('\0', QByteArrayLiteral("\\0"));
    bytes.append('\n');
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), saida);
}

} // namespace

void escrever(FILE* saida, const QString& texto)
{
    escreverLinha(saida, texto);
    std::fflush(saida);
}

void escreverStatus(const QString& texto)
{
    escreverLinha(stdout, texto);
}

QString proximaLinhaDaEntrada()
{
    // One stream for the run: a second one would miss what the first buffered.
    static QTextStream entrada(stdin);
    return entrada.readLine();
}

void entrar(const OpcoesGlobais& g, Conexao& conexao, SessaoAtual& sessao, const AcaoDoComando& acao)
{
    if (g.login.isEmpty())
        throw Erro(QStringLiteral("Informe o usuário com --login"));
    sessao.PastaSistema = g.pasta + QLatin1Char('/');
    const ArquivoIni ini = abrirSistemaIni(g.pasta);
    entrarComoUsuario(conexao, sessao, ini, g.login, proximaLinhaDaEntrada(), g.empresa, g.unidade);
    Direitos::ler(conexao, sessao).exigirAcao(acao.acao, acao.legenda);
    for (const QString& aviso : PrepararBancoNoInicio(conexao, sessao))
        escrever(stderr, aviso);
}

std::optional<int> portaInformada(const QStringList& argumentos)
{
    const qsizetype i = argumentos.indexOf(QStringLiteral("--porta"));
    if (i < 0)
        return std::nullopt;
    const std::optional<qint64> porta = inteiro(argumentos.value(i + 1));
    if (!porta || *porta < 1)
        throw Erro(QStringLiteral("Porta inválida: %1").arg(argumentos.value(i + 1)));
    return int(*porta);
}

namespace {

QDate dataInformada(const QStringList& argumentos, const QString& opcao)
{
    const QString texto = argumentos.value(argumentos.indexOf(opcao) + 1);
    const QDate data = QDate::fromString(texto, QStringLiteral("dd/MM/yyyy"));
    if (!argumentos.contains(opcao) || !data.isValid())
        throw Erro(QStringLiteral("Informe %1 dd/mm/aaaa").arg(opcao));
    return data;
}

} // namespace

std::pair<QDate, QDate> periodoInformado(const QStringList& argumentos)
{
    return {dataInformada(argumentos, QStringLiteral("--de")), dataInformada(argumentos, QStringLiteral("--ate"))};
}

} // namespace quarvo
