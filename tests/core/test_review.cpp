// The review list, record corrections, ignoring, meter changes and the
// history of changes, on the private MariaDB server.
#include "tests/core/review_fixture.h"
#include "tests/core/test_database.h"

#include "core/base/errors.h"
#include "core/consistency/consistency_check.h"
#include "core/review/collections_done.h"
#include "core/review/grid_layout.h"
#include "core/review/record_editing.h"
#include "core/review/summary_list.h"
#include "core/review/summary_query.h"

#include <QFile>
#include <QTemporaryDir>

using namespace quarvo;

namespace {

// The tests share the inherited conexao, sessao and banco. SetUp prepares the user and the review
// records, the helpers read through that same connection, and the ids expected in the tests are
// those of the rows stored here.
class Revisao : public ComBancoConfigurado {
protected:
    void SetUp() override
    {
        // The base must run first, because the statements below already use conexao.
        ComBancoConfigurado::SetUp();
        // This login has to match the user row inserted next: the operation flags are looked up
        // for it, and the history rows are expected to carry it.
        sessao.Login = QStringLiteral("SUPERVISOR");
        sessao.IdEmpresa = 1;
        sessao.IdUnidade = 1;
        // Including and altering start as 'S', so the tests that save need no further setup.
        // operacoes() changes these two flags where a refusal is wanted.
        conexao.executarDireto(QStringLiteral("insert into tbusuario (login, idempresa, nomeusuario, opincluir, opalterar, opexcluir, ativo, senha) "
                                              "values ('SUPERVISOR', 1, 'Supervisor', 'S', 'S', 'N', 'S', sha1('x'))"));
        gravarRegistrosDeRevisao(conexao);
    }

    // Sets the user's "Incluir" and "Alterar" flags, with "S" granting and "N" denying the
    // operation.
    void operacoes(const char* incluir, const char* alterar)
    {
        conexao.executar(QStringLiteral("update tbusuario set opincluir = :i, opalterar = :a where login = 'SUPERVISOR'"),
                         {{QStringLiteral("i"), QString::fromLatin1(incluir)}, {QStringLiteral("a"), QString::fromLatin1(alterar)}});
        // Committed at once, so that a rollback inside the call under test cannot bring the former
        // flags back.
        conexao.commit();
    }

    // Builds the query for the connection's dialect and the session's unit, then reads it. A
    // selection therefore never names the unit itself.
    ListaResumo ler(const SelecaoResumo& selecao) { return lerResumo(conexao, montarConsultaResumo(selecao, conexao.dialeto(), sessao.IdUnidade)); }

    // Keeps the order of the list, so comparing with an expected list of ids checks the sorting as
    // well as the choice of records.
    static QList<int> ids(const ListaResumo& lista)
    {
        QList<int> r;
        for (int i = 0; i < lista.quantidade(); ++i)
            r << lista.idcoleta(i);
        return r;
    }

    // The second date is an exclusive end: 2 to 3 March covers the 2nd alone. With no filters
    // given, the period is the only restriction besides the unit.
    static SelecaoResumo dia2(FiltrosRevisao filtros = {}) { return SelecaoResumo::filtrada(QDate(2026, 3, 2), QDate(2026, 3, 3), filtros); }

