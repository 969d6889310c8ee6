// The registration windows built from their declarations, on the private
// MariaDB: keys, masks, lists and lookups, the shared identifier space, the
// search, the iButton reader and the company's city.
#include "tests/quarvo/gui_script.h"
#include "tests/quarvo/owserver.h"
#include "tests/quarvo/window_context.h"

#include "core/data/data_module.h"
#include "core/data/dataset.h"
#include "core/startup/data_module_areas.h"
#include "quarvo/app/context.h"
#include "quarvo/app/search_dialog.h"
#include "quarvo/masterdata/registration_window.h"
#include "quarvo/terminal/collector_window.h"
#include "quarvo/terminal/ibutton_dialog.h"
#include "quarvo/terminal/map_group_window.h"
#include "quarvo/terminal/map_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMultiMap>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <vector>

using namespace quarvo;

namespace {

// Returns a reference to the registered declaration itself, not a copy. An unknown class name
// throws, so a misspelt name ends the test at once instead of building some other window.
const DefinicaoCadastro& declaracao(const char* classe)
{
    for (const DefinicaoCadastro* d : todosOsCadastros())
        if (d->classe == QLatin1String(classe))
            return *d;
    throw std::runtime_error(classe);
}

class JanelasDeCadastro : public ComContextoAposLogin {
protected:
    // The rows are committed before the data module is opened. Type 3 belongs to unit 2, so a list
    // that ignored the session's unit would show three types instead of two.
    void SetUp() override
    {
        ComContextoAposLogin::SetUp();
        contexto.sessao.NomeEmpresa = QStringLiteral("Empresa inicial");
        executarTodos(
            contexto.conexao,
            {
                "insert into tbunidade (nomeunidade, idempresa) values ('Unidade dois', 1)",
                "insert into tbtipoveiculo (idtipoveiculo, descricao, idunidade) values (1, 'TRATOR', 1), (2, 'CAMINHAO', 1), (3, 'OUTRA', 2)",
                "insert into tbcidade (idestado, idpais, nomecidade) values ('MG', 'BRA', 'Uberaba')",
            });
        contexto.conexao.commit();
        contexto.dados = abrirModuloDeDados(contexto.conexao, contexto.sessao);
    }

    // Reads through the windows' own connection, so unlike a second connection it does not show
    // that a row was committed. Each row comes back as one string with its columns joined by "|".
    QStringList linhas(const QString& sql) { return linhasDaConsulta(contexto.conexao, sql); }
    // The cast gives null when the column's field is not a line edit, and the tests use the result
    // unchecked, so the column must be one shown in an edit; lista has the same condition for
    // combo boxes.
    static QLineEdit* edit(TfCadastro& j, const char* coluna) { return qobject_cast<QLineEdit*>(j.campo(QString::fromLatin1(coluna))); }
    static QComboBox* lista(TfCadastro& j, const char* coluna) { return qobject_cast<QComboBox*>(j.campo(QString::fromLatin1(coluna))); }
};

} // namespace

// Each simple window: the key first, digits only, saved in the unit; the
// record its search found is shown again when the window opens once more.
TEST_F(JanelasDeCadastro, CadaAtalhoComAltLevaAUmSoLugar)
{
    // The pointers keep the windows alive together on one contexto, while the loop below shows
    // them one at a time. The name beside each is there to label a failure.
    std::vector<std::pair<QString, std::unique_ptr<QDialog>>> janelas;
    for (const DefinicaoCadastro* d : todosOsCadastros())
        janelas.emplace_back(d->classe, std::make_unique<TfCadastro>(contexto, *d));
    janelas.emplace_back(QStringLiteral("TfColetor"), std::make_unique<TfColetor>(contexto));
    janelas.emplace_back(QStringLiteral("TfMapa"), std::make_unique<TfMapa>(contexto));
    janelas.emplace_back(QStringLiteral("TfGrupoMapa"), std::make_unique<TfGrupoMapa>(contexto));
    for (auto& [nome, janela] : janelas) {
        SCOPED_TRACE(nome.toStdString());
        janela->show();
        conferirAtalhosUnicos(janela.get());
        janela->close();
    }
}

