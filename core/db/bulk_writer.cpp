/*
 * Buffers rows for one table and sends them in batches by the fastest route the connection offers.
 * adicionar fills the buffer and calls enviar when a batch is full; a prepared batch can skip the
 * buffer and go straight to the engine. The caller must end with concluir, which sends the last,
 * partly filled batch.
 */
#include "core/db/bulk_writer.h"

#include "core/base/errors.h"
#include "core/db/connection.h"
#include "core/db/mariadb_bulk.h"

#include <algorithm>

namespace quarvo {

// The batch size divides the placeholder limit by the columns: a limit of 2000 with 30 columns
// gives 66 rows. The inner maximum avoids a division by zero, since the check for no columns runs
// only after these initialisers; the outer one keeps at least one row per batch.
GravadorEmLotes::GravadorEmLotes(Conexao& conexao, const QString& tabela, const QStringList& colunas, CargaLocal carga)
    : conexao_(conexao), tabela_(tabela), colunas_(colunas), emMassa_(conexao.motor().envioEmMassa()), carga_(carga),
      linhasPorLote_(
          std::max<qsizetype>(1, std::min<qsizetype>(LinhasPorLote, conexao.dialeto().maximoParametros() / std::max<qsizetype>(1, colunas.size()))))
{
    if (colunas_.isEmpty())
        throw Erro(QStringLiteral("Gravação em lotes em %1 sem colunas.").arg(tabela_));
    // Table and column names are joined into the SQL text, where no placeholder can stand for
    // them, so each must be a simple identifier.
    const QStringList nomes = QStringList(colunas_) << tabela_;
    for (const QString& nome : nomes)
        if (!Dialeto::identificadorSimples(nome))
            throw Erro(QStringLiteral("Nome inválido na gravação em lotes: \"%1\"").arg(nome));
}

// Sends nothing: rows still buffered here are lost unless concluir ran before.
GravadorEmLotes::~GravadorEmLotes() = default;

void GravadorEmLotes::verificarLargura(const QVariantList& linha) const
{
    if (linha.size() != colunas_.size())
        throw Erro(QStringLiteral("Linha com %1 valores para as %2 colunas de %3.").arg(linha.size()).arg(colunas_.size()).arg(tabela_));
}

void GravadorEmLotes::adicionar(const QVariantList& linha)
{
    verificarLargura(linha);
    linhas_.append(linha);
    ++total_;
    if (linhas_.size() == (emMassa_ ? LinhasPorLote : linhasPorLote_))
        enviar();
}

void GravadorEmLotes::adicionar(LoteDeLinhas&& lote)
{
    if (lote.linhas.isEmpty())
        return;
    if (!lote.textoDeCarga.isEmpty() && carregaLocalmente()) {
        for (const QVariantList& linha : std::as_const(lote.linhas))
            verificarLargura(linha);
        // Rows added earlier go first, so that the table receives them in the order they were
        // handed over.
        if (!linhas_.isEmpty())
            enviar();
        if (conexao_.motor().carregarTexto(tabela_, colunas_, lote.textoDeCarga, lote.linhas.size())) {
            total_ += lote.linhas.size();
            return;
        }
    }
    // Also reached when the engine declines the prepared text; adicionar then does the counting,
    // so total_ is not raised twice.
    for (const QVariantList& linha : std::as_const(lote.linhas))
        adicionar(linha);
}

bool GravadorEmLotes::carregaLocalmente() const
{
    return emMassa_ && carga_ == CargaLocal::Permitida && conexao_.motor().cargaLocalPossivel();
}

void GravadorEmLotes::concluir()
{
    if (!linhas_.isEmpty())
        enviar();
}

void GravadorEmLotes::enviar()
{
    if (emMassa_) {
        if (carga_ == CargaLocal::Nao || !conexao_.motor().carregarLinhas(tabela_, colunas_, linhas_))
            conexao_.motor().executarParaCadaLinha(comandoInsercao(tabela_, colunas_, 1), linhas_);
    } else {
        QVariantList valores;
        valores.reserve(linhas_.size() * colunas_.size());
        // Joins the rows into one flat list in placeholder order: 2 rows of 3 columns give 6
        // values.
        for (const QVariantList& linha : std::as_const(linhas_))
            valores.append(linha);
        // Only the full batch has a fixed number of placeholders, so its statement is kept for
        // reuse; a smaller remainder needs one of its own.
        if (linhas_.size() == linhasPorLote_) {
            if (!loteCheio_)
                loteCheio_ = conexao_.preparar(comandoInsercao(tabela_, colunas_, linhasPorLote_));
            conexao_.executarPreparada(*loteCheio_, valores);
        } else {
            QSqlQuery resto = conexao_.preparar(comandoInsercao(tabela_, colunas_, linhas_.size()));
            conexao_.executarPreparada(resto, valores);
        }
    }
    // Reached only when the batch was accepted; after an exception the rows stay buffered.
    linhas_.clear();
}

void prepararTextoDeCarga(LoteDeLinhas& lote, qsizetype colunas)
{
    lote.textoDeCarga = textoDeCargaLocal(lote.linhas, colunas);
}

QString comandoInsercao(const QString& tabela, const QStringList& colunas, qsizetype linhas)
{
    // For 3 columns and 2 rows the values part is (?,?,?),(?,?,?).
    const QString uma = QLatin1Char('(') + QStringList(colunas.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
    return QStringLiteral("insert into %1 (%2) values ").arg(tabela, colunas.join(QStringLiteral(", ")))
        + QStringList(linhas, uma).join(QLatin1Char(','));
}

} // namespace quarvo
