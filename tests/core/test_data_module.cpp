// The shared datasets and their rules on a real database.
#include "tests/core/test_database.h"

#include "core/base/errors.h"
#include "core/config/system_ini.h"
#include "core/config/system_setup.h"
#include "core/data/data_module.h"
#include "core/schema/schema_version.h"
#include "core/session.h"
#include "core/startup/data_module_areas.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace quarvo;

namespace {

// Fixture for the dataset tests. The data module works on the same connection and session objects
// the tests hold, so a test that changes sessao.IdUnidade halfway changes what later inserts
// write, and contar sees rows that are posted but not yet committed.
class ModuloDeDados : public ComBancoConfigurado {
protected:
    std::unique_ptr<Dados> dados;

    void SetUp() override
    {
        // The base set-up has to come first: conexao, used on the next line, and sessao come from
        // it, and the data module is built last from both.
        ComBancoConfigurado::SetUp();
        conexao.executarDireto(QStringLiteral("insert into tbunidade (nomeunidade, idempresa) values ('Unidade dois', 1)"));
        // As after the login: auto-commit off, SQL adapted, company and unit chosen.
        conexao.definirAutoCommit(false);
        sessao.Login = QStringLiteral("ADMINISTRADOR");
        sessao.IdEmpresa = 1;
        sessao.IdUnidade = 1;
        dados = abrirModuloDeDados(conexao, sessao);
    }

    Dataset& ds(const char* nome) { return dados->dataset(QString::fromLatin1(nome)); }

    // Returns the first column of the first row as a number. A query without rows gives -1, so a
    // missing row cannot pass for a count of 0; a null value does read as 0.
    int contar(const QString& sql)
    {
        QSqlQuery q = conexao.executar(sql);
        return q.next() ? q.value(0).toInt() : -1;
    }

    // Inserts one row and posts it, without committing. When gravar throws, the exception leaves
    // through here and the row stays in Inserindo, so the test must call cancelar before the next
    // novo on that dataset, or go on with the open row.
    void novo(Dataset& d, const QVariantMap& valores)
    {
        d.inserir();
        // QVariantMap iterates in key order, not in the order written by the test: {idoperacao,
        // descricao} sets descricao first. Field rules must not depend on the order in the call.
        for (auto it = valores.cbegin(); it != valores.cend(); ++it)
            d.definirValor(it.key(), it.value());
        d.gravar();
    }

