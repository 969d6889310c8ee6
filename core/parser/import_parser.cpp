/*
 * Turns the lines of a terminal's collection file into rows ready to insert. lerApontamentos
 * starts from a header line and passes each following line to an Importacao, which fills the
 * column chosen by the map item at that position and resolves codes in the master data. A finished
 * row goes to the callback before the next header is taken, so rows already handed over are not
 * recalled when a later value throws. The cost object code gathers in a separate string until its
 * row is closed.
 */
#include "core/parser/import_parser.h"

#include "core/base/text/dates.h"
#include "core/base/text/numbers.h"
#include "core/parser/data_origin.h"

namespace quarvo {

namespace {

QVariant textoOuNulo(const QString& texto)
{
    return texto.isEmpty() ? QVariant() : QVariant(texto);
}

// Applies one value line at a time to a row. It holds references, so the master data and the
// status callback must outlive it.
class Importacao {
public:
    Importacao(const CadastrosDaImportacao& cadastros, const std::function<void(const QString&)>& status) : cadastros_(cadastros), status_(status) {}

    // The origin decides the column, and a later valid value for the same column replaces the
    // earlier one. An origin with no case leaves the row as it was, though the caller has already
    // consumed the line.
    void aplicar(OrigemDados origem, const QString& linha, Linha& row, QString& dr) const
    {
        const QString v = campo(linha, 26, 33);
        const bool doIdentificador = tipoDaLinha(linha, u'F');
        using enum OrigemDados;
        switch (origem) {
        case Valor:
            // Coluna:: is needed because using enum brings in OrigemDados names that hide the
            // column's. inteiroObrigatorio throws on a non-number, which ends the whole read.
            row[Coluna::Valor] = QString::number(inteiroObrigatorio(v));
            break;
        case Quantidade:
            row[Coluna::Quantidade] = QString::number(inteiroObrigatorio(v));
            break;
        case Hodometro:
            row[Coluna::Hodometro] = QString::number(inteiroObrigatorio(v));
            break;
        case VeiculoDeCarga:
            veiculo(v, doIdentificador, row[IdVeiculoCarga], QStringLiteral("Encontrei veiculo de carga: "),
                    QStringLiteral("Código de veículo de carga inválido: "));
            break;
        case DiagramaDeRede:
            if (const auto n = inteiro(v)) {
                // dr stays outside the row until lerApontamentos closes it; an unknown codkelv
                // empties it, while an invalid number keeps what an earlier step set.
                dr = cadastros_.codargPorCodkelv(*n);
                status_(QStringLiteral("Encontrei DR ") + dr);
            } else {
                status_(QStringLiteral("DR inválido: ") + v);
            }
            break;
        case Operacao:
            codigo(v, QStringLiteral("tboperacao"), row[IdOperacao], QStringLiteral("Encontrei operação: "), true,
                   QStringLiteral("Operação inválida: "));
            break;
        case TipoDeMaterial:
            codigo(v, QStringLiteral("tbtipomaterial"), row[IdTipoMaterial], QStringLiteral("Encontrei tipo de material: "), true,
                   QStringLiteral("Tipo de material inválido: "));
            break;
        case LocalDeOperacao:
            codigo(v, QStringLiteral("tblocaloperacao"), row[IdLocal], QStringLiteral("Encontrei local de operação: "), false,
                   QStringLiteral("Local de operação inválido: "));
            break;
        case Compartimento:
            codigo(v, QStringLiteral("tbcompartimento"), row[IdCompartimento], {}, false, QStringLiteral("Compartimento inválido: "));
            break;
        case TipoDeAbastecimento:
            codigo(v, QStringLiteral("tbtipoabastece"), row[IdTipoAbastece], QStringLiteral("Encontrei tipo de abastecimento: "), true,
                   QStringLiteral("Tipo de abastecimento inválido: "));
            break;
        case Veiculo:
            veiculo(v, doIdentificador, row[IdVeiculo], QStringLiteral("Encontrei veiculo: "), QStringLiteral("Código de veículo inválido: "));
            break;
        case Apontador:
            pessoa(v, row[IdApontador], QStringLiteral("Encontrei apontador: "));
            break;
        case Operador:
            // Operador and Motorista share idmotorista, as the four other person origins share
            // idapontador, so within one record the later step wins.
            pessoa(v, row[IdMotorista], QStringLiteral("Encontrei operador: "));
            break;
        case Motorista:
            pessoa(v, row[IdMotorista], QStringLiteral("Encontrei motorista: "));
            break;
        case Lubrificador:
            pessoa(v, row[IdApontador], QStringLiteral("Encontrei lubrificador: "));
            break;
        case Carreteiro:
            pessoa(v, row[IdApontador], QStringLiteral("Encontrei carreteiro: "));
            break;
        case Mecanico:
            pessoa(v, row[IdApontador], QStringLiteral("Encontrei mecânico: "));
            break;
        case TipoDeOleo:
            codigo(v, QStringLiteral("tbtipooleo"), row[IdTipoOleo], QStringLiteral("Encontrei tipo de óleo: "), true,
                   QStringLiteral("Tipo de óleo inválido: "));
            break;
        case Ocorrencia:
            codigo(v, QStringLiteral("tbocorrencia"), row[IdOcorrencia], QStringLiteral("Encontrei ocorrência: "), true,
                   QStringLiteral("Ocorrência inválida: "));
            break;
        }
    }

private:
    // The code a person or vehicle identifier carries: the value's 4th to 8th characters.
    static QString codigo5(const QString& v) { return v.mid(3, 5); }

