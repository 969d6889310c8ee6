/*
 * Writes the review list to an xlsx workbook through libxlsxwriter and puts it at the chosen path
 * only once it is complete. The target is checked first, then a uniquely named partial file is
 * reserved and filled from top to bottom, with column widths measured along the way. Closing the
 * workbook produces the file, and a final replacement moves it into place. Failures reported by
 * these steps reach the caller as Erro.
 */
#include "core/spreadsheet/spreadsheet.h"

#include "core/base/errors.h"
#include "core/base/files/file_system.h"
#include "core/review/summary_list.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace quarvo {

namespace {

// Titulos and Campos are parallel: entry c of one heads the column filled from entry c of the
// other. A new column needs an entry at the same position in both and a higher Colunas, which
// bounds every loop over them.
const char* const Titulos[] = {"TIPO DE COLETA",
                               "DATA/HORA",
                               "APONTADOR",
                               "MOTORISTA/OPERADOR",
                               "OPERAÇÃO",
                               "VEÍCULO",
                               "EQUIPAMENTO DE CARGA",
                               "OBJETO DE CUSTO",
                               "LOCAL",
                               "TIPO DE ABASTECIMENTO",
                               "COMPARTIMENTO",
                               "QTDE",
                               "HODÔMETRO",
                               "TIPO DE MATERIAL",
                               "COLETOR",
                               "TIPO DE ÓLEO"};
const char* const Campos[] = {"tipodecoleta",     "datahora",     "apontador",   "nomemotorista",    "nomeoperacao",      "nomeveiculo",
                              "nomeveiculocarga", "nomediagrama", "nomelocal",   "nometipoabastece", "nomecompartimento", "quantidade",
                              "hodometro",        "tipomaterial", "nomecoletor", "nometipooleo"};
constexpr int Colunas = 16;

// The format belongs to the workbook and is freed when that closes, so callers never free it.
// White as fundo means no fill at all.
lxw_format* formato(lxw_workbook* livro, bool negrito, bool centro, lxw_color_t fundo)
{
    lxw_format* f = workbook_add_format(livro);
    format_set_font_size(f, 8);
    format_set_border(f, LXW_BORDER_THIN);
    format_set_border_color(f, LXW_COLOR_BLACK);
    if (negrito)
        format_set_bold(f);
    if (centro)
        format_set_align(f, LXW_ALIGN_CENTER);
    if (fundo != LXW_COLOR_WHITE) {
        format_set_pattern(f, LXW_PATTERN_SOLID);
        format_set_bg_color(f, fundo);
    }
    return f;
}

// Closes the workbook if an exception leaves gravarPlanilhaColetas midway. The result is dropped
// here, which is why the normal path closes it by hand.
struct FecharLivro {
    void operator()(lxw_workbook* livro) const
    {
        if (livro)
            workbook_close(livro);
    }
};

} // namespace

QString nomePadraoDaPlanilha(const QDate& dia)
{
    return QStringLiteral("Coletas_%1.xlsx").arg(dia.toString(Qt::ISODate));
}

