#include "core/terminal/formatting.h"

#include "core/collection/terminal.h"
#include "core/files/file_writing.h"

#include <QDir>
#include <QFile>

namespace quarvo {

using namespace Qt::StringLiterals;

const QString Formatacao::Confirmacao = u"Esse processo é IRREVERSÍVEL. Tem certeza que deseja continuar?"_s;
const QString Formatacao::MensagemSucesso = u"Coletor formatado com sucesso!"_s;
const QString Formatacao::MensagemFalha = u"Falha ao formatar"_s;

QString Formatacao::arquivoColetado() const
{
    return QDir(pastaSistema_).filePath(u"formatar.txt"_s);
}

QString Formatacao::pastaDasCopias() const
{
    return QDir(pastaSistema_).filePath(u"FORMATA"_s);
}

bool Formatacao::resultadoOk(int resultado, int operacao)
{
    switch (resultado) {
    case 0:
        return true;
    case 1:
        interface_.informar(u"Operação %1 - Sem resposta do coletor"_s.arg(operacao));
        break;
    case 2:
        interface_.mostrarErro(u"Operação %1 - Problemas com a porta de comunicação. Verificar se a configuração está correta!"_s.arg(operacao));
        break;
    default:
        interface_.mostrarErro(u"Operação %1 - Falha na comunicação"_s.arg(operacao));
        break;
    }
    return false;
}

// Copies the collected file to destino, on disk before it returns, and
// compares the copy with the original.
bool Formatacao::guardarCopia(const QString& destino)
{
    const QString erro = QDir().mkpath(pastaDasCopias())
                             ? copiarConferindo(arquivoColetado(), destino)
                             : u"não foi possível criar a pasta %1"_s.arg(QDir::toNativeSeparators(pastaDasCopias()));
    if (erro.isEmpty()) {
        ultimaCopia_ = destino;
        return true;
    }
    interface_.mostrarErro(u"Não foi possível guardar a cópia dos registros do coletor em %1 (%2). O coletor não foi apagado."_s
                               .arg(QDir::toNativeSeparators(destino), erro));
    return false;
}

bool Formatacao::apagarTerminal(int porta, const QDateTime& inicio)
{
    ultimaCopia_.clear();
    const QString copia = QDir(pastaDasCopias()).filePath(inicio.toString(u"yyMMddHHmmss"_s) + u".txt"_s);
    // Records a former run collected but could not put away are put away
    // first: the collection below would take their place.
    if (QFile::exists(arquivoColetado())) {
        const QString anterior = QDir(pastaDasCopias()).filePath(inicio.toString(u"yyMMddHHmmss"_s) + u"-anterior.txt"_s);
        if (!guardarCopia(anterior) || !QFile::remove(arquivoColetado()))
            return false;
    }
    if (!resultadoOk(terminal_.coletar(porta, arquivoColetado()), 1))
        return false;
    if (!QFile::exists(arquivoColetado()))
        return false; // an empty terminal, or a collection refused: nothing is erased
    if (!guardarCopia(copia))
        return false;
    interface_.aguardar(pausa);
    if (!resultadoOk(terminal_.apagar(porta), 2))
        return false;
    QFile::remove(arquivoColetado());
    interface_.aguardar(pausa);
    return true;
}

} // namespace quarvo
