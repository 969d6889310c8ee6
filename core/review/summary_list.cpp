/*
 * Turns the rows of the summary statement into a compact in-memory table and answers questions
 * about them: text, state, day range and position. Each row has an entry in idcoleta_ and momento_
 * and a run of larguraLinha() cells in celulas_, and the cells are indices into the shared
 * textos_, so these three must change together. lerResumo fills the table row by row through
 * adicionar, in the order the statement returns. Later corrections go through atualizar, whose
 * binary search needs that order to be by moment, then number.
 */
#include "core/review/summary_list.h"

#include "core/db/connection.h"
#include "core/review/summary_query.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace quarvo {

EstadoRegistro estadoDoRegistro(const QString& aprovado, const QString& consistenciaok, const QString& statussap)
{
    // The order of the tests decides: a rejection by SAP wins over aprovado, and an exported
    // record is no longer judged by its consistency.
    if (statussap == QLatin1String("E"))
        return EstadoRegistro::ReprovadoSap;
    if (aprovado == QLatin1String("S"))
        return EstadoRegistro::Exportado;
    if (consistenciaok == QLatin1String("N"))
        return EstadoRegistro::Inconsistente;
    if (consistenciaok == QLatin1String("S"))
        return EstadoRegistro::Consistente;
    return EstadoRegistro::NaoVerificado;
}

bool podeEditar(const QString& aprovado, const QString& statussap)
{
    // With aprovado "S", a statussap of "E" reopens the record, while an empty one keeps it
    // closed.
    return aprovado != QLatin1String("S") || statussap == QLatin1String("E");
}

namespace {

// The position also holds in campos(), because the two extra fields are appended after the
// statement's columns.
const int ColunaDataHora = int(colunasDoResumo().indexOf(QStringLiteral("datahora")));

// Columns whose values seldom repeat: stored without looking for a twin.
bool quaseUnica(const QString& campo)
{
    return campo == QLatin1String("idcoleta") || campo == QLatin1String("hodometro") || campo == QLatin1String("hodoinicial")
        || campo == QLatin1String("diferenca") || campo == QLatin1String("quantidade");
}

} // namespace

const QStringList& ListaResumo::campos()
{
    static const QStringList todos = colunasDoResumo() + QStringList{QStringLiteral("qtdeinconsistencias"), QStringLiteral("nomeocorrencia")};
    return todos;
}

QString ListaResumo::texto(int linha, int coluna) const
{
    if (coluna == ColunaDataHora) {
        const qint64 m = momento(linha);
        // A moment of 0 stands for no date and shows as empty text.
        if (m == 0)
            return {};
        // Digits are cut out by division: 20240305143000 gives day 05, month 03, year 2024, hour
        // 14 and minute 30, shown as "05/03/2024 14:30".
        return QString::asprintf("%02d/%02d/%04d %02d:%02d", int(m / 1000000 % 100), int(m / 100000000 % 100), int(m / 10000000000),
                                 int(m / 10000 % 100), int(m / 100 % 100));
    }
    return textos_[celulas_[std::size_t(linha) * larguraLinha() + coluna]];
}

QDateTime ListaResumo::datahora(int linha) const
{
    const qint64 m = momento(linha);
    return QDateTime(QDate(int(m / 10000000000), int(m / 100000000 % 100), int(m / 1000000 % 100)),
                     QTime(int(m / 10000 % 100), int(m / 100 % 100), int(m % 100)));
}

int ListaResumo::coluna(const QString& campo)
{
    return int(campos().indexOf(campo));
}

int ListaResumo::larguraLinha()
{
    return int(campos().size());
}

QString ListaResumo::texto(int linha, const QString& campo) const
{
    const int c = coluna(campo);
    // An unknown field gives empty text instead of indexing with -1.
    return c < 0 ? QString() : texto(linha, c);
}

EstadoRegistro ListaResumo::estado(int linha) const
{
    static const int aprovado = coluna(QStringLiteral("aprovado")), consistencia = coluna(QStringLiteral("consistenciaok")),
                     sap = coluna(QStringLiteral("statussap"));
    return estadoDoRegistro(texto(linha, aprovado), texto(linha, consistencia), texto(linha, sap));
}

int ListaResumo::qtdeInconsistencias(int linha) const
{
    static const int c = coluna(QStringLiteral("qtdeinconsistencias"));
    // Empty or non-numeric text counts as 0.
    return texto(linha, c).toInt();
}

int ListaResumo::localizar(const QString& parteDoId) const
{
    const QString procurado = parteDoId.trimmed();
    if (procurado.isEmpty())
        return -1;
    // The first match in list order wins, not the closest: "12" may stop at 1234 when it is listed
    // before 12.
    for (int i = 0; i < quantidade(); ++i)
        if (QString::number(idcoleta_[std::size_t(i)]).startsWith(procurado))
            return i;
    return -1;
}

int ListaResumo::linhaDoRegistro(int idcoleta) const
{
    for (int i = 0; i < quantidade(); ++i)
        if (idcoleta_[std::size_t(i)] == idcoleta)
            return i;
    return -1;
}

QDate ListaResumo::primeiroDia() const
{
    return vazia() ? QDate() : datahora(0).date();
}

QDate ListaResumo::diaFinal() const
{
    // Relies on the last row holding the latest moment.
    return vazia() ? QDate() : datahora(quantidade() - 1).date().addDays(1);
}