    // The refusal text of a post, or "" when it went through.
    QString recusa(const std::function<void()>& passo)
    {
        // Just a Recusa becomes text. Other exceptions, such as an ErroBanco from the database,
        // pass through and fail the test, so a rule's refusal is not confused with a database
        // error.
        try {
            passo();
        } catch (const Recusa& r) {
            return r.mensagem();
        }
        return {};
    }
};

// The text names the kind of record that already holds the identifier, not the kind being saved: a
// person posted with the vehicle code A1B2C gets JaVeiculo.
const QString JaApontador = QStringLiteral("Já existe apontador cadastrado com esse identificador. Operação cancelada.");
const QString JaVeiculo = QStringLiteral("Já existe veículo cadastrado com esse identificador. Operação cancelada.");

TEST_F(ModuloDeDados, NoMySQLNenhumComandoGuardadoTemNolockOuMaiusculas)
{
    const QStringList comandos = dados->todosOsComandos();
    // Without this floor an empty or nearly empty list would let the loop below pass having
    // checked almost nothing.
    EXPECT_GT(comandos.size(), 100);
    static const QRegularExpression maiuscula(QStringLiteral("[A-Z]"));
    for (const QString& sql : comandos) {
        EXPECT_FALSE(sql.contains(QStringLiteral("nolock"), Qt::CaseInsensitive)) << sql.toStdString();
        // MySQL table names can be case sensitive, depending on the server's platform, so a
        // command with a mixed-case table name could work on one server and fail on another.
        EXPECT_FALSE(maiuscula.match(sql).hasMatch()) << sql.toStdString();
    }
    EXPECT_EQ(ds("tbColetor").comandos().select, QStringLiteral("select * from tbcoletor  where idcoletor = :pidcoletor and idunidade =:pidunidade"));
    // section takes all the text after the first " where ". The row is found by the old key alone,
    // and the "is null" pair is needed because in SQL null = null is not true.
    EXPECT_EQ(ds("tbColeta").comandos().alteracao.section(QStringLiteral(" where "), 1),
              QStringLiteral("((tbcoleta.idcoleta is null and :old_idcoleta is null) or (tbcoleta.idcoleta = :old_idcoleta))"));
}

TEST_F(ModuloDeDados, EstadoDuplicadoEmOutroPaisERecusado)
{
    Dataset& paises = ds("tbPais");
    paises.abrir();
    novo(paises, {{"Idpais", "ARG"}, {"nome", "Argentina"}});
    Dataset& estados = ds("tbEstado");
    estados.abrir();
    // State MG already exists under BRA. The country ARG does not make it a different key, and the
    // refusal comes from the database as ErroBanco, not from a rule as Recusa.
    EXPECT_THROW(novo(estados, {{"Idpais", "ARG"}, {"idestado", "MG"}, {"nome", "Mendoza"}}), ErroBanco);
    EXPECT_EQ(estados.estado(), Dataset::Estado::Inserindo) << "the row stays in edit after a refused post";
    estados.cancelar();
    novo(estados, {{"Idpais", "ARG"}, {"idestado", "MZ"}, {"nome", "Mendoza"}});
    conexao.commit();
    EXPECT_EQ(contar(QStringLiteral("select count(*) from tbestado")), 2);
}

TEST_F(ModuloDeDados, OcorrenciaRepeteEntreUnidadesOperacaoNao)
{
    Dataset& ocorrencias = ds("tbOcorrencia");
    Dataset& operacoes = ds("tbOperacao");
    novo(ocorrencias, {{"idocorrencia", 7}, {"descricao", "Chuva"}});
    novo(operacoes, {{"idoperacao", 30}, {"descricao", "Colheita"}});
    // The session moves to unit 2 between the two rounds. Occurrence 7 is then accepted a second
    // time, while operation 30, taken in unit 1, is refused.
    sessao.IdUnidade = 2;
    novo(ocorrencias, {{"idocorrencia", 7}, {"descricao", "Chuva forte"}});
    EXPECT_THROW(novo(operacoes, {{"idoperacao", 30}, {"descricao", "Colheita"}}), ErroBanco);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from tbocorrencia where idocorrencia = 7")), 2);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from tbocorrencia where idunidade = 2")), 1) << "new rows take the session's unit";
}

TEST_F(ModuloDeDados, PessoasEVeiculosDividemOsIdentificadores)
{
    Dataset& veiculos = ds("tbVeiculo");
    Dataset& pessoas = ds("tbApontador");
    novo(veiculos, {{"idveiculo", "A1B2C"}, {"formapropriedade", "EP"}});
    novo(pessoas, {{"idapontador", "0F3E1"}, {"nome", "JOAO"}, {"tipo", "MOTORISTA"}});

    EXPECT_EQ(recusa([&] { novo(pessoas, {{"idapontador", "A1B2C"}, {"nome", "ANA"}, {"tipo", "OPERADOR"}}); }), JaVeiculo);
    pessoas.cancelar();
    // A duplicate within the same table is also caught by the rule, so the user gets a readable
    // message in place of a database error.
    EXPECT_EQ(recusa([&] { novo(pessoas, {{"idapontador", "0F3E1"}, {"nome", "ANA"}, {"tipo", "OPERADOR"}}); }), JaApontador);
    pessoas.cancelar();
    EXPECT_EQ(recusa([&] { novo(veiculos, {{"idveiculo", "0F3E1"}, {"formapropriedade", "CT"}}); }), JaApontador);
    veiculos.cancelar();

    // Other units are counted too.
    sessao.IdUnidade = 2;
    EXPECT_EQ(recusa([&] { novo(pessoas, {{"idapontador", "A1B2C"}, {"nome", "ANA"}, {"tipo", "OPERADOR"}}); }), JaVeiculo);
    pessoas.cancelar();
    EXPECT_EQ(recusa([&] { novo(veiculos, {{"idveiculo", "0F3E1"}, {"formapropriedade", "CT"}}); }), JaApontador);
    veiculos.cancelar();
    // One vehicle and one person make 2: none of the five refused posts left a row behind.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from tbapontador")) + contar(QStringLiteral("select count(*) from tbveiculo")), 2);
}

