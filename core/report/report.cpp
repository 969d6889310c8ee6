/*
 * Turns a report definition into a flat list of blocks, splits that list into A4 pages and paints
 * a page on request. carregarRelatorio runs the queries and feeds the rows in print order;
 * concluir then adds the summary and fixes where the pages begin, so it has to come after the last
 * row and before any drawing. Pagination and painting both take the block heights from altura, in
 * millimetres, which keeps the page breaks independent of the device. exportarPdf calls
 * desenharPagina for page after page with a PDF writer as the device.
 */
#include "core/report/report.h"

#include "core/base/errors.h"
#include "core/db/connection.h"

#include <QFile>
#include <QFontMetricsF>
#include <QHash>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlQuery>
#include <QSqlRecord>

namespace quarvo {

namespace {

// The page in millimetres.
constexpr double Largura = 210, Altura = 297, Margem = 10;
constexpr double LarguraUtil = Largura - 2 * Margem;
// Blocks use the 253 mm between this height and InicioDoRodape, so a page holds 56 detail lines of
// 4.5 mm (252 mm).
constexpr double FimDoCabecalho = 27;
constexpr double InicioDoRodape = 280;
constexpr double RecuoDoSubDetalhe = 10;
const QColor Cinza(229, 229, 229);

// Millimetres to the painter's device units.
class Escala {
public:
    // One factor, from the horizontal resolution, serves both axes: at 300 dpi a millimetre is
    // about 11.8 units.
    explicit Escala(const QPainter& pintor) : porMm_(pintor.device()->logicalDpiX() / 25.4) {}
    QRectF ret(double x, double y, double l, double a) const { return {x * porMm_, y * porMm_, l * porMm_, a * porMm_}; }
    double mm(double valor) const { return valor * porMm_; }

private:
    double porMm_;
};

QFont fonte(double pontos, bool negrito = false)
{
    QFont f(QStringLiteral("Arial"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(pontos);
    f.setBold(negrito);
    return f;
}

void escrever(QPainter& pintor, const QRectF& area, const QString& texto, Qt::Alignment alinhamento)
{
    // Measured for the painter's own device, so the ellipsis falls where the text really reaches
    // the edge at that resolution. The caller must have set the font before.
    const QString cabe = QFontMetricsF(pintor.font(), pintor.device()).elidedText(texto, Qt::ElideRight, area.width());
    pintor.drawText(area, int(alinhamento | Qt::AlignVCenter), cabe);
}

// Each column starts where the previous one ends, and its text loses 1 mm on either side: a 30 mm
// column has 28 mm for text. The shorter of the two lists ends the loop.
void celulas(QPainter& pintor, const Escala& e, const QList<ColunaRelatorio>& colunas, const QStringList& textos, double x, double y, double altura)
{
    for (qsizetype i = 0; i < colunas.size() && i < textos.size(); ++i) {
        const ColunaRelatorio& c = colunas[i];
        escrever(pintor, e.ret(x + 1, y, c.largura - 2, altura), textos[i], c.alinhamento);
        x += c.largura;
    }
}

void regua(QPainter& pintor, const Escala& e, double y)
{
    pintor.setPen(QPen(Qt::black, e.mm(0.3)));
    pintor.drawLine(QPointF(e.mm(Margem), e.mm(y)), QPointF(e.mm(Largura - Margem), e.mm(y)));
}

// indices must come from indicesDasColunas for the same query and columns: entry i is the result
// position of column i.
QStringList textosDaLinha(const QSqlQuery& q, const QList<ColunaRelatorio>& colunas, const QList<int>& indices)
{
    QStringList textos;
    for (qsizetype i = 0; i < colunas.size(); ++i) {
        const QVariant valor = q.value(indices[i]);
        textos << (colunas[i].formatar ? colunas[i].formatar(valor) : valor.toString());
    }
    return textos;
}

// Resolves the field names once, before the rows are read, so that a misspelt field stops the
// whole report instead of printing an empty column.
QList<int> indicesDasColunas(const QSqlQuery& q, const QList<ColunaRelatorio>& colunas)
{
    QList<int> indices;
    for (const ColunaRelatorio& c : colunas) {
        const int i = q.record().indexOf(c.campo);
        if (i < 0)
            throw Erro(QStringLiteral("O relatório pede a coluna %1, que a consulta não tem.").arg(c.campo));
        indices << i;
    }
    return indices;
}

QStringList titulos(const QList<ColunaRelatorio>& colunas)
{
    QStringList t;
    for (const ColunaRelatorio& c : colunas)
        t << c.titulo;
    return t;
}

} // namespace

Relatorio::Relatorio(const DefinicaoRelatorio& definicao, const QString& versaoPrograma, const QDateTime& emissao)
    : titulo_(definicao.titulo), colunas_(definicao.colunas), grupo_(definicao.grupo), subDetalhe_(definicao.subDetalhe), resumo_(definicao.resumo),
      alternarFundo_(definicao.alternarFundo), versao_(versaoPrograma), emissao_(emissao)
{}

// paginar and desenharPagina both add up these heights; if they used different values, blocks
// would run into the footer.
double Relatorio::altura(TipoBloco tipo)
{
    switch (tipo) {
    case TipoBloco::Grupo:
        return 7;
    case TipoBloco::Resumo:
        return 7;
    default:
        return 4.5;
    }
}

void Relatorio::adicionarGrupo(const QString& texto)
{
    blocos_.append({TipoBloco::Grupo, {texto}});
    blocos_.append({TipoBloco::Titulos, titulos(colunas_)});
}

void Relatorio::adicionarDetalhe(const QStringList& celulas)
{
    // Each detail line switches the colour first, so the first one is grey.
    if (alternarFundo_)
        cinzaAtual_ = !cinzaAtual_;
    // The colour is stored with the block, and the label and sub-detail lines added afterwards
    // copy it, so they look like one piece with their detail line.
    blocos_.append({TipoBloco::Detalhe, celulas, cinzaAtual_});
    ++linhasDeDetalhe_;
}

// Precondition: the definition has a subDetalhe. Adds up to two lines, the label before the column
// titles.
void Relatorio::adicionarRotuloDoSubDetalhe()
{
    if (!subDetalhe_->rotulo.isEmpty())
        blocos_.append({TipoBloco::Rotulo, {subDetalhe_->rotulo}, cinzaAtual_});
    if (subDetalhe_->titulosEmNegrito)
        blocos_.append({TipoBloco::TitulosDoSubDetalhe, titulos(subDetalhe_->colunas), cinzaAtual_});
}

void Relatorio::adicionarSubDetalhe(const QStringList& celulas)
{
    blocos_.append({TipoBloco::SubDetalhe, celulas, cinzaAtual_});
}

void Relatorio::concluir()
{
    // Added before paginar so that the summary takes part in the page breaks. Sub-detail lines are
    // not in the number; without rows it is 0.
    if (!resumo_.isEmpty())
        blocos_.append({TipoBloco::Resumo, {resumo_ + QString::number(linhasDeDetalhe_)}});
    paginar();
}

void Relatorio::paginar()
{
    // The first page starts at block 0 even when there are no blocks, so a concluded report has at
    // least one page, with header and footer.
    inicioDaPagina_ = {0};
    double y = FimDoCabecalho;
    for (qsizetype i = 0; i < blocos_.size(); ++i) {
        double necessario = altura(blocos_[i].tipo);
        // A group header keeps its titles and its first line with it.
        if (blocos_[i].tipo == TipoBloco::Grupo)
            necessario += altura(TipoBloco::Titulos) + altura(TipoBloco::Detalhe);
        // A group header asks for 7 + 4.5 + 4.5 = 16 mm: at y = 265 it would reach 281 and goes to
        // the next page, while a block ending exactly at 280 stays. The second condition keeps a
        // block already at the top from leaving an empty page behind.
        if (y + necessario > InicioDoRodape && y > FimDoCabecalho) {
            inicioDaPagina_.append(int(i));
            y = FimDoCabecalho;
        }
        y += altura(blocos_[i].tipo);
    }
}

void Relatorio::desenharPagina(QPainter& pintor, int pagina) const
{
    // Before concluir there are zero pages, so this also makes drawing an unfinished report do
    // nothing.
    if (pagina < 0 || pagina >= paginas())
        return;
    pintor.save();
    pintor.setRenderHint(QPainter::TextAntialiasing);
    desenharCabecalho(pintor);
    const qsizetype fim = pagina + 1 < paginas() ? inicioDaPagina_[pagina + 1] : blocos_.size();
    double y = FimDoCabecalho;
    for (qsizetype i = inicioDaPagina_[pagina]; i < fim; ++i) {
        desenharBloco(pintor, blocos_[i], y);
        y += altura(blocos_[i].tipo);
    }
    desenharRodape(pintor, pagina);
    pintor.restore();
}

void Relatorio::desenharCabecalho(QPainter& pintor) const
{
    const Escala e(pintor);
    pintor.setPen(Qt::black);
    pintor.setFont(fonte(14));
    // The title is cut at 70% of the 190 mm, that is 133 mm, to leave room for the issue moment on
    // the same line.
    escrever(pintor, e.ret(Margem, Margem, LarguraUtil * 0.7, 8), titulo_, Qt::AlignLeft);
    pintor.setFont(fonte(8));
    escrever(pintor, e.ret(Margem, Margem, LarguraUtil, 8), QStringLiteral("Emissão: ") + emissao_.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")),
             Qt::AlignRight);
    regua(pintor, e, Margem + 9);
    pintor.setFont(fonte(8, true));
    celulas(pintor, e, colunas_, titulos(colunas_), Margem, Margem + 10, 5);
}

void Relatorio::desenharRodape(QPainter& pintor, int pagina) const
{
    const Escala e(pintor);
    regua(pintor, e, InicioDoRodape);
    pintor.setPen(Qt::black);
    pintor.setFont(fonte(8));
    escrever(pintor, e.ret(Margem, InicioDoRodape + 1, LarguraUtil / 2, 6), QStringLiteral("Kelvaram Apontamento - Versão: ") + versao_,
             Qt::AlignLeft);
    escrever(pintor, e.ret(Margem + LarguraUtil / 2, InicioDoRodape + 1, LarguraUtil / 2, 6),
             QStringLiteral("Página: ") + QString::number(pagina + 1), Qt::AlignRight);
}

void Relatorio::desenharBloco(QPainter& pintor, const Bloco& bloco, double y) const
{
    const Escala e(pintor);
    const double a = altura(bloco.tipo);
    // Filled before any text, which it would otherwise cover.
    if (bloco.cinza)
        pintor.fillRect(e.ret(Margem, y, LarguraUtil, a), Cinza);
    pintor.setPen(Qt::black);
    const double recuo = Margem + RecuoDoSubDetalhe;
    switch (bloco.tipo) {
    case TipoBloco::Grupo:
        pintor.setFont(fonte(grupo_ ? grupo_->tamanhoFonte : 10, true));
        escrever(pintor, e.ret(Margem, y, LarguraUtil, a), bloco.textos.value(0), Qt::AlignLeft);
        break;
    case TipoBloco::Titulos:
        pintor.setFont(fonte(8, true));
        celulas(pintor, e, colunas_, bloco.textos, Margem, y, a);
        break;
    case TipoBloco::Detalhe:
        pintor.setFont(fonte(8));
        celulas(pintor, e, colunas_, bloco.textos, Margem, y, a);
        break;
    case TipoBloco::Rotulo:
        pintor.setFont(fonte(8, true));
        escrever(pintor, e.ret(recuo, y, LarguraUtil - RecuoDoSubDetalhe, a), bloco.textos.value(0), Qt::AlignLeft);
        break;
    case TipoBloco::TitulosDoSubDetalhe:
        pintor.setFont(fonte(8, true));
        celulas(pintor, e, subDetalhe_->colunas, bloco.textos, recuo, y, a);
        break;
    case TipoBloco::SubDetalhe:
        pintor.setFont(fonte(8));
        celulas(pintor, e, subDetalhe_->colunas, bloco.textos, recuo, y, a);
        break;
    case TipoBloco::Resumo:
        pintor.setFont(fonte(8, true));
        escrever(pintor, e.ret(Margem, y, LarguraUtil, a), bloco.textos.value(0), Qt::AlignLeft);
        break;
    }
}

Relatorio carregarRelatorio(Conexao& conexao, const DefinicaoRelatorio& definicao, const QString& versaoPrograma)
{
    // The issue moment is taken once, before the queries, so all pages show the same one.
    Relatorio relatorio(definicao, versaoPrograma, QDateTime::currentDateTime());

    // The second query is read once and its rows kept by key.
    QHash<QString, QList<QStringList>> subLinhas;
    if (const auto& sub = definicao.subDetalhe) {
        QSqlQuery q = conexao.executar(sub->consulta, definicao.parametros);
        const QList<int> indices = indicesDasColunas(q, sub->colunas);
        // Keys meet as text, so an integer 7 here matches a "7" in the main query. Rows with the
        // same key keep the order of this query.
        const int chave = q.record().indexOf(sub->chaveSub);
        while (q.next())
            subLinhas[q.value(chave).toString()].append(textosDaLinha(q, sub->colunas, indices));
    }

    QSqlQuery q = conexao.executar(definicao.consulta, definicao.parametros);
    q.setForwardOnly(true);
    const QList<int> indices = indicesDasColunas(q, definicao.colunas);
    // -1 stands for no group, and in chave for no sub-detail; the loop tests both with >= 0.
    const int grupo = definicao.grupo ? q.record().indexOf(definicao.grupo->campo) : -1;
    const int chave = definicao.subDetalhe ? q.record().indexOf(definicao.subDetalhe->chave) : -1;
    // Holds no value at first, so the first row opens a group even when its field is empty. Only
    // neighbouring rows are compared: A, A, B, A gives three headers, so the query has to sort by
    // the group field.
    std::optional<QString> grupoAtual;
    while (q.next()) {
        if (grupo >= 0) {
            const QString valor = q.value(grupo).toString();
            if (valor != grupoAtual) {
                grupoAtual = valor;
                relatorio.adicionarGrupo(valor);
            }
        }
        relatorio.adicionarDetalhe(textosDaLinha(q, definicao.colunas, indices));
        if (chave >= 0) {
            // Comes out for a detail row without sub-rows too; the lookup then gives an empty list
            // and no lines follow.
            relatorio.adicionarRotuloDoSubDetalhe();
            for (const QStringList& linha : subLinhas.value(q.value(chave).toString()))
                relatorio.adicionarSubDetalhe(linha);
        }
    }
    relatorio.concluir();
    return relatorio;
}

bool exportarPdf(const Relatorio& relatorio, const QString& caminho, const std::function<bool(int, int)>& progresso)
{
    QPdfWriter escritor(caminho);
    escritor.setPageSize(QPageSize(QPageSize::A4));
    // No margins here, because the layout counts its own 10 mm from the corner of the paper.
    escritor.setPageMargins(QMarginsF(0, 0, 0, 0));
    escritor.setResolution(300);
    escritor.setTitle(relatorio.titulo());
    escritor.setCreator(QStringLiteral("quarvo"));
    QPainter pintor;
    if (!pintor.begin(&escritor))
        throw Erro(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(caminho));
    for (int pagina = 0; pagina < relatorio.paginas(); ++pagina) {
        if (progresso && !progresso(pagina, relatorio.paginas())) {
            // Painting is ended first, so that the writer has finished with the file before it is
            // removed.
            pintor.end();
            QFile::remove(caminho);
            return false;
        }
        // The writer begins with a page already open; asking for one before the first would leave
        // a blank sheet.
        if (pagina > 0)
            escritor.newPage();
        relatorio.desenharPagina(pintor, pagina);
    }
    // The document is completed by end(), so a failure to write may show only now. An empty file
    // counts as a failure too.
    if (!pintor.end() || QFile(caminho).size() == 0)
        throw Erro(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(caminho));
    return true;
}

} // namespace quarvo