TEST_F(JanelasDeCadastro, JanelasSimplesGravamNaUnidadeEReabremNoRegistroLocalizado)
{
    // One row per window: its class, its table, and the key and description columns. The test body
    // is the same for each of them.
    const struct {
        const char* classe;
        const char* tabela;
        const char* chave;
        const char* descricao;
        // False unless a row says otherwise; TfDiagramaRede sets it because its key accepts
        // letters.
        bool chaveDeTexto = false;
    } casos[] = {
        {"TfOperacao", "tboperacao", "idoperacao", "descricao"},
        {"TfTipoAbastecimento", "tbtipoabastece", "idabastece", "descricao"},
        {"TfCompartimento", "tbcompartimento", "idcompartimento", "nomecompartimento"},
        {"TfTipoMaterial", "tbtipomaterial", "idtipomaterial", "descricao"},
        {"TfLocalOperacao", "tblocaloperacao", "idlocal", "nomelocal"},
        {"TfTipoVeiculo", "tbtipoveiculo", "idtipoveiculo", "descricao"},
        {"TfTipoOleo", "tbtipooleo", "idtipooleo", "descricao"},
        {"TfOcorrencia", "tbocorrencia", "idocorrencia", "descricao"},
        {"TfDiagramaRede", "tbdiagrama", "codarg", "descricao", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.classe);
        {
            // The inner block destroys this window before the next one is built, so what the later
            // windows show cannot come from its edits.
            TfCadastro janela(contexto, declaracao(c.classe));
            janela.show();
            janela.ActIncluir->trigger();
            EXPECT_EQ(janela.focusWidget(), janela.campo(QString::fromLatin1(c.chave))) << "the key is the first field";
            // Sent as key presses so that the field filters each one: an integer key drops the x
            // and keeps "77", a text key keeps "7x7". The setText that follows brings both kinds
            // to 77, so one query serves all the cases.
            QTest::keyClicks(edit(janela, c.chave), QStringLiteral("7x7"));
            EXPECT_EQ(edit(janela, c.chave)->text(), c.chaveDeTexto ? QStringLiteral("7x7") : QStringLiteral("77"))
                << "integer keys take digits only";
            edit(janela, c.chave)->setText(QStringLiteral("77"));
            edit(janela, c.descricao)->setText(QStringLiteral("PRIMEIRO"));
            janela.ActGravar->trigger();
            // A refused save leaves this action enabled, so finding it disabled shows that the
            // record was accepted and the edit is over.
            EXPECT_FALSE(janela.ActGravar->isEnabled());
            janela.close();
        }
        // The key is compared with a quoted '77', which works for integer and text columns alike.
        // The unit was never typed, so the final 1 shows that the window supplied it.
        EXPECT_EQ(linhas(QStringLiteral("select %1, %2, idunidade from %3 where %1 = '77'")
                             .arg(QString::fromLatin1(c.chave), QString::fromLatin1(c.descricao), QString::fromLatin1(c.tabela))),
                  QStringList{"77|PRIMEIRO|1"});
        {
            TfCadastro busca(contexto, declaracao(c.classe));
            busca.show();
            Roteiro r;
            // Queued before ActLocalizar, whose trigger() returns after the dialog has closed. The
            // wait gives the delayed query time to run, so that Enter picks the row just found.
            r.quando<TfPesquisa>([](TfPesquisa* d) {
                auto* texto = d->findChild<QLineEdit*>(QStringLiteral("EdtIncremental"));
                texto->setText(QStringLiteral("PRIMEIRO"));
                esperar(400);
                QTest::keyClick(texto, Qt::Key_Return);
            });
            busca.ActLocalizar->trigger();
            r.esperarFim();
            EXPECT_EQ(edit(busca, c.chave)->text(), QStringLiteral("77"));
            busca.close();
        }
        // A third window that runs no search: the located record has to be remembered somewhere
        // that outlives the window called busca.
        TfCadastro deNovo(contexto, declaracao(c.classe));
        deNovo.show();
        EXPECT_EQ(edit(deNovo, c.descricao)->text(), QStringLiteral("PRIMEIRO")) << "opens on the record last located";
        deNovo.close();
    }
}

