// Map prompts, group memberships, collectors and their responsible people,
// and the configuration of a group, on the real MariaDB.
#include "tests/core/test_database.h"

#include "core/base/errors.h"
#include "core/data/data_module.h"
#include "core/data/dataset.h"
#include "core/startup/data_module_areas.h"
#include "core/terminal/configuration_block.h"
#include "core/terminal_tables/collectors.h"
#include "core/terminal_tables/map_items.h"

using namespace quarvo;

namespace {

// Exercises the rules for prompts, groups, collectors and their people through the table classes
// and datasets, and checks most results with plain queries. SetUp fills in the rows, turns
// autocommit off, sets the session to unit 1 and only then opens the data module with that
// session. Tests that write through a Dataset or direct SQL commit on their own, while the table
// classes are called without a commit. Refusals arrive as Recusa exceptions, which the helper
// recusa turns into text so that a rule can be compared with its message.
class TabelasDoColetor : public ComBancoConfigurado {
protected:
    std::unique_ptr<Dados> dados;

    void SetUp() override
    {
        ComBancoConfigurado::SetUp();
        // The groups are inserted without numbers, and the tests count on GRUPO A being 1 and
        // GRUPO VAZIO being 2. Unit two exists so that rows outside the session's unit can be
        // tried.
        executarTodos(conexao,
                      {
                          "insert into tbunidade (nomeunidade, idempresa) values ('Unidade dois', 1)",
                          "insert into tbmapa (idmapa, descricao, tipomapa, idunidade) values (1, 'INICIO', 'IT', 1), (2, 'FIM', 'FT', 1), (30, "
                          "'OUTRA', 'OU', 2)",
                          "insert into tbgrupomapa (descricao, idunidade) values ('GRUPO A', 1), ('GRUPO VAZIO', 1)",
                          "insert into tbapontador (idapontador, nome, tipo, idunidade) values ('AB123', 'JOAO', 'APONTADOR', 1), ('CD456', 'ANA', "
                          "'APONTADOR', 1)",
                      });
        conexao.definirAutoCommit(false);
        sessao.Login = QStringLiteral("ADMINISTRADOR");
        sessao.IdEmpresa = 1;
        sessao.IdUnidade = 1;
        dados = abrirModuloDeDados(conexao, sessao);
    }

    // Gives one "order|text" string for each prompt, such as "1|UM", read straight from the table
    // and not through the class under test.
    QStringList itens(int mapa)
    {
        return linhasDaConsulta(conexao, QStringLiteral("select ordem, mensagem from tbmapaaponta where idmapa = %1 order by ordem").arg(mapa));
    }

    // An empty result means that the step was accepted. Exceptions other than Recusa pass through
    // and fail the test.
    QString recusa(const std::function<void()>& passo)
    {
        try {
            passo();
        } catch (const Recusa& r) {
            return r.mensagem();
        }
        return {};
    }

    // The default 2 is a valid data origin; a test passes -1 to stand for none chosen.
    DadosApontamento item(const char* mensagem, int origem = 2) { return {QStringLiteral("C"), QString::fromLatin1(mensagem), origem}; }
};

} // namespace

TEST_F(TabelasDoColetor, ApontamentosIncluidosRemovidosEMovidos)
{
    ApontamentosDoMapa a(conexao, sessao);
    for (const char* m : {"UM", "DOIS", "TRES", "QUATRO"})
        a.incluir(1, item(m));
    EXPECT_EQ(itens(1), (QStringList{"1|UM", "2|DOIS", "3|TRES", "4|QUATRO"}));

    const QList<ApontamentoMapa> lista = a.listar(1);
    // Removing DOIS closes the gap: TRES and QUATRO move up to orders 2 and 3.
    a.excluir(1, lista[1].idmapaaponta);
    EXPECT_EQ(itens(1), (QStringList{"1|UM", "2|TRES", "3|QUATRO"}));

    // The ids stay with their rows while the orders change, so restantes[0] is UM and restantes[2]
    // is QUATRO through all the moves below.
    const QList<ApontamentoMapa> restantes = a.listar(1);
    a.subir(1, restantes[0].idmapaaponta); // first: nothing
    a.descer(1, restantes[2].idmapaaponta); // last: nothing
    EXPECT_EQ(itens(1), (QStringList{"1|UM", "2|TRES", "3|QUATRO"}));
    // Moving swaps two neighbours: UM trades places with TRES, then QUATRO, moved up, trades
    // places with UM.
    a.descer(1, restantes[0].idmapaaponta);
    EXPECT_EQ(itens(1), (QStringList{"1|TRES", "2|UM", "3|QUATRO"}));
    a.subir(1, restantes[2].idmapaaponta);
    EXPECT_EQ(itens(1), (QStringList{"1|TRES", "2|QUATRO", "3|UM"}));

    // The change covers origin, text and data origin; the prompt keeps order 2, where the last
    // move left it.
    a.alterar(restantes[2].idmapaaponta, {QStringLiteral("F"), QStringLiteral("KM"), 10});
    EXPECT_EQ(linhasDaConsulta(conexao,
                               QStringLiteral("select ordem, origemcoletor, mensagem, origemdados from tbmapaaponta where idmapaaponta = %1")
                                   .arg(restantes[2].idmapaaponta)),
              QStringList{"2|F|KM|10"});
    // Every change is committed: another connection sees it.
    Conexao outra(QStringLiteral("outra"));
    outra.abrir(banco.parametros());
    EXPECT_EQ(linhasDaConsulta(outra, QStringLiteral("select count(*) from tbmapaaponta where idmapa = 1")), QStringList{"3"});
}

