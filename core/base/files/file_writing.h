#pragma once

#include <QByteArray>
#include <QString>

class QDir;
class QFileDevice;

namespace quarvo {

// Writes all of conteudo to an open file and flushes it to the system.
// Returns the system's reason when that fails ("No space left on device"),
// empty when all of it was written. A short write on a full disk counts as
// a failure: the next write names the reason.
QString gravarTudo(QFileDevice& arquivo, const QByteArray& conteudo);

// Copies origem to destino through a temporary file that is on disk before
// it takes destino's name, then reads the copy back and compares it with the
// original. Returns the reason when the copy is not a faithful one (the
// system's own words, "No space left on device"), empty when it is.
// An existing destino is replaced only when the copy succeeded. With
// resumo, a faithful copy also gives the SHA-256 of its bytes there.
QString copiarConferindo(const QString& origem, const QString& destino, QByteArray* resumo = nullptr);

// Copies origem into a new file of pasta named base + extensao, or base +
// "_2", "_3"… when that is taken. The name is reserved by creating the file
// exclusively, so that two programs copying at once never share a name nor
// replace each other's file; the copy is written into it, forced onto the
// disk, read back and compared. destino receives its path. Returns the
// reason when the copy is not a faithful one (the reserved file is then
// removed), empty when it is. With resumo, a faithful copy also gives the
// SHA-256 of its bytes there.
QString copiarParaNomeLivre(const QString& origem, const QDir& pasta, const QString& base, const QString& extensao, QString& destino,
                            QByteArray* resumo = nullptr);

// Moves origem into pasta as base + extensao, or base + "_2", "_3"… when
// that is taken, never replacing a file. Returns the new path, or empty
// when origem could not be moved (motivo says why).
QString moverParaNomeLivre(const QString& origem, const QDir& pasta, const QString& base, const QString& extensao, QString* motivo = nullptr);

// The SHA-256 of a file's bytes; empty when it cannot be read.
QByteArray resumoDoArquivo(const QString& caminho);

} // namespace quarvo