TEST_F(JanelasDeCadastro, ApontadorHexadecimalMaiusculasEIdentificadorComVeiculos)
{
    // The vehicle belongs to unit 2 while the session works in unit 1. The refusal further down
    // therefore shows that identifiers are compared across units.
    executarTodos(contexto.conexao,
                  {"insert into tbveiculo (idveiculo, formapropriedade, nomeveiculo, idunidade) values ('ABC12', 'EP', 'TRATOR', 2)"});
    contexto.conexao.commit();
    TfCadastro janela(contexto, declaracao("TfApontador"));
    janela.show();
    EXPECT_FALSE(janela.btIButton->isEnabled()) << "reading a key needs an edit";
    janela.ActIncluir->trigger();
    // Typed key by key so that the filter sees each character: the g is dropped and the others
    // become upper case, which turns "abg12" into "AB12".
    QTest::keyClicks(edit(janela, "idapontador"), QStringLiteral("abg12"));
    EXPECT_EQ(edit(janela, "idapontador")->text(), QStringLiteral("AB12")) << "G is not a hexadecimal digit";
    edit(janela, "idapontador")->setText(QStringLiteral("ABC12"));
    QTest::keyClicks(edit(janela, "nome"), QStringLiteral("maria"));
    EXPECT_EQ(edit(janela, "nome")->text(), QStringLiteral("MARIA"));
    // Index 1 is the second entry of the list, the one stored as MOTORISTA.
    lista(janela, "tipo")->setCurrentIndex(1);
    Roteiro r;
    r.mensagem(QStringLiteral("Já existe veículo cadastrado com esse identificador. Operação cancelada."));
    janela.ActGravar->trigger();
    r.esperarFim();
    // The next steps correct the identifier within the same edit, so the test stops here if the
    // refused save has ended it.
    ASSERT_TRUE(janela.ActGravar->isEnabled()) << "still in edit";
    // One digit away from the vehicle's identifier is enough to be accepted, and the record is
    // saved without another message.
    edit(janela, "idapontador")->setText(QStringLiteral("ABC13"));
    janela.ActGravar->trigger();
    EXPECT_EQ(linhas(QStringLiteral("select idapontador, nome, tipo, idunidade from tbapontador")), QStringList{"ABC13|MARIA|MOTORISTA|1"});
    capturarTela(QStringLiteral("cadastro-apontadores.png"), {&janela});
}

// A name the register takes but the SAP staging tables do not: saved, with
// a warning that its records will stay out of the export.
TEST_F(JanelasDeCadastro, NomeDeVeiculoMaiorQueOSapAvisaEGrava)
{
    TfCadastro janela(contexto, declaracao("TfVeiculo"));
    janela.show();
    janela.ActIncluir->trigger();
    edit(janela, "idveiculo")->setText(QStringLiteral("777"));
    lista(janela, "formapropriedade")->setCurrentIndex(1);
    // The name has 23 characters, 5 more than the 18 in the message. The later "CARREGADEIRA 07"
    // has 15 and brings no message.
    edit(janela, "nomeveiculo")->setText(QStringLiteral("CARREGADEIRA DE CANA 07"));
    Roteiro r;
    r.mensagem(QStringLiteral("O nome do veículo tem 23 caracteres, e o campo idequipamento das tabelas do SAP aceita 18: os apontamentos "
                              "deste veículo não poderão ser exportados para o SAP enquanto o nome não for encurtado."));
    janela.ActGravar->trigger();
    r.esperarFim();
    // The warning does not stop the save: the full name is in the table. The key is trimmed in the
    // query because the column pads it with blanks.
    EXPECT_EQ(linhas(QStringLiteral("select nomeveiculo from tbveiculo where trim(idveiculo) = '777'")), QStringList{"CARREGADEIRA DE CANA 07"});
    janela.ActAlterar->trigger();
    edit(janela, "nomeveiculo")->setText(QStringLiteral("CARREGADEIRA 07"));
    janela.ActGravar->trigger(); // no box: a test would hang on one
    EXPECT_EQ(linhas(QStringLiteral("select nomeveiculo from tbveiculo where trim(idveiculo) = '777'")), QStringList{"CARREGADEIRA 07"});
}