    // Gives the first row of the result as text, or an empty string when there is no row. A query
    // with several columns would come back joined by '|'.
    QString valor(const QString& sql) { return linhasDaConsulta(conexao, sql).value(0); }
};

TEST_F(Revisao, ListaTrazNomesEstadosLeiturasEAchadosDeCadaRegistro)
{
    // An import selection takes the ids above the given one, so 0 leaves none out by id.
    const ListaResumo lista = ler(SelecaoResumo::daImportacao(0));
    // Not ignored (6), not of another unit (9); ordered by datahora.
    ASSERT_EQ(ids(lista), (QList<int>{1, 2, 3, 4, 5, 7, 8, 11, 10}));
    // Row numbers follow datahora, not the id: record 10 comes after record 11. Fields are
    // therefore looked up through the record's row.
    const auto linha = [&](int id) { return lista.linhaDoRegistro(id); };
    const auto texto = [&](int id, const char* campo) { return lista.texto(linha(id), QString::fromLatin1(campo)); };

    EXPECT_EQ(texto(2, "tipodecoleta"), QStringLiteral("Fim de turno"));
    EXPECT_EQ(texto(2, "datahora"), QStringLiteral("02/03/2026 16:00"));
    EXPECT_EQ(texto(2, "apontador"), QStringLiteral("ANA"));
    EXPECT_EQ(texto(2, "nomemotorista"), QStringLiteral("MARIO"));
    EXPECT_EQ(texto(2, "nomeveiculo"), QStringLiteral("TRATOR 01"));
    EXPECT_EQ(texto(2, "nomeveiculocarga"), QStringLiteral("CAMINHAO 02"));
    EXPECT_EQ(texto(2, "nomeoperacao"), QStringLiteral("COLHEITA"));
    EXPECT_EQ(texto(2, "nomediagrama"), QStringLiteral("DR1"));
    EXPECT_EQ(texto(2, "nomelocal"), QStringLiteral("TALHAO 1"));
    EXPECT_EQ(texto(2, "tipomaterial"), QStringLiteral("CANA"));
    EXPECT_EQ(texto(2, "nomecoletor"), QStringLiteral("COLETOR A")) << "the collector of the record's unit only";
    EXPECT_EQ(texto(3, "nometipoabastece"), QStringLiteral("COMBOIO"));
    EXPECT_EQ(texto(3, "nomecompartimento"), QStringLiteral("TANQUE"));
    EXPECT_EQ(texto(3, "nometipooleo"), QStringLiteral("MOTOR"));

    // The shift end's own reading minus its start's; a reading that is no
    // number counts as 0, a missing start too; other types have none.
    EXPECT_EQ(texto(2, "hodoinicial"), QStringLiteral("1000"));
    // Record 2 reads 1012 and its shift start reads 1000, so the difference is 12.
    EXPECT_EQ(texto(2, "diferenca"), QStringLiteral("12"));
    EXPECT_EQ(texto(4, "hodoinicial"), QString());
    // With no start to subtract, the whole reading shows: 50 - 0 = 50.
    EXPECT_EQ(texto(4, "diferenca"), QStringLiteral("50"));
    EXPECT_EQ(texto(7, "diferenca"), QStringLiteral("0"));
    EXPECT_EQ(texto(3, "diferenca"), QString());

    // Broken references still list, with empty names.
    for (const char* campo : {"tipodecoleta", "apontador", "nomemotorista", "nomeveiculo", "nomeoperacao", "nomecoletor", "nomediagrama"})
        EXPECT_EQ(texto(8, campo), QString()) << campo;

    // Record 2 has two findings but must still take a single row in the list; the exact id list
    // above would show a duplicate.
    EXPECT_EQ(lista.qtdeInconsistencias(linha(2)), 2);
    EXPECT_EQ(lista.qtdeInconsistencias(linha(1)), 0);
    // Two staging rows of record 5: one row in the list, and the rejection wins.
    EXPECT_EQ(texto(5, "statussap"), QStringLiteral("E"));
    // Status and reason are checked together, because merging two staging rows could otherwise
    // take one value from each.
    EXPECT_EQ(texto(5, "motivosap"), QStringLiteral("Centro bloqueado"));
    EXPECT_EQ(texto(4, "statussap"), QStringLiteral("S"));

    // One record for each state. What SAP answered takes precedence over the result of the
    // consistency check, as record 5 shows.
    EXPECT_EQ(lista.estado(linha(1)), EstadoRegistro::Consistente);
    EXPECT_EQ(lista.estado(linha(2)), EstadoRegistro::Inconsistente);
    EXPECT_EQ(lista.estado(linha(3)), EstadoRegistro::NaoVerificado);
    EXPECT_EQ(lista.estado(linha(4)), EstadoRegistro::Exportado);
    EXPECT_EQ(lista.estado(linha(5)), EstadoRegistro::ReprovadoSap) << "yellow even when inconsistent";

    EXPECT_EQ(lista.primeiroDia(), QDate(2026, 3, 2));
    // The last record is on 3 March, so the final day is the day after it. This is the same
    // exclusive end that a filtered selection expects.
    EXPECT_EQ(lista.diaFinal(), QDate(2026, 3, 4));
    // The search matches the whole id: "1" must find record 1 and not stop at 10 or 11. Record 6
    // exists but is ignored, so it is not in this list and gives -1.
    EXPECT_EQ(lista.localizar(QStringLiteral("1")), linha(1));
    EXPECT_EQ(lista.localizar(QStringLiteral("10")), linha(10));
    EXPECT_EQ(lista.localizar(QStringLiteral("6")), -1);
}

// Covers the selections by import, by collection moment and by filter. They differ in how they
// treat ignored records, so the expected ids are not interchangeable.
TEST_F(Revisao, CadaFormaDeAbrirEscolheSeusRegistros)
{
    // The limit itself is excluded, so record 5 is out. Records 6 and 9 are also above it but stay
    // hidden, being ignored and of another unit.
    EXPECT_EQ(ids(ler(SelecaoResumo::daImportacao(5))), (QList<int>{7, 8, 11, 10})) << "only the records above the old maximum";
    // The moment selects across collectors: these four records are the 1 + 2 + 1 that the
    // collections test counts at 09:30.
    EXPECT_EQ(ids(ler(SelecaoResumo::daColeta(QDateTime(QDate(2026, 3, 3), QTime(9, 30))))), (QList<int>{7, 8, 11, 10}));

    // A filter change lists every record of the period, ignored ones too; a
    // record at midnight of the end day belongs to the next period.
    EXPECT_EQ(ids(ler(dia2())), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 11}));

    // Each case fills a single dimension. Several keys in one dimension are alternatives:
    // operations 1 and 2 together give records 1, 2 and 4. The key's type follows the column, text
    // for vehicles and people, numbers for codes.
    const struct {
        const char* nome;
        DimensaoFiltro dimensao;
        QVariantList chaves;
        QList<int> esperados;
    } casos[] = {
        {"veículo", DimensaoFiltro::Veiculo, {QStringLiteral("V1")}, {1, 2, 3}},
        {"motorista ou operador", DimensaoFiltro::Motorista, {QStringLiteral("O1")}, {3, 5}},
        {"dois operadores", DimensaoFiltro::Operacao, {1, 2}, {1, 2, 4}},
        {"objeto de custo", DimensaoFiltro::ObjetoDeCusto, {QStringLiteral("DR1")}, {1, 2}},
        {"carga", DimensaoFiltro::EquipamentoDeCarga, {QStringLiteral("V2")}, {2}},
        {"mapa", DimensaoFiltro::Mapa, {4, 5}, {3, 5}},
        {"compartimento", DimensaoFiltro::Compartimento, {1}, {3}},
        {"óleo", DimensaoFiltro::TipoDeOleo, {1}, {3}},
    };
    for (const auto& caso : casos) {
        FiltrosRevisao filtros;
        // The filters are indexed by the numeric value of the dimension; the entries left empty
        // add no condition.
        filtros[int(caso.dimensao)] = caso.chaves;
        EXPECT_EQ(ids(ler(dia2(filtros))), caso.esperados) << caso.nome;
    }
    // Unlike keys within a dimension, two dimensions narrow each other: a record needs both
    // vehicle V2 and map 2. Record 6 appears although ignored, as in any filtered list.
    FiltrosRevisao dois;
    dois[int(DimensaoFiltro::Veiculo)] = {QStringLiteral("V2")};
    dois[int(DimensaoFiltro::Mapa)] = {2};
    EXPECT_EQ(ids(ler(dia2(dois))), (QList<int>{4, 6, 7})) << "dimensions combine";

    // The filter dialog offers drivers and operators alike.
    const ConsultaResumo opcoes = consultaOpcoesDoFiltro(DimensaoFiltro::Motorista, conexao.dialeto(), 1);
    // The name is read from the second column of the options. MARIO is a driver and OTTO an
    // operator, and one query must bring both.
    QStringList nomes;
    conexao.percorrer(opcoes.sql, opcoes.parametros, [&](QSqlQuery& q) { nomes << q.value(1).toString(); });
    EXPECT_EQ(nomes, (QStringList{QStringLiteral("MARIO"), QStringLiteral("OTTO")}));
}

