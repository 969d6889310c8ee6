/*
 * Declares the printable registration reports and finds them by name or action. Each builder turns
 * the session into SQL, parameters and columns, and runs nothing itself. relatoriosDeCadastro
 * gathers the builders in one fixed list, with the plain code-and-description ones generated from
 * a table, and relatorioDeCadastro searches that list. Field, group and key names in a definition
 * must match the column names or aliases its query returns.
 */
#include "core/report/registration_reports.h"

#include "core/parser/data_origin.h"
#include "core/session.h"

namespace quarvo {

namespace {

// The key must equal the :idunidade placeholder in the queries, without the colon.
QVariantMap daUnidade(const SessaoAtual& s)
{
    return {{QStringLiteral("idunidade"), s.IdUnidade}};
}

ColunaRelatorio coluna(const char* titulo, const char* campo, double largura, Qt::Alignment alinhamento = Qt::AlignLeft)
{
    return {QString::fromUtf8(titulo), QString::fromLatin1(campo), largura, alinhamento, {}};
}

DefinicaoRelatorio apontadores(const SessaoAtual& s)
{
    DefinicaoRelatorio d;
    d.titulo = QStringLiteral("Relatório de Apontadores");
    // Sorting by tipo first keeps each group's rows together, as d.grupo works on that field;
    // names are then in order within a group.
    d.consulta =
        QStringLiteral("select idapontador, nome, tipo from tbapontador %1 where idunidade = :idunidade order by tipo, nome").arg(s.HintNolock);
    d.parametros = daUnidade(s);
    d.colunas = {coluna("Código", "idapontador", 40), coluna("Nome", "nome", 150)};
    d.grupo = GrupoRelatorio{QStringLiteral("tipo"), 12};
    d.alternarFundo = false;
    return d;
}

// The query has no unit filter, so no parameter is bound and the list covers the cost objects of
// every unit. codkelv is the number the import resolves to codarg.
DefinicaoRelatorio objetosDeCusto(const SessaoAtual& s)
{
    DefinicaoRelatorio d;
    d.titulo = QStringLiteral("Objeto de custo");
    d.consulta = QStringLiteral("select codarg, descricao, codkelv from tbdiagrama %1 order by descricao").arg(s.HintNolock);
    d.colunas = {coluna("Código", "codarg", 45), coluna("Descrição", "descricao", 95),
                 coluna("Código a digitar no relógio", "codkelv", 50, Qt::AlignHCenter)};
    return d;
}

DefinicaoRelatorio coletores(const SessaoAtual& s)
{
    DefinicaoRelatorio d;
    d.titulo = QStringLiteral("Coletores");
    d.consulta = QStringLiteral("select idcoletor, descricao from tbcoletor %1 where idunidade = :idunidade order by descricao").arg(s.HintNolock);
    d.parametros = daUnidade(s);
    d.colunas = {coluna("ID Coletor", "idcoletor", 30), coluna("Descrição", "descricao", 160)};
    SubDetalheRelatorio responsaveis;
    // One query brings the people of all the unit's collectors, and chave and chaveSub tie each
    // row to its collector. The join to tbcoletor applies the unit filter, and %1 puts the hint on
    // all three tables.
    responsaveis.consulta = QStringLiteral("select r.idcoletor, r.idapontador, a.nome from tbresponsavel r %1 "
                                           "inner join tbapontador a %1 on a.idapontador = r.idapontador "
                                           "inner join tbcoletor c %1 on c.idcoletor = r.idcoletor and c.idunidade = :idunidade "
                                           "order by a.nome")
                                .arg(s.HintNolock);
    responsaveis.chave = QStringLiteral("idcoletor");
    responsaveis.chaveSub = QStringLiteral("idcoletor");
    responsaveis.rotulo = QStringLiteral("Responsáveis:");
    responsaveis.colunas = {coluna("Código", "idapontador", 30), coluna("Nome", "nome", 150)};
    d.subDetalhe = responsaveis;
    d.resumo = QStringLiteral("Coletores: ");
    return d;
}

// The code-and-description reports: identifiers from this table only.
struct CodigoEDescricao {
    const char* nome;
    const char* acao;
    const char* titulo;
    // tabela, codigo and descricao become part of the SQL text, since a bound parameter cannot
    // stand for a table or column name; they must stay fixed literals.
    const char* tabela;
    const char* codigo;
    const char* descricao;
};

// A new row here is enough to add a report. The array lives for the whole program, which the
// stored builders rely on because they keep references to its rows.
const CodigoEDescricao CodigosEDescricoes[] = {
    {"operacoes", "acRelCadOperacao", "Operação", "tboperacao", "idoperacao", "descricao"},
    {"tipos-de-material", "acRelCadTipoMaterial", "Tipo de material", "tbtipomaterial", "idtipomaterial", "descricao"},
    {"locais", "acRelCadLocalOperacao", "Local de operação", "tblocaloperacao", "idlocal", "nomelocal"},
    {"compartimentos", "acRelCadCompartimento", "Compartimentos", "tbcompartimento", "idcompartimento", "nomecompartimento"},
    {"tipos-de-abastecimento", "acRelCadTipoAbastecimento", "Tipo de abastecimento", "tbtipoabastece", "idabastece", "descricao"},
    {"tipos-de-veiculo", "acRelCadTipoVeiculo", "Tipos de veículos", "tbtipoveiculo", "idtipoveiculo", "descricao"},
    {"tipos-de-oleo", "acRelCadTipoOleo", "Tipos de óleos", "tbtipooleo", "idtipooleo", "descricao"},
    {"ocorrencias", "acRelCadOcorrencias", "Ocorrências", "tbocorrencia", "idocorrencia", "descricao"},
};

DefinicaoRelatorio codigoEDescricao(const CodigoEDescricao& c, const SessaoAtual& s)
{
    DefinicaoRelatorio d;
    d.titulo = QString::fromUtf8(c.titulo);
    // For "locais" this selects idlocal and nomelocal from tblocaloperacao, ordered by nomelocal.
    // %2 is used twice, so the description column is both shown and sorted by.
    d.consulta = QStringLiteral("select %1, %2 from %3 %4 where idunidade = :idunidade order by %2")
                     .arg(QLatin1String(c.codigo), QLatin1String(c.descricao), QLatin1String(c.tabela), s.HintNolock);
    d.parametros = daUnidade(s);
    d.colunas = {coluna("Código", c.codigo, 30), coluna("Descrição", c.descricao, 160)};
    return d;
}

DefinicaoRelatorio veiculos(const SessaoAtual& s)
{
    DefinicaoRelatorio d;
    d.titulo = QStringLiteral("Veículos");
    // The left join keeps vehicles whose type is missing; their nometipoveiculo is null. The
    // aliases matter, because the columns and the group refer to them.
    d.consulta = QStringLiteral("select v.codigo, v.idveiculo, v.nomeveiculo, v.formapropriedade as nomeformapropriedade, "
                                "t.descricao as nometipoveiculo from tbveiculo v %1 "
                                "left join tbtipoveiculo t %1 on t.idtipoveiculo = v.idtipoveiculo "
                                "where v.idunidade = :idunidade order by t.descricao, v.nomeveiculo")
                     .arg(s.HintNolock);
    d.parametros = daUnidade(s);
    ColunaRelatorio identificador = coluna("Identificador", "idveiculo", 45);
    // char(12) comes back padded by some servers.
    identificador.formatar = [](const QVariant& v) { return QStringLiteral("[  %1  ]").arg(v.toString().trimmed()); };
    ColunaRelatorio propriedade = coluna("Tipo de propriedade", "nomeformapropriedade", 45);
    // Any code other than EP or CT, null included, prints blank.
    propriedade.formatar = [](const QVariant& v) {
        const QString forma = v.toString();
        return forma == QLatin1String("EP") ? QStringLiteral("Equipamento próprio")
            : forma == QLatin1String("CT")  ? QStringLiteral("Carreteiro")
                                            : QString();
    };
    d.colunas = {coluna("Código", "codigo", 25), identificador, coluna("Descrição", "nomeveiculo", 75), propriedade};
    d.grupo = GrupoRelatorio{QStringLiteral("nometipoveiculo"), 10};
    return d;
}

DefinicaoRelatorio mapas(const SessaoAtual& s)
{
    DefinicaoRelatorio d;
    d.titulo = QStringLiteral("Mapas");
    d.consulta = QStringLiteral("select idmapa, descricao, tipomapa from tbmapa %1 where idunidade = :idunidade order by idmapa").arg(s.HintNolock);
    d.parametros = daUnidade(s);
    d.colunas = {coluna("Nº Mapa", "idmapa", 25), coluna("Descrição", "descricao", 125), coluna("Tipo", "tipomapa", 40)};
    SubDetalheRelatorio itens;
    // The items come in one query for all the unit's maps, ordered by step, and are matched to
    // their map by idmapa.
    itens.consulta = QStringLiteral("select idmapa, ordem, origemcoletor, mensagem, origemdados from tbmapaaponta %1 "
                                    "where idunidade = :idunidade order by ordem")
                         .arg(s.HintNolock);
    itens.chave = QStringLiteral("idmapa");
    itens.chaveSub = QStringLiteral("idmapa");
    itens.titulosEmNegrito = true;
    ColunaRelatorio origemColetor = coluna("Origem Coletor", "origemcoletor", 35);
    // A null origin becomes an empty text here and so prints "Teclado".
    origemColetor.formatar = [](const QVariant& v) { return nomeOrigemColetor(v.toString()); };
    ColunaRelatorio origemDados = coluna("Origem dos dados", "origemdados", 60);
    // Null is tested first because toInt would turn it into 0, which is the code of "Valor".
    origemDados.formatar = [](const QVariant& v) { return v.isNull() ? QString() : nomeOrigemDados(v.toInt()); };
    itens.colunas = {coluna("Ordem", "ordem", 20), origemColetor, coluna("Mensagem", "mensagem", 35), origemDados};
    d.subDetalhe = itens;
    return d;
}

} // namespace

const QList<RelatorioDeCadastro>& relatoriosDeCadastro()
{
    // Built on the first call and not changed afterwards, so pointers to its elements stay valid.
    static const QList<RelatorioDeCadastro> todos = [] {
        QList<RelatorioDeCadastro> r = {
            {QStringLiteral("apontadores"), QStringLiteral("acRelCadApontadores"), false, apontadores},
            {QStringLiteral("objetos-de-custo"), QStringLiteral("acRelCadDiagramadeRede"), false, objetosDeCusto},
            {QStringLiteral("coletores"), QStringLiteral("acRelCadColetores"), false, coletores},
        };
        // c refers to the array element itself, not a loop copy, so the captured reference
        // outlives the loop.
        for (const CodigoEDescricao& c : CodigosEDescricoes)
            r.append({QString::fromLatin1(c.nome), QString::fromLatin1(c.acao), true, [&c](const SessaoAtual& s) { return codigoEDescricao(c, s); }});
        r.append({QStringLiteral("veiculos"), QStringLiteral("acRelCadVeiculos"), false, veiculos});
        r.append({QStringLiteral("mapas"), QStringLiteral("acRelCadMapasMapeamento"), false, mapas});
        return r;
    }();
    return todos;
}

// Exact, case-sensitive match on either key: "mapas" and "acRelCadMapasMapeamento" return the same
// entry. An unknown text gives nullptr, so the caller must test the result.
const RelatorioDeCadastro* relatorioDeCadastro(const QString& nomeOuAcao)
{
    for (const RelatorioDeCadastro& r : relatoriosDeCadastro())
        if (r.nome == nomeOuAcao || r.acao == nomeOuAcao)
            return &r;
    return nullptr;
}

} // namespace quarvo