    // The number is stored even when the master data has no description for it; text that is not a
    // number leaves the column untouched. An empty encontrei, as for Compartimento, makes success
    // silent.
    void codigo(const QString& v, const QString& tabela, QVariant& coluna, const QString& encontrei, bool comDescricao, const QString& invalido) const
    {
        const auto n = inteiro(v);
        if (!n) {
            status_(invalido + v);
            return;
        }
        coluna = *n;
        if (encontrei.isEmpty())
            return;
        status_(comDescricao ? QString(encontrei + v + QLatin1Char(' ') + cadastros_.descricao(tabela, *n)) : QString(encontrei + v));
    }

    // An identifier line already carries the vehicle's key, stored without checking that it
    // exists. A typed code must be looked up first, and an unknown one sets the column to null
    // while still reporting the typed code with no name.
    void veiculo(const QString& v, bool doIdentificador, QVariant& coluna, const QString& encontrei, const QString& invalido) const
    {
        if (doIdentificador) {
            const QString v5 = codigo5(v);
            coluna = v5;
            status_(encontrei + v5 + QStringLiteral("  ") + cadastros_.nomeVeiculo(v5));
            return;
        }
        const auto n = inteiro(v);
        if (!n) {
            status_(invalido + v);
            return;
        }
        const auto achado = cadastros_.veiculoPorCodigo(*n);
        coluna = textoOuNulo(achado ? achado->first : QString());
        status_(encontrei + v + QStringLiteral("  ") + (achado ? achado->second : QString()));
    }

    // People are read as identifiers whatever the line's kind: "00012345" gives "12345", and the
    // name is looked up for the status only.
    void pessoa(const QString& v, QVariant& coluna, const QString& encontrei) const
    {
        const QString v5 = codigo5(v);
        coluna = v5;
        status_(encontrei + v5 + QStringLiteral("  ") + cadastros_.nomeApontador(v5));
    }

