#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QLockFile;

namespace quarvo {

// One run's own folder under <program folder>/trabalho/: created under a
// name no other run can take and held by a lock file while the run lives,
// so that what the run writes there (the terminal's collection file, the
// link's dump) is never another run's, however many programs share the
// program folder. The hand-over file keeps its usual name inside it.
//
// A run that ends without consuming its hand-over file leaves it for a later
// one: back under its usual name in the program folder when that name is
// free, else in this folder, whose lock is then free. tomarSobra of a later
// run finds it in either place.
class AreaDeTrabalho {
public:
    // nomeDoArquivo: the hand-over file ("COLETA.txt"); paraAPastaDoPrograma:
    // files the run may write here that belong in the program folder, moved
    // there (replacing the last run's) when the run ends. Throws Erro when
    // the folder cannot be created or locked.
    AreaDeTrabalho(const QString& pastaPrograma, const QString& nomeDoArquivo, const QStringList& paraAPastaDoPrograma = {});
    ~AreaDeTrabalho();
    AreaDeTrabalho(const AreaDeTrabalho&) = delete;
    AreaDeTrabalho& operator=(const AreaDeTrabalho&) = delete;

    const QString& pasta() const { return pasta_; }
    // This run's hand-over file, inside its folder.
    QString arquivo() const;
    // Where a left hand-over file goes first: its usual name in the program folder.
    QString arquivoDaPastaDoPrograma() const;

    // Moves a hand-over file an earlier run left into arquivo(): the one
    // under its usual name in the program folder first, then one in the
    // folder of a run that has ended. Of several runs looking at once, each
    // file goes to exactly one. False when there is none.
    bool tomarSobra();
    // Leaves arquivo() for a later run now; returns where it is (empty when
    // there was no file).
    QString deixarArquivo();

private:
    QString prefixo() const;
    bool tomarDe(const QString& pastaDaOutra);

    QString pastaPrograma_;
    QString nomeDoArquivo_;
    QStringList paraAPastaDoPrograma_;
    QString pasta_;
    std::unique_ptr<QLockFile> trava_;
    bool manter_ = false;
};

// The serial port N of the program folder, for one run at a time: taken on
// construction, waiting while another run of any program on the folder
// holds it (aoEsperar is called once, before the wait, so that the user
// reads why), freed on destruction. A run that ended without freeing it
// (a killed program) holds nothing. Throws Erro when the wait exceeds
// esperaSegundos.
class TravaDaPorta {
public:
    TravaDaPorta(const QString& pastaPrograma, int porta, const std::function<void()>& aoEsperar,
                 const std::function<void(int ms)>& aguardar, int esperaSegundos = 600);
    ~TravaDaPorta();
    TravaDaPorta(const TravaDaPorta&) = delete;
    TravaDaPorta& operator=(const TravaDaPorta&) = delete;

private:
    std::unique_ptr<QLockFile> trava_;
};

// What the user reads while a run waits for the port.
QString mensagemAguardandoPorta(int porta);

} // namespace quarvo