TEST_F(ModuloDeDados, EditarSemMudarOIdentificadorNaoVerifica)
{
    Dataset& pessoas = ds("tbApontador");
    novo(pessoas, {{"idapontador", "11111"}, {"nome", "JOAO"}, {"tipo", "MOTORISTA"}});
    // A vehicle with the same code, put there behind the rules' back: the
    // check would refuse any post that runs it.
    conexao.executarDireto(QStringLiteral("insert into tbveiculo (idveiculo, formapropriedade) values ('11111', 'EP')"));
    // Code 22222 belongs to a vehicle alone, so it is free among the people and just the shared
    // check can refuse it below.
    conexao.executarDireto(QStringLiteral("insert into tbveiculo (idveiculo, formapropriedade) values ('22222', 'EP')"));

    pessoas.definirParametro(QStringLiteral("pidapontador"), QStringLiteral("11111"));
    pessoas.abrir();
    ASSERT_EQ(pessoas.quantidade(), 1);
    pessoas.editar();
    pessoas.definirValor(QStringLiteral("nome"), QStringLiteral("JOAO DA SILVA"));
    // The code 11111 is now in both tables, so an empty refusal proves that the check was skipped
    // because the identifier did not change.
    EXPECT_EQ(recusa([&] { pessoas.gravar(); }), QString());
    EXPECT_EQ(contar(QStringLiteral("select count(*) from tbapontador where nome = 'JOAO DA SILVA'")), 1);

    pessoas.editar();
    pessoas.definirValor(QStringLiteral("idapontador"), QStringLiteral("22222"));
    EXPECT_EQ(recusa([&] { pessoas.gravar(); }), JaVeiculo);
    EXPECT_EQ(pessoas.estado(), Dataset::Estado::Editando);
}

TEST_F(ModuloDeDados, CampoObrigatorioVazioMostraSeuRotulo)
{
    Dataset& coletores = ds("tbColetor");
    EXPECT_EQ(recusa([&] { novo(coletores, {{"idcoletor", 123}}); }), QStringLiteral("O campo \"Descrição\" precisa ser preenchido!"));
    EXPECT_EQ(coletores.estado(), Dataset::Estado::Inserindo);
    coletores.definirValor(QStringLiteral("descricao"), QString());
    // The row is still open after the first refusal, so gravar is called directly; novo would
    // start another insert.
    EXPECT_EQ(recusa([&] { coletores.gravar(); }), QStringLiteral("O campo \"Descrição\" precisa ser preenchido!"))
        << "an empty text counts as missing";
    coletores.cancelar();
    EXPECT_EQ(recusa([&] { novo(coletores, {{"descricao", "RELOGIO 1"}}); }), QStringLiteral("O campo \"Nº Coletor\" precisa ser preenchido!"));
    coletores.cancelar();
    EXPECT_EQ(recusa([&] {
                  novo(ds("tbTipoOleo"), {{"descricao", "15W40"}});
              }),
              QStringLiteral("O campo \"idtipooleo\" precisa ser preenchido!"))
        << "a field without a label is named by its column";
    EXPECT_EQ(contar(QStringLiteral("select count(*) from tbcoletor")), 0);
}