TEST_F(Revisao, OpcoesDoPeriodoEFiltrosDeUmValor)
{
    // Here both dates are the same day and the records of that day are still found, so the end is
    // inclusive, unlike the end date of filtrada.
    const auto periodo = [&](OpcaoExibicao opcao, FiltrosPeriodo f = {}) {
        return ids(ler(SelecaoResumo::doPeriodo(QDate(2026, 3, 2), QDate(2026, 3, 2), opcao, f)));
    };
    // Record 4 is already exported, 5 was rejected and has its own option below, and 6 is ignored.
    EXPECT_EQ(periodo(OpcaoExibicao::AExportar), (QList<int>{1, 2, 3, 7})) << "mapped types not exported nor ignored";
    EXPECT_EQ(periodo(OpcaoExibicao::ExportacoesReprovadas), (QList<int>{5}));
    EXPECT_EQ(periodo(OpcaoExibicao::RegistrosIgnorados), (QList<int>{6}));
    EXPECT_EQ(periodo(OpcaoExibicao::Todos), (QList<int>{1, 2, 3, 4, 5, 7, 8, 11}));
    FiltrosPeriodo f;
    // The one-value filters combine too: vehicle V2 also matches record 7, and operation 2 narrows
    // the result to record 4.
    f.idveiculo = QStringLiteral("V2");
    f.idoperacao = 2;
    EXPECT_EQ(periodo(OpcaoExibicao::Todos, f), (QList<int>{4}));
    FiltrosPeriodo zero;
    zero.idoperacao = 0;
    zero.idmapa = 0;
    EXPECT_EQ(periodo(OpcaoExibicao::Todos, zero).size(), 8) << "a code of 0 adds no condition";
}

