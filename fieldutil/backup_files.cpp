/*
 * Names the copies kept in the backup folder and reads those names back into rows. The name is the
 * only record of collector and moment, so nomeDeBackup and lerNomeDeBackup must keep the same
 * pattern. Both listing functions go through lerNomeDeBackup and drop names it cannot read.
 */
#include "fieldutil/backup_files.h"

#include <QDir>
#include <QFileInfo>

namespace fieldcol {

QString pastaDeBackup(const QString& pastaPrograma)
{
    return QDir(pastaPrograma).filePath(QStringLiteral("BACKUP"));
}

QString nomeDeBackup(const QString& coletor, const QDateTime& momento)
{
    return coletor + QLatin1Char('_') + momento.toString(QStringLiteral("yyyyMMddHHmmss"));
}

std::optional<ColetaGuardada> lerNomeDeBackup(const QString& caminho)
{
    const QString nome = QFileInfo(caminho).fileName();
    // The first underscore ends the collector, so a collector code must not contain one.
    const qsizetype separador = nome.indexOf(QLatin1Char('_'));
    if (separador < 0)
        return std::nullopt;
    const QString resto = nome.mid(separador + 1);
    // Only the 14 characters after the underscore are read, so a suffix added to make the name
    // unique, or the extension, does no harm.
    const QDateTime momento = QDateTime::fromString(resto.left(14), QStringLiteral("yyyyMMddHHmmss"));
    if (!momento.isValid())
        return std::nullopt;
    return ColetaGuardada{nome.left(separador), momento, caminho};
}

QString codigoDoColetor(const QString& primeiraLinha)
{
    // The index counts from 0. A shorter line gives fewer characters, or none, so callers must
    // check the result.
    return primeiraLinha.mid(34, 6);
}

QString codigoComZeros(const QString& codigo)
{
    // "123" becomes "000123"; a code longer than six characters is not cut.
    return codigo.isEmpty() ? codigo : codigo.rightJustified(6, QLatin1Char('0'));
}

QList<ColetaGuardada> coletasGuardadas(const QString& pastaPrograma, const FiltroColetas& filtro)
{
    QList<ColetaGuardada> coletas;
    const QDir pasta(pastaDeBackup(pastaPrograma));
    for (const QString& nome : pasta.entryList({QStringLiteral("*.apo")}, QDir::Files, QDir::Name)) {
        const std::optional<ColetaGuardada> coleta = lerNomeDeBackup(pasta.filePath(nome));
        if (!coleta)
            continue;
        if (!filtro.coletor.isEmpty() && filtro.coletor != coleta->coletor)
            continue;
        const QDate dia = coleta->momento.date();
        // Comparing dates without the time lets a collection made late on the last day pass.
        if (dia < filtro.inicio || dia > filtro.fim)
            continue;
        coletas << *coleta;
    }
    return coletas;
}

QList<ColetaGuardada> coletasDosCaminhos(const QStringList& caminhos)
{
    QList<ColetaGuardada> coletas;
    for (const QString& caminho : caminhos)
        if (const std::optional<ColetaGuardada> coleta = lerNomeDeBackup(caminho))
            coletas << *coleta;
    return coletas;
}

} // namespace fieldcol
