/*
 * Supplies the default columns of the two review grids and keeps a user's arrangement of them in a
 * tab-separated text file. Reading starts from the defaults passed in and matches the file against
 * them by field name, so the result has each default column once, whatever the file says.
 * gravarLayoutGrade writes the same four parts per line that lerLayoutGrade expects, and a change
 * to one needs the other.
 */
#include "core/review/grid_layout.h"

#include <QFile>

#include <QSaveFile>
#include <QTextStream>
#include <algorithm>

namespace quarvo {

namespace {

// The first line of a layout file; a file that starts differently is not read any further.
const char* const Cabecalho = "quarvo-grade 1";

QList<ColunaGrade> colunas(std::initializer_list<std::pair<const char*, const char*>> pares)
{
    QList<ColunaGrade> c;
    for (const auto& [titulo, campo] : pares)
        c.append({QString::fromLatin1(campo), QString::fromUtf8(titulo), 110, true});
    return c;
}

} // namespace

// The width is 7 per character of the title plus 18, but not below the field's minimum. "Qtde"
// gives 46 and is raised to 60, "Local" gives 53 and gets the 110 of the name fields, while
// "Hodômetro inicial" with its 17 characters takes 137.
QList<ColunaGrade> colunasPadraoGradeSimples()
{
    QList<ColunaGrade> c = colunas({{"ID da coleta", "idcoleta"},
                                    {"Tipo de coleta", "tipodecoleta"},
                                    {"Exportado SAP", "aprovado"},
                                    {"Data/Hora", "datahora"},
                                    {"Apontador", "apontador"},
                                    {"Motorista/Operador", "nomemotorista"},
                                    {"Operação", "nomeoperacao"},
                                    {"Veículo", "nomeveiculo"},
                                    {"Equipamento de carga", "nomeveiculocarga"},
                                    {"Objeto de custo", "nomediagrama"},
                                    {"Local", "nomelocal"},
                                    {"Tipo de abastecimento", "nometipoabastece"},
                                    {"Compartimento", "nomecompartimento"},
                                    {"Qtde", "quantidade"},
                                    {"Hodômetro", "hodometro"},
                                    {"Hodômetro inicial", "hodoinicial"},
                                    {"Hs Horimetro", "diferenca"},
                                    {"Tipo de material", "tipomaterial"},
                                    {"Tipo de óleo", "nometipooleo"},
                                    {"Motivo de retorno do SAP", "motivosap"},
                                    {"Coletor", "nomecoletor"}});
    // Wide enough for the title; names get room for their text, and the
    // moment fits on one line.
    for (ColunaGrade& coluna : c)
        coluna.largura = std::max(coluna.campo == QLatin1String("datahora")            ? 130
                                      : coluna.campo.startsWith(QLatin1String("nome")) ? 110
                                                                                       : 60,
                                  int(7 * coluna.titulo.size() + 18));
    return c;
}

QList<ColunaGrade> colunasPadraoGradeAlternativa()
{
    QList<ColunaGrade> c;
    // Each column is a copy, so the title can be changed freely. Two of the 21 columns drop out
    // and the widths stay as computed for the plain grid.
    for (ColunaGrade coluna : colunasPadraoGradeSimples()) {
        if (coluna.campo == QLatin1String("hodoinicial") || coluna.campo == QLatin1String("diferenca"))
            continue;
        if (coluna.campo == QLatin1String("idcoleta"))
            coluna.titulo = QStringLiteral("ID da Coleta");
        c.append(coluna);
    }
    return c;
}

QList<ColunaGrade> lerLayoutGrade(const QString& caminho, const QList<ColunaGrade>& padrao)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        return padrao;
    QTextStream entrada(&arquivo);
    entrada.setEncoding(QStringConverter::Utf8);
    if (entrada.readLine() != QLatin1String(Cabecalho))
        return padrao;
    QList<ColunaGrade> lidas;
    // The defaults not met so far. A column leaves this list once read, so a repeated or unknown
    // field finds no match and its line is skipped.
    QList<ColunaGrade> faltando = padrao;
    while (!entrada.atEnd()) {
        const QStringList partes = entrada.readLine().split(QLatin1Char('\t'));
        // One malformed line discards the whole file, including the columns already read, rather
        // than giving a half-applied layout.
        if (partes.size() != 4)
            return padrao;
        bool larguraOk = false;
        const int largura = partes[2].toInt(&larguraOk);
        // Zero is a valid width; a negative one or one above 5000 counts as damage.
        if (!larguraOk || largura < 0 || largura > 5000)
            return padrao;
        const auto conhecida = std::find_if(faltando.begin(), faltando.end(), [&](const ColunaGrade& c) { return c.campo == partes[0]; });
        if (conhecida == faltando.end())
            continue;
        // An empty title falls back to the default one, and anything but "1" in the last part
        // hides the column.
        lidas.append({partes[0], partes[1].isEmpty() ? conhecida->titulo : partes[1], largura, partes[3] == QLatin1String("1")});
        faltando.erase(conhecida);
    }
    for (ColunaGrade c : faltando) {
        c.visivel = false;
        lidas.append(c);
    }
    return lidas;
}

bool gravarLayoutGrade(const QString& caminho, const QList<ColunaGrade>& colunas)
{
    QSaveFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly))
        return false;
    QTextStream saida(&arquivo);
    saida.setEncoding(QStringConverter::Utf8);
    saida << Cabecalho << '\n';
    for (const ColunaGrade& c : colunas) {
        QString titulo = c.titulo;
        // A tab or line break in a title would split the line into the wrong number of parts, and
        // the reader would then refuse the file.
        titulo.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        saida << c.campo << '\t' << titulo << '\t' << c.largura << '\t' << (c.visivel ? '1' : '0') << '\n';
    }
    // The stream has its own buffer, which must reach the file before commit puts it in place.
    saida.flush();
    return arquivo.commit();
}

} // namespace quarvo
