#pragma once

#include "core/collection/terminal.h"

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

// The field program's collection: the terminal's records go to COLETA.txt,
// a verified copy of it to BACKUP/, and only then is the terminal erased;
// the user finally saves a copy wherever he wants.
class ColetaDeCampo {
public:
    ColetaDeCampo(QString pastaPrograma, quarvo::Terminal& terminal, InterfaceCampo& interface);

    void Coletar(int porta);
    void DataHora(int porta);

    QString arquivoColeta() const;
    // The BACKUP copy of the last collection (empty when none was made).
    const QString& ultimaCopia() const { return ultimaCopia_; }

    static const QString MensagemSalvo;

private:
    bool guardarSobra();
    bool guardarNoBackup(const QString& coletor);
    QString copiarParaBackup(const QString& base, const QString& extensao, QString& destino) const;
    void salvarCopia();
    void avisarResultado(int resultado);

    QString pastaPrograma_;
    quarvo::Terminal& terminal_;
    InterfaceCampo& interface_;
    QString ultimaCopia_;
};

} // namespace fieldcol