TEST_F(JanelasDeCadastro, VeiculoComTipoPropriedadeELeitorDeIButton)
{
    QProcess owserver;
    // The address returned for the started server goes into the settings before the window is
    // built and before the reader dialog, which needs it, is opened.
    contexto.ini.gravarTexto(QStringLiteral("CONFIG"), QStringLiteral("OWSERVER"), iniciarOwserverComUmaChave(owserver));
    TfCadastro janela(contexto, declaracao("TfVeiculo"));
    janela.show();
    ASSERT_EQ(lista(janela, "idtipoveiculo")->count(), 2) << "the unit's vehicle types";
    EXPECT_EQ(lista(janela, "idtipoveiculo")->itemText(0), QStringLiteral("CAMINHAO"));

    janela.btIButton->click(); // browsing: nothing opens
    janela.ActIncluir->trigger();
    Roteiro r;
    r.quando<TfLerIbutton>([](TfLerIbutton* d) {
        // Looks every 100 ms, up to 100 times, and so waits about 10 seconds at most; it stops as
        // soon as an identifier appears. The dialog is confirmed in either case, and the check
        // after it tells whether a key was read.
        for (int i = 0; i < 100 && d->lbIdentificador->text().isEmpty(); ++i)
            esperar(100);
        d->actOk->trigger();
    });
    janela.btIButton->click();
    r.esperarFim();
    EXPECT_EQ(edit(janela, "idveiculo")->text(), QStringLiteral("10000"));
    // The list is ordered by description, so CAMINHAO is at index 0 and TRATOR at index 1. What
    // gets stored is the type's key, 1, and not its position.
    lista(janela, "idtipoveiculo")->setCurrentIndex(1);
    lista(janela, "formapropriedade")->setCurrentIndex(1);
    // The letter is refused, so "4a5" is kept and stored as 45.
    QTest::keyClicks(edit(janela, "codigo"), QStringLiteral("4a5"));
    edit(janela, "nomeveiculo")->setText(QStringLiteral("TRATOR 45"));
    janela.ActGravar->trigger();
    // The test enters nothing for ibutton12, so its value shows that the window writes that column
    // by itself when the vehicle is saved.
    EXPECT_EQ(linhas(QStringLiteral("select trim(idveiculo), idtipoveiculo, formapropriedade, codigo, ibutton12 from tbveiculo")),
              QStringList{"10000|1|EP|45|0000FE010000"});
    EXPECT_EQ(edit(janela, "idveiculo")->text(), QStringLiteral("10000")) << "shown without the column's blanks";
    // The process is ended and waited for while its QProcess still exists; destroying a QProcess
    // whose program is still running would kill it.
    owserver.terminate();
    owserver.waitForFinished();

    // Enter in the quick-search box while editing keeps the edit.
    janela.ActAlterar->trigger();
    edit(janela, "nomeveiculo")->setText(QStringLiteral("EM EDICAO"));
    janela.edPesquisa()->setText(QStringLiteral("TRATOR"));
    // No answer is queued for a search here, so a dialog opening in the middle of the edit would
    // leave the test waiting.
    QTest::keyClick(janela.edPesquisa(), Qt::Key_Return);
    EXPECT_TRUE(janela.ActGravar->isEnabled());
    EXPECT_EQ(edit(janela, "nomeveiculo")->text(), QStringLiteral("EM EDICAO"));
    // The edit must end before the box can start a search, and the name goes back to TRATOR 45,
    // which the search below has to find.
    janela.ActCancelar->trigger();

    // From the box: the search opens with its text and the choice shows the vehicle with its type.
    janela.edPesquisa()->setText(QStringLiteral("TRATOR"));
    // The handler types nothing: the text it expects has to come from the quick-search box, and
    // the wait lets the search for it finish before Enter chooses the row.
    r.quando<TfPesquisa>([](TfPesquisa* d) {
        esperar(400);
        EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("EdtIncremental"))->text(), QStringLiteral("TRATOR"));
        QTest::keyClick(d->findChild<QLineEdit*>(QStringLiteral("EdtIncremental")), Qt::Key_Return);
    });
    QTest::keyClick(janela.edPesquisa(), Qt::Key_Return);
    r.esperarFim();
    EXPECT_EQ(lista(janela, "idtipoveiculo")->currentText(), QStringLiteral("TRATOR"));
    capturarTela(QStringLiteral("cadastro-veiculos.png"), {&janela});
}