TEST_F(ModuloDeDados, ColetorEAlteradoPeloSeuNumero)
{
    Dataset& coletores = ds("tbColetor");
    novo(coletores, {{"idcoletor", 9}, {"descricao", "RELOGIO 9"}});
    coletores.definirParametro(QStringLiteral("pidcoletor"), 9);
    coletores.abrir();
    ASSERT_EQ(coletores.quantidade(), 1);
    EXPECT_FALSE(coletores.campos().contains(QStringLiteral("idcentro"))) << "the MySQL-only column is not a field";
    coletores.editar();
    // The key itself changes from 9 to 19, so the update must look for the old value 9. With the
    // new value it would match no row.
    coletores.definirValor(QStringLiteral("idcoletor"), 19);
    coletores.definirValor(QStringLiteral("iddeposito"), QStringLiteral("D01"));
    coletores.gravar();
    EXPECT_EQ(contar(QStringLiteral("select count(*) from tbcoletor where idcoletor = 19 and iddeposito = 'D01'")), 1);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from tbcoletor")), 1);
}

TEST_F(ModuloDeDados, ExcluirMapaApagaSeusPassosEmTodasAsUnidades)
{
    Dataset& mapas = ds("tbMapa");
    novo(mapas, {{"idmapa", 5}, {"descricao", "INICIO DE TURNO"}, {"tipomapa", "IT"}});
    novo(mapas, {{"idmapa", 6}, {"descricao", "FIM DE TURNO"}, {"tipomapa", "FT"}});
    // Map 5 gets steps 1 and 2 in unit 1 and step 3 in unit 2; map 6 gets one step. The session is
    // in unit 1, so a delete limited to its unit would leave one row of map 5.
    for (const char* passo : {"(5, 1, 'F', 'VEICULO', 10, 1)", "(5, 2, 'C', 'KM', 2, 1)", "(5, 3, 'C', 'KM', 2, 2)", "(6, 1, 'F', 'VEICULO', 10, 1)"})
        conexao.executarDireto(QStringLiteral("insert into tbmapaaponta (idmapa, ordem, origemcoletor, mensagem, origemdados, idunidade) values ")
                               + QString::fromLatin1(passo));
    mapas.definirParametro(QStringLiteral("pidmapa"), 5);
    mapas.abrir();
    ASSERT_EQ(mapas.quantidade(), 1);
    mapas.excluir();
    conexao.commit();
    EXPECT_EQ(contar(QStringLiteral("select count(*) from tbmapaaponta where idmapa = 5")), 0);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from tbmapaaponta where idmapa = 6")), 1);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from tbmapa")), 1);
}

TEST_F(ModuloDeDados, NovoGrupoDeMapasAparecerComSuaChaveAutomatica)
{
    // With an older group in the table, a dataset that reloaded everything after the post would
    // show two rows instead of one.
    conexao.executarDireto(QStringLiteral("insert into tbgrupomapa (descricao, idunidade) values ('ANTIGO', 1)"));
    Dataset& grupos = ds("tbGrupomapa");
    novo(grupos, {{"descricao", "COLHEITA"}});
    EXPECT_EQ(grupos.estado(), Dataset::Estado::Navegando);
    ASSERT_EQ(grupos.quantidade(), 1);
    EXPECT_EQ(grupos.valor(QStringLiteral("descricao")).toString(), QStringLiteral("COLHEITA"));
    EXPECT_EQ(grupos.valor(QStringLiteral("idgrupomapa")).toInt(),
              contar(QStringLiteral("select idgrupomapa from tbgrupomapa where descricao = 'COLHEITA'")));
    // The parameter follows the generated key, so opening the dataset again by its parameter finds
    // the new row.
    EXPECT_EQ(grupos.parametro(QStringLiteral("pidgrupomapa")).toInt(), grupos.valor(QStringLiteral("idgrupomapa")).toInt());
}