std::uint32_t ListaResumo::guardar(const QString& texto, bool repete)
{
    // Texts stored this way are not entered in indiceDosTextos_, so later lookups do not find
    // them.
    if (!repete) {
        textos_.append(texto);
        return std::uint32_t(textos_.size() - 1);
    }
    const auto achado = indiceDosTextos_.constFind(texto);
    if (achado != indiceDosTextos_.cend())
        return *achado;
    const auto indice = std::uint32_t(textos_.size());
    textos_.append(texto);
    indiceDosTextos_.insert(texto, indice);
    return indice;
}

const QList<bool>& ListaResumo::repetem()
{
    static const QList<bool> r = [] {
        QList<bool> r;
        for (const QString& campo : campos())
            r << !quaseUnica(campo);
        return r;
    }();
    return r;
}

void ListaResumo::adicionar(int idcoleta, qint64 momento, const QStringList& textos)
{
    idcoleta_.push_back(idcoleta);
    momento_.push_back(momento);
    // textos must follow the order of campos(); a missing entry becomes empty. The datahora cell
    // is a filler 0 that keeps the row width, since texto() builds that column from momento_.
    for (int c = 0; c < larguraLinha(); ++c)
        celulas_.push_back(c == ColunaDataHora ? 0 : guardar(textos.value(c), repetem()[c]));
}

void ListaResumo::remover(int linha)
{
    // The texts stay in textos_, because other rows may share them and removing one would shift
    // the indices held in celulas_.
    const auto l = std::ptrdiff_t(linha);
    idcoleta_.erase(idcoleta_.begin() + l);
    momento_.erase(momento_.begin() + l);
    const auto inicio = celulas_.begin() + l * larguraLinha();
    celulas_.erase(inicio, inicio + larguraLinha());
}

// At its place in the statement's order: moment, then number.
void ListaResumo::inserir(const ListaResumo& de, int linhaDe)
{
    const int id = de.idcoleta(linhaDe);
    const qint64 momento = de.momento(linhaDe);
    std::size_t pos = 0;
    // Binary search for the first row not below (momento, id); equal moments are settled by the
    // number, and pos ends at the size when the new row goes last.
    for (std::size_t fim = idcoleta_.size(); pos < fim;) {
        const std::size_t meio = (pos + fim) / 2;
        if (momento_[meio] < momento || (momento_[meio] == momento && idcoleta_[meio] < id))
            pos = meio + 1;
        else
            fim = meio;
    }
    const auto p = std::ptrdiff_t(pos);
    idcoleta_.insert(idcoleta_.begin() + p, id);
    momento_.insert(momento_.begin() + p, momento);
    std::vector<std::uint32_t> linha;
    // Cell indices of the other list mean nothing here, so each text is stored again in this one.
    for (int c = 0; c < larguraLinha(); ++c)
        linha.push_back(c == ColunaDataHora ? 0 : guardar(de.texto(linhaDe, c), repetem()[c]));
    celulas_.insert(celulas_.begin() + p * larguraLinha(), linha.begin(), linha.end());
}

void ListaResumo::atualizar(int idcoleta, const ListaResumo& lido)
{
    // Covers a record that the new reading no longer returns; the loop below would not meet it.
    if (lido.linhaDoRegistro(idcoleta) < 0)
        if (const int linha = linhaDoRegistro(idcoleta); linha >= 0)
            remover(linha);
    for (int i = 0; i < lido.quantidade(); ++i) {
        const int linha = linhaDoRegistro(lido.idcoleta(i));
        // With the same moment the sort key is unchanged, so the cells can be rewritten in place;
        // otherwise the row is removed and inserted anew. A record not yet listed is just
        // inserted.
        if (linha >= 0 && momento(linha) == lido.momento(i)) {
            for (int c = 0; c < larguraLinha(); ++c)
                if (c != ColunaDataHora)
                    celulas_[std::size_t(linha * larguraLinha() + c)] = guardar(lido.texto(i, c), repetem()[c]);
            continue;
        }
        if (linha >= 0)
            remover(linha);
        inserir(lido, i);
    }
}

ListaResumo lerResumo(Conexao& conexao, const ConsultaResumo& consulta)
{
    ListaResumo lista;
    QSqlQuery q = conexao.executar(consulta.sql, consulta.parametros);
    const QSqlRecord r = q.record();
    QList<int> indices;
    // Columns are resolved once before the loop; one absent from the result gives -1 and reads as
    // empty text.
    for (const QString& campo : ListaResumo::campos())
        indices << r.indexOf(campo);
    const int idxId = r.indexOf(QStringLiteral("idcoleta")), idxData = r.indexOf(QStringLiteral("datahora"));
    QStringList textos;
    while (q.next()) {
        textos.clear();
        for (qsizetype c = 0; c < indices.size(); ++c)
            textos << (c == ColunaDataHora || indices[c] < 0 || q.isNull(indices[c]) ? QString() : q.value(indices[c]).toString().trimmed());
        // datahora travels as a number, apart from the texts; a null becomes 0, the moment shown
        // as empty.
        lista.adicionar(q.value(idxId).toInt(), q.value(idxData).toLongLong(), textos);
    }
    return lista;
}

} // namespace quarvo
