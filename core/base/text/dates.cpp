/*
 * Turns dates and moments into text and back, in Portuguese words or in digits. momentoDosDigitos
 * and meiaNoiteNaive both build UTC values, so their results compare as written, with no
 * daylight-saving shift.
 */
#include "core/base/text/dates.h"

#include "core/base/errors.h"

namespace quarvo {

namespace {
const char* const dias[] = {"Segunda", "Terça", "Quarta", "Quinta", "Sexta", "Sábado", "Domingo"};
const char* const meses[] = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                             "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
} // namespace

QString DataPorExtenso(const QDate& data)
{
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so Friday (5) reads dias[4]; months
    // shift by one likewise.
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
    // Positions are fixed, so leading zeros matter: "1/2/2026" leaves 122026, read as day 12 of
    // month 20, and throws.
    const QDate data(digitos.mid(4, 4).toInt(), digitos.mid(2, 2).toInt(), digitos.left(2).toInt());
    if (!data.isValid())
        throw Erro(QStringLiteral("'%1' não é uma data válida").arg(texto));
    return data;
}

QDateTime momentoDosDigitos(qint64 m)
{
    if (m == 0)
        return {};
    // Each division drops the lower fields and % 100 keeps two digits: for 20261211143005, m /
    // 1000000 is 20261211, so the day is 11.
    return QDateTime(QDate(int(m / 10000000000), int(m / 100000000 % 100), int(m / 1000000 % 100)),
                     QTime(int(m / 10000 % 100), int(m / 100 % 100), int(m % 100)), Qt::UTC);
}

namespace {

// Appends n digits of valor, zero-padded.
void acrescentarDigitos(QChar*& destino, int valor, int n)
{
    // Fills from the right; digits beyond n would be lost, hence the year limit in textoDoMomento.
    for (int i = n - 1; i >= 0; --i, valor /= 10)
        destino[i] = QChar(u'0' + valor % 10);
    destino += n;
}

} // namespace

std::optional<QString> textoDoMomento(const QDate& dia, const QTime& hora, QChar separador)
{
    int ano = 0, mes = 0, diaDoMes = 0;
    dia.getDate(&ano, &mes, &diaDoMes);
    if (!dia.isValid() || !hora.isValid() || ano < 0 || ano > 9999)
        return std::nullopt;
    // The 19 positions start uninitialized, so the steps below must fill each one: 14 digits and 5
    // separators.
    QString texto(19, Qt::Uninitialized);
    QChar* p = texto.data();
    acrescentarDigitos(p, ano, 4);
    *p++ = u'-';
    acrescentarDigitos(p, mes, 2);
    *p++ = u'-';
    acrescentarDigitos(p, diaDoMes, 2);
    *p++ = separador;
    acrescentarDigitos(p, hora.hour(), 2);
    *p++ = u':';
    acrescentarDigitos(p, hora.minute(), 2);
    *p++ = u':';
    acrescentarDigitos(p, hora.second(), 2);
    return texto;
}

QDateTime meiaNoiteNaive(const QDate& dia)
{
    return QDateTime(dia, QTime(0, 0), Qt::UTC);
}

} // namespace quarvo