TEST_F(ModuloDeDados, ValoresIniciaisDeNovosRegistros)
{
    Dataset& usuarios = ds("tbUsuario");
    usuarios.inserir();
    EXPECT_EQ(usuarios.valor(QStringLiteral("idempresa")).toInt(), 1);
    EXPECT_EQ(usuarios.valor(QStringLiteral("logincriacao")).toString(), QStringLiteral("ADMINISTRA")) << "the column holds ten characters";
    EXPECT_TRUE(usuarios.valor(QStringLiteral("datacriacao")).toDateTime().isValid());
    for (const char* flag : {"todosmenus", "todasoperacoes", "criarusuario", "opalterar", "opincluir", "opexcluir", "opimprimir", "acessointegral"})
        EXPECT_EQ(usuarios.valor(QString::fromLatin1(flag)).toString(), QStringLiteral("N")) << flag;
    EXPECT_EQ(usuarios.valor(QStringLiteral("ativo")).toString(), QStringLiteral("S"));
    usuarios.cancelar();

    Dataset& menus = ds("tbMenu");
    menus.inserir();
    // Here the login keeps its 13 characters, unlike logincriacao above, which is cut to ten.
    EXPECT_EQ(menus.valor(QStringLiteral("Usuarioliberacao")).toString(), QStringLiteral("ADMINISTRADOR"));
    EXPECT_EQ(menus.valor(QStringLiteral("idempresa")).toInt(), 1);
    EXPECT_TRUE(menus.valor(QStringLiteral("Datalib")).toDateTime().isValid());
    menus.cancelar();

    // Countries, states and cities are opened from the outside in, since the city dataset follows
    // the current state. The new city below gives just its name and still receives MG and BRA.
    Dataset& paises = ds("tbPais");
    paises.abrir();
    Dataset& estados = ds("tbEstado");
    estados.abrir();
    Dataset& cidades = ds("tbCidade");
    cidades.abrir();
    EXPECT_EQ(cidades.quantidade(), 1) << "the cities of the current state";
    novo(cidades, {{"nomecidade", "Uberlândia"}});
    EXPECT_EQ(contar(QStringLiteral("select count(*) from tbcidade where idestado = 'MG' and idpais = 'BRA'")), 2);
    EXPECT_GT(cidades.valor(QStringLiteral("idcidade")).toInt(), 1);

    Dataset& coletas = ds("tbColeta");
    // The unit changes after the module was opened and just before inserir, which shows that the
    // default is read from the session at each insert.
    sessao.IdUnidade = 2;
    coletas.inserir();
    EXPECT_EQ(coletas.valor(QStringLiteral("idunidade")).toInt(), 2);
    EXPECT_FALSE(coletas.campos().contains(QStringLiteral("idit")));
    coletas.cancelar();
}

TEST_F(ModuloDeDados, MudancasFicamPendentesAteOCommitDaJanela)
{
    Conexao outra(QStringLiteral("outra"));
    outra.abrir(banco.parametros());
    // Counts through the second connection, which sees committed rows alone. Each select must read
    // fresh data: inside one long transaction, MySQL's repeatable read would keep showing the
    // first count, 0, even after the commit.
    auto operacoesVistasDeFora = [&] {
        QSqlQuery q = outra.executar(QStringLiteral("select count(*) from tboperacao"));
        return q.next() ? q.value(0).toInt() : -1;
    };
    dados->IniciarTransacao();
    novo(ds("tbOperacao"), {{"idoperacao", 1}, {"descricao", "PLANTIO"}});
    EXPECT_EQ(operacoesVistasDeFora(), 0);
    // Discards operation 1. The final count of 1, not 2, confirms that the later commit saves
    // operation 2 alone.
    conexao.rollback();
    EXPECT_EQ(operacoesVistasDeFora(), 0);
    novo(ds("tbOperacao"), {{"idoperacao", 2}, {"descricao", "COLHEITA"}});
    conexao.commit();
    EXPECT_EQ(operacoesVistasDeFora(), 1);
}

} // namespace
