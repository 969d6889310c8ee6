/*
 * Serves the review rows to a Qt table view and paints the cells. Between the view and the list
 * stands ordem_, which holds one list row per grid row: definirLista starts it as the identity,
 * sort permutes it, and atualizar rebuilds it by record number after a re-read. Cell lookups and
 * both row converters go through it, so it must stay as long as the list. Columns come from
 * definirColunas, and until that is called the table has none.
 */
#include "quarvo/review/summary_model.h"

#include <QCollator>
#include <QHash>
#include <QPainter>

#include <algorithm>
#include <numeric>

namespace quarvo {

QColor corDoEstado(EstadoRegistro estado)
{
    // Consistente leaves the switch and shares the final white with a value outside the listed
    // states.
    switch (estado) {
    case EstadoRegistro::Inconsistente:
        return {255, 128, 128};
    case EstadoRegistro::NaoVerificado:
        return {128, 128, 192};
    case EstadoRegistro::Exportado:
        return {183, 219, 255};
    case EstadoRegistro::ReprovadoSap:
        return Qt::yellow;
    case EstadoRegistro::Consistente:
        break;
    }
    return Qt::white;
}

ModeloResumo::ModeloResumo(QObject* pai) : QAbstractTableModel(pai) {}

void ModeloResumo::definirLista(ListaResumo lista)
{
    beginResetModel();
    lista_ = std::move(lista);
    ordem_.resize(std::size_t(lista_.quantidade()));
    std::iota(ordem_.begin(), ordem_.end(), 0);
    ordenada_ = false;
    endResetModel();
}

void ModeloResumo::atualizar(int idcoleta, const ListaResumo& lido)
{
    // The positions in ordem_ refer to the old list, so the record numbers have to be taken before
    // lista_ changes; they alone still identify a row afterwards.
    std::vector<int> registrosNaGrade;
    if (ordenada_) {
        registrosNaGrade.reserve(ordem_.size());
        for (const int linha : ordem_)
            registrosNaGrade.push_back(lista_.idcoleta(linha));
    }
    beginResetModel();
    lista_.atualizar(idcoleta, lido);
    const auto quantidade = std::size_t(lista_.quantidade());
    ordem_.resize(quantidade);
    std::iota(ordem_.begin(), ordem_.end(), 0);
    if (ordenada_) {
        QHash<int, int> linhaDoRegistro;
        linhaDoRegistro.reserve(qsizetype(quantidade));
        for (std::size_t i = 0; i < quantidade; ++i)
            linhaDoRegistro.insert(lista_.idcoleta(int(i)), int(i));
        std::vector<bool> posta(quantidade, false);
        std::vector<int> ordem;
        ordem.reserve(quantidade);
        // With records 30, 10, 20 on the grid and a new list of 20, 30, 40, this places rows 1 and
        // 0, skips the vanished 10, and the next loop appends row 2 for record 40. posta stops a
        // row from entering twice.
        for (const int registro : registrosNaGrade)
            if (const auto achada = linhaDoRegistro.constFind(registro); achada != linhaDoRegistro.cend() && !posta[std::size_t(*achada)]) {
                ordem.push_back(*achada);
                posta[std::size_t(*achada)] = true;
            }
        for (std::size_t i = 0; i < quantidade; ++i)
            if (!posta[i])
                ordem.push_back(int(i));
        ordem_ = std::move(ordem);
    }
    endResetModel();
}

void ModeloResumo::definirColunas(const QList<ColunaGrade>& colunas)
{
    beginResetModel();
    colunas_ = colunas;
    // indices_ runs parallel to colunas_. A negative entry makes data return empty text and sort
    // ignore the column.
    indices_.clear();
    for (const ColunaGrade& c : colunas_)
        indices_ << ListaResumo::coluna(c.campo);
    endResetModel();
}

int ModeloResumo::linhaDaLista(int linhaDaGrade) const
{
    return linhaDaGrade >= 0 && linhaDaGrade < int(ordem_.size()) ? ordem_[std::size_t(linhaDaGrade)] : -1;
}

int ModeloResumo::linhaDaGrade(int linhaDaLista) const
{
    const auto achada = std::find(ordem_.begin(), ordem_.end(), linhaDaLista);
    return achada == ordem_.end() ? -1 : int(achada - ordem_.begin());
}

int ModeloResumo::rowCount(const QModelIndex& pai) const
{
    return pai.isValid() ? 0 : lista_.quantidade();
}

int ModeloResumo::columnCount(const QModelIndex& pai) const
{
    return pai.isValid() ? 0 : int(colunas_.size());
}

QVariant ModeloResumo::data(const QModelIndex& indice, int papel) const
{
    if (!indice.isValid())
        return {};
    const int linha = ordem_[std::size_t(indice.row())];
    switch (papel) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        const int c = indices_[indice.column()];
        return c < 0 ? QString() : lista_.texto(linha, c);
    }
    case Qt::BackgroundRole:
        return corDoEstado(lista_.estado(linha));
    case Qt::ForegroundRole:
        return QColor(Qt::black);
    default:
        return {};
    }
}

