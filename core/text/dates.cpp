/*
 * Writes dates as long Portuguese text, reads typed text back into dates, and unpacks numbers
 * whose decimal digits run from year to second. The moments built from digits or from a bare day
 * are set in UTC, so their clock fields stay as given, with no zone shift or daylight-saving gap.
 */
#include "core/text/dates.h"

#include "core/errors.h"

namespace quarvo {

namespace {
const char* const dias[] = {"Segunda", "Terça", "Quarta", "Quinta", "Sexta", "Sábado", "Domingo"};
const char* const meses[] = {"Janeiro", "Fevereiro", "Março", "Abril", "Maio", "Junho", "Julho",
                             "Agosto", "Setembro", "Outubro", "Novembro", "Dezembro"};
}

QString DataPorExtenso(const QDate& data)
{
    // Needs a valid date: for an invalid one dayOfWeek() and month() are 0 and the index would be
    // -1.
    return QStringLiteral("%1, %2 de %3 de %4")
        .arg(QString::fromUtf8(dias[data.dayOfWeek() - 1]))
        .arg(data.day(), 2, 10, QLatin1Char('0'))
        .arg(QString::fromUtf8(meses[data.month() - 1]))
        .arg(data.year());
}

QString DataPorExtensoHora(const QDateTime& momento)
{
    const QDate data = momento.date();
    return QStringLiteral("%1, %2 de %3  de %4 as %5")
        .arg(QString::fromUtf8(dias[data.dayOfWeek() - 1]))
        .arg(data.day(), 2, 10, QLatin1Char('0'))
        .arg(QString::fromUtf8(meses[data.month() - 1]))
        .arg(data.year())
        .arg(momento.time().toString(QStringLiteral("HH:mm:ss")));
}

QDate TextoParaData(const QString& texto)
{
    QString digitos;
    for (const QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digitos.append(c);
    // Digits count by position, so leading zeros matter: "1/2/2026" leaves "122026", read as day
    // 12, month 20, and is refused.
    const QDate data(digitos.mid(4, 4).toInt(), digitos.mid(2, 2).toInt(), digitos.left(2).toInt());
    if (!data.isValid())
        throw Erro(QStringLiteral("'%1' não é uma data válida").arg(texto));
    return data;
}

QDateTime momentoDosDigitos(const QVariant& digitos)
{
    return digitos.isNull() ? QDateTime() : momentoDosDigitos(digitos.toLongLong());
}

QDateTime momentoDosDigitos(qint64 m)
{
    if (m == 0)
        return {};
    // 20261211143005 gives 2026, 12, 11 and 14, 30, 05: each division drops the lower fields, %
    // 100 the higher ones.
    return QDateTime(QDate(int(m / 10000000000), int(m / 100000000 % 100), int(m / 1000000 % 100)),
                     QTime(int(m / 10000 % 100), int(m / 100 % 100), int(m % 100)), Qt::UTC);
}

QDateTime meiaNoiteNaive(const QDate& dia)
{
    return QDateTime(dia, QTime(0, 0), Qt::UTC);
}

} // namespace quarvo
