/*
 * Runs one select through the client library's prepared-statement calls and hands its rows over as
 * they arrive, without storing the result first. lerLinhasMariaDb prepares and executes, then
 * gives every column a Coluna whose memory the library writes into on each fetch. A single
 * LinhaMariaDb reads those same Colunas, so a row's values last just until cadaLinha returns. The
 * result buffers are bound before the first fetch and again whenever one of them grows.
 */
#include "core/db/mariadb_rows.h"

#include "core/base/errors.h"
#include "core/db/mariadb_handle.h"

#include <mysql.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace quarvo {

namespace {

// Types whose values fit the 64 bits of a long long. Decimals, floating-point numbers and dates
// are neither here nor in colunaDeTexto, so a select returning them is refused.
bool colunaInteira(enum_field_types tipo)
{
    switch (tipo) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_YEAR:
        return true;
    default:
        return false;
    }
}

// TEXT columns arrive as the BLOB types, so those count as text; their bytes are later decoded as
// UTF-8.
bool colunaDeTexto(enum_field_types tipo)
{
    switch (tipo) {
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_ENUM:
    case MYSQL_TYPE_SET:
        return true;
    default:
        return false;
    }
}

// One column's receiving buffer; texts start small and grow to the
// longest value met.
struct Coluna {
    bool inteira = false;
    // An unsigned value above the signed range keeps its bits in valor: 18446744073709551615 is
    // held as -1, which inteiro returns as it is and texto casts back to the full number.
    bool semSinal = false;
    long long valor = 0;
    std::vector<char> texto;
    // Length in bytes of the server's value, which exceeds texto.size() when the fetch was cut
    // short.
    unsigned long tamanho = 0;
    my_bool nulo = 0;
    my_bool truncada = 0;
};

class LinhaMariaDb final : public LinhaLida {
public:
    explicit LinhaMariaDb(const std::vector<Coluna>& colunas) : colunas_(colunas) {}

    bool nulo(int coluna) const override { return colunas_[size_t(coluna)].nulo; }

    qint64 inteiro(int coluna) const override
    {
        const Coluna& c = colunas_[size_t(coluna)];
        // Tested first because a null may leave the buffer with what an earlier row put there.
        if (c.nulo)
            return 0;
        if (c.inteira)
            return c.valor;
        const char* dados = c.texto.data();
        // QString's reading also skips Unicode spaces, which only a
        // non-ASCII text can hold.
        if (std::any_of(dados, dados + c.tamanho, [](char b) { return static_cast<unsigned char>(b) >= 0x80; }))
            return texto(coluna).toLongLong();
        // Reads the bytes in place, bounded by tamanho, since the buffer can still hold the tail
        // of a longer earlier text.
        return QByteArray::fromRawData(dados, qsizetype(c.tamanho)).toLongLong();
    }

    QString texto(int coluna) const override
    {
        const Coluna& c = colunas_[size_t(coluna)];
        // Qt's driver gives a null integer as a null QVariant of type int,
        // whose text is "0".
        if (c.nulo)
            return c.inteira ? QStringLiteral("0") : QString();
        if (c.inteira)
            return c.semSinal ? QString::number(static_cast<qulonglong>(c.valor)) : QString::number(c.valor);
        return QString::fromUtf8(c.texto.data(), qsizetype(c.tamanho));
    }

private:
    const std::vector<Coluna>& colunas_;
};

// Closing also discards rows not yet read, which frees the connection when cadaLinha throws
// halfway.
struct FecharComando {
    void operator()(MYSQL_STMT* stmt) const { mysql_stmt_close(stmt); }
};
struct LiberarResultado {
    void operator()(MYSQL_RES* res) const { mysql_free_result(res); }
};

// The parameters as the driver binds them: whole numbers as integers,
// everything else as its text.
struct Parametros {
    // The binds hold addresses into inteiros and textos, so the vectors get their final size here
    // and the object must outlive the execution. The values (7, "é", null) become a LONGLONG, a
    // STRING of 2 bytes and a NULL.
    explicit Parametros(const QVariantList& valores) : binds(size_t(valores.size())), inteiros(size_t(valores.size())), textos(size_t(valores.size()))
    {
        std::memset(binds.data(), 0, binds.size() * sizeof(MYSQL_BIND));
        for (size_t i = 0; i < binds.size(); ++i) {
            const QVariant& v = valores[qsizetype(i)];
            MYSQL_BIND& b = binds[i];
            if (v.isNull()) {
                b.buffer_type = MYSQL_TYPE_NULL;
                continue;
            }
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::Short:
                inteiros[i] = v.toLongLong();
                b.buffer_type = MYSQL_TYPE_LONGLONG;
                b.buffer = &inteiros[i];
                break;
            default:
                textos[i] = v.toString().toUtf8();
                b.buffer_type = MYSQL_TYPE_STRING;
                b.buffer = textos[i].data();
                b.buffer_length = static_cast<unsigned long>(textos[i].size());
                break;
            }
        }
    }
    std::vector<MYSQL_BIND> binds;
    std::vector<long long> inteiros;
    std::vector<QByteArray> textos;
};

} // namespace

