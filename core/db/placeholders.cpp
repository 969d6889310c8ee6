#include "core/db/placeholders.h"

namespace quarvo {

namespace {

// Hands the index of every character outside quoted literals to visitar,
// which returns the index to continue after (to skip a name it consumed).
template <typename Visitante> void foraDeAspas(const QString& sql, Visitante&& visitar)
{
    QChar aspas;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!aspas.isNull()) {
            if (c == aspas)
                aspas = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`'))
            aspas = c;
        else
            i = visitar(i);
    }
}

bool inicioDeNome(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

} // namespace

QStringList marcadoresNomeados(const QString& sql)
{
    QStringList nomes;
    foraDeAspas(sql, [&](qsizetype i) {
        if (sql[i] != QLatin1Char(':') || i + 1 >= sql.size() || !inicioDeNome(sql[i + 1]))
            return i;
        qsizetype fim = i + 1;
        while (fim < sql.size() && (sql[fim].isLetterOrNumber() || sql[fim] == QLatin1Char('_')))
            ++fim;
        nomes.append(sql.mid(i + 1, fim - i - 1));
        return fim - 1;
    });
    return nomes;
}

qsizetype marcadoresPosicionais(const QString& sql)
{
    qsizetype n = 0;
    foraDeAspas(sql, [&](qsizetype i) {
        if (sql[i] == QLatin1Char('?'))
            ++n;
        return i;
    });
    return n;
}

} // namespace quarvo
