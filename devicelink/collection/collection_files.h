#pragma once

#include <QByteArray>
#include <QString>

#include <vantilink/modes.h>

namespace vantilink {

struct DestinoColeta {
    QString arquivoDados; // where the collection file goes (the caller's COLETA.txt)
    QString pastaDiagnostico; // TempCol.qtv and COLETA.ERR: the collection file's folder
};

// What the end of a collection does to the outside: status lines and the
// verdict byte to the terminal.
class SaidaColeta {
public:
    virtual ~SaidaColeta() = default;
    virtual void mostrar(const QString& texto) = 0;
    virtual void enviar(const QByteArray& bytes) = 0;
};

// Writes the dump, decodes the stream, writes the collection file and tells
// the terminal the verdict. AA is sent only once COLETA.txt is complete and
// on disk; any failure sends 00 so the terminal keeps its records.
DesfechoColeta processarColeta(const QByteArray& recebido, const DestinoColeta& destino, int seculo, SaidaColeta& saida);

} // namespace vantilink
