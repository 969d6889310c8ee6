#pragma once

#include "core/db/connection.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

// The rows of a select, one "a|b|c" text each; NULL spelled as given.
inline QStringList linhasDaConsulta(quarvo::Conexao& c, const QString& sql, const QString& nulo = QStringLiteral("NULL"))
{
    QStringList t;
    QSqlQuery q = c.executar(sql);
    while (q.next()) {
        QStringList campos;
        for (int i = 0; i < q.record().count(); ++i)
            campos << (q.value(i).isNull() ? nulo : q.value(i).toString());
        t << campos.join(QLatin1Char('|'));
    }
    return t;
}
