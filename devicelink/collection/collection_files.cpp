#include "devicelink/collection/collection_files.h"

#include "devicelink/collection/stream_decoder.h"
#include "devicelink/platform/durable_file.h"
#include "devicelink/protocol/frames.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

namespace vantilink {

namespace {

constexpr char ArquivoDump[] = "TempCol.qtv";
constexpr char ArquivoErros[] = "COLETA.ERR";

// Qt reports a write that the system took only in part as "Unknown error";
// the system's own reason is in errno then.
QString motivoDaFalha(const QFileDevice& arquivo)
{
    return errno != 0 ? qt_error_string(errno) : arquivo.errorString();
}

// Replaces a file as a whole: the old content stays until the new one is on disk.
QString gravarDuravel(const QString& caminho, const QByteArray& conteudo)
{
    QSaveFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly))
        return arquivo.errorString();
    errno = 0;
    qint64 gravados = 0;
    while (gravados < conteudo.size()) {
        const qint64 n = arquivo.write(conteudo.constData() + gravados, conteudo.size() - gravados);
        if (n <= 0)
            break;
        gravados += n;
    }
    if (gravados < conteudo.size() || !sincronizarArquivo(arquivo)) {
        const QString erro = motivoDaFalha(arquivo);
        arquivo.cancelWriting();
        return erro;
    }
    if (!arquivo.commit())
        return motivoDaFalha(arquivo);
    sincronizarPasta(QFileInfo(caminho).absolutePath());
    return {};
}

} // namespace

DesfechoColeta processarColeta(const QByteArray& recebido, const DestinoColeta& destino, int seculo, SaidaColeta& saida)
{
    using Situacao = ColetaDecodificada::Situacao;
    const QDir pasta(destino.pastaDiagnostico);

    // The dump is for diagnosis only; failing to write it does not stop the collection.
    const QString erroDump = gravarDuravel(pasta.filePath(ArquivoDump), textoRecebido(recebido));
    if (!erroDump.isEmpty())
        saida.mostrar(QStringLiteral("Não foi possível gravar %1: %2").arg(ArquivoDump, erroDump));

    if (recebido.isEmpty()) {
        saida.mostrar(QStringLiteral("Vantilo vazio."));
        return DesfechoColeta::Vazio;
    }

    const ColetaDecodificada coleta = decodificarColeta(recebido, seculo);
    if (coleta.situacao == Situacao::ChecksumErrado) {
        saida.enviar(QByteArray(1, Rejeicao));
        saida.mostrar(QStringLiteral("CHECKSUM NÃO CONFERE. Erro na recepção dos dados!"));
        return DesfechoColeta::ErroRecepcao;
    }
    if (coleta.situacao == Situacao::Incompleta) {
        saida.enviar(QByteArray(1, Rejeicao));
        saida.mostrar(QStringLiteral("DADOS INCOMPLETOS. Erro na recepção dos dados!"));
        return DesfechoColeta::ErroRecepcao;
    }

    saida.mostrar(QStringLiteral("Gravando dados..."));
    // COLETA.ERR first: the collection file, once it exists, is the signal to
    // the caller that the records are safe.
    QString erro = gravarDuravel(pasta.filePath(ArquivoErros), QByteArray());
    if (erro.isEmpty())
        erro = gravarDuravel(destino.arquivoDados, coleta.conteudo);
    if (!erro.isEmpty()) {
        saida.enviar(QByteArray(1, Rejeicao));
        saida.mostrar(QStringLiteral("ERRO AO GRAVAR O ARQUIVO DE COLETA: %1").arg(erro));
        saida.mostrar(QStringLiteral("Os registros foram mantidos no relógio."));
        return DesfechoColeta::ErroGravacao;
    }
    saida.mostrar(QStringLiteral("Registros coletados: %1").arg(coleta.registros));
    saida.enviar(QByteArray(1, Confirmacao));
    return DesfechoColeta::Gravada;
}

} // namespace vantilink
