/*
 * Stores what a consistency run found, in bulk where the connection allows it. Findings go to
 * tbconsistencia through gravarAchados. Verdicts and links go to tbcoleta either at once, through
 * gravarEmPassadas, or through ValoresAdiados, which gathers them over several calls of adicionar
 * and writes them with joined updates in aplicar. When adicionar returns false, the values of that
 * call were not taken and the caller has to write them itself.
 */
#include "core/consistency/check_results.h"

#include "core/db/bulk_writer.h"
#include "core/db/connection.h"
#include "core/db/mariadb_bulk.h"

#include <algorithm>

namespace quarvo::consistencia {

namespace {

// A value of the results' load text: the integer, or \N for none.
void acrescentarId(QByteArray& texto, int valor)
{
    // Zero is written as an id like any other; only negative numbers stand for no link.
    if (valor < 0)
        texto += "\\N";
    else
        acrescentarInteiro(texto, valor);
}

// The rows as the load's text, in key order so that the update walks the
// table's pages in order.
QByteArray textoDaCarga(const QHash<int, ValoresFinais>& linhas)
{
    QList<int> ids = linhas.keys();
    std::sort(ids.begin(), ids.end());
    QByteArray texto;
    // An estimate of 24 bytes a row to spare reallocations; longer rows just make the text grow.
    texto.reserve(ids.size() * 24);
    for (const int id : std::as_const(ids)) {
        const ValoresFinais& v = *linhas.constFind(id);
        // Id 7 with verdict S, idit 3 and idft -1 becomes the fields 7, S, 3 and \N, parted by
        // tabs.
        acrescentarInteiro(texto, id);
        texto += '\t';
        if (v.consistenciaok)
            texto += v.consistenciaok;
        else
            texto += "\\N";
        texto += '\t';
        acrescentarId(texto, v.idit);
        texto += '\t';
        acrescentarId(texto, v.idft);
        texto += '\n';
    }
    return texto;
}

// Both temporary tables share this layout. The primary key gives the joined updates one row per
// idcoleta. Colunas must keep the order in which textoDaCarga writes its fields, as the text
// itself carries no names.
const QString Definicao = QStringLiteral("(idcoleta int not null primary key, consistenciaok char(1) null, idit int null, idft int null)");
const QStringList Colunas{QStringLiteral("idcoleta"), QStringLiteral("consistenciaok"), QStringLiteral("idit"), QStringLiteral("idft")};

} // namespace

void gravarAchados(Conexao& conexao, const QList<Constatacao>& constatacoes)
{
    const QString tabela = QStringLiteral("tbconsistencia");
    const QStringList colunas{QStringLiteral("idcoleta"), QStringLiteral("consistencia")};
    // Limits the text held in memory at once: 120000 findings go as loads of 50000, 50000 and
    // 20000.
    constexpr qsizetype PorCarga = 50000;
    qsizetype gravadas = 0;
    while (gravadas < constatacoes.size() && conexao.motor().cargaLocalPossivel()) {
        const qsizetype fim = std::min(constatacoes.size(), gravadas + PorCarga);
        QByteArray texto;
        texto.reserve((fim - gravadas) * 64);
        for (qsizetype i = gravadas; i < fim; ++i) {
            acrescentarInteiro(texto, constatacoes[i].idcoleta);
            texto += '\t';
            acrescentarTexto(texto, constatacoes[i].texto);
            texto += '\n';
        }
        // gravadas moves on only after a load succeeds. If the third load of 120000 findings
        // fails, the batch writer below takes over at index 100000, so nothing is skipped or
        // written twice as long as a failed load stores no rows.
        if (!conexao.motor().carregarTexto(tabela, colunas, texto, fim - gravadas))
            break;
        gravadas = fim;
    }
    GravadorEmLotes achados(conexao, tabela, colunas);
    for (qsizetype i = gravadas; i < constatacoes.size(); ++i)
        achados.adicionar({constatacoes[i].idcoleta, constatacoes[i].texto});
    achados.concluir();
}

// The two hashes map idcoleta to the new link. Empty lists are valid: aplicar passes no verdicts
// when it uses this for links alone.
void gravarEmPassadas(Conexao& conexao, const QVariantList& aprovados, const QVariantList& reprovados, const QHash<int, int>& novosIdit,
                      const QHash<int, int>& novosIdft)
{
    conexao.executarEmPartes(QStringLiteral("update tbcoleta set consistenciaok = ? where idcoleta in (%1)"), aprovados, {QStringLiteral("S")});
    conexao.executarEmPartes(QStringLiteral("update tbcoleta set consistenciaok = ? where idcoleta in (%1)"), reprovados, {QStringLiteral("N")});
    QList<QVariantList> its, fts;
    // Key and value change places because the statement takes the link first: 7 mapped to 3
    // becomes the row (3, 7).
    for (auto l = novosIdit.cbegin(); l != novosIdit.cend(); ++l)
        its.append({l.value(), l.key()});
    for (auto l = novosIdft.cbegin(); l != novosIdft.cend(); ++l)
        fts.append({l.value(), l.key()});
    conexao.motor().executarParaCadaLinha(QStringLiteral("update tbcoleta set idit = ? where idcoleta = ?"), its);
    conexao.motor().executarParaCadaLinha(QStringLiteral("update tbcoleta set idft = ? where idcoleta = ?"), fts);
}

ValoresAdiados::ValoresAdiados(Conexao& conexao, qsizetype registros) : conexao_(conexao)
{
    // If the temporary table cannot be created, the member is emptied and adicionar returns false
    // from the first call.
    vereditos_.emplace(conexao_, QStringLiteral("resultado_consistencia"), Definicao, registros);
    if (!vereditos_->criada())
        vereditos_.reset();
}

// Rows with a verdict are loaded into the temporary table now; rows with links alone wait in
// memory until aplicar.
bool ValoresAdiados::adicionar(const QHash<int, ValoresFinais>& finais)
{
    if (!vereditos_)
        return false;
    QHash<int, ValoresFinais> verificados;
    verificados.reserve(finais.size());
    for (auto f = finais.cbegin(); f != finais.cend(); ++f)
        if (f->consistenciaok)
            verificados.insert(f.key(), *f);
    if (!vereditos_->carregar(Colunas, textoDaCarga(verificados), verificados.size())) {
        // Earlier parts are written before the caller writes this one, which keeps the order of
        // the parts. aplicar also drops the table, so later calls return false as well.
        aplicar();
        return false;
    }
    carregados_ = carregados_ || !verificados.isEmpty();
    // A row checked now carries every link set so far; links an earlier
    // part set on it as history would otherwise be written over its own.
    for (auto f = verificados.cbegin(); f != verificados.cend(); ++f)
        soVinculos_.remove(f.key());
    for (auto f = finais.cbegin(); f != finais.cend(); ++f)
        if (!f->consistenciaok) {
            // Links from several parts are merged, and a negative one changes nothing: idit 3 from
            // one part and idft 9 from the next end up together.
            ValoresFinais& v = soVinculos_[f.key()];
            if (f->idit >= 0)
                v.idit = f->idit;
            if (f->idft >= 0)
                v.idft = f->idft;
        }
    return true;
}

void ValoresAdiados::aplicar()
{
    // Both links are overwritten, nulls included, because a checked row carries its complete set.
    // The join is skipped when no verdict row was loaded.
    if (vereditos_ && carregados_)
        conexao_.executarDireto(QStringLiteral("update tbcoleta c join ") + vereditos_->nome()
                                + QStringLiteral(" r on r.idcoleta = c.idcoleta set c.consistenciaok = r.consistenciaok, c.idit = r.idit, "
                                                 "c.idft = r.idft"));
    // The flag, the table and later soVinculos_ are emptied, so a second call writes nothing
    // again.
    carregados_ = false;
    vereditos_.reset();
    if (soVinculos_.isEmpty())
        return;
    // Links on rows outside the checked ones (a shift of the history) keep
    // what the row holds where the run set no link; they go after the
    // verdicts, which may be of the same rows checked in another part.
    TabelaTemporaria vinculos(conexao_, QStringLiteral("vinculos_consistencia"), Definicao, soVinculos_.size());
    if (vinculos.carregar(Colunas, textoDaCarga(soVinculos_), soVinculos_.size())) {
        // Here null means unchanged: a row holding idit 3 and idft 9 that receives idit 5 and a
        // null idft ends with 5 and 9.
        conexao_.executarDireto(
            QStringLiteral("update tbcoleta c join ") + vinculos.nome()
            + QStringLiteral(" r on r.idcoleta = c.idcoleta set c.idit = coalesce(r.idit, c.idit), c.idft = coalesce(r.idft, c.idft)"));
    } else {
        // Only links that were set are passed on, so this path leaves the other column alone, just
        // as coalesce does.
        QHash<int, int> its, fts;
        for (auto v = soVinculos_.cbegin(); v != soVinculos_.cend(); ++v) {
            if (v->idit >= 0)
                its.insert(v.key(), v->idit);
            if (v->idft >= 0)
                fts.insert(v.key(), v->idft);
        }
        gravarEmPassadas(conexao_, {}, {}, its, fts);
    }
    soVinculos_.clear();
}

} // namespace quarvo::consistencia
