#pragma once

#include "core/db/connection.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <initializer_list>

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

// Runs each statement as plain text, in order.
inline void executarTodos(quarvo::Conexao& c, std::initializer_list<const char*> comandos)
{
    for (const char* sql : comandos)
        c.executarDireto(QString::fromUtf8(sql));
}
