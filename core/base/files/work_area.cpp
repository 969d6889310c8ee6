#include "core/base/files/work_area.h"

#include "core/base/errors.h"
#include "core/base/files/file_system.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>

namespace quarvo {

namespace {

const QString NomeDaTrava = QStringLiteral("trava");
// A folder of an ended run younger than this may still be in the hands of
// a run that has just created it and not yet locked it.
constexpr qint64 IdadeMinimaParaLimpar = 60;

QString pastaDasAreas(const QString& pastaPrograma)
{
    return QDir(pastaPrograma).filePath(QStringLiteral("trabalho"));
}

// A lock that only a dead owner's end makes stale: a run may hold it for
// as long as it works.
std::unique_ptr<QLockFile> novaTrava(const QString& caminho)
{
    auto trava = std::make_unique<QLockFile>(caminho);
    trava->setStaleLockTime(0);
    return trava;
}

} // namespace

AreaDeTrabalho::AreaDeTrabalho(const QString& pastaPrograma, const QString& tipo, const QString& nomeDoArquivo, Sobra sobra,
                               const QStringList& paraAPastaDoPrograma)
    : pastaPrograma_(pastaPrograma), tipo_(tipo), nomeDoArquivo_(nomeDoArquivo), sobra_(sobra), paraAPastaDoPrograma_(paraAPastaDoPrograma)
{
    const QString areas = pastaDasAreas(pastaPrograma);
    if (!QDir().mkpath(areas))
        throw Erro(QStringLiteral("Não foi possível criar a pasta %1.").arg(QDir::toNativeSeparators(areas)));
    copiarPermissoes(pastaPrograma, areas);
    // Another run clearing ended folders may take an unlocked new one
    // away: a new name is taken then.
    for (int tentativa = 0; tentativa < 3 && !trava_; ++tentativa) {
        QTemporaryDir nova(QDir(areas).filePath(prefixo() + QStringLiteral("XXXXXX")));
        if (!nova.isValid())
            throw Erro(
                QStringLiteral("Não foi possível criar uma pasta de trabalho em %1: %2").arg(QDir::toNativeSeparators(areas), nova.errorString()));
        nova.setAutoRemove(false);
        copiarPermissoes(pastaPrograma, nova.path());
        auto trava = novaTrava(QDir(nova.path()).filePath(NomeDaTrava));
        if (trava->tryLock(5000)) {
            pasta_ = nova.path();
            trava_ = std::move(trava);
        }
    }
    if (!trava_)
        throw Erro(QStringLiteral("Não foi possível reservar uma pasta de trabalho em %1.").arg(QDir::toNativeSeparators(areas)));
}

AreaDeTrabalho::~AreaDeTrabalho()
{
    const QDir aqui(pasta_);
    for (const QString& nome : paraAPastaDoPrograma_)
        if (aqui.exists(nome))
            substituirArquivo(aqui.filePath(nome), QDir(pastaPrograma_).filePath(nome));
    deixarArquivo();
    trava_->unlock();
    if (!manter_)
        QDir(pasta_).removeRecursively();
}

QString AreaDeTrabalho::prefixo() const
{
    return tipo_ + QLatin1Char('-');
}

QString AreaDeTrabalho::arquivo() const
{
    return QDir(pasta_).filePath(nomeDoArquivo_);
}

QString AreaDeTrabalho::arquivoDaPastaDoPrograma() const
{
    return QDir(pastaPrograma_).filePath(nomeDoArquivo_);
}

bool AreaDeTrabalho::tomarSobra()
{
    if (renomearSemSubstituir(arquivoDaPastaDoPrograma(), arquivo()) == Renomeado::Sim)
        return true;
    const QDir areas(pastaDasAreas(pastaPrograma_));
    for (const QFileInfo& outra : areas.entryInfoList({prefixo() + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if (outra.absoluteFilePath() != QFileInfo(pasta_).absoluteFilePath() && tomarDe(outra.absoluteFilePath()))
            return true;
    return false;
}

// The folder of another run: its file when that run has ended. A folder an
// ended run left without a file is cleared on the way.
bool AreaDeTrabalho::tomarDe(const QString& pastaDaOutra)
{
    QDir outra(pastaDaOutra);
    const bool temArquivo = outra.exists(nomeDoArquivo_);
    if (!temArquivo && QFileInfo(pastaDaOutra).lastModified().secsTo(QDateTime::currentDateTime()) < IdadeMinimaParaLimpar)
        return false;
    const auto trava = novaTrava(outra.filePath(NomeDaTrava));
    if (!trava->tryLock(0))
        return false; // its run goes on
    const bool tomado = temArquivo && renomearSemSubstituir(outra.filePath(nomeDoArquivo_), arquivo()) == Renomeado::Sim;
    if (tomado || !temArquivo) {
        trava->unlock();
        outra.removeRecursively();
    }
    return tomado;
}

QString AreaDeTrabalho::deixarArquivo()
{
    if (!QFileInfo::exists(arquivo()))
        return {};
    if (sobra_ == Sobra::NoNomeDeSempre && renomearSemSubstituir(arquivo(), arquivoDaPastaDoPrograma()) == Renomeado::Sim)
        return arquivoDaPastaDoPrograma();
    manter_ = true;
    return arquivo();
}

QString mensagemAguardandoPorta(int porta)
{
    return QStringLiteral("A porta COM%1 está em uso por outra coleta ou formatação neste computador. Aguardando que ela termine...").arg(porta);
}

TravaDaPorta::TravaDaPorta(const QString& dispositivo, int porta, const std::function<void()>& aoEsperar, const std::function<void(int ms)>& aguardar,
                           int esperaSegundos)
{
    // Two names of one device (a link under /dev/serial/by-id) are one lock.
    const QFileInfo real(dispositivo);
    QString nome = real.exists() ? real.canonicalFilePath() : real.absoluteFilePath();
    for (QChar& c : nome)
        if (!c.isLetterOrNumber())
            c = QLatin1Char('_');
    const QString caminho = QDir(pastaDeTravasDoComputador()).filePath(QStringLiteral("quarvo-porta%1.trava").arg(nome));
    trava_ = novaTrava(caminho);
    if (trava_->tryLock(0))
        return;
    if (trava_->error() != QLockFile::LockFailedError)
        throw Erro(QStringLiteral("Não foi possível reservar a porta COM%1 (%2).").arg(porta).arg(QDir::toNativeSeparators(caminho)));
    if (aoEsperar)
        aoEsperar();
    QElapsedTimer espera;
    espera.start();
    while (!trava_->tryLock(0)) {
        if (espera.elapsed() > qint64(esperaSegundos) * 1000)
            throw Erro(QStringLiteral("A porta COM%1 continua em uso por outra coleta ou formatação. Tente de novo quando ela terminar.").arg(porta));
        aguardar(200);
    }
}

TravaDaPorta::~TravaDaPorta() = default;

} // namespace quarvo
