/*
 * Sends many rows to the server through the raw MYSQL handle under a Qt connection, in two ways.
 * For a local load, textoDeCargaLocal builds the text and carregarLocal feeds it from memory
 * through callbacks of the client library; executarEmMassa instead binds one array per column and
 * executes a prepared statement once. Outside a load, the callbacks hold no data and turn down the
 * server's requests for a file. Neither way begins, commits or rolls back a transaction, so that
 * stays with the caller.
 */
#include "core/db/mariadb_bulk.h"

#include "core/base/errors.h"
#include "core/db/mariadb_handle.h"

#include <QSqlDriver>

#include <errmsg.h>
#include <mysql.h>

#include <algorithm>
#include <charconv>

#include <cstring>
#include <vector>

namespace quarvo {

MYSQL* manipuladorMariaDb(const QSqlDatabase& banco)
{
    if (!banco.isOpen() || !banco.driver())
        return nullptr;
    const QVariant h = banco.driver()->handle();
    // The driver gives its handle as a QVariant, and the type name must be checked before the cast
    // because other drivers store other types. The driver keeps ownership, so callers must not
    // close the handle.
    if (qstrcmp(h.typeName(), "MYSQL*") != 0 && qstrcmp(h.typeName(), "st_mysql*") != 0)
        return nullptr;
    return *static_cast<MYSQL* const*>(h.data());
}

namespace {

// The values of one parameter for every row, as the column-wise array
// binding wants them: pointers, lengths and null indicators.
struct Parametro {
    // inicios gets one entry more than there are rows, so a length is the difference of two
    // neighbours: "ab", null and "cde" give 0, 2, 2, 5.
    QByteArray textos; // every row's value, one after the other
    std::vector<qsizetype> inicios;
    std::vector<const char*> ponteiros;
    std::vector<unsigned long> tamanhos;
    std::vector<char> indicadores;
};

// Appends the UTF-8 of texto; ASCII, the usual case, byte by byte.
void acrescentarUtf8(QByteArray& destino, const QString& texto)
{
    const qsizetype inicio = destino.size();
    destino.resize(inicio + texto.size());
    char* p = destino.data() + inicio;
    for (const QChar c : texto) {
        // The buffer was sized at one byte per character, which holds for ASCII alone. On the
        // first other character, the part written is dropped and the whole text is converted.
        if (c.unicode() >= 0x80) {
            destino.truncate(inicio);
            destino += texto.toUtf8();
            return;
        }
        *p++ = char(c.unicode());
    }
}

// The bytes of the load in progress; null when none is.
struct CargaEmAndamento {
    const QByteArray* dados = nullptr;
    qsizetype enviados = 0;
};

int iniciarLeitura(void** estado, const char*, void* dados)
{
    *estado = dados;
    // Non-zero refuses the server's request, which is the outcome when instalarLeitura was given a
    // null carga.
    return dados ? 0 : 1;
}

int lerParaOServidor(void* estado, char* destino, unsigned int tamanho)
{
    auto* carga = static_cast<CargaEmAndamento*>(estado);
    // Never more than the library's buffer, and 0 once everything is sent, which the library takes
    // as the end of the data. Ten bytes through a buffer of four go as 4, 4, 2, 0.
    const qsizetype n = std::min<qsizetype>(tamanho, carga->dados->size() - carga->enviados);
    std::memcpy(destino, carga->dados->constData() + carga->enviados, size_t(n));
    carga->enviados += n;
    return int(n);
}

void encerrarLeitura(void*) {}

int erroDeLeitura(void*, char* mensagem, unsigned int tamanho)
{
    qstrncpy(mensagem, "O servidor pediu um arquivo local que o programa não enviou.", tamanho);
    return CR_UNKNOWN_ERROR;
}

void instalarLeitura(MYSQL* mysql, CargaEmAndamento* carga)
{
    mysql_set_local_infile_handler(mysql, iniciarLeitura, lerParaOServidor, encerrarLeitura, erroDeLeitura, carga);
}

// Tab-separated, \N for null; backslash, tab, line ends and NUL escaped as
// LOAD DATA reads them by default.
void acrescentarValor(QByteArray& destino, const QVariant& valor)
{
    if (valor.isNull()) {
        // Written directly, since acrescentarTexto would double the backslash and the server would
        // read plain text. An empty string is not null and gives an empty field.
        destino += "\\N";
        return;
    }
    const int tipo = valor.typeId();
    if (tipo == QMetaType::Int || tipo == QMetaType::LongLong) {
        acrescentarInteiro(destino, valor.toLongLong());
        return;
    }
    acrescentarTexto(destino, valor.toString());
}

} // namespace

void acrescentarTexto(QByteArray& destino, const QString& valor)
{
    const qsizetype inicio = destino.size();
    acrescentarUtf8(destino, valor);
    // Testing single bytes is enough: in UTF-8 the bytes of a non-ASCII character are all 0x80 or
    // above, so none can be mistaken for these five.
    const auto especial = [](char c) { return c == '\\' || c == '\t' || c == '\n' || c == '\r' || c == '\0'; };
    if (std::none_of(destino.cbegin() + inicio, destino.cend(), especial))
        return;
    const QByteArray texto = destino.mid(inicio);
    destino.truncate(inicio);
    for (const char c : texto) {
        switch (c) {
        case '\\':
            destino += "\\\\";
            break;
        case '\t':
            destino += "\\t";
            break;
        case '\n':
            destino += "\\n";
            break;
        case '\r':
            destino += "\\r";
            break;
        case '\0':
            destino += "\\0";
            break;
        default:
            destino += c;
        }
    }
}

namespace {

QString primeiroAviso(MYSQL* mysql)
{
    QString aviso = QStringLiteral("O servidor emitiu avisos ao carregar as linhas.");
    // Must be the first statement after the load, as another one could replace the list of
    // warnings. The message is the third column.
    if (mysql_real_query(mysql, "show warnings limit 1", 21) == 0)
        if (MYSQL_RES* r = mysql_store_result(mysql)) {
            if (MYSQL_ROW linha = mysql_fetch_row(r); linha && mysql_num_fields(r) >= 3 && linha[2])
                aviso = QString::fromUtf8(linha[2]);
            mysql_free_result(r);
        }
    return aviso;
}

bool cargaLocalRecusada(unsigned int codigo)
{
    // Not allowed by this server, disabled on either side, or refused by the client library.
    return codigo == 1148 || codigo == 3948 || codigo == 4166 || codigo == 2068;
}

} // namespace

std::optional<bool> transacaoAbertaNoServidor(const QSqlDatabase& banco)
{
    MYSQL* mysql = manipuladorMariaDb(banco);
    unsigned int estado = 0;
    // The status comes from the server's last reply, kept by the client, so no query is sent. An
    // empty result means unknown, not that no transaction is open.
    if (!mysql || mariadb_get_infov(mysql, MARIADB_CONNECTION_SERVER_STATUS, &estado) != 0)
        return std::nullopt;
    return (estado & SERVER_STATUS_IN_TRANS) != 0;
}

void protegerCargaLocal(const QSqlDatabase& banco)
{
    if (MYSQL* mysql = manipuladorMariaDb(banco))
        instalarLeitura(mysql, nullptr);
}

void acrescentarInteiro(QByteArray& texto, qint64 valor)
{
    // The longest qint64, -9223372036854775808, takes 20 characters, so to_chars has room. It
    // writes no terminator, hence the length taken from the pointers.
    char digitos[24];
    texto.append(digitos, std::to_chars(digitos, digitos + sizeof digitos, valor).ptr - digitos);
}

QByteArray textoDeCargaLocal(const QList<QVariantList>& linhas, qsizetype colunas)
{
    QByteArray texto;
    texto.reserve(linhas.size() * colunas * 6);
    for (const QVariantList& linha : linhas) {
        if (linha.size() != colunas)
            throw Erro(QStringLiteral("Linha com %1 valores para as %2 colunas da carga.").arg(linha.size()).arg(colunas));
        for (qsizetype c = 0; c < linha.size(); ++c) {
            if (c > 0)
                texto += '\t';
            acrescentarValor(texto, linha[c]);
        }
        texto += '\n';
    }
    return texto;
}

ResultadoCarga carregarLocal(const QSqlDatabase& banco, const QString& tabela, const QStringList& colunas, const QByteArray& texto, qsizetype linhas)
{
    // The name 'linhas' opens no file: iniciarLeitura ignores it and the data comes from texto.
    const QString sql =
        QStringLiteral("load data local infile 'linhas' into table %1 character set utf8mb4 (%2)").arg(tabela, colunas.join(QStringLiteral(", ")));
    MYSQL* mysql = manipuladorMariaDb(banco);
    if (!mysql)
        throw ErroBanco(QStringLiteral("A conexão não permite carga local."), sql);
    if (linhas == 0)
        return ResultadoCarga::Carregada;

    CargaEmAndamento carga{&texto, 0};
    instalarLeitura(mysql, &carga);
    const QByteArray comando = sql.toUtf8();
    const bool ok = mysql_real_query(mysql, comando.constData(), static_cast<unsigned long>(comando.size())) == 0;
    // Done before any return or throw below, because carga is local to this call and the handler
    // would otherwise keep pointing at it.
    instalarLeitura(mysql, nullptr);
    if (!ok) {
        // A refused local load is a result and not an exception, so the caller can choose another
        // way to send the rows.
        if (cargaLocalRecusada(mysql_errno(mysql)))
            return ResultadoCarga::Recusada;
        throw ErroBanco(QString::fromUtf8(mysql_error(mysql)), sql, QString::number(mysql_errno(mysql)));
    }
    // A local load reports bad or shortened values as warnings and goes on, so a warning counts as
    // failure. Rows already loaded are not undone here; that takes a rollback by the caller.
    if (mysql_warning_count(mysql) > 0)
        throw ErroBanco(primeiroAviso(mysql), sql);
    if (mysql_affected_rows(mysql) != static_cast<my_ulonglong>(linhas))
        throw ErroBanco(QStringLiteral("O servidor carregou %1 das %2 linhas.").arg(mysql_affected_rows(mysql)).arg(linhas), sql);
    return ResultadoCarga::Carregada;
}

bool suportaExecucaoEmMassa(const QSqlDatabase& banco)
{
    return manipuladorMariaDb(banco) != nullptr;
}

void executarEmMassa(const QSqlDatabase& banco, const QString& sql, const QList<QVariantList>& linhas)
{
    if (linhas.isEmpty())
        return;
    MYSQL* mysql = manipuladorMariaDb(banco);
    if (!mysql)
        throw ErroBanco(QStringLiteral("A conexão não permite inserção em massa."), sql);

    // The first row sets the width, and the others are checked up front because the loops below
    // index each row by it.
    const qsizetype colunas = linhas.first().size();
    for (const QVariantList& linha : linhas)
        if (linha.size() != colunas)
            throw ErroBanco(QStringLiteral("Linhas de larguras diferentes num mesmo lote (%1 e %2 valores).").arg(colunas).arg(linha.size()), sql);
    std::vector<Parametro> parametros(static_cast<size_t>(colunas));
    for (qsizetype c = 0; c < colunas; ++c) {
        Parametro& p = parametros[size_t(c)];
        p.inicios.reserve(size_t(linhas.size()) + 1);
        p.indicadores.reserve(size_t(linhas.size()));
        for (const QVariantList& linha : linhas) {
            const QVariant& v = linha[c];
            p.inicios.push_back(p.textos.size());
            if (v.isNull()) {
                p.indicadores.push_back(STMT_INDICATOR_NULL);
            } else {
                acrescentarUtf8(p.textos, v.typeId() == QMetaType::QString ? *static_cast<const QString*>(v.constData()) : v.toString());
                p.indicadores.push_back(STMT_INDICATOR_NONE);
            }
        }
        p.inicios.push_back(p.textos.size());
        // Pointers only now: the texts no longer move.
        for (size_t i = 0; i + 1 < p.inicios.size(); ++i) {
            p.ponteiros.push_back(p.textos.constData() + p.inicios[i]);
            p.tamanhos.push_back(static_cast<unsigned long>(p.inicios[i + 1] - p.inicios[i]));
        }
    }

    std::vector<MYSQL_BIND> binds(static_cast<size_t>(colunas));
    std::memset(binds.data(), 0, binds.size() * sizeof(MYSQL_BIND));
    for (size_t c = 0; c < binds.size(); ++c) {
        binds[c].buffer_type = MYSQL_TYPE_STRING;
        // For array binding, buffer points to one pointer per row, with length and indicator as
        // matching arrays. The binds own nothing, so parametros must stay alive and unchanged
        // until execution ends.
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
    // Binding reads as many entries as the statement has placeholders, so a larger count would run
    // past the vector.
    if (preparado && mysql_stmt_param_count(stmt) != static_cast<unsigned long>(colunas)) {
        const unsigned long esperados = mysql_stmt_param_count(stmt);
        mysql_stmt_close(stmt);
        throw ErroBanco(QStringLiteral("O comando espera %1 valores e recebeu %2.").arg(esperados).arg(colunas), sql);
    }
    // The chain stops at the first failure, so the error text read next belongs to that step; it
    // is copied before the close frees the statement.
    const bool ok = preparado && mysql_stmt_attr_set(stmt, STMT_ATTR_ARRAY_SIZE, &quantidade) == 0 && mysql_stmt_bind_param(stmt, binds.data()) == 0
        && mysql_stmt_execute(stmt) == 0;
    const QString erro = ok ? QString() : QString::fromUtf8(mysql_stmt_error(stmt));
    mysql_stmt_close(stmt);
    if (!ok)
        throw ErroBanco(erro, sql);
}

} // namespace quarvo