TEST_F(JanelasDeCadastro, EmpresaComMascarasCidadeEChaveGerada)
{
    TfCadastro janela(contexto, declaracao("TfEmpresa"));
    janela.show();
    janela.ActIncluir->trigger();
    QTest::keyClicks(edit(janela, "nome"), QStringLiteral("agro norte ltda"));
    edit(janela, "cep")->setText(QStringLiteral("38400123"));
    // Gives 8 of the 14 digits the mask needs, so the save is refused, the edit stays open and the
    // focus goes to the incomplete field.
    edit(janela, "cnpj")->setText(QStringLiteral("12345678"));
    {
        // This script has its own block, so it is gone before the script for the city search is
        // created.
        Roteiro incompleto;
        incompleto.mensagem(QStringLiteral("O campo CNPJ está incompleto."));
        janela.ActGravar->trigger();
        incompleto.esperarFim();
        ASSERT_TRUE(janela.ActGravar->isEnabled()) << "still in edit";
        EXPECT_EQ(janela.focusWidget(), edit(janela, "cnpj"));
    }
    edit(janela, "cnpj")->setText(QStringLiteral("12345678000199"));
    edit(janela, "telefone1")->setText(QStringLiteral("3432101234"));
    edit(janela, "ie")->setText(QStringLiteral("ISENTO"));
    // This field turns typed text to lower case, the reverse of the name field above, which turns
    // it to upper case.
    QTest::keyClicks(edit(janela, "email"), QStringLiteral("Contato@Agro.COM"));
    // The edits show the mask's punctuation, but the row checked after saving holds digits alone:
    // 38400-123 is stored as 38400123.
    EXPECT_EQ(edit(janela, "cep")->text(), QStringLiteral("38400-123"));
    EXPECT_EQ(edit(janela, "cnpj")->text(), QStringLiteral("12.345.678/0001-99"));
    EXPECT_EQ(edit(janela, "email")->text(), QStringLiteral("contato@agro.com"));
    Roteiro r;
    r.quando<TfPesquisa>([](TfPesquisa* d) {
        auto* busca = d->findChild<QLineEdit*>(QStringLiteral("EdtIncremental"));
        busca->setText(QStringLiteral("UBERABA"));
        esperar(400);
        QTest::keyClick(busca, Qt::Key_Return);
    });
    // The city is chosen through a search and not typed. The choice fills both the name and the
    // state, and idcidade is what the company's row keeps.
    janela.btCidade->click();
    r.esperarFim();
    EXPECT_EQ(janela.edCidade->text(), QStringLiteral("Uberaba"));
    EXPECT_EQ(janela.edUF->text(), QStringLiteral("MG"));
    janela.ActGravar->trigger();
    ASSERT_FALSE(janela.ActGravar->isEnabled());
    EXPECT_EQ(linhas(QStringLiteral("select nome, cep, cnpj, telefone1, email, idcidade from tbempresa where idempresa = 2")),
              QStringList{"AGRO NORTE LTDA|38400123|12345678000199|3432101234|contato@agro.com|2"});
    // The key is generated by the database, so the window has to learn it after the insert.
    // Company 1 already exists, hence 2.
    EXPECT_EQ(janela.dataset().valor(QStringLiteral("idempresa")).toInt(), 2) << "reopened on the generated key";
    EXPECT_EQ(janela.edCidade->text(), QStringLiteral("Uberaba"));
    capturarTela(QStringLiteral("cadastro-empresa.png"), {&janela});

    // An immediate change acts on the new company.
    janela.ActAlterar->trigger();
    edit(janela, "bairro")->setText(QStringLiteral("CENTRO"));
    janela.ActGravar->trigger();
    EXPECT_EQ(linhas(QStringLiteral("select bairro from tbempresa where idempresa = 2")), QStringList{"CENTRO"});

    // The company of the session cannot be deleted.
    janela.dataset().fechar();
    janela.dataset().definirParametro(QStringLiteral("pidempresa"), 1);
    janela.dataset().abrir();
    // Two answers are queued in the order the boxes appear: the refusal comes after the user has
    // confirmed, not in place of the question.
    r.mensagem(QStringLiteral("Confirma a exclusão do registro?"), QMessageBox::Yes);
    r.mensagem(QStringLiteral("A empresa em uso nesta sessão não pode ser excluída."));
    janela.ActExcluir->trigger();
    r.esperarFim();
    EXPECT_EQ(linhas(QStringLiteral("select count(*) from tbempresa where idempresa = 1")), QStringList{"1"});
}