TEST_F(TabelasDoColetor, RegrasDosApontamentos)
{
    ApontamentosDoMapa a(conexao, sessao);
    // Ten prompts fill map 2, so the next one must be refused.
    for (int i = 1; i <= 10; ++i)
        a.incluir(2, item("X"));
    const struct {
        const char* caso;
        std::function<void()> passo;
        const char16_t* mensagem;
    } casos[] = {
        {"mapa sem número", [&] { a.verificarInclusao(QVariant()); }, u"Selecione um mapa para cadastrar um apontamento!"},
        {"mapa zero", [&] { a.verificarInclusao(0); }, u"Selecione um mapa para cadastrar um apontamento!"},
        {"décimo primeiro", [&] { a.incluir(2, item("Y")); }, u"Número máximo de apontamentos atingido!"},
        {"sem origem dos dados", [&] { a.incluir(1, item("Y", -1)); }, u"Informe a origem dos dados do apontamento."},
        {"décimo pode", [&] { a.verificarInclusao(1); }, u""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(recusa(c.passo), QString::fromUtf16(c.mensagem)) << c.caso;
    // The refused prompts must leave no rows behind: map 2 still has its ten and map 1 has none.
    EXPECT_EQ(itens(2).size(), 10);
    EXPECT_TRUE(itens(1).isEmpty());
    // Position 10 does not go further down.
    const QList<ApontamentoMapa> lista = a.listar(2);
    a.descer(2, lista.last().idmapaaponta);
    EXPECT_EQ(a.listar(2).last().idmapaaponta, lista.last().idmapaaponta);
}

TEST_F(TabelasDoColetor, MapasDoGrupo)
{
    MapasDoGrupo g(conexao, sessao);
    EXPECT_TRUE(g.incluir(1, 2));
    EXPECT_TRUE(g.incluir(1, 1));
    EXPECT_FALSE(g.incluir(1, 1)); // already there: nothing, no message
    ASSERT_EQ(g.listar(1).size(), 2);
    // Map 1 was added second but is listed first.
    EXPECT_EQ(g.listar(1)[0].idmapa, 1);
    EXPECT_EQ(g.listar(1)[0].descricao, QStringLiteral("INICIO"));
    EXPECT_EQ(gruposDoMapa(conexao, 1), QStringList{QStringLiteral("1 - GRUPO A")});
    g.excluir(1, 2);
    EXPECT_EQ(g.listar(1).size(), 1);
    EXPECT_EQ(recusa([&] { g.verificarInclusao(QVariant()); }), QStringLiteral("Selecione um grupo para associar um mapa!"));
    // Twenty rows bring group 2 to its limit directly in the table. These map numbers do not exist
    // in tbmapa, so the limit has to count the membership rows themselves.
    for (int m = 100; m < 120; ++m)
        conexao.executarDireto(QStringLiteral("insert into tbgrupomapaitens (idgrupomapa, idmapa, idunidade) values (2, %1, 1)").arg(m));
    conexao.commit();
    EXPECT_EQ(recusa([&] { g.incluir(2, 1); }), QStringLiteral("Número máximo de mapas atingido!"));
}

TEST_F(TabelasDoColetor, MapaRenumeradoLevaApontamentosEGruposExcluidoLevaSoApontamentos)
{
    ApontamentosDoMapa(conexao, sessao).incluir(1, item("VEIC"));
    MapasDoGrupo(conexao, sessao).incluir(1, 1);
    Dataset& mapa = dados->dataset(QStringLiteral("tbMapa"));
    // The parameter selects the map to open, so it has to be set before abrir().
    mapa.definirParametro(QStringLiteral("pidmapa"), 1);
    mapa.abrir();
    mapa.editar();
    // Changing the number from 1 to 7 must carry along both the prompts and the group membership.
    mapa.definirValor(QStringLiteral("idmapa"), 7);
    mapa.gravar();
    conexao.commit();
    EXPECT_EQ(itens(7), QStringList{"1|VEIC"});
    EXPECT_TRUE(itens(1).isEmpty());
    EXPECT_EQ(linhasDaConsulta(conexao, QStringLiteral("select idmapa from tbgrupomapaitens where idgrupomapa = 1")), QStringList{"7"});

    // Deleting the map takes its prompts; its group memberships stay.
    mapa.excluir();
    conexao.commit();
    EXPECT_TRUE(itens(7).isEmpty());
    EXPECT_EQ(linhasDaConsulta(conexao, QStringLiteral("select idmapa from tbgrupomapaitens where idgrupomapa = 1")), QStringList{"7"});
}

TEST_F(TabelasDoColetor, NumeroDoColetorUnicoEntreUnidadesNaInclusaoENaAlteracao)
{
    // Collector 50 belongs to unit 2, outside the session's unit, and its number must still count
    // as taken.
    executarTodos(conexao, {"insert into tbcoletor (idcoletor, descricao, idunidade) values (50, 'DE OUTRA UNIDADE', 2)"});
    conexao.commit();
    Dataset& coletor = dados->dataset(QStringLiteral("tbColetor"));
    coletor.abrir();
    // A refused save leaves the dataset in the middle of its insertion, which is why cancelar()
    // follows each refusal before the next attempt.
    const auto novo = [&](const QVariant& numero) {
        return recusa([&] {
            coletor.inserir();
            coletor.definirValor(QStringLiteral("idcoletor"), numero);
            coletor.definirValor(QStringLiteral("descricao"), QStringLiteral("TERMINAL"));
            coletor.gravar();
        });
    };
    const QString duplicado = QStringLiteral("Já existe coletor cadastrado com o código informado. Favor cadastrar outro número");
    EXPECT_EQ(novo(QVariant()), QStringLiteral("Favor informar o código para continuar"));
    coletor.cancelar();
    EXPECT_EQ(novo(50), duplicado);
    coletor.cancelar();
    EXPECT_EQ(novo(60), QString());
    conexao.commit();

    ResponsaveisDoColetor r(conexao, sessao);
    EXPECT_TRUE(r.incluir(60, QStringLiteral("AB123")));
    EXPECT_FALSE(r.incluir(60, QStringLiteral("AB123")));
    EXPECT_TRUE(r.incluir(60, QStringLiteral("CD456")));
    ASSERT_EQ(r.listar(60).size(), 2);
    // ANA comes before JOAO although JOAO's code AB123 was added first and is the lower one: the
    // list goes by name.
    EXPECT_EQ(r.listar(60)[0].nomeapontador, QStringLiteral("ANA"));

    // Works on the record the dataset stands on, collector 60 until the last call makes it 61.
    const auto renumerar = [&](int numero) {
        return recusa([&] {
            coletor.editar();
            coletor.definirValor(QStringLiteral("idcoletor"), numero);
            coletor.gravar();
        });
    };
    EXPECT_EQ(renumerar(50), duplicado);
    coletor.cancelar();
    conexao.rollback();
    // Saving with an unchanged number must not find the record itself as a duplicate.
    EXPECT_EQ(renumerar(60), QString()); // its own number
    EXPECT_EQ(renumerar(61), QString());
    conexao.commit();
    // The responsible people follow the collector: both are now under 61 and none is left under
    // 60.
    EXPECT_TRUE(r.listar(60).isEmpty());
    EXPECT_EQ(r.listar(61).size(), 2);
    r.excluir(61, QStringLiteral("AB123"));
    EXPECT_EQ(r.listar(61).size(), 1);
}

TEST_F(TabelasDoColetor, ConfiguracaoDoGrupo)
{
    // Only the start of each message is compared, 31 and 39 characters, so the rest of the wording
    // is free to change.
    EXPECT_EQ(recusa([&] { MontarConfiguracao(conexao, QVariant()); }).left(31), QStringLiteral("O coletor não tem grupo de mapa"));
    EXPECT_EQ(recusa([&] { MontarConfiguracao(conexao, 2); }).left(39), QStringLiteral("O grupo de mapas do coletor não tem apo"));
    ApontamentosDoMapa a(conexao, sessao);
    // The prompts are added to map 2 first to show that the block follows map numbers, not the
    // order of insertion.
    a.incluir(2, {QStringLiteral("F"), QStringLiteral("VEICULO"), 10});
    a.incluir(1, {QStringLiteral("C"), QStringLiteral("KM"), 2});
    MapasDoGrupo g(conexao, sessao);
    g.incluir(1, 1);
    g.incluir(1, 2);
    const BlocoConfiguracao bloco = MontarConfiguracao(conexao, 1);
    EXPECT_TRUE(bloco.avisos.isEmpty());
    EXPECT_EQ(bloco.bytes.left(9), QByteArray("CKM      "));
    // Map 2 starts after the ten slots of map 1, at 10 * 9 = 90. Map 1 has one prompt, so its
    // second slot, at byte 9, stays blank.
    EXPECT_EQ(bloco.bytes.mid(90, 9), QByteArray("FVEICULO "));
    EXPECT_EQ(bloco.bytes.mid(9, 9), QByteArray("0        "));
}
