#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

class QPainter;

namespace quarvo {

class Conexao;

// One column of a band: its title, the field it shows, its width in
// millimetres and how the value becomes text (the value's own text when
// formatar is empty).
struct ColunaRelatorio {
    QString titulo;
    QString campo;
    double largura = 30;
    Qt::Alignment alinhamento = Qt::AlignLeft;
    std::function<QString(const QVariant&)> formatar;
};

// A header band printed whenever the value of campo changes from one row to
// the next: the value in bold, then the column titles.
struct GrupoRelatorio {
    QString campo;
    double tamanhoFonte = 10; // points
};

// The rows of a second query printed under each detail row, linked by key
// (chave in the detail row, chaveSub in the second query's rows).
struct SubDetalheRelatorio {
    QString consulta;
    QString chave;
    QString chaveSub;
    QString rotulo; // bold line before the rows; empty for none
    bool titulosEmNegrito = false; // the columns' titles in bold before the rows
    QList<ColunaRelatorio> colunas;
};

// A report as declared: a title, a query and its bands. The parameters are
// bound to both queries.
struct DefinicaoRelatorio {
    QString titulo;
    QString consulta;
    QVariantMap parametros;
    QList<ColunaRelatorio> colunas;
    std::optional<GrupoRelatorio> grupo;
    std::optional<SubDetalheRelatorio> subDetalhe;
    QString resumo; // "Coletores: " prints that and the number of detail lines
    bool alternarFundo = true;
};

// A report laid out on A4 portrait pages (10 mm margins, page header on
// every page, page footer with the version and the page number). Any page is
// drawn on demand, onto any paint device whose origin is the paper's corner;
// the grey and white lines are part of the layout, so every drawing of a
// page is the same.
class Relatorio {
public:
    Relatorio(const DefinicaoRelatorio& definicao, const QString& versaoPrograma, const QDateTime& emissao);

    const QString& titulo() const { return titulo_; }
    int paginas() const { return int(inicioDaPagina_.size()); }
    int linhasDeDetalhe() const { return linhasDeDetalhe_; }

    // Draws page (0-based) at the painter's device resolution.
    void desenharPagina(QPainter& pintor, int pagina) const;

    // The report's rows, added in print order by carregarRelatorio.
    void adicionarGrupo(const QString& texto);
    void adicionarDetalhe(const QStringList& celulas);
    void adicionarSubDetalhe(const QStringList& celulas);
    void adicionarRotuloDoSubDetalhe();
    void concluir();

private:
    enum class TipoBloco { Grupo, Titulos, Detalhe, Rotulo, TitulosDoSubDetalhe, SubDetalhe, Resumo };
    struct Bloco {
        TipoBloco tipo;
        QStringList textos;
        bool cinza = false;
    };
    static double altura(TipoBloco tipo);
    void paginar();
    void desenharBloco(QPainter& pintor, const Bloco& bloco, double y) const;
    void desenharCabecalho(QPainter& pintor) const;
    void desenharRodape(QPainter& pintor, int pagina) const;

    QString titulo_;
    QList<ColunaRelatorio> colunas_;
    std::optional<GrupoRelatorio> grupo_;
    std::optional<SubDetalheRelatorio> subDetalhe_;
    QString resumo_;
    bool alternarFundo_;
    QString versao_;
    QDateTime emissao_;
    QList<Bloco> blocos_;
    QList<int> inicioDaPagina_;
    int linhasDeDetalhe_ = 0;
    bool cinzaAtual_ = false;
};

// Runs the report's queries and lays it out. Throws ErroBanco when a query
// fails.
Relatorio carregarRelatorio(Conexao& conexao, const DefinicaoRelatorio& definicao, const QString& versaoPrograma);

// Writes every page to a PDF file. progresso(pagina, total) is called before
// each page; returning false cancels, and the file is removed. Throws Erro
// when the file cannot be written.
bool exportarPdf(const Relatorio& relatorio, const QString& caminho, const std::function<bool(int pagina, int total)>& progresso = {});

} // namespace quarvo