TEST_F(JanelasDeCadastro, UnidadeDaEmpresaAtualComChaveGerada)
{
    // The inserted company gets the generated key 2, which the unit in the second statement refers
    // to; the order of the two matters.
    executarTodos(contexto.conexao,
                  {"insert into tbempresa (nome, idcidade) values ('OUTRA EMPRESA', 1)",
                   "insert into tbunidade (nomeunidade, idempresa) values ('DE OUTRA EMPRESA', 2)"});
    contexto.conexao.commit();
    TfCadastro janela(contexto, declaracao("TfUnidade"));
    janela.show();
    janela.ActIncluir->trigger();
    edit(janela, "nomeunidade")->setText(QStringLiteral("Fazenda Sul"));
    janela.ActGravar->trigger();
    // The new key is read from the dataset instead of being assumed, since other units have
    // already been inserted.
    const int nova = janela.dataset().valor(QStringLiteral("idunidade")).toInt();
    // The company was never entered; the 1 is that of the session.
    EXPECT_EQ(linhas(QStringLiteral("select nomeunidade, idempresa from tbunidade where idunidade = %1").arg(nova)), QStringList{"Fazenda Sul|1"});
    janela.ActAlterar->trigger();
    QTest::keyClicks(edit(janela, "idcentro"), QStringLiteral("c1"));
    janela.ActGravar->trigger();
    EXPECT_EQ(linhas(QStringLiteral("select idcentro from tbunidade where idunidade = %1").arg(nova)), QStringList{"C1"});

    Roteiro r;
    // Starts at -1, a count no search can give, so a handler that never ran cannot pass for an
    // empty list.
    int listadas = -1;
    r.quando<TfPesquisa>([&](TfPesquisa* d) {
        esperar(400);
        listadas = d->quantidadeDeLinhas();
        d->reject();
    });
    janela.ActLocalizar->trigger();
    r.esperarFim();
    // The three are the unit in use, "Unidade dois" and the new "Fazenda Sul"; "DE OUTRA EMPRESA"
    // belongs to company 2 and is left out.
    EXPECT_EQ(listadas, 3) << "the current company's units only";

    janela.dataset().fechar();
    janela.dataset().definirParametro(QStringLiteral("pidunidade"), 1);
    janela.dataset().abrir();
    r.mensagem(QStringLiteral("Confirma a exclusão do registro?"), QMessageBox::Yes);
    // As with the company, the refusal follows the confirmation, and the row count after it shows
    // that nothing was deleted.
    r.mensagem(QStringLiteral("A unidade em uso nesta sessão não pode ser excluída."));
    janela.ActExcluir->trigger();
    r.esperarFim();
    EXPECT_EQ(linhas(QStringLiteral("select count(*) from tbunidade where idunidade = 1")), QStringList{"1"});
}

TEST_F(JanelasDeCadastro, OcorrenciaMostraANota)
{
    TfCadastro janela(contexto, declaracao("TfOcorrencia"));
    janela.show();
    // Found by object name, and asserted because the next line dereferences it.
    auto* nota = janela.findChild<QLabel*>(QStringLiteral("lbNota"));
    ASSERT_NE(nota, nullptr);
    EXPECT_EQ(nota->text(), QStringLiteral("Ao registrar o apontamento, use 1 para Sim e 2 para Não."));
    capturarTela(QStringLiteral("cadastro-ocorrencias.png"), {&janela});
}

