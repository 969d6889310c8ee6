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
// run of its kind: in this folder, whose lock is then free, or, where the
// kind says so, back under its usual name in the program folder when that
// name is free. tomarSobra of a later run finds it in either place.
class AreaDeTrabalho {
public:
    enum class Sobra {
        NoNomeDeSempre, // a left file goes back under its usual name when free
        NaPropriaPasta, // it stays in the run's folder: a program sharing the folder with the same usual name never takes it
    };

    // tipo names the kind of run (its folders are tipo-XXXXXX); nomeDoArquivo
    // is the hand-over file ("COLETA.txt"); paraAPastaDoPrograma: files the
    // run may write here that belong in the program folder, moved there
    // (replacing the last run's) when the run ends. The folders take the
    // program folder's permissions, so that the users who share it can take
    // each other's left files. Throws Erro when the folder cannot be
    // created or locked.
    AreaDeTrabalho(const QString& pastaPrograma, const QString& tipo, const QString& nomeDoArquivo, Sobra sobra,
                   const QStringList& paraAPastaDoPrograma = {});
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
    // folder of an ended run of the same kind. Of several runs looking at
    // once, each file goes to exactly one. False when there is none.
    bool tomarSobra();
    // Leaves arquivo() for a later run now; returns where it is (empty when
    // there was no file).
    QString deixarArquivo();

private:
    QString prefixo() const;
    bool tomarDe(const QString& pastaDaOutra);

    QString pastaPrograma_;
    QString tipo_;
    QString nomeDoArquivo_;
    Sobra sobra_;
    QStringList paraAPastaDoPrograma_;
    QString pasta_;
    std::unique_ptr<QLockFile> trava_;
    bool manter_ = false;
};

// The serial device behind port N, for one run at a time on this computer,
// whatever program or program folder the run belongs to (a lock file in the
// computer's lock folder, named after the device's real path): taken on
// construction, waiting while another run holds it (aoEsperar is called
// once, before the wait, so that the user reads why; aguardar lets the
// window breathe), freed on destruction. A run that ended without freeing
// it (a killed program) holds nothing. Throws Erro when the wait exceeds
// esperaSegundos.
class TravaDaPorta {
public:
    TravaDaPorta(const QString& dispositivo, int porta, const std::function<void()>& aoEsperar, const std::function<void(int ms)>& aguardar,
                 int esperaSegundos = 600);
    ~TravaDaPorta();
    TravaDaPorta(const TravaDaPorta&) = delete;
    TravaDaPorta& operator=(const TravaDaPorta&) = delete;

private:
    std::unique_ptr<QLockFile> trava_;
};

// What the user reads while a run waits for the port.
QString mensagemAguardandoPorta(int porta);

} // namespace quarvo