QVariant ModeloResumo::headerData(int secao, Qt::Orientation orientacao, int papel) const
{
    if (orientacao == Qt::Horizontal && papel == Qt::DisplayRole && secao >= 0 && secao < colunas_.size())
        return colunas_[secao].titulo;
    return QAbstractTableModel::headerData(secao, orientacao, papel);
}

void ModeloResumo::sort(int coluna, Qt::SortOrder ordem)
{
    if (coluna < 0 || coluna >= indices_.size() || indices_[coluna] < 0)
        return;
    const int c = indices_[coluna];
    const bool dataHora = colunas_[coluna].campo == QLatin1String("datahora");
    // Numeric mode puts "9" before "10", and case is ignored. The datahora column bypasses the
    // collator and compares moments instead of their text.
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Views may save their selection as persistent indexes on this signal, so the persistent list
    // is read only after it.
    Q_EMIT layoutAboutToBeChanged();
    ordenada_ = true;
    const QModelIndexList antes = persistentIndexList();
    QList<int> registros;
    for (const QModelIndex& i : antes)
        registros << ordem_[std::size_t(i.row())];
    // Being stable, the sort leaves ties in their previous grid order, in either direction;
    // sorting by one column and then another keeps the first as the secondary order.
    std::stable_sort(ordem_.begin(), ordem_.end(), [&](int a, int b) {
        const int r = dataHora ? (lista_.momento(a) < lista_.momento(b)       ? -1
                                      : lista_.momento(b) < lista_.momento(a) ? 1
                                                                              : 0)
                               : collator.compare(lista_.texto(a, c), lista_.texto(b, c));
        return ordem == Qt::AscendingOrder ? r < 0 : r > 0;
    });
    // registros holds list rows, not record numbers. If a saved index pointed at list row 2 and
    // ordem_ became {2, 0, 1}, it moves to grid row 0, so selection and current cell follow their
    // row.
    QModelIndexList depois;
    for (qsizetype i = 0; i < antes.size(); ++i)
        depois << index(linhaDaGrade(registros[i]), antes[i].column());
    changePersistentIndexList(antes, depois);
    Q_EMIT layoutChanged();
}

void DelegadoQuebraLinha::paint(QPainter* pintor, const QStyleOptionViewItem& opcao, const QModelIndex& indice) const
{
    const bool selecionada = opcao.state & QStyle::State_Selected;
    pintor->save();
    // The selection colour replaces the state colour, which comes from the model's background
    // role.
    pintor->fillRect(opcao.rect, selecionada ? QColor(Qt::darkBlue) : indice.data(Qt::BackgroundRole).value<QColor>());
    pintor->setPen(selecionada ? Qt::white : Qt::black);
    pintor->setFont(opcao.font);
    pintor->drawText(opcao.rect.adjusted(2, 2, -2, -1), int(Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap), indice.data().toString());
    pintor->restore();
}

} // namespace quarvo