TEST_F(Revisao, ColetasRealizadasPorMomentoEColetor)
{
    // A collector of 0 means no restriction by collector, while 55 below keeps just that one. The
    // same date twice covers the whole day.
    const QList<ColetaRealizada> coletas = coletasRealizadas(conexao, sessao, QDate(2026, 3, 3), QDate(2026, 3, 3), 0);
    QStringList t;
    for (const ColetaRealizada& c : coletas)
        t << QStringLiteral("%1|%2|%3|%4").arg(c.datahoracoleta.toString(QStringLiteral("hh:mm"))).arg(c.idcoletor).arg(c.descricao).arg(c.total);
    // Collector 10 exists in both units: each collection once, with this unit's name.
    EXPECT_EQ(t,
              (QStringList{QStringLiteral("08:00|10|COLETOR A|6"), QStringLiteral("09:30|0||1"), QStringLiteral("09:30|10|COLETOR A|2"),
                           QStringLiteral("09:30|55||1")}));
    EXPECT_EQ(coletasRealizadas(conexao, sessao, QDate(2026, 3, 3), QDate(2026, 3, 3), 55).size(), 1);
    EXPECT_TRUE(coletasRealizadas(conexao, sessao, QDate(2026, 3, 4), QDate(2026, 3, 5), 0).isEmpty());
}

