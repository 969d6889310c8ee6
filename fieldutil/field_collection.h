#pragma once

#include "core/base/terminal.h"

#include <memory>

namespace quarvo {
class AreaDeTrabalho;
class TravaDaPorta;
} // namespace quarvo

namespace fieldcol {

// What the main window shows and asks during a collection.
class InterfaceCampo : public quarvo::InterfaceDeStatus {
public:
    // Where to save a copy of the collection; empty when the user cancelled.
    virtual QString escolherDestino() = 0;
    // After a cancelled save: whether to show the save dialog again
    // (arquivoMantido is where the collection stays otherwise).
    virtual bool escolherOutraVez(const QString& arquivoMantido) = 0;
};

// The field program's collection: the terminal's records go to COLETA.txt
// in a folder of this run's own, a verified copy of it to BACKUP/ (under a
// name no other run can take), and only then is the terminal erased; the
// user finally saves a copy wherever he wants. A collection not saved
// elsewhere is left as COLETA.txt in the program folder (or in the run's
// folder when another one is there), and the next run puts it in BACKUP/
// first. One run at a time uses a port: another one waits.
class ColetaDeCampo {
public:
    ColetaDeCampo(QString pastaPrograma, quarvo::Terminal& terminal, InterfaceCampo& interface);

    void Coletar(int porta);
    void DataHora(int porta);

    // Where a collection that was not saved is left: COLETA.txt of the program folder.
    QString arquivoColeta() const;
    // This run's collection file, while Coletar runs (empty otherwise).
    const QString& arquivoEmTrabalho() const { return emTrabalho_; }
    // The BACKUP copy of the last collection (empty when none was made).
    const QString& ultimaCopia() const { return ultimaCopia_; }

    static const QString MensagemSalvo;

private:
    bool guardarSobras(quarvo::AreaDeTrabalho& area);
    bool guardarNoBackup(quarvo::AreaDeTrabalho& area, const QString& coletor);
    QString copiarParaBackup(const QString& arquivo, const QString& base, const QString& extensao, QString& destino) const;
    void salvarCopia(quarvo::AreaDeTrabalho& area);
    void avisarResultado(int resultado, int porta);
    std::unique_ptr<quarvo::TravaDaPorta> tomarPorta(int porta);

    QString pastaPrograma_;
    quarvo::Terminal& terminal_;
    InterfaceCampo& interface_;
    QString ultimaCopia_;
    QString emTrabalho_;
};

} // namespace fieldcol
