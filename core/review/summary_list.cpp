#include "core/review/summary_list.h"

#include "core/db/connection.h"
#include "core/review/summary_query.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace quarvo {

EstadoRegistro estadoDoRegistro(const QString& aprovado, const QString& consistenciaok, const QString& statussap)
{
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
    return aprovado != QLatin1String("S") || statussap == QLatin1String("E");
}

const QStringList& ListaResumo::campos()
{
    static const QStringList todos = {
        QStringLiteral("idcoleta"), QStringLiteral("tipodecoleta"), QStringLiteral("aprovado"), QStringLiteral("datahora"),
        QStringLiteral("apontador"), QStringLiteral("nomemotorista"), QStringLiteral("nomeoperacao"), QStringLiteral("nomeveiculo"),
        QStringLiteral("nomeveiculocarga"), QStringLiteral("nomediagrama"), QStringLiteral("nomelocal"), QStringLiteral("nometipoabastece"),
        QStringLiteral("nomecompartimento"), QStringLiteral("quantidade"), QStringLiteral("hodometro"), QStringLiteral("hodoinicial"),
        QStringLiteral("diferenca"), QStringLiteral("tipomaterial"), QStringLiteral("nometipooleo"), QStringLiteral("motivosap"),
        QStringLiteral("nomecoletor"), QStringLiteral("consistenciaok"), QStringLiteral("statussap"), QStringLiteral("qtdeinconsistencias"),
        QStringLiteral("ignorado"), QStringLiteral("tipocoleta")};
    return todos;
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
    return texto(linha, c).toInt();
}

int ListaResumo::localizar(const QString& parteDoId) const
{
    const QString procurado = parteDoId.trimmed();
    if (procurado.isEmpty())
        return -1;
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
    return vazia() ? QDate() : datahora_.front().date();
}

QDate ListaResumo::diaFinal() const
{
    return vazia() ? QDate() : datahora_.back().date().addDays(1);
}

std::uint32_t ListaResumo::guardar(const QString& texto)
{
    const auto achado = indiceDosTextos_.constFind(texto);
    if (achado != indiceDosTextos_.cend())
        return *achado;
    const auto indice = std::uint32_t(textos_.size());
    textos_.append(texto);
    indiceDosTextos_.insert(texto, indice);
    return indice;
}

void ListaResumo::adicionar(int idcoleta, const QDateTime& datahora, const QStringList& textos)
{
    idcoleta_.push_back(idcoleta);
    datahora_.push_back(datahora);
    for (int c = 0; c < larguraLinha(); ++c)
        celulas_.push_back(guardar(textos.value(c)));
}

ListaResumo lerResumo(Conexao& conexao, const ConsultaResumo& consulta)
{
    ListaResumo lista;
    QSqlQuery q = conexao.executar(consulta.sql, consulta.parametros);
    const QSqlRecord r = q.record();
    QList<int> indices;
    for (const QString& campo : ListaResumo::campos())
        indices << r.indexOf(campo);
    const int idxId = r.indexOf(QStringLiteral("idcoleta")), idxData = r.indexOf(QStringLiteral("datahora"));
    const int colData = ListaResumo::coluna(QStringLiteral("datahora"));
    QStringList textos;
    while (q.next()) {
        textos.clear();
        const QDateTime datahora = q.value(idxData).toDateTime();
        for (qsizetype c = 0; c < indices.size(); ++c) {
            if (c == colData)
                textos << datahora.toString(QStringLiteral("dd/MM/yyyy hh:mm"));
            else
                textos << (indices[c] < 0 || q.isNull(indices[c]) ? QString() : q.value(indices[c]).toString().trimmed());
        }
        lista.adicionar(q.value(idxId).toInt(), datahora, textos);
    }
    return lista;
}

} // namespace quarvo