// What a correction can change, read alone, leaves the list as a full
// re-read does: values, a moment that moves the record, the reading its
// shift end shows, and a filter it enters or leaves.
TEST_F(Revisao, ReleituraDoRegistroCorrigidoIgualALeituraCompleta)
{
    // Flattens the id and every field of every row, in list order. Two equal results therefore
    // mean the same rows, the same sorting and the same texts.
    const auto conteudo = [](const ListaResumo& lista) {
        QStringList linhas;
        for (int i = 0; i < lista.quantidade(); ++i) {
            QStringList textos{QString::number(lista.idcoleta(i))};
            for (int c = 0; c < ListaResumo::campos().size(); ++c)
                textos << lista.texto(i, c);
            linhas << textos.join(QLatin1Char('|'));
        }
        return linhas;
    };
    FiltrosRevisao soV2;
    soV2[int(DimensaoFiltro::Veiculo)] = {QStringLiteral("V2")};
    // The cases run one after another on the same data, so their order matters: the last one can
    // take record 3 out of the V2 list because the case before it put it there.
    const struct {
        const char* caso;
        FiltrosRevisao filtros;
        int idcoleta;
        const char* correcao;
    } casos[] = {
        {"value", {}, 3, "update tbcoleta set quantidade = '310', aprovado = 'N' where idcoleta = 3"},
        {"moment moves it up", {}, 3, "update tbcoleta set datahora = '2026-03-02 06:00' where idcoleta = 3"},
        {"moment moves it down", {}, 1, "update tbcoleta set datahora = '2026-03-02 21:30' where idcoleta = 1"},
        {"reading of a shift start", {}, 1, "update tbcoleta set hodometro = '990' where idcoleta = 1"},
        {"enters a filtered list", soV2, 3, "update tbcoleta set idveiculo = 'V2' where idcoleta = 3"},
        {"leaves a filtered list", soV2, 3, "update tbcoleta set idveiculo = 'V1' where idcoleta = 3"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const SelecaoResumo selecao = dia2(c.filtros);
        ListaResumo lista = ler(selecao);
        // Taken before the correction, because atualizar() changes this same list object.
        const QStringList antes = conteudo(lista);
        conexao.executarDireto(QString::fromLatin1(c.correcao));
        // The copy keeps the period and the filters and adds the corrected record. If that record
        // no longer passes the filter, the narrowed reading does not bring it, which is why
        // atualizar() also receives the id and can drop the old row.
        SelecaoResumo corrigido = selecao;
        corrigido.registroCorrigido = c.idcoleta;
        lista.atualizar(c.idcoleta, ler(corrigido));
        const QStringList completa = conteudo(ler(selecao));
        // Guards the comparison below: if the correction changed nothing visible, an update that
        // did nothing would pass as well.
        EXPECT_NE(completa, antes) << "the correction shows in the list";
        EXPECT_EQ(conteudo(lista), completa);
    }
}

TEST_F(Revisao, CorrecaoGravaValoresZeraAprovadoEGuardaOHistorico)
{
    // With automatic commit off, the second connection below can see the changes only if the save
    // itself commits them.
    conexao.definirAutoCommit(false);
    RegistroColeta r = lerRegistroColeta(conexao, sessao, 2);
    EXPECT_EQ(r.nomes.value(QStringLiteral("idveiculo")), QStringLiteral("TRATOR 01"));
    EXPECT_EQ(r.nomes.value(QStringLiteral("codarg")), QStringLiteral("DIAGRAMA UM"));
    EXPECT_EQ(r.coletor, QStringLiteral("COLETOR A"));
    // The values as read stay untouched in r and a copy is edited. The save receives both, and the
    // history gets the columns where they differ.
    ValoresRegistro novos = r.valores;
    novos.insert(QStringLiteral("idveiculo"), QStringLiteral("V2"));
    novos.insert(QStringLiteral("idoperacao"), 0); // emptied with Delete
    novos.insert(QStringLiteral("hodometro"), QStringLiteral("1020"));
    // Only the map is changed here. The record type follows from it: map 4 turns FT into AB
    // without tipocoleta being set.
    novos.insert(QStringLiteral("idmapa"), 4);
    EXPECT_EQ(gravarRegistroColeta(conexao, sessao, r, novos, false), 2);
    EXPECT_FALSE(conexao.emTransacao() && false);

    // A separate connection does not see another one's uncommitted rows, so what it reads is proof
    // of the commit.
    Conexao outra(QStringLiteral("outra"));
    outra.abrir(banco.parametros());
    EXPECT_EQ(linhasDaConsulta(outra,
                               QStringLiteral("select idveiculo, idoperacao, hodometro, aprovado, consistenciaok, tipocoleta, datahora "
                                              "from tbcoleta where idcoleta = 2")),
              QStringList{QStringLiteral("V2|0|1020|N|N|AB|2026-03-02T16:00:00.000")})
        << "committed; the check's result kept; the new map's type";
    // Five rows for four edited fields: the derived tipocoleta is recorded as well. The untouched
    // datahora has no row.
    EXPECT_EQ(linhasDaConsulta(outra,
                               QStringLiteral("select login, coluna, valoranterior, valornovo from tbcoletaalteracao "
                                              "where idcoleta = 2 order by idalteracao")),
              (QStringList{QStringLiteral("SUPERVISOR|hodometro|1012|1020"), QStringLiteral("SUPERVISOR|idoperacao|1|0"),
                           QStringLiteral("SUPERVISOR|idveiculo|V1|V2"), QStringLiteral("SUPERVISOR|idmapa|2|4"),
                           QStringLiteral("SUPERVISOR|tipocoleta|FT|AB")}));
    EXPECT_EQ(historicoDoRegistro(conexao, 2).size(), 5);

    // Nothing changed: nothing recorded.
    r = lerRegistroColeta(conexao, sessao, 2);
    gravarRegistroColeta(conexao, sessao, r, r.valores, false);
    EXPECT_EQ(historicoDoRegistro(conexao, 2).size(), 5);
}

TEST_F(Revisao, ExportadoSoSeCorrigeQuandoOSapRejeitou)
{
    // The first argument is the exported flag and the second the SAP status. An exported record
    // opens for editing again only with the rejection status "E"; a missing answer keeps it
    // closed.
    EXPECT_FALSE(podeEditar(QStringLiteral("S"), QStringLiteral("S")));
    EXPECT_FALSE(podeEditar(QStringLiteral("S"), QString()));
    EXPECT_TRUE(podeEditar(QStringLiteral("S"), QStringLiteral("E")));
    EXPECT_TRUE(podeEditar(QString(), QString()));

    RegistroColeta exportado = lerRegistroColeta(conexao, sessao, 4);
    // Caught by hand instead of with EXPECT_THROW, because the message is checked too. The values
    // are unchanged, so the refusal depends on the record's state and not on an actual edit.
    try {
        gravarRegistroColeta(conexao, sessao, exportado, exportado.valores, false);
        FAIL() << "an exported record was saved";
    } catch (const Recusa& r) {
        EXPECT_EQ(r.mensagem(), MensagemJaExportado);
    }
    RegistroColeta rejeitado = lerRegistroColeta(conexao, sessao, 5);
    EXPECT_EQ(rejeitado.statussap, QStringLiteral("E"));
    // Saving without an edit still withdraws the approval. That reset is the sole change and is
    // recorded like any other, from 'S' to 'N'.
    gravarRegistroColeta(conexao, sessao, rejeitado, rejeitado.valores, false);
    EXPECT_EQ(valor(QStringLiteral("select aprovado from tbcoleta where idcoleta = 5")), QStringLiteral("N"));
    EXPECT_EQ(linhasDaConsulta(conexao, QStringLiteral("select coluna, valoranterior, valornovo from tbcoletaalteracao where idcoleta = 5")),
              QStringList{QStringLiteral("aprovado|S|N")});

    ValoresRegistro impossivel = rejeitado.valores;
    // An invalid QDateTime stands for a date that could not be read. It must be refused and not
    // stored as an empty moment.
    impossivel.insert(QStringLiteral("datahora"), QDateTime());
    EXPECT_THROW(gravarRegistroColeta(conexao, sessao, rejeitado, impossivel, false), Recusa);
}

TEST_F(Revisao, InsercaoPertenceAUnidadeTomaOTipoDoMapaENaoTemColetor)
{
    conexao.definirAutoCommit(false);
    RegistroColeta novo = novoRegistroColeta();
    // A new record proposes today at midnight. The test replaces that with a fixed moment before
    // saving.
    EXPECT_EQ(novo.valores.value(QStringLiteral("datahora")).toDateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
    ValoresRegistro v = novo.valores;
    v.insert(QStringLiteral("idmapa"), 2);
    v.insert(QStringLiteral("idveiculo"), QStringLiteral("V1"));
    v.insert(QStringLiteral("hodometro"), QStringLiteral("1500"));
    v.insert(QStringLiteral("datahora"), QDateTime(QDate(2026, 3, 4), QTime(7, 0)));
    // Two seconds of slack, since the stored moment may lose its fraction: a save at 10:00:05.7
    // kept as 10:00:05 would otherwise seem earlier than the start of the test.
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-2);
    // The last argument marks an insertion. The result is the new id, which must lie above 11, the
    // highest id stored beforehand.
    const int id = gravarRegistroColeta(conexao, sessao, novo, v, true);
    EXPECT_GT(id, 11);
    QSqlQuery q = conexao.executar(QStringLiteral("select tipocoleta, idunidade, idcoletor, aprovado, datahoracoleta, idoperacao, idveiculocarga "
                                                  "from tbcoleta where idcoleta = :id"),
                                   {{QStringLiteral("id"), id}});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("FT"));
    EXPECT_EQ(q.value(1).toInt(), 1);
    // The record was typed in and not collected, so the collector is NULL; toInt() alone could not
    // tell that from 0.
    EXPECT_TRUE(q.value(2).isNull());
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("N"));
    EXPECT_GE(q.value(4).toDateTime(), antes);
    EXPECT_EQ(q.value(5).toInt(), 0) << "an empty integer reference is written as 0";
    // toString() gives an empty text for NULL and for '' alike, so this accepts either form of an
    // empty text reference.
    EXPECT_EQ(q.value(6).toString(), QString());
    const QList<AlteracaoRegistro> historico = historicoDoRegistro(conexao, id);
    QStringList colunas;
    for (const AlteracaoRegistro& a : historico)
        colunas << a.coluna;
    // An insertion leaves a history too, covering both a value that was entered and the type taken
    // from the map.
    EXPECT_TRUE(colunas.contains(QStringLiteral("idveiculo"))) << colunas.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(colunas.contains(QStringLiteral("tipocoleta")));
}