    const CadastrosDaImportacao& cadastros_;
    const std::function<void(const QString&)>& status_;
};

} // namespace

QString campo(const QString& linha, int de, int ate)
{
    // 1-based inclusive columns become a 0-based start and a length: 26 to 33 is mid(25, 8). A
    // line that ends earlier gives a shorter or empty text.
    return linha.mid(de - 1, ate - de + 1);
}

namespace {

// The first 14 digits of the texts, in order, zero-padded: dd MM yyyy hh mm ss.
std::pair<QDate, QTime> dataHoraDosDigitos(std::initializer_list<QStringView> textos)
{
    // Digits that are missing stay zero, so "15/03/2024" reads as midnight of that day.
    int d[14] = {};
    int n = 0;
    for (const QStringView texto : textos)
        for (const QChar c : texto)
            if (n < 14 && c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                d[n++] = c.unicode() - u'0';
    const auto numero = [&](int de, int quantos) {
        int v = 0;
        for (int i = de; i < de + quantos; ++i)
            v = v * 10 + d[i];
        return v;
    };
    const QDate data(numero(4, 4), numero(2, 2), numero(0, 2));
    const QTime hora(numero(8, 2), numero(10, 2), numero(12, 2));
    // A one-digit day shifts all that follows: "5/3/2024" yields day 53, which is invalid, so the
    // result is 1899-12-30 at 00:00 instead of an error.
    if (!data.isValid() || !hora.isValid())
        return {QDate(1899, 12, 30), QTime(0, 0)};
    return {data, hora};
}

} // namespace

// Moments go to the server as ISO text: binding QDateTime makes the driver
// convert through the local time zone for every value, which dominates a
// large import.
QString textoIso(const std::pair<QDate, QTime>& momento)
{
    if (const auto texto = textoDoMomento(momento.first, momento.second, u'T'))
        return *texto;
    return momento.first.toString(Qt::ISODate) + QLatin1Char('T') + momento.second.toString(Qt::ISODate);
}

std::pair<QDate, QTime> lerDataHora(const QString& texto)
{
    return dataHoraDosDigitos({texto});
}

void lerApontamentos(LeitorDeLinhas& leitor, const QString& primeira, const CadastrosDaImportacao& cadastros,
                     const std::function<void(const QString&)>& status, int idColetor, int idUnidade, const QString& inicioIso,
                     const std::function<void(Linha&&)>& cadaApontamento)
{
    const Importacao importacao(cadastros, status);
    // Each pass starts at a header line; one that is the file's last line starts no row.
    for (QString cabecalho = primeira; leitor.temLinha(); cabecalho = leitor.tomar()) {
        const int idmapa = int(inteiroObrigatorio(campo(cabecalho, 26, 33)));
        const QList<ItemMapa> itens = cadastros.itens(idmapa);
        Linha row;
        QString dr;
        // The next header is only peeked at, so it stays in the reader for the next pass. A header
        // directly followed by another gives a row with no collected values.
        for (qsizetype item = 0; leitor.temLinha() && !tipoDaLinha(leitor.espiar(), u'A'); ++item) {
            // Past the map's last item, the last one applies again.
            const OrigemDados origem =
                itens.isEmpty() ? OrigemDados::Valor : OrigemDados(itens[std::min<qsizetype>(item, itens.size() - 1)].origemdados);
            importacao.aplicar(origem, leitor.tomar(), row, dr);
        }
        row[DataHoraColeta] = inicioIso;
        row[IdColetor] = idColetor;
        row[IdMapa] = idmapa;
        const QStringView c(cabecalho);
        // The header holds yyyyMMddhhmm in columns 2 to 13, reordered here to day, month, year;
        // 202403150830 gives 2024-03-15T08:30:00, as only twelve digits are passed and the seconds
        // stay zero.
        row[DataHora] = textoIso(dataHoraDosDigitos({c.mid(7, 2), c.mid(5, 2), c.mid(1, 4), c.mid(9, 2), c.mid(11, 2)}));
        row[Codarg] = textoOuNulo(dr);
        row[Aprovado] = QStringLiteral("N");
        // An unknown map and a map with an empty type both give null.
        row[TipoColeta] = textoOuNulo(cadastros.tipoMapa(idmapa).value_or(QString()));
        row[IdUnidade] = idUnidade;
        cadaApontamento(std::move(row));
        // Without this check the loop's step would call tomar with no line left.
        if (!leitor.temLinha())
            break;
    }
}

} // namespace quarvo
