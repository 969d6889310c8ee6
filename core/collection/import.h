#pragma once

#include "core/base/errors.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace quarvo {

class Conexao;
struct SessaoAtual;

// "05/03/2010 14:30" gives 5 March 2010 14:30:00: the decimal digits, padded
// with "0" to 14, read as day, month, year, hour, minute, second; anything
// that is not a valid moment gives 30 December 1899 00:00.
QDateTime TextoParaDataHora(const QString& texto);

struct ResultadoImportacao {
    enum class Fim {
        Concluida, // rows stored and committed; the file was deleted
        SemDados, // blank first line: the file went to the backup folder
        NaoEApontamento, // not an apontamento terminal: the file went to the backup folder
        CodigoInvalido, // collector code not a number: the file stays
        JaImportado, // the same file was imported before: moved to the backup folder, nothing stored
    };
    Fim fim = Fim::Concluida;
    QString mensagem; // the information box of the ending
    int maximoAnterior = 0; // max(idcoleta) before the import: the new rows are above it
    // The highest idcoleta the import stored, and its rows' idcoletor and
    // datahoracoleta: with maximoAnterior they tell this import's rows from
    // those of imports that ran at the same time.
    int maximoGravado = 0; // maximoAnterior when it stored none
    int idColetor = 0;
    QDateTime datahoraColeta;
    int apontamentos = 0;
    int repetidos = 0; // apontamentos an earlier import had stored: listed, not stored again
    QString copiaDeSeguranca; // the backup copy under "coleta/"
    QString originalMantido; // the imported file, kept because it changed while it was imported
};

// The backup copy could not be made: nothing was imported, and the file is
// where it was. mensagemCom names where it is left for the user.
class ErroCopiaDeSeguranca : public Erro {
public:
    ErroCopiaDeSeguranca(const QString& copia, const QString& motivo, const QString& arquivo)
        : Erro(texto(copia, motivo, arquivo)), copia_(copia), motivo_(motivo)
    {}
    QString mensagemCom(const QString& ondeFicou) const { return texto(copia_, motivo_, ondeFicou); }

private:
    static QString texto(const QString& copia, const QString& motivo, const QString& ondeFicou);
    QString copia_, motivo_;
};

// Throws Erro, saying what the administrator can do, when the database
// lacks what every import needs (tbcoletaarquivo and its unique key).
void exigirImportacaoPossivel(Conexao& conexao);
// The warning for an imported file kept because it changed meanwhile.
QString mensagemOriginalMantido(const QString& caminho);

// Imports one collection file into tbcoleta for the session's unit, in one
// transaction, after copying it to PastaSistema/coleta/. Status lines go to
// mostrarStatus. codigoColetor is the code the caller read from the file (it
// names the backup) and receives the code of the file's first line.
// Any failure rolls back everything of the file, deletes the file (the
// backup stays) and throws Erro with the failure message for the user.
//
// Imports are idempotent: a file whose SHA-256 is in tbcoletaarquivo for
// the unit is refused (JaImportado) unless forcar; an apontamento equal to
// one an earlier import stored (same unit, collector, moment, map and
// values, not ignored; never one without a date) is listed in the status
// and not stored again. The rows are read from the backup copy, complete
// by size, never from a file that may still change.
//
// Many imports may run at once: the backup copy's name is reserved by
// creating it; the file's row in tbcoletaarquivo is written first in the
// transaction, so that of several imports of one file exactly one stores
// it; imports of one collector's files follow one another (a lock on the
// server, waited for up to ten minutes). The original is deleted only when
// it still holds what was copied; otherwise it stays (originalMantido).
// Throws ErroCopiaDeSeguranca when the copy cannot be made, and Erro
// without touching the file when the database cannot take imports.
ResultadoImportacao ImportarColeta(const QString& caminho, Conexao& conexao, const SessaoAtual& sessao, QString& codigoColetor,
                                   const std::function<void(const QString&)>& mostrarStatus, bool forcar = false);

} // namespace quarvo