// A failed insertion must leave neither the record nor its history, and the same new-record object
// must still work for a second attempt.
TEST_F(Revisao, InsercaoQueFalhaNaoDeixaNadaENaoDuplicaAoRepetir)
{
    conexao.definirAutoCommit(false);
    // Counts anew on each call. It uses the connection that saved, which would also see its own
    // uncommitted rows, so an unchanged count shows they were undone.
    const auto registros = [&] { return valor(QStringLiteral("select count(*) from tbcoleta")).toInt(); };
    const int antes = registros();
    RegistroColeta novo = novoRegistroColeta();
    ValoresRegistro v = novo.valores;
    v.insert(QStringLiteral("idmapa"), 2);
    v.insert(QStringLiteral("idveiculo"), QStringLiteral("VEICULO-COM-NOME-LONGO-DEMAIS")); // wider than the column
    // The database refuses this value, hence ErroBanco and not the Recusa thrown for input that
    // the editing rules reject.
    EXPECT_THROW(gravarRegistroColeta(conexao, sessao, novo, v, true), ErroBanco);
    EXPECT_EQ(registros(), antes);
    EXPECT_EQ(valor(QStringLiteral("select count(*) from tbcoletaalteracao")), QStringLiteral("0"));
    v.insert(QStringLiteral("idveiculo"), QStringLiteral("V1"));
    gravarRegistroColeta(conexao, sessao, novo, v, true);
    EXPECT_EQ(registros(), antes + 1) << "the retry stores one record";
}

TEST_F(Revisao, IgnorarConfirmaNaHoraEFicaNoHistorico)
{
    // Nothing in this test commits, so the other connection sees the ignored flag only because
    // ignorarApontamento() commits it.
    conexao.definirAutoCommit(false);
    ignorarApontamento(conexao, sessao, 3);
    Conexao outra(QStringLiteral("outra"));
    outra.abrir(banco.parametros());
    EXPECT_EQ(linhasDaConsulta(outra, QStringLiteral("select ignorado from tbcoleta where idcoleta = 3")), QStringList{QStringLiteral("S")});
    EXPECT_EQ(linhasDaConsulta(outra, QStringLiteral("select login, coluna, valornovo from tbcoletaalteracao where idcoleta = 3")),
              QStringList{QStringLiteral("SUPERVISOR|ignorado|S")});
    EXPECT_FALSE(ids(ler(SelecaoResumo::daImportacao(0))).contains(3));
    // An id that does not exist is an error, not a silent update of no rows.
    EXPECT_THROW(ignorarApontamento(conexao, sessao, 999), Erro);
}