TEST_F(JanelasDeCadastro, CodigoEmUsoPerguntaERegistroSumidoEhErro)
{
    // Operation 5 is used by three records, two of them in unit 1 and one in unit 2. The question
    // below speaks of 2, so the count covers the session's unit alone.
    executarTodos(contexto.conexao,
                  {"insert into tboperacao (idoperacao, descricao, idunidade) values (5, 'COLHEITA', 1), (8, 'PLANTIO', 1)",
                   "insert into tbcoleta (tipocoleta, idoperacao, idunidade) values ('PR', 5, 1), ('PR', 5, 1), ('PR', 5, 2)"});
    contexto.conexao.commit();
    Dataset& operacoes = contexto.dados->dataset(QStringLiteral("tbOperacao"));
    // Given before the window opens, so it starts on operation 5.
    operacoes.definirParametro(QStringLiteral("pidoperacao"), 5);
    TfCadastro janela(contexto, declaracao("TfOperacao"));
    janela.show();
    ASSERT_EQ(edit(janela, "descricao")->text(), QStringLiteral("COLHEITA"));

    janela.ActAlterar->trigger();
    edit(janela, "idoperacao")->setText(QStringLiteral("6"));
    Roteiro r;
    // A handler is used here instead of mensagem because just the beginning of the text is
    // compared.
    r.quando<QMessageBox>([](QMessageBox* m) {
        EXPECT_TRUE(m->text().startsWith(QStringLiteral("O código 5 é usado em 2 registro(s)"))) << m->text().toStdString();
        m->button(QMessageBox::No)->click();
    });
    janela.ActGravar->trigger();
    r.esperarFim();
    EXPECT_TRUE(janela.ActGravar->isEnabled()) << "still in edit";
    // Answering No leaves the table as it was and the typed 6 in the edit, so the second save can
    // ask the same question again without retyping.
    EXPECT_EQ(linhas(QStringLiteral("select idoperacao from tboperacao where descricao = 'COLHEITA'")), QStringList{"5"});
    r.quando<QMessageBox>([](QMessageBox* m) { m->button(QMessageBox::Yes)->click(); });
    janela.ActGravar->trigger();
    r.esperarFim();
    EXPECT_EQ(linhas(QStringLiteral("select idoperacao from tboperacao where descricao = 'COLHEITA'")), QStringList{"6"});
    // All three records still carry code 5, in both units: the change of code is not passed on to
    // them.
    EXPECT_EQ(linhas(QStringLiteral("select count(*) from tbcoleta where idoperacao = 5")), QStringList{"3"}) << "records keep the old code";

    // Another user deletes the row: the change is refused, never reported as done.
    Conexao outra(QStringLiteral("outro_usuario"));
    outra.abrir(banco.parametros());
    outra.executar(QStringLiteral("delete from tboperacao where idoperacao = 6"));
    // The window works from the record it loaded earlier, so an edit can still begin on the
    // deleted row. Its absence comes to light when the change is saved.
    janela.ActAlterar->trigger();
    edit(janela, "descricao")->setText(QStringLiteral("COLHEITA MECANIZADA"));
    r.quando<QMessageBox>([](QMessageBox* m) {
        EXPECT_TRUE(m->text().contains(QStringLiteral("não está mais no banco de dados"))) << m->text().toStdString();
        m->accept();
    });
    janela.ActGravar->trigger();
    r.esperarFim();
    EXPECT_TRUE(janela.ActGravar->isEnabled());
    // The refused save leaves the edit open, and it has to be cancelled before a deletion can be
    // tried.
    janela.ActCancelar->trigger();
    r.mensagem(QStringLiteral("Confirma a exclusão do registro?"), QMessageBox::Yes);
    // Deleting asks first and then reports the absent row, so a deletion that affects nothing is
    // treated as an error too.
    r.quando<QMessageBox>([](QMessageBox* m) {
        EXPECT_TRUE(m->text().contains(QStringLiteral("não está mais no banco de dados"))) << m->text().toStdString();
        m->accept();
    });
    janela.ActExcluir->trigger();
    r.esperarFim();
}
