/*
 * Builds the SQL text and bound values that list records for review, plus the smaller queries that
 * fill the filter choices. A SelecaoResumo made by one of the factory methods says which records
 * are wanted, and montarConsultaResumo turns it into one statement with an inner select that joins
 * names and SAP status to tbcoleta and an outer select that adds the count of findings. Conditions
 * on stored columns go inside and conditions on derived columns go outside, both gathered by
 * Condicoes objects that write into the same parameter map. Nothing is executed here: the caller
 * gets the text and the map, and must bind each value by its name.
 */
#include "core/review/summary_query.h"

#include "core/db/dialect.h"

namespace quarvo {

namespace {

// Indexed by the integer value of DimensaoFiltro, so the entries must keep the order of the
// enumerators. The key column of the source table and the column compared in the summary can
// differ: the supply type is idabastece in tbtipoabastece but idtipoabastece in the record, and
// the loading equipment takes its keys from idveiculo and compares them with idveiculocarga.
const DescricaoDimensao Dimensoes[QuantidadeDimensoes] = {
    {QStringLiteral("Veículo"),
     QStringLiteral("tbveiculo"),
     QStringLiteral("idveiculo"),
     QStringLiteral("nomeveiculo"),
     {},
     QStringLiteral("idveiculo"),
     QStringLiteral(" Veículo"),
     false},
    {QStringLiteral("Apontador"),
     QStringLiteral("tbapontador"),
     QStringLiteral("idapontador"),
     QStringLiteral("nome"),
     {QStringLiteral("APONTADOR")},
     QStringLiteral("idapontador"),
     QStringLiteral(" Apontador"),
     false},
    // The column holds drivers and operators alike.
    {QStringLiteral("Motorista/Operador"),
     QStringLiteral("tbapontador"),
     QStringLiteral("idapontador"),
     QStringLiteral("nome"),
     {QStringLiteral("MOTORISTA"), QStringLiteral("OPERADOR")},
     QStringLiteral("idmotorista"),
     QStringLiteral(" Motorista"),
     false},
    {QStringLiteral("Operação"),
     QStringLiteral("tboperacao"),
     QStringLiteral("idoperacao"),
     QStringLiteral("descricao"),
     {},
     QStringLiteral("idoperacao"),
     QStringLiteral(" Operação"),
     true},
    {QStringLiteral("Objeto de custo"),
     QStringLiteral("tbdiagrama"),
     QStringLiteral("codarg"),
     QStringLiteral("codarg"),
     {},
     QStringLiteral("codarg"),
     QStringLiteral(" Objeto de custo"),
     false},
    {QStringLiteral("Local"),
     QStringLiteral("tblocaloperacao"),
     QStringLiteral("idlocal"),
     QStringLiteral("nomelocal"),
     {},
     QStringLiteral("idlocal"),
     QStringLiteral(" Local de operação"),
     true},
    {QStringLiteral("Equipamento de carga"),
     QStringLiteral("tbveiculo"),
     QStringLiteral("idveiculo"),
     QStringLiteral("nomeveiculo"),
     {},
     QStringLiteral("idveiculocarga"),
     QStringLiteral(" Veículo de carga"),
     false},
    {QStringLiteral("Tipo de abastecimento"),
     QStringLiteral("tbtipoabastece"),
     QStringLiteral("idabastece"),
     QStringLiteral("descricao"),
     {},
     QStringLiteral("idtipoabastece"),
     QStringLiteral(" Tipo de abastecimento"),
     true},
    {QStringLiteral("Tipo de material"),
     QStringLiteral("tbtipomaterial"),
     QStringLiteral("idtipomaterial"),
     QStringLiteral("descricao"),
     {},
     QStringLiteral("idtipomaterial"),
     QStringLiteral(" Tipo de material"),
     true},
    {QStringLiteral("Tipo de óleo"),
     QStringLiteral("tbtipooleo"),
     QStringLiteral("idtipooleo"),
     QStringLiteral("descricao"),
     {},
     QStringLiteral("idtipooleo"),
     QStringLiteral(" Tipo de óleo"),
     true},
    {QStringLiteral("Tipo de mapa"),
     QStringLiteral("tbmapa"),
     QStringLiteral("idmapa"),
     QStringLiteral("descricao"),
     {},
     QStringLiteral("idmapa"),
     QStringLiteral(" Mapa"),
     true},
    {QStringLiteral("Compartimento"),
     QStringLiteral("tbcompartimento"),
     QStringLiteral("idcompartimento"),
     QStringLiteral("nomecompartimento"),
     {},
     QStringLiteral("idcompartimento"),
     QStringLiteral(" Compartimento"),
     true},
};

// The SAP status of a record's staging rows of one table, and the reason of
// the rejected row first.
QString estadoDaPreparacao(const QString& tabela, const QString& apelido, const QString& tipo, const QString& nolock)
{
    // The grouping leaves one row per record, so the join can't multiply the list when a record
    // has several staging rows. The inner max sees only the reasons of rows with status 'E', and
    // coalesce falls back to the highest reason of the group when there is none. The test on
    // tipocoleta keeps a record from picking up the staging rows of another type's table.
    return QStringLiteral("left join (select idapontamento, %5 as statussap,"
                          " coalesce(max(case when statussap = 'E' then motivo end), max(motivo)) as motivo"
                          " from %1%4 where idapontamento is not null group by idapontamento) %2"
                          " on %2.idapontamento = tbcoleta.idcoleta and tbcoleta.tipocoleta = '%3'\n")
        .arg(tabela, apelido, tipo, nolock, expressaoEstadoSap());
}

// Gathers conditions to be joined with "and", while their values go straight into the map given at
// construction. The map is held by reference and must outlive the object. Two objects may share a
// map, as in montarConsultaResumo, so parameter names must be unique across both: a repeated name
// would overwrite the earlier value without notice.
class Condicoes {
public:
    explicit Condicoes(QVariantMap& parametros) : parametros_(parametros) {}

