/*
 * Builds the definitions of two query-based reports and fills a third from a list already in
 * memory. The first two return SQL, named parameters, and columns whose field names must match the
 * query's output, leaving the running to the caller. relatorioListaColetas instead adds its rows
 * itself and closes the report before returning it.
 */
#include "core/report/collection_reports.h"

#include "core/db/dialect.h"
#include "core/review/summary_list.h"

#include <QTime>

namespace quarvo {

namespace {

// Titles are read as UTF-8 because they hold accents, field names as Latin-1; the empty last
// member means no formatter, which a caller may set afterwards.
ColunaRelatorio coluna(const char* titulo, const char* campo, double largura, Qt::Alignment alinhamento = Qt::AlignLeft)
{
    return {QString::fromUtf8(titulo), QString::fromLatin1(campo), largura, alinhamento, {}};
}

// fimExcluido is the first day outside the period, at midnight, so the queries compare with < and
// a record in the last second of the final day still counts.
QVariantMap periodo(const QDate& inicio, const QDate& fimExcluido)
{
    return {{QStringLiteral("dini"), QDateTime(inicio, QTime(0, 0))}, {QStringLiteral("dfim"), QDateTime(fimExcluido, QTime(0, 0))}};
}

} // namespace

DefinicaoRelatorio definicaoColetasDoDia(const Dialeto& dialeto, int idUnidade, const QDate& dia)
{
    const QString nl = dialeto.hintNolock();
    DefinicaoRelatorio d;
    d.titulo = QStringLiteral("Coletas do dia");
    // Counting happens before the join, so an unregistered collector keeps its total with a null
    // description. Records without a collector are left out. arg replaces each %1, so both tables
    // get the same hint.
    d.consulta = QStringLiteral("select tbcoletor.descricao, a.* from (select count(*) as total, tbcoleta.idcoletor from tbcoleta%1\n"
                                "where tbcoleta.idcoletor is not null and datahora >= :dini and datahora < :dfim and idunidade = :pidunidade\n"
                                "group by tbcoleta.idcoletor) a\n"
                                "left join tbcoletor%1 on tbcoletor.idcoletor = a.idcoletor and tbcoletor.idunidade = :pidunidade\n"
                                "order by a.idcoletor")
                     .arg(nl);
    // For 15 March the range runs from 15 March 00:00 to before 16 March 00:00. This assignment
    // replaces the whole map, so pidunidade is inserted after it.
    d.parametros = periodo(dia, dia.addDays(1));
    d.parametros.insert(QStringLiteral("pidunidade"), idUnidade);
    d.colunas = {coluna("Nº Coletor", "idcoletor", 30), coluna("Descrição", "descricao", 120),
                 coluna("Registros no dia", "total", 40, Qt::AlignRight)};
    d.resumo = QStringLiteral("Registros: ");
    return d;
}

DefinicaoRelatorio definicaoRespostasOcorrencia(const Dialeto& dialeto, int idocorrencia, const QDate& inicio, const QDate& fim)
{
    const QString nl = dialeto.hintNolock();
    DefinicaoRelatorio d;
    d.titulo = QStringLiteral("Ocorrências");
    // The prompt is joined in the record's own unit: an occurrence number
    // used by two units prints each answer once.
    d.consulta = QStringLiteral("select tbcoleta.datahora, tbcoleta.valor, tbcoleta.idocorrencia, tbocorrencia.descricao from tbcoleta%1\n"
                                "inner join tbocorrencia%1 on tbocorrencia.idocorrencia = tbcoleta.idocorrencia"
                                " and tbocorrencia.idunidade = tbcoleta.idunidade\n"
                                "where (tbcoleta.datahora >= :dini and tbcoleta.datahora < :dfim)\n"
                                "and (tbcoleta.idocorrencia = :idocorrencia)\n"
                                "order by datahora, tbcoleta.idcoleta")
                     .arg(nl);
    // fim is the last day included, hence the extra day; with both dates equal the report covers
    // that one day.
    d.parametros = periodo(inicio, fim.addDays(1));
    d.parametros.insert(QStringLiteral("idocorrencia"), idocorrencia);
    ColunaRelatorio quando = coluna("Data/Hora", "datahora", 40);
    // The formatter is set before the column joins d.colunas, since the list stores a copy.
    quando.formatar = [](const QVariant& v) { return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")); };
    d.colunas = {quando, coluna("Descrição", "descricao", 100), coluna("Valor", "valor", 50)};
    return d;
}

Relatorio relatorioListaColetas(const ListaResumo& lista, const QString& versaoPrograma)
{
    DefinicaoRelatorio d;
    d.titulo = QStringLiteral("Coletas");
    d.colunas = {coluna("Tipo de coleta", "tipodecoleta", 25),   coluna("Data/Hora", "datahora", 29),
                 coluna("Motorista", "nomemotorista", 21),       coluna("Operação", "nomeoperacao", 19),
                 coluna("Veículo", "nomeveiculo", 19),           coluna("Veículo de carga", "nomeveiculocarga", 29),
                 coluna("Tipo de material", "tipomaterial", 29), coluna("Diagrama", "nomediagrama", 19)};
    // These columns have no title or field: each cell's text brings its own label.
    SubDetalheRelatorio rotulos;
    rotulos.colunas = {coluna("", "", 60), coluna("", "", 60), coluna("", "", 60)};
    d.subDetalhe = rotulos;
    Relatorio relatorio(d, versaoPrograma, QDateTime::currentDateTime());
    // Field names are resolved to list positions once, in the order of d.colunas, so each row's
    // cells line up with the headings.
    QList<int> indices;
    for (const ColunaRelatorio& c : d.colunas)
        indices << ListaResumo::coluna(c.campo);
    const auto valor = [&](int linha, const char* campo) { return lista.texto(linha, QString::fromLatin1(campo)); };
    for (int i = 0; i < lista.quantidade(); ++i) {
        QStringList celulas;
        for (int indice : indices)
            celulas << lista.texto(i, indice);
        relatorio.adicionarDetalhe(celulas);
        // Both label lines are added right after their own record's detail line, before the next
        // record's.
        relatorio.adicionarSubDetalhe({QStringLiteral("Apontador: ") + valor(i, "apontador"), QStringLiteral("Local: ") + valor(i, "nomelocal"),
                                       QStringLiteral("Tipo de abastecimento ") + valor(i, "nometipoabastece")});
        relatorio.adicionarSubDetalhe({QStringLiteral("Compartimento: ") + valor(i, "nomecompartimento"),
                                       QStringLiteral("Hodômetro: ") + valor(i, "hodometro"), QStringLiteral("Qtde: ") + valor(i, "quantidade")});
    }
    relatorio.concluir();
    return relatorio;
}

} // namespace quarvo