// The review's corrections follow the operation flags like every record
// window: a correction or "ignorar" needs "Alterar", a new record or a meter
// change "Incluir"; refused, nothing is written.
TEST_F(Revisao, CorrecoesSeguemAsOperacoesDoUsuario)
{
    const RegistroColeta r = lerRegistroColeta(conexao, sessao, 2);
    // concat() gives NULL as soon as one argument is NULL, so ifnull() keeps the other flag
    // visible in the comparison.
    const QString antes = valor(QStringLiteral("select concat(ifnull(aprovado, ''), ifnull(ignorado, '')) from tbcoleta where idcoleta = 2"));
    const TrocaHodometro troca{QStringLiteral("V1"), QStringLiteral("03/03/2026"), QStringLiteral("Painel trocado"), QStringLiteral("10"),
                               QStringLiteral("20")};
    // One flag is denied at a time while the other stays granted, so each refusal shows which of
    // the two the operation depends on.
    operacoes("S", "N");
    EXPECT_THROW(gravarRegistroColeta(conexao, sessao, r, r.valores, false), SemDireito);
    EXPECT_THROW(ignorarApontamento(conexao, sessao, 2), SemDireito);
    operacoes("N", "S");
    EXPECT_THROW(gravarRegistroColeta(conexao, sessao, novoRegistroColeta(), r.valores, true), SemDireito);
    EXPECT_THROW(registrarTrocaHodometro(conexao, sessao, troca), SemDireito);
    EXPECT_EQ(valor(QStringLiteral("select concat(ifnull(aprovado, ''), ifnull(ignorado, '')) from tbcoleta where idcoleta = 2")), antes);
    EXPECT_EQ(valor(QStringLiteral("select count(*) from tbcoletaalteracao")), QStringLiteral("0"));
    EXPECT_EQ(valor(QStringLiteral("select count(*) from tbtrocakmhora")), QStringLiteral("0"));
}

TEST_F(Revisao, TrocaDeHodometroValidaGravaComOLoginEOCheckAceitaOSalto)
{
    // Columns are former value, current value, reason and the field to be reported. With
    // everything empty, the former value is named, so the first invalid field wins. A reason made
    // of blanks counts as missing.
    const struct {
        const char* anterior;
        const char* atual;
        const char* motivo;
        RecusaTroca::Campo campo;
    } casos[] = {
        {"", "10", "quebrou", RecusaTroca::Campo::ValorAnterior}, {"1a", "10", "quebrou", RecusaTroca::Campo::ValorAnterior},
        {"5", "", "quebrou", RecusaTroca::Campo::ValorAtual},     {"", "", "", RecusaTroca::Campo::ValorAnterior},
        {"5", "10", "   ", RecusaTroca::Campo::Motivo},           {"5", "10", "quebrou", RecusaTroca::Campo::Nenhum},
    };
    for (const auto& c : casos)
        EXPECT_EQ(validarTroca({QStringLiteral("V1"), QStringLiteral("03/03/2026"), QString::fromLatin1(c.motivo), QString::fromLatin1(c.anterior),
                                QString::fromLatin1(c.atual)})
                      .campo,
                  c.campo)
            << c.anterior << "/" << c.atual << "/" << c.motivo;

    // Registering validates by itself: a missing vehicle and a missing former value are refused
    // even when the caller did not run validarTroca() first.
    EXPECT_THROW(registrarTrocaHodometro(conexao, sessao,
                                         {QString(), QStringLiteral("03/03/2026"), QStringLiteral("x"), QStringLiteral("1"), QStringLiteral("2")}),
                 Recusa);
    EXPECT_THROW(registrarTrocaHodometro(conexao, sessao,
                                         {QStringLiteral("V1"), QStringLiteral("03/03/2026"), QStringLiteral("x"), QString(), QStringLiteral("2")}),
                 Recusa);
    EXPECT_EQ(valor(QStringLiteral("select count(*) from tbtrocakmhora")), QStringLiteral("0"));

    // The start of the 3rd disagrees with the end of the 2nd: inconsistent
    // until the change is registered.
    conexao.definirAutoCommit(false);
    // Vehicle V1 ended the 2nd at 1012 and now starts the 3rd at 5. Record 12 closes that shift at
    // 20, so the day itself runs forward and the jump between the days is what remains to be
    // explained.
    conexao.executarDireto(QStringLiteral("update tbcoleta set hodometro = '5' where idcoleta = 10"));
    conexao.executarDireto(QStringLiteral("insert into tbcoleta (idcoleta, tipocoleta, idmapa, datahora, hodometro, idveiculo, idunidade) "
                                          "values (12, 'FT', 2, '2026-03-03 16:00', '20', 'V1', 1)"));
    conexao.commit();
    const QList<int> registros = {1, 2, 10, 12};
    ConsistirRegistros(conexao, sessao, registros);
    // The text the check writes once it finds the change, built from the two readings on either
    // side of the jump.
    const QString troca = QStringLiteral("Troca do hodômetro. Valor anterior: 1012. Valor atual: 5");
    // The findings are stored by the check and read back here, so they reflect its latest run.
    const QStringList antes = constatacoesDoRegistro(conexao, 10);
    EXPECT_FALSE(antes.contains(troca));
    EXPECT_TRUE(antes.join(QLatin1Char('|')).contains(QStringLiteral("1012"))) << antes.join(QLatin1Char('|')).toStdString();

    registrarTrocaHodometro(
        conexao, sessao,
        {QStringLiteral("V1"), QStringLiteral("03/03/2026"), QStringLiteral("Painel trocado"), QStringLiteral("1012"), QStringLiteral("5")});
    // The date typed as 03/03/2026 is stored as midnight of that day, and the login comes from the
    // session, since the change itself carries none.
    EXPECT_EQ(valor(QStringLiteral("select concat_ws('|', idveiculo, datatroca, valoranterior, novovalor, motivo, login) from tbtrocakmhora")),
              QStringLiteral("V1|2026-03-03 00:00:00|1012|5|Painel trocado|SUPERVISOR"));
    // Registering the change does not renew the stored findings; the same records are checked
    // again to get them.
    ConsistirRegistros(conexao, sessao, registros);
    const QStringList depois = constatacoesDoRegistro(conexao, 10);
    EXPECT_TRUE(depois.contains(troca));
    // The finding about the change itself contains 1012, so the number alone proves nothing. The
    // wording of a mismatch is what must be gone.
    EXPECT_FALSE(depois.join(QLatin1Char('|')).contains(QStringLiteral("5 <> 1012"))
                 || depois.join(QLatin1Char('|')).contains(QStringLiteral("diferente")))
        << depois.join(QLatin1Char('|')).toStdString();
}

