#pragma once

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace quarvo {

class Conexao;

// Whether a table's batches may go by LOAD DATA LOCAL: only for tables
// whose rows come from this program's own reading (collected records,
// findings), where a warning of the load is treated as the error it hides.
enum class CargaLocal { Nao, Permitida };

// A batch of rows for GravadorEmLotes, with, once prepared, the same rows
// as LOAD DATA LOCAL reads them. Preparing runs in any thread: a reader
// can prepare one batch while the connection loads the one before.
struct LoteDeLinhas {
    QList<QVariantList> linhas;
    QByteArray textoDeCarga; // empty until prepararTextoDeCarga
};
// Throws Erro for a row whose width is not colunas.
void prepararTextoDeCarga(LoteDeLinhas& lote, qsizetype colunas);

// Streams rows into one table inside the caller's transaction, a batch at a
// time: by LOAD DATA LOCAL where permitted and the server allows it (values
// streamed, not bound), else through MariaDB's array binding where the
// connection has it, otherwise through multi-row inserts prepared once and
// kept within the server's placeholder limit (the path SQL Server takes).
// A row whose width differs from the columns is refused.
class GravadorEmLotes {
public:
    GravadorEmLotes(Conexao& conexao, const QString& tabela, const QStringList& colunas, CargaLocal carga = CargaLocal::Nao);
    ~GravadorEmLotes();
    GravadorEmLotes(const GravadorEmLotes&) = delete;
    GravadorEmLotes& operator=(const GravadorEmLotes&) = delete;

    // Throws Erro for a row of the wrong width, ErroBanco when a batch is refused.
    void adicionar(const QVariantList& linha);
    // Writes lote's rows after those added before, by its prepared text
    // where this writer loads locally (see carregaLocalmente).
    void adicionar(LoteDeLinhas&& lote);
    // Whether batches still go by local load, so preparing their text pays.
    bool carregaLocalmente() const;
    // Writes what is still buffered.
    void concluir();

    // Rows handed over so far.
    qsizetype total() const { return total_; }
    // Rows still buffered, not yet sent.
    qsizetype pendentes() const { return qsizetype(linhas_.size()); }

    static constexpr int LinhasPorLote = 2000;

private:
    // Throws Erro for a row whose width is not the writer's columns.
    void verificarLargura(const QVariantList& linha) const;
    void enviar();

    Conexao& conexao_;
    QString tabela_;
    QStringList colunas_;
    bool emMassa_;
    CargaLocal carga_;
    qsizetype linhasPorLote_;
    QList<QVariantList> linhas_;
    std::optional<QSqlQuery> loteCheio_; // the full-size multi-row insert, prepared once
    qsizetype total_ = 0;
};

// "insert into <tabela> (<colunas>) values (?,…)" with one group of
// placeholders per row.
QString comandoInsercao(const QString& tabela, const QStringList& colunas, qsizetype linhas);

} // namespace quarvo