    void adicionar(const QString& condicao) { linhas_ << condicao; }
    // The column name becomes part of the SQL text and must come from fixed names in the code;
    // only the value is bound.
    void valor(const QString& coluna, const QString& parametro, const QVariant& v)
    {
        linhas_ << QStringLiteral("%1 = :%2").arg(coluna, parametro);
        parametros_.insert(parametro, v);
    }
    // Makes one parameter per value, numbered from 0: prefix "tipo" with two values gives "tipo in
    // (:tipo_0,:tipo_1)". An empty list would give "in ()", which isn't valid SQL, so both callers
    // test for emptiness first.
    void lista(const QString& coluna, const QString& prefixo, const QVariantList& valores)
    {
        QStringList nomes;
        for (qsizetype i = 0; i < valores.size(); ++i) {
            const QString nome = QStringLiteral("%1_%2").arg(prefixo).arg(i);
            parametros_.insert(nome, valores[i]);
            nomes << QLatin1Char(':') + nome;
        }
        linhas_ << QStringLiteral("%1 in (%2)").arg(coluna, nomes.join(QLatin1Char(',')));
    }
    // The end day is excluded, so a record at 23:59:59 of the day before it is still included
    // whatever its fraction of a second. The parameter names are fixed, which allows one period
    // per statement.
    void periodo(const QString& coluna, const QDate& primeiro, const QDate& final)
    {
        linhas_ << QStringLiteral("%1 >= :dini and %1 < :dfim").arg(coluna);
        parametros_.insert(QStringLiteral("dini"), QDateTime(primeiro, QTime(0, 0)));
        parametros_.insert(QStringLiteral("dfim"), QDateTime(final, QTime(0, 0)));
    }
    QString juntas() const { return linhas_.join(QStringLiteral("\n  and ")); }
    // Empty when there are no conditions, so that the caller can append it without testing; a bare
    // "where" would break the statement.
    QString where() const { return linhas_.isEmpty() ? QString() : QStringLiteral("where ") + juntas() + QLatin1Char('\n'); }

private:
    QVariantMap& parametros_;
    QStringList linhas_;
};

// The placeholder takes a table prefix. Inside the inner select it must be "tbcoleta.", because
// tbcoleta is joined a second time as ini and a bare name would be ambiguous; in the outer select
// it is empty.
const QString NaoIgnorado = QStringLiteral("(%1ignorado is null or %1ignorado = 'N')");

// Splits the conditions by where their columns exist. The dates and the map type are tested
// inside, before the summary is formed; statussap is computed by the inner select, so it can only
// be tested outside, and the remaining filters use the summary's unprefixed names there.
void condicoesDoPeriodo(const SelecaoResumo& s, Condicoes& internas, Condicoes& externas)
{
    internas.periodo(QStringLiteral("tbcoleta.datahora"), s.primeiroDia, s.diaFinal);
    // A null tipomapa fails this test, so with this option a record whose map isn't found in its
    // unit drops out despite the left join.
    if (s.opcao == OpcaoExibicao::AExportar)
        internas.adicionar(QStringLiteral("tbmapa.tipomapa in ('FT','AB','HM','IT')"));
    switch (s.opcao) {
    case OpcaoExibicao::AExportar:
        externas.adicionar(QStringLiteral("(aprovado = 'N' or aprovado = '' or aprovado is null)"));
        break;
    case OpcaoExibicao::ExportacoesReprovadas:
        externas.adicionar(QStringLiteral("statussap = 'E'"));
        break;
    case OpcaoExibicao::RegistrosIgnorados:
        externas.adicionar(QStringLiteral("ignorado = 'S'"));
        break;
    case OpcaoExibicao::Todos:
        break;
    }
    if (s.opcao != OpcaoExibicao::RegistrosIgnorados)
        externas.adicionar(NaoIgnorado.arg(QString()));
    const FiltrosPeriodo& f = s.filtrosPeriodo;
    // Each pair is a summary column and its chosen code. The column name also makes the parameter
    // name, with an "f" in front: a map code of 7 gives "idmapa = :fidmapa" bound to 7.
    const std::pair<const char*, int> numericos[] = {{"idcoletor", f.idcoletor},
                                                     {"idmapa", f.idmapa},
                                                     {"idlocal", f.idlocal},
                                                     {"idoperacao", f.idoperacao},
                                                     {"idtipoabastece", f.idtipoabastece},
                                                     {"idcompartimento", f.idcompartimento},
                                                     {"idtipomaterial", f.idtipomaterial}};
    for (const auto& [coluna, codigo] : numericos)
        if (codigo > 0)
            externas.valor(QLatin1String(coluna), QLatin1String("f") + QLatin1String(coluna), codigo);
    const std::pair<const char*, QString> textos[] = {{"idapontador", f.idapontador},
                                                      {"codarg", f.codarg},
                                                      {"idmotorista", f.idmotorista},
                                                      {"idveiculo", f.idveiculo},
                                                      {"idveiculocarga", f.idveiculocarga}};
    for (const auto& [coluna, texto] : textos)
        if (!texto.isEmpty())
            externas.valor(QLatin1String(coluna), QLatin1String("f") + QLatin1String(coluna), texto);
}

} // namespace

const DescricaoDimensao& descricaoDimensao(DimensaoFiltro dimensao)
{
    // The index isn't checked, so the argument must be one of the declared enumerators.
    return Dimensoes[int(dimensao)];
}

// Leaves the upper id, the collector and the moment at their defaults, which montarConsultaResumo
// reads as no condition on them.
SelecaoResumo SelecaoResumo::daImportacao(int idMaximoAnterior)
{
    SelecaoResumo s;
    s.forma = Forma::Importacao;
    s.idMaximoAnterior = idMaximoAnterior;
    return s;
}

// Adds to the simpler overload the limits that separate one import from another. Each is still
// optional on its own: a negative upper id, a collector of 0 or an invalid moment leaves its
// condition out.
SelecaoResumo SelecaoResumo::daImportacao(int idMaximoAnterior, int idMaximoGravado, int idColetor, const QDateTime& datahoracoleta)
{
    SelecaoResumo s = daImportacao(idMaximoAnterior);
    s.idMaximoGravado = idMaximoGravado;
    s.idColetor = idColetor;
    s.datahoracoleta = datahoracoleta;
    return s;
}

SelecaoResumo SelecaoResumo::daColeta(const QDateTime& datahoracoleta)
{
    SelecaoResumo s;
    s.forma = Forma::Coleta;
    s.datahoracoleta = datahoracoleta;
    return s;
}

// Here fim is the last day wanted and is still included, so the stored limit is the day after: a
// period ending on the 10th keeps the 11th as diaFinal.
SelecaoResumo SelecaoResumo::doPeriodo(const QDate& inicio, const QDate& fim, OpcaoExibicao opcao, const FiltrosPeriodo& filtros)
{
    SelecaoResumo s;
    s.forma = Forma::Periodo;
    s.primeiroDia = inicio;
    s.diaFinal = fim.addDays(1);
    s.opcao = opcao;
    s.filtrosPeriodo = filtros;
    return s;
}

// Unlike doPeriodo, this takes diaFinal as already excluded and adds no day. Passing the last
// wanted day would lose that day's records.
SelecaoResumo SelecaoResumo::filtrada(const QDate& primeiroDia, const QDate& diaFinal, const FiltrosRevisao& filtros)
{
    SelecaoResumo s;
    s.forma = Forma::Filtros;
    s.primeiroDia = primeiroDia;
    s.diaFinal = diaFinal;
    s.filtros = filtros;
    return s;
}

// The inner case is needed because a plain max goes by text order: for rows 'E' and 'S' it would
// return 'S' and hide the rejection, while the flag is 1 here and gives 'E'. It must be used in a
// grouped query, over a column named statussap.
QString expressaoEstadoSap()
{
    return QStringLiteral("case when max(case when statussap = 'E' then 1 else 0 end) = 1 then 'E' else max(statussap) end");
}

// Every name must exist in the inner select of montarConsultaResumo, either from tbcoleta.* or as
// an alias, because the outer select is built from this list. The order is also that of the result
// columns, so code reading by position depends on it.
const QStringList& colunasDoResumo()
{
    static const QStringList colunas = {
        QStringLiteral("idcoleta"),          QStringLiteral("tipodecoleta"),   QStringLiteral("aprovado"),     QStringLiteral("datahora"),
        QStringLiteral("apontador"),         QStringLiteral("nomemotorista"),  QStringLiteral("nomeoperacao"), QStringLiteral("nomeveiculo"),
        QStringLiteral("nomeveiculocarga"),  QStringLiteral("nomediagrama"),   QStringLiteral("nomelocal"),    QStringLiteral("nometipoabastece"),
        QStringLiteral("nomecompartimento"), QStringLiteral("quantidade"),     QStringLiteral("hodometro"),    QStringLiteral("hodoinicial"),
        QStringLiteral("diferenca"),         QStringLiteral("tipomaterial"),   QStringLiteral("nometipooleo"), QStringLiteral("motivosap"),
        QStringLiteral("nomecoletor"),       QStringLiteral("consistenciaok"), QStringLiteral("statussap"),    QStringLiteral("ignorado"),
        QStringLiteral("tipocoleta"),        QStringLiteral("idveiculo"),      QStringLiteral("idmapa")};
    return colunas;
}

ConsultaResumo consultaOpcoesDoFiltro(DimensaoFiltro dimensao, const Dialeto& d, int idUnidade)
{
    const DescricaoDimensao& dim = Dimensoes[int(dimensao)];
    ConsultaResumo consulta;
    // When key and text are the same column it is selected once, so the result has one column for
    // codarg and two for the other dimensions. A reader must allow for both shapes.
    const QString colunas = dim.chave == dim.textoMostrado ? dim.chave : dim.chave + QLatin1Char(',') + dim.textoMostrado;
    consulta.sql = QStringLiteral("select %1 from %2%3 where idunidade = :idunidade").arg(colunas, dim.tabela, d.hintNolock());
    consulta.parametros.insert(QStringLiteral("idunidade"), idUnidade);
    // Bound to the query's own map, so that the values of the type list join idunidade there.
    Condicoes tipos(consulta.parametros);
    if (!dim.tipos.isEmpty()) {
        QVariantList valores;
        for (const QString& t : dim.tipos)
            valores << t;
        // For Motorista this adds "tipo in (:tipo_0,:tipo_1)" with MOTORISTA and OPERADOR;
        // dimensions without types keep only the unit condition.
        tipos.lista(QStringLiteral("tipo"), QStringLiteral("tipo"), valores);
        consulta.sql += QStringLiteral(" and ") + tipos.juntas();
    }
    consulta.sql += QStringLiteral(" order by ") + dim.textoMostrado;
    return consulta;
}

// Works in three steps: the form of the selection fills the conditions, the joins are written
// around them, and the texts are put together in SQL order. The unit condition is part of each
// form, and its value is bound once after the switch.
ConsultaResumo montarConsultaResumo(const SelecaoResumo& s, const Dialeto& d, int idUnidade)
{
    ConsultaResumo consulta;
    QVariantMap& p = consulta.parametros;
    // Both write to the same map, so a parameter name may be used by one of them only.
    Condicoes internas(p), externas(p);
    switch (s.forma) {
    case SelecaoResumo::Forma::Importacao:
        internas.adicionar(QStringLiteral("tbcoleta.idcoleta > :pidmaximacoleta"));
        p.insert(QStringLiteral("pidmaximacoleta"), s.idMaximoAnterior);
        // Zero counts as a real limit here; only a negative value means that no upper id was
        // given.
        if (s.idMaximoGravado >= 0) {
            internas.adicionar(QStringLiteral("tbcoleta.idcoleta <= :pidmaximagravada"));
            p.insert(QStringLiteral("pidmaximagravada"), s.idMaximoGravado);
        }
        if (s.idColetor > 0)
            internas.valor(QStringLiteral("tbcoleta.idcoletor"), QStringLiteral("pidcoletor"), s.idColetor);
        if (s.datahoracoleta.isValid())
            internas.valor(QStringLiteral("tbcoleta.datahoracoleta"), QStringLiteral("pdatahoracoleta"), s.datahoracoleta);
        internas.adicionar(QStringLiteral("tbcoleta.idunidade = :pidunidade"));
        internas.adicionar(NaoIgnorado.arg(QStringLiteral("tbcoleta.")));
        break;
    case SelecaoResumo::Forma::Coleta:
        internas.valor(QStringLiteral("tbcoleta.datahoracoleta"), QStringLiteral("pdatahoracoleta"), s.datahoracoleta);
        internas.adicionar(QStringLiteral("tbcoleta.idunidade = :pidunidade"));
        internas.adicionar(NaoIgnorado.arg(QStringLiteral("tbcoleta.")));
        break;
    case SelecaoResumo::Forma::Periodo:
        internas.adicionar(QStringLiteral("tbcoleta.idunidade = :pidunidade"));
        condicoesDoPeriodo(s, internas, externas);
        break;
    // This form adds no condition on ignorado, so ignored records are listed along with the
    // others.
    case SelecaoResumo::Forma::Filtros:
        internas.periodo(QStringLiteral("tbcoleta.datahora"), s.primeiroDia, s.diaFinal);
        internas.adicionar(QStringLiteral("tbcoleta.idunidade = :pidunidade"));
        // The index picks the column and also makes the parameter prefix: two keys chosen for
        // dimension 2 give "idmotorista in (:filtro2_0,:filtro2_1)". Dimensions that share a
        // source table therefore never share a parameter.
        for (int i = 0; i < QuantidadeDimensoes; ++i)
            if (!s.filtros[i].isEmpty())
                externas.lista(Dimensoes[i].colunaResumo, QStringLiteral("filtro%1").arg(i), s.filtros[i]);
        break;
    }
    p.insert(QStringLiteral("pidunidade"), idUnidade);
    // Narrows whichever form was chosen instead of replacing it, so a corrected record that no
    // longer fits the selection gives no row. One bound value serves both comparisons.
    if (s.registroCorrigido > 0) {
        internas.adicionar(QStringLiteral("(tbcoleta.idcoleta = :pcorrigido or tbcoleta.idit = :pcorrigido)"));
        p.insert(QStringLiteral("pcorrigido"), s.registroCorrigido);
    }

    const QString nl = d.hintNolock();
    // Controls three places that must agree: the alias in the inner select, the column in the
    // outer one and the join to tbocorrencia. Any one without the others would leave an unknown
    // column or an unused join.
    const bool comOcorrencia = s.forma == SelecaoResumo::Forma::Coleta;
    // Master rows are joined on their key and the record's unit, so a
    // record with broken references still shows, with empty names.
    const auto porUnidade = [&](const char* tabela, const char* apelido, const char* chave, const char* colunaDoRegistro) {
        return QStringLiteral("left join %1 %2%5 on %2.%3 = tbcoleta.%4 and %2.idunidade = tbcoleta.idunidade\n")
            .arg(QLatin1String(tabela), QLatin1String(apelido), QLatin1String(chave), QLatin1String(colunaDoRegistro), nl);
    };
    // Only what the list shows leaves the server: a season of records is
    // read in a fraction of the time every column of tbcoleta would take.
    QStringList saida;
    // The prefix is required because achados also has idcoleta and quantidade. The digits take the
    // name datahora in the result, while the real column stays available to the final ordering.
    for (const QString& coluna : colunasDoResumo())
        saida << (coluna == QLatin1String("datahora") ? QStringLiteral("resumo.datahoradigitos as datahora") : QStringLiteral("resumo.") + coluna);
    if (comOcorrencia)
        saida << QStringLiteral("resumo.nomeocorrencia");
    // All six texts go in with one arg call, so a percent sign inside an inserted text isn't taken
    // for a placeholder. The case expressions choose the staging alias by record type and give
    // null for types other than FT, AB and HM. For FT the difference is this reading less the
    // shift start's: 1250 and 1200 give 50. A new alias must not repeat a column name of tbcoleta,
    // or references to it from outside become ambiguous.
    QString sql =
        QStringLiteral(
            "select %5, coalesce(achados.quantidade, 0) as qtdeinconsistencias from (\n"
            "select tbcoleta.*,\n"
            " case tbcoleta.tipocoleta when 'FT' then hp.statussap when 'AB' then cc.statussap when 'HM' then hm.statussap end as statussap,\n"
            " case tbcoleta.tipocoleta when 'FT' then hp.motivo when 'AB' then cc.motivo when 'HM' then hm.motivo end as motivosap,\n"
            " ap.nome as apontador, ap.tipo as tipo, tbmapa.descricao as tipodecoleta, tm.descricao as tipomaterial,\n"
            " lo.nomelocal, op.descricao as nomeoperacao, dg.codarg as nomediagrama, cp.nomecompartimento,\n"
            " ta.descricao as nometipoabastece, tol.descricao as nometipooleo, co.descricao as nomecoletor,\n"
            " ve.nomeveiculo, vc.nomeveiculo as nomeveiculocarga, mo.nome as nomemotorista, ini.hodometro as hodoinicial,\n"
            " case when tbcoleta.tipocoleta = 'FT' then %1 - %2 end as diferenca%3,\n"
            " %6 as datahoradigitos\n"
            "from tbcoleta%4\n")
            .arg(d.inteiroDoTexto(QStringLiteral("tbcoleta.hodometro")), d.inteiroDoTexto(QStringLiteral("ini.hodometro")),
                 comOcorrencia ? QStringLiteral(",\n tbocorrencia.descricao as nomeocorrencia") : QString(), nl, saida.join(QStringLiteral(", ")),
                 d.dataHoraEmDigitos(QStringLiteral("tbcoleta.datahora")));
    // One table under two aliases, since the record refers to a person in two roles. These joins
    // and the vehicle ones match on the id alone, without the unit, so one row per record relies
    // on those ids being unique in their tables.
    sql += QStringLiteral("left join tbapontador ap%1 on ap.idapontador = tbcoleta.idapontador\n").arg(nl);
    sql += QStringLiteral("left join tbapontador mo%1 on mo.idapontador = tbcoleta.idmotorista\n").arg(nl);
    sql += porUnidade("tbmapa", "tbmapa", "idmapa", "idmapa");
    sql += porUnidade("tbtipomaterial", "tm", "idtipomaterial", "idtipomaterial");
    sql += porUnidade("tblocaloperacao", "lo", "idlocal", "idlocal");
    sql += porUnidade("tboperacao", "op", "idoperacao", "idoperacao");
    sql += porUnidade("tbdiagrama", "dg", "codarg", "codarg");
    sql += porUnidade("tbcompartimento", "cp", "idcompartimento", "idcompartimento");
    // The key has a different name on each side: idabastece in the table, idtipoabastece in the
    // record.
    sql += porUnidade("tbtipoabastece", "ta", "idabastece", "idtipoabastece");
    sql += porUnidade("tbtipooleo", "tol", "idtipooleo", "idtipooleo");
    sql += porUnidade("tbcoletor", "co", "idcoletor", "idcoletor");
    sql += QStringLiteral("left join tbveiculo ve%1 on ve.idveiculo = tbcoleta.idveiculo\n").arg(nl);
    sql += QStringLiteral("left join tbveiculo vc%1 on vc.idveiculo = tbcoleta.idveiculocarga\n").arg(nl);
    // Joins the record to the one its idit names, whose reading becomes hodoinicial and is
    // subtracted for diferenca.
    sql += QStringLiteral("left join tbcoleta ini%1 on ini.idcoleta = tbcoleta.idit\n").arg(nl);
    // The aliases hp, cc and hm and their type codes must match the case expressions of the inner
    // select; a new staging table needs a change in both places.
    sql += estadoDaPreparacao(QStringLiteral("tbhproducao"), QStringLiteral("hp"), QStringLiteral("FT"), nl);
    sql += estadoDaPreparacao(QStringLiteral("tbccombustivel"), QStringLiteral("cc"), QStringLiteral("AB"), nl);
    sql += estadoDaPreparacao(QStringLiteral("tbhmecanica"), QStringLiteral("hm"), QStringLiteral("HM"), nl);
    if (comOcorrencia)
        sql += QStringLiteral("left join tbocorrencia%1 on tbocorrencia.idocorrencia = tbcoleta.idocorrencia"
                              " and tbocorrencia.idunidade = tbcoleta.idunidade\n")
                   .arg(nl);
    // Must come after the last inner join and before the bracket that closes the summary.
    sql += internas.where();
    // Findings are counted per record before joining, so several findings don't repeat a row. A
    // record without any has no match here, and the coalesce in the select list shows 0.
    sql += QStringLiteral(") resumo\n"
                          "left join (select idcoleta, count(*) as quantidade from tbconsistencia%1 group by idcoleta) achados"
                          " on achados.idcoleta = resumo.idcoleta\n")
               .arg(nl);
    sql += externas.where();
    // The id settles equal times, so the order is the same on each run.
    sql += QStringLiteral("order by resumo.datahora, resumo.idcoleta");
    consulta.sql = sql;
    return consulta;
}

} // namespace quarvo
