/*
 * Runs the backup-then-erase sequence for one terminal: take the port, put away what earlier runs
 * left behind, collect the records, copy them, and only then erase. Each step returns early on
 * failure, so the erase is reached only once a copy exists. apagarTerminal wraps apagar to decide
 * the fate of the port lock, while resultadoOk and guardarCopia turn failures into messages and
 * keep the state that the getters report. The lock in porta_ outlives a successful call, and the
 * caller ends it with liberarPorta.
 */
#include "core/terminal/formatting.h"

#include "core/base/files/file_writing.h"
#include "core/base/files/work_area.h"
#include "core/base/terminal.h"

#include <QDir>
#include <QFile>

namespace quarvo {

using namespace Qt::StringLiterals;

const QString Formatacao::Confirmacao = u"Esse processo é IRREVERSÍVEL. Tem certeza que deseja continuar?"_s;
const QString Formatacao::MensagemSucesso = u"Coletor formatado com sucesso!"_s;
const QString Formatacao::MensagemFalha = u"Falha ao formatar"_s;

namespace {

const QString ArquivoFormatar = u"formatar.txt"_s;

} // namespace

Formatacao::Formatacao(Terminal& terminal, InterfaceFormatacao& interface, QString pastaSistema)
    : terminal_(terminal), interface_(interface), pastaSistema_(std::move(pastaSistema))
{}

// Defined here and not in the header because unique_ptr needs the complete TravaDaPorta to destroy
// it, and the header only declares that class.
Formatacao::~Formatacao() = default;

void Formatacao::liberarPorta()
{
    porta_.reset();
}

QString Formatacao::arquivoColetado() const
{
    return QDir(pastaSistema_).filePath(ArquivoFormatar);
}

QString Formatacao::pastaDasCopias() const
{
    return QDir(pastaSistema_).filePath(u"FORMATA"_s);
}

// Code 0 alone lets the sequence go on. No answer is reported through informar, the other failures
// through mostrarErro; -1 lands in default. For example, code 1 from the erase gives "Operação 2 -
// Sem resposta do coletor" and leaves 1 in resultadoDaTroca_.
bool Formatacao::resultadoOk(int resultado, int operacao)
{
    resultadoDaTroca_ = resultado;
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

// Copies the collected file into FORMATA/ under a free name from base, on
// disk before it returns, and compares the copy with the original.
bool Formatacao::guardarCopia(const QString& arquivo, const QString& base)
{
    QString destino;
    // erro is empty only when the folder exists and the copy succeeded; otherwise it holds the
    // reason shown to the user. The original is left in place either way, and removing it is up to
    // apagar.
    const QString erro = QDir().mkpath(pastaDasCopias()) ? copiarParaNomeLivre(arquivo, QDir(pastaDasCopias()), base, u".txt"_s, destino)
                                                         : u"não foi possível criar a pasta %1"_s.arg(QDir::toNativeSeparators(pastaDasCopias()));
    if (erro.isEmpty()) {
        ultimaCopia_ = destino;
        return true;
    }
    interface_.mostrarErro(u"Não foi possível guardar a cópia dos registros do coletor em %1 (%2). O coletor não foi apagado."_s.arg(
        QDir::toNativeSeparators(pastaDasCopias()), erro));
    return false;
}

bool Formatacao::apagarTerminal(int porta, const QDateTime& inicio)
{
    // apagar has many early returns, so the port is released here, once for all of them. On
    // success the lock stays held for the configuration that follows.
    const bool apagado = apagar(porta, inicio);
    if (!apagado)
        liberarPorta(); // no blank configuration follows
    return apagado;
}

bool Formatacao::apagar(int porta, const QDateTime& inicio)
{
    ultimaCopia_.clear();
    resultadoDaTroca_ = 0;
    const QString carimbo = inicio.toString(u"yyMMddHHmmss"_s);
    // The old lock goes first: make_unique builds the new one before the assignment would drop the
    // old, so both would otherwise exist at once.
    porta_.reset();
    porta_ = std::make_unique<TravaDaPorta>(
        terminal_.dispositivo(porta), porta, [&] { interface_.aguardandoPorta(mensagemAguardandoPorta(porta)); },
        [&](int ms) { interface_.aguardar(ms); });
    AreaDeTrabalho area(pastaSistema_, u"formatar"_s, ArquivoFormatar, AreaDeTrabalho::Sobra::NoNomeDeSempre, {u"TempCol.qtv"_s, u"COLETA.ERR"_s});
    // Records a former run collected but could not put away are put away
    // first: nothing else would ever bring them back.
    while (area.tomarSobra())
        if (!guardarCopia(area.arquivo(), carimbo + u"-anterior"_s) || !QFile::remove(area.arquivo()))
            return false;
    interface_.etapa(u"Coletando os registros do coletor na porta COM%1 para a cópia de segurança..."_s.arg(porta));
    if (!resultadoOk(terminal_.coletar(porta, area.arquivo()), 1))
        return false;
    if (!QFile::exists(area.arquivo()))
        return false; // an empty terminal, or a collection refused: nothing is erased
    if (!guardarCopia(area.arquivo(), carimbo))
        return false;
    interface_.etapa(
        u"Cópia de segurança gravada em %1. Apagando o coletor na porta COM%2..."_s.arg(QDir::toNativeSeparators(ultimaCopia_)).arg(porta));
    interface_.aguardar(pausa);
    if (!resultadoOk(terminal_.apagar(porta), 2))
        return false;
    // The collected file goes last, after the erase is confirmed. If the erase fails, the return
    // above leaves it alongside the copy.
    QFile::remove(area.arquivo());
    interface_.etapa(u"Coletor apagado. Preparando o envio da configuração em branco..."_s);
    interface_.aguardar(pausa);
    return true;
}

} // namespace quarvo
