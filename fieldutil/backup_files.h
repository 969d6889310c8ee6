#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace fieldcol {

// A collection kept in BACKUP/ as <collector>_<yyyyMMddHHmmss>[...].APO.
struct ColetaGuardada {
    QString coletor;
    QDateTime momento;
    QString caminho;
};

QString pastaDeBackup(const QString& pastaPrograma);
// The name a collection of coletor copied at momento gets (before any suffix
// that keeps it from replacing another file).
QString nomeDeBackup(const QString& coletor, const QDateTime& momento);
// What a kept file's name says, or nothing when it does not follow the pattern.
std::optional<ColetaGuardada> lerNomeDeBackup(const QString& caminho);

// The collector code of a collection file: positions 35 to 40 of its first line.
QString codigoDoColetor(const QString& primeiraLinha);
// A typed collector code padded on the left with "0" to six characters
// (an empty text stays empty).
QString codigoComZeros(const QString& codigo);

struct FiltroColetas {
    QString coletor; // empty: every collector
    QDate inicio;
    QDate fim; // whole days, both ends included
};

// Every "*.apo" (any case) directly in BACKUP/ that passes the filter, in
// name order.
QList<ColetaGuardada> coletasGuardadas(const QString& pastaPrograma, const FiltroColetas& filtro);
// The rows of chosen files, in the order given, without filtering.
QList<ColetaGuardada> coletasDosCaminhos(const QStringList& caminhos);

} // namespace fieldcol
