#include "core/db/mariadb_bulk.h"

#include "core/errors.h"

#include <QSqlDriver>

#include <mysql.h>

#include <cstring>
#include <vector>

namespace quarvo {

namespace {

MYSQL* manipulador(const QSqlDatabase& banco)
{
    if (!banco.isOpen() || !banco.driver())
        return nullptr;
    const QVariant h = banco.driver()->handle();
    if (qstrcmp(h.typeName(), "MYSQL*") != 0 && qstrcmp(h.typeName(), "st_mysql*") != 0)
        return nullptr;
    return *static_cast<MYSQL* const*>(h.data());
}

// The values of one parameter for every row, as the column-wise array
// binding wants them: pointers, lengths and null indicators.
struct Parametro {
    std::vector<QByteArray> textos;
    std::vector<const char*> ponteiros;
    std::vector<unsigned long> tamanhos;
    std::vector<char> indicadores;
};

} // namespace

bool suportaExecucaoEmMassa(const QSqlDatabase& banco)
{
    return manipulador(banco) != nullptr;
}

void executarEmMassa(const QSqlDatabase& banco, const QString& sql, const QList<QVariantList>& linhas)
{
    if (linhas.isEmpty())
        return;
    MYSQL* mysql = manipulador(banco);
    if (!mysql)
        throw ErroBanco(QStringLiteral("A conexão não permite inserção em massa."), sql);

    const qsizetype colunas = linhas.first().size();
    for (const QVariantList& linha : linhas)
        if (linha.size() != colunas)
            throw ErroBanco(QStringLiteral("Linhas de larguras diferentes num mesmo lote (%1 e %2 valores).").arg(colunas).arg(linha.size()), sql);
    std::vector<Parametro> parametros(static_cast<size_t>(colunas));
    for (qsizetype c = 0; c < colunas; ++c) {
        Parametro& p = parametros[size_t(c)];
        p.textos.reserve(size_t(linhas.size()));
        for (const QVariantList& linha : linhas) {
            const QVariant& v = linha[c];
            if (v.isNull()) {
                p.textos.emplace_back();
                p.indicadores.push_back(STMT_INDICATOR_NULL);
            } else {
                p.textos.push_back(v.toString().toUtf8());
                p.indicadores.push_back(STMT_INDICATOR_NONE);
            }
        }
        for (const QByteArray& t : p.textos) {
            p.ponteiros.push_back(t.constData());
            p.tamanhos.push_back(static_cast<unsigned long>(t.size()));
        }
    }

    std::vector<MYSQL_BIND> binds(static_cast<size_t>(colunas));
    std::memset(binds.data(), 0, binds.size() * sizeof(MYSQL_BIND));
    for (size_t c = 0; c < binds.size(); ++c) {
        binds[c].buffer_type = MYSQL_TYPE_STRING;
        binds[c].buffer = parametros[c].ponteiros.data();
        binds[c].length = parametros[c].tamanhos.data();
        binds[c].u.indicator = parametros[c].indicadores.data();
    }

    MYSQL_STMT* stmt = mysql_stmt_init(mysql);
    if (!stmt)
        throw ErroBanco(QString::fromUtf8(mysql_error(mysql)), sql);
    const QByteArray texto = sql.toUtf8();
    unsigned int quantidade = static_cast<unsigned int>(linhas.size());
    const bool preparado = mysql_stmt_prepare(stmt, texto.constData(), texto.size()) == 0;
    if (preparado && mysql_stmt_param_count(stmt) != static_cast<unsigned long>(colunas)) {
        const unsigned long esperados = mysql_stmt_param_count(stmt);
        mysql_stmt_close(stmt);
        throw ErroBanco(QStringLiteral("O comando espera %1 valores e recebeu %2.").arg(esperados).arg(colunas), sql);
    }
    const bool ok = preparado
        && mysql_stmt_attr_set(stmt, STMT_ATTR_ARRAY_SIZE, &quantidade) == 0
        && mysql_stmt_bind_param(stmt, binds.data()) == 0
        && mysql_stmt_execute(stmt) == 0;
    const QString erro = ok ? QString() : QString::fromUtf8(mysql_stmt_error(stmt));
    mysql_stmt_close(stmt);
    if (!ok)
        throw ErroBanco(erro, sql);
}

} // namespace quarvo
