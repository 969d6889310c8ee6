#pragma once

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
        Concluida,       // rows stored and committed; the file was deleted
        SemDados,        // blank first line: the file went to the backup folder
        NaoEApontamento, // not an apontamento terminal: the file went to the backup folder
        CodigoInvalido,  // collector code not a number: the file stays
        JaImportado,     // the same file was imported before: moved to the backup folder, nothing stored
    };
    Fim fim = Fim::Concluida;
    QString mensagem;         // the information box of the ending
    int maximoAnterior = 0;   // max(idcoleta) before the import: the new rows are above it
    int apontamentos = 0;
    int repetidos = 0;        // apontamentos an earlier import had stored: listed, not stored again
    QString copiaDeSeguranca; // the backup copy under "coleta/"
};

// Imports one collection file into tbcoleta for the session's unit, in one
// transaction, after copying it to PastaSistema/coleta/. Status lines go to
// mostrarStatus. codigoColetor is the code the caller read from the file (it
// names the backup) and receives the code of the file's first line.
// Any failure rolls back everything of the file, deletes the file (the
// backup stays) and throws Erro with the failure message for the user.
//
// Imports are idempotent: a file whose SHA-256 is in tbcoletaarquivo is
// refused (JaImportado) unless forcar; an apontamento equal to one an
// earlier import stored (same unit, collector, moment, map and values, not
// ignored) is listed in the status and not stored again. The rows are read
// from the backup copy, complete by size, never from a file that may still
// change.
ResultadoImportacao ImportarColeta(const QString& caminho, Conexao& conexao, const SessaoAtual& sessao,
                                   QString& codigoColetor, const std::function<void(const QString&)>& mostrarStatus,
                                   bool forcar = false);

} // namespace quarvo
