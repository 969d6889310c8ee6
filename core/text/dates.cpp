#include "dates.h"

namespace quarvo {

QString DataPorExtenso(const QDate& data)
{
    static const char* const dias[] = {"Segunda", "Terça", "Quarta", "Quinta", "Sexta", "Sábado", "Domingo"};
    static const char* const meses[] = {"Janeiro", "Fevereiro", "Março", "Abril", "Maio", "Junho", "Julho",
                                        "Agosto", "Setembro", "Outubro", "Novembro", "Dezembro"};
    return QStringLiteral("%1, %2 de %3 de %4")
        .arg(QString::fromUtf8(dias[data.dayOfWeek() - 1]))
        .arg(data.day(), 2, 10, QLatin1Char('0'))
        .arg(QString::fromUtf8(meses[data.month() - 1]))
        .arg(data.year());
}

} // namespace quarvo