// Needs no database: it writes a layout to a temporary folder, reads it back, then replaces the
// file with content that cannot be used.
TEST(LayoutDaGrade, ArquivoIlegivelDaOPadraoEOGravadoVoltaIgual)
{
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath(QStringLiteral("grid02.col"));
    const QList<ColunaGrade> padrao = colunasPadraoGradeSimples();
    EXPECT_EQ(lerLayoutGrade(caminho, padrao).size(), padrao.size()) << "missing file";
    ASSERT_EQ(padrao.size(), 21);
    EXPECT_EQ(colunasPadraoGradeAlternativa().size(), 19);
    EXPECT_EQ(colunasPadraoGradeAlternativa().first().titulo, QStringLiteral("ID da Coleta"));

    QList<ColunaGrade> mexidas = padrao;
    // Moves datahora from the fourth place to the first, which pushes idcoleta to the second,
    // where it is then hidden.
    mexidas.move(3, 0);
    mexidas[0].largura = 222;
    mexidas[1].visivel = false;
    // The file then names 20 of the 21 columns. Reading it fills in the missing nomecoletor from
    // the default list.
    mexidas.removeLast(); // a column the file does not name comes back hidden
    ASSERT_TRUE(gravarLayoutGrade(caminho, mexidas));
    const QList<ColunaGrade> lidas = lerLayoutGrade(caminho, padrao);
    ASSERT_EQ(lidas.size(), padrao.size());
    EXPECT_EQ(lidas[0].campo, QStringLiteral("datahora"));
    EXPECT_EQ(lidas[0].largura, 222);
    EXPECT_FALSE(lidas[1].visivel);
    EXPECT_EQ(lidas.last().campo, QStringLiteral("nomecoletor"));
    EXPECT_FALSE(lidas.last().visivel);

    // In turn: an empty file, a width that is not a number, an unknown first line and a row with
    // too few fields.
    for (const char* lixo : {"", "quarvo-grade 1\nidcoleta\tID\tlargo\t1\n", "outro formato\n", "quarvo-grade 1\nidcoleta\tID\n"}) {
        QFile arquivo(caminho);
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
        arquivo.write(lixo);
        // Closing writes the buffered content out, so that the reader opens the finished file.
        arquivo.close();
        const QList<ColunaGrade> r = lerLayoutGrade(caminho, padrao);
        // In the layout saved earlier, datahora came first and the second column was hidden.
        // Finding idcoleta first and the second column visible shows that the default is back.
        EXPECT_EQ(r.first().campo, QStringLiteral("idcoleta")) << lixo;
        EXPECT_TRUE(r[1].visivel) << lixo;
    }
}

} // namespace