bool lerLinhasMariaDb(const QSqlDatabase& banco, const QString& sql, const QVariantList& valores, const CadaLinhaLida& cadaLinha)
{
    MYSQL* mysql = manipuladorMariaDb(banco);
    if (!mysql)
        return false;
    const std::unique_ptr<MYSQL_STMT, FecharComando> stmt(mysql_stmt_init(mysql));
    if (!stmt)
        throw ErroBanco(QString::fromUtf8(mysql_error(mysql)), sql);
    const auto falha = [&] { return ErroBanco(QString::fromUtf8(mysql_stmt_error(stmt.get())), sql, QString::number(mysql_stmt_errno(stmt.get()))); };
    const QByteArray texto = sql.toUtf8();
    if (mysql_stmt_prepare(stmt.get(), texto.constData(), static_cast<unsigned long>(texto.size())) != 0)
        throw falha();
    // The library reads as many binds as the statement has placeholders, so a shorter list would
    // be read past its end.
    if (mysql_stmt_param_count(stmt.get()) != static_cast<unsigned long>(valores.size()))
        throw ErroBanco(QStringLiteral("O comando espera %1 valores e recebeu %2.").arg(mysql_stmt_param_count(stmt.get())).arg(valores.size()), sql);
    Parametros parametros(valores);
    if ((!valores.isEmpty() && mysql_stmt_bind_param(stmt.get(), parametros.binds.data()) != 0) || mysql_stmt_execute(stmt.get()) != 0)
        throw falha();

    const std::unique_ptr<MYSQL_RES, LiberarResultado> descricao(mysql_stmt_result_metadata(stmt.get()));
    if (!descricao)
        throw ErroBanco(QStringLiteral("O comando não devolve linhas."), sql);
    const unsigned int quantas = mysql_num_fields(descricao.get());
    const MYSQL_FIELD* campos = mysql_fetch_fields(descricao.get());
    std::vector<Coluna> colunas(quantas);
    std::vector<MYSQL_BIND> binds(quantas);
    std::memset(binds.data(), 0, binds.size() * sizeof(MYSQL_BIND));
    // Points bind i at column i's memory. It must run again after texto is resized, because both
    // address and length may have changed.
    const auto ligar = [&](size_t i) {
        Coluna& c = colunas[i];
        MYSQL_BIND& b = binds[i];
        b.is_null = &c.nulo;
        b.error = &c.truncada;
        if (c.inteira) {
            b.buffer_type = MYSQL_TYPE_LONGLONG;
            b.buffer = &c.valor;
            b.is_unsigned = c.semSinal;
        } else {
            b.buffer_type = MYSQL_TYPE_STRING;
            b.buffer = c.texto.data();
            b.buffer_length = static_cast<unsigned long>(c.texto.size());
            b.length = &c.tamanho;
        }
    };
    for (size_t i = 0; i < quantas; ++i) {
        const MYSQL_FIELD& campo = campos[i];
        if (!colunaInteira(campo.type) && !colunaDeTexto(campo.type))
            throw Erro(QStringLiteral("A coluna %1 da leitura não é de número inteiro nem de texto.").arg(QString::fromUtf8(campo.name)));
        colunas[i].inteira = colunaInteira(campo.type);
        colunas[i].semSinal = (campo.flags & UNSIGNED_FLAG) != 0;
        // The declared length is in bytes: 400 for a varchar(100) in utf8mb4, taken whole, but up
        // to 4 GB for a longtext, which starts at 1024. The minimum of 1 keeps the buffer from
        // being empty.
        if (!colunas[i].inteira)
            colunas[i].texto.resize(std::clamp<size_t>(campo.length, 1, 1024));
        ligar(i);
    }
    if (mysql_stmt_bind_result(stmt.get(), binds.data()) != 0)
        throw falha();

    const LinhaMariaDb linha(colunas);
    for (;;) {
        const int r = mysql_stmt_fetch(stmt.get());
        if (r == MYSQL_NO_DATA)
            break;
        if (r == 1)
            throw falha();
        if (r == MYSQL_DATA_TRUNCATED) {
            // A text longer than its buffer: the buffer grows, the value is fetched again.
            for (size_t i = 0; i < quantas; ++i) {
                Coluna& c = colunas[i];
                if (c.inteira || !c.truncada)
                    continue;
                // For a text of 3000 bytes in a 1024-byte buffer, tamanho is 3000: the buffer
                // grows to that, and the fetch from offset 0 copies the whole value. It keeps the
                // new size for later rows.
                c.texto.resize(c.tamanho);
                ligar(i);
                if (mysql_stmt_fetch_column(stmt.get(), &binds[i], static_cast<unsigned int>(i), 0) != 0)
                    throw falha();
            }
            // The library fetches through its own copy of the binds, so without this the next row
            // would be written to the memory the resize gave up.
            if (mysql_stmt_bind_result(stmt.get(), binds.data()) != 0)
                throw falha();
        }
        cadaLinha(linha);
    }
    return true;
}

} // namespace quarvo