void gravarPlanilhaColetas(const ListaResumo& lista, const QString& caminho)
{
    // Only a file takes the workbook's place: a device, a folder or a link
    // named as the output stays as it is.
    if (const QFileInfo destino(caminho); destino.exists() || destino.isSymLink()) {
        // exists() and isFile() follow links, so the link test is needed both for a link with no
        // target and for one that leads to an ordinary file.
        if (destino.isSymLink() || !destino.isFile())
            throw Erro(QStringLiteral("%1 não é um arquivo comum: a planilha não foi gravada.").arg(QDir::toNativeSeparators(caminho)));
    }
    // Written beside the target under a name of its own and put in place
    // in one step at the end: a failed run never leaves half a workbook
    // under the chosen name, and two runs never share the partial file.
    QTemporaryFile parcial(caminho + QStringLiteral(".XXXXXX.parcial"));
    // The file must outlive this object's hold on it, because the library reopens it by name. The
    // failure branches below therefore remove it themselves.
    parcial.setAutoRemove(false);
    if (!parcial.open())
        throw Erro(QStringLiteral("Não foi possível criar o arquivo %1: %2").arg(QDir::toNativeSeparators(caminho), parcial.errorString()));
    const QString temporario = parcial.fileName();
    parcial.close();
    const QByteArray nomeTemporario = QFile::encodeName(temporario);
    // Kept in a named variable because opcoes.tmpdir only points at these bytes.
    const QByteArray pastaTemporaria = QFile::encodeName(QDir::tempPath());
    lxw_workbook_options opcoes{};
    // Rows are flushed to disk as the next one starts, which keeps memory low for long lists but
    // means cells must be written row by row, never going back to an earlier row.
    opcoes.constant_memory = LXW_TRUE;
    opcoes.tmpdir = const_cast<char*>(pastaTemporaria.constData());
    lxw_workbook* livro = workbook_new_opt(nomeTemporario.constData(), &opcoes);
    if (!livro) {
        QFile::remove(temporario);
        throw Erro(QStringLiteral("Não foi possível criar o arquivo %1.").arg(QDir::toNativeSeparators(caminho)));
    }
    std::unique_ptr<lxw_workbook, FecharLivro> guarda(livro);
    lxw_worksheet* folha = workbook_add_worksheet(livro, "Coletas");

    lxw_format* titulo = workbook_add_format(livro);
    format_set_font_size(titulo, 14);
    format_set_bold(titulo);
    format_set_align(titulo, LXW_ALIGN_CENTER);
    lxw_format* cabecalho = formato(livro, true, true, 0xFFCC00);
    lxw_format* linhaBranca = formato(livro, false, false, LXW_COLOR_WHITE);
    lxw_format* linhaAzul = formato(livro, false, false, 0xD5E8FB);

    std::vector<int> larguras(Colunas, 0);
    // Keeps the longest text seen in column c, counted in UTF-16 units.
    const auto medir = [&](int c, const QString& texto) { larguras[std::size_t(c)] = std::max(larguras[std::size_t(c)], int(texto.size())); };

    worksheet_merge_range(folha, 0, 0, 0, 14, "DADOS DA COLETA", titulo);
    for (int c = 0; c < Colunas; ++c) {
        worksheet_write_string(folha, 1, lxw_col_t(c), Titulos[c], cabecalho);
        medir(c, QString::fromUtf8(Titulos[c]));
    }
    // The field positions are looked up once here instead of for every cell.
    int indices[Colunas];
    for (int c = 0; c < Colunas; ++c)
        indices[c] = ListaResumo::coluna(QString::fromLatin1(Campos[c]));
    for (int i = 0; i < lista.quantidade(); ++i) {
        // Rows count from 0 in the library and two are taken by the title and the headings: record
        // 0 goes to index 2, sheet row 3, in white, and record 1 to index 3, sheet row 4, in blue.
        const lxw_row_t linha = lxw_row_t(i + 2);
        // Sheet row numbers start at 1: an even one is an odd index here.
        lxw_format* f = (linha % 2 == 1) ? linhaAzul : linhaBranca;
        for (int c = 0; c < Colunas; ++c) {
            const QString& texto = lista.texto(i, indices[c]);
            medir(c, texto);
            // An empty text still gets a formatted cell, so the border and fill run unbroken along
            // the row.
            if (texto.isEmpty())
                worksheet_write_blank(folha, linha, lxw_col_t(c), f);
            else
                worksheet_write_string(folha, linha, lxw_col_t(c), texto.toUtf8().constData(), f);
        }
    }
    // Widths can be set only now that every text has been measured. A longest text of 20 gives 20
    // * 0.9 + 2 = 20, and one of 200 is capped at 80 and gives 74.
    for (int c = 0; c < Colunas; ++c)
        worksheet_set_column(folha, lxw_col_t(c), lxw_col_t(c), std::min(larguras[std::size_t(c)], 80) * 0.9 + 2, nullptr);

    // release() comes first so that the guard does not close the workbook a second time. The file
    // is really assembled in this call, so a full disk, for instance, shows up in its result.
    const lxw_error erro = workbook_close(guarda.release());
    if (erro != LXW_NO_ERROR) {
        QFile::remove(temporario);
        throw Erro(
            QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(QDir::toNativeSeparators(caminho), QString::fromUtf8(lxw_strerror(erro))));
    }
    // Until this succeeds, whatever stood at caminho has not been touched by the steps above.
    if (!substituirArquivo(temporario, caminho)) {
        QFile::remove(temporario);
        throw Erro(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(QDir::toNativeSeparators(caminho)));
    }
}

} // namespace quarvo
