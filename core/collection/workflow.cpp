#include "core/collection/workflow.h"

#include "core/db/connection.h"
#include "core/errors.h"
#include "core/session.h"
#include "core/text/numbers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlQuery>

namespace quarvo {

FluxoColeta::FluxoColeta(Conexao& conexao, const SessaoAtual& sessao, Terminal& terminal, InterfaceColeta& interface)
    : conexao_(conexao), sessao_(sessao), terminal_(terminal), interface_(interface)
{
}

QString FluxoColeta::arquivoPendente() const
{
    return QDir(sessao_.PastaSistema).filePath(QStringLiteral("COLETA.txt"));
}

void FluxoColeta::avisarResultado(int resultado, bool semRegistrosEmMenosUm)
{
    if (resultado == 1)
        for (const QString& linha : RelogioSemResposta)
            interface_.mostrarStatus(linha);
    else if (resultado == 2)
        interface_.mostrarStatus(MensagemPortaNaoAbriu);
    else if (resultado == -1 && semRegistrosEmMenosUm)
        interface_.mostrarStatus(MensagemTerminalVazio);
}

bool FluxoColeta::importarPendente()
{
    if (!QFile::exists(arquivoPendente()))
        return false;
    interface_.informar(QStringLiteral("Existe uma coleta para ser importada. Clique em OK para importar agora"));
    importar(arquivoPendente());
    return true;
}

bool FluxoColeta::verificarColetor(const QString& arquivo)
{
    QFile f(arquivo);
    QString primeira;
    if (f.open(QIODevice::ReadOnly | QIODevice::Text))
        primeira = QString::fromLatin1(f.readLine());
    CodigoColetor = primeira.mid(34, 6);
    const std::optional<qint64> codigo = inteiro(CodigoColetor);
    if (!codigo) {
        interface_.informar(QStringLiteral("Codigo do relógio inválido. \nCódigo lido: \"%1\"\nFavor verificar").arg(CodigoColetor));
        return false;
    }
    QSqlQuery coletor = conexao_.executar(
        conexao_.dialeto().ajustarNolock(QStringLiteral("select * from tbcoletor with (nolock) where idcoletor = :pidcoletor and idunidade =:pidunidade")),
        {{QStringLiteral("pidcoletor"), *codigo}, {QStringLiteral("pidunidade"), sessao_.IdUnidade}});
    if (!coletor.next()) {
        interface_.informar(QStringLiteral("Coletor não pertence a unidade. Favor verificar. \nCódigo do relógio: \"%1\"").arg(CodigoColetor));
        return false;
    }
    return true;
}

bool FluxoColeta::importar(const QString& arquivo)
{
    try {
        const ResultadoImportacao r = ImportarColeta(arquivo, conexao_, sessao_, CodigoColetor,
                                                     [this](const QString& l) { interface_.mostrarStatus(l); }, forcarReimportacao);
        ultimoFim = r.fim;
        interface_.informar(r.mensagem);
        if (r.fim != ResultadoImportacao::Fim::Concluida)
            return false;
        interface_.coletaImportada(r);
        return true;
    } catch (const Erro& erro) {
        interface_.mostrarErro(erro.mensagem());
        return false;
    }
}

bool FluxoColeta::coletarEApagar(bool comVerificacao)
{
    fimDaColeta = FimDaColeta::Concluida;
    const int resultado = terminal_.coletar(sessao_.PortaIButton, arquivoPendente());
    if (resultado != 0) {
        fimDaColeta = resultado == 2 ? FimDaColeta::PortaNaoAbriu : FimDaColeta::SemResposta;
        avisarResultado(resultado, true);
        return false;
    }
    if (terminal_.recepcaoFalhou()) {
        fimDaColeta = FimDaColeta::ErroRecepcao;
        return false;
    }
    interface_.mostrarStatus(QStringLiteral("Dados coletados com sucesso!"));
    interface_.mostrarStatus(QString());
    if (!QFile::exists(arquivoPendente()))
        return true; // an empty terminal, or a stream that failed its checksum: nothing to erase
    if (comVerificacao && !verificarColetor(arquivoPendente())) {
        fimDaColeta = FimDaColeta::ColetorNaoCadastrado;
        QFile::remove(arquivoPendente());
        return false;
    }
    interface_.aguardar(2000);
    const int apagado = terminal_.apagar(sessao_.PortaIButton);
    if (apagado == 0)
        interface_.mostrarStatus(QStringLiteral("Coletor limpo"));
    else
        avisarResultado(apagado, true);
    // A file refused as already imported holds records that are stored: the
    // collection reached its goal.
    const bool importado = importar(arquivoPendente()) || ultimoFim == ResultadoImportacao::Fim::JaImportado;
    if (!importado)
        fimDaColeta = FimDaColeta::FalhaImportacao;
    else if (apagado != 0)
        fimDaColeta = FimDaColeta::ImportadaSemApagar;
    return importado;
}

bool FluxoColeta::Coletar()
{
    interface_.limparStatus();
    if (importarPendente())
        return false;
    return coletarEApagar(true);
}

bool FluxoColeta::Apagar()
{
    if (importarPendente())
        return false;
    return coletarEApagar(false);
}

bool FluxoColeta::Importar(const QString& arquivoEscolhido)
{
    interface_.limparStatus();
    if (importarPendente())
        return false;
    const QString arquivo = arquivoEscolhido.isEmpty() ? interface_.escolherArquivo() : arquivoEscolhido;
    if (arquivo.isEmpty() || !QFile::exists(arquivo))
        return false;
    if (!verificarColetor(arquivo))
        return false;
    return importar(arquivo);
}

bool FluxoColeta::DataHora()
{
    interface_.limparStatus();
    const int resultado = terminal_.acertarDataHora(
        sessao_.PortaIButton, QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    if (resultado == 0)
        interface_.mostrarStatus(QStringLiteral("Envio de data/hora realizado com sucesso!"));
    else
        avisarResultado(resultado, false);
    return resultado == 0;
}

} // namespace quarvo
