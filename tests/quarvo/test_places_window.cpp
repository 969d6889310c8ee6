// The places tree on the private MariaDB: countries, states and cities added,
// renamed and deleted at each level, nodes that carry their keys, refused
// deletes and closing in the middle of an edit.
#include "tests/quarvo/gui_script.h"
#include "tests/quarvo/window_context.h"

#include "quarvo/app/context.h"
#include "quarvo/app/search_dialog.h"
#include "quarvo/masterdata/places_window.h"

#include <QAction>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

using namespace quarvo;

namespace {

// Works the places window against a real database and compares the tree, the edit boxes and the
// stored rows. SetUp() adds the state SP, without cities, to the fixture's data, so each test
// starts from four nodes. The tests select a node by its path, trigger the window's actions or
// press its keys, and then query the program's own connection; one also looks through a second
// connection. Expected message boxes are registered in a Roteiro before the action that raises
// them.
class ArvoreDeLugares : public ComContextoAposLogin {
protected:
    void SetUp() override
    {
        ComContextoAposLogin::SetUp();
        contexto.sessao.NomeEmpresa = QStringLiteral("Empresa inicial");
        // SP stays without cities on purpose: it takes the first city in one test and can be
        // deleted directly in another.
        executarTodos(contexto.conexao, {"insert into tbestado (idpais, idestado, nome) values ('BRA', 'SP', 'SAO PAULO')"});
        contexto.conexao.commit();
    }

    // Gives one string per row with the columns joined by '|', as in "CAMPINAS|SP|BRA".
    QStringList linhas(const QString& sql) { return linhasDaConsulta(contexto.conexao, sql); }

    // The tree as "country/state/city" paths, in display order.
    static QStringList caminhos(QTreeWidget* arvore)
    {
        // The iterator visits a parent before its children, and the inner loop climbs from each
        // node to the root, putting every name in front. The node "Belo Horizonte" thus becomes
        // "Brasil/MG/Belo Horizonte".
        QStringList t;
        for (QTreeWidgetItemIterator it(arvore); *it; ++it) {
            QStringList partes;
            for (QTreeWidgetItem* no = *it; no; no = no->parent())
                partes.prepend(no->text(0));
            t << partes.join(u'/');
        }
        return t;
    }

    // Returns the first node in display order whose full path matches, or null. Two cities of the
    // same name in one state share a path, so only the first of them can be reached this way.
    static QTreeWidgetItem* no(QTreeWidget* arvore, const QString& caminho)
    {
        for (QTreeWidgetItemIterator it(arvore); *it; ++it) {
            QStringList partes;
            for (QTreeWidgetItem* n = *it; n; n = n->parent())
                partes.prepend(n->text(0));
            if (partes.join(u'/') == caminho)
                return *it;
        }
        return nullptr;
    }
};

} // namespace

TEST_F(ArvoreDeLugares, IncluiEmCadaNivelSobOAtual)
{
    TfCidade janela(contexto);
    janela.show();
    // Countries and cities appear by name but states by their code, so the paths below use "SP"
    // and "BA" rather than the states' names.
    EXPECT_EQ(caminhos(janela.arvore), (QStringList{"Brasil", "Brasil/MG", "Brasil/MG/Belo Horizonte", "Brasil/SP"}));

    janela.arvore->setCurrentItem(no(janela.arvore, QStringLiteral("Brasil/SP")));
    ASSERT_EQ(janela.nivel(), TfCidade::Nivel::Estado);
    // Selecting a state puts the window at state level, where including would add another state.
    // Going down to city level first makes the new record a city of SP.
    janela.entrarNoNivel(TfCidade::Nivel::Cidade);
    janela.ActIncluir->trigger();
    // Typed key by key in lower case, because typing is what turns the text into capitals.
    // setText() skips that, so the later steps pass capitals themselves.
    QTest::keyClicks(janela.edNomeCidade, QStringLiteral("campinas"));
    janela.ActGravar->trigger();
    EXPECT_EQ(linhas(QStringLiteral("select nomecidade, idestado, idpais from tbcidade where idestado = 'SP'")), QStringList{"CAMPINAS|SP|BRA"});
    EXPECT_TRUE(caminhos(janela.arvore).contains(QStringLiteral("Brasil/SP/CAMPINAS")));
    // The saved record becomes the current node. The steps that follow rely on this and do not
    // select it again.
    EXPECT_EQ(janela.arvore->currentItem()->text(0), QStringLiteral("CAMPINAS"));

    // A second city of the same name in the state: each node edits its own row.
    janela.ActIncluir->trigger();
    janela.edNomeCidade->setText(QStringLiteral("CAMPINAS"));
    janela.ActGravar->trigger();
    // Edits the second city, which has just been saved and is current. An update by name would
    // also change the first one; ordering by idcidade below shows that it kept its name.
    janela.ActAlterar->trigger();
    janela.edNomeCidade->setText(QStringLiteral("CAMPINAS DO SUL"));
    janela.ActGravar->trigger();
    EXPECT_EQ(linhas(QStringLiteral("select nomecidade from tbcidade where idestado = 'SP' order by idcidade")),
              (QStringList{"CAMPINAS", "CAMPINAS DO SUL"}));

    // A new country, then a state under it.
    janela.arvore->setCurrentItem(no(janela.arvore, QStringLiteral("Brasil")));
    // With a country selected, including adds another country beside it, not a state below it.
    janela.ActIncluir->trigger();
    janela.edSiglaPais->setText(QStringLiteral("ARG"));
    janela.edNomePais->setText(QStringLiteral("ARGENTINA"));
    janela.ActGravar->trigger();
    // ARGENTINA is current after the save, so the new state gets its key, ARG, without being told.
    janela.entrarNoNivel(TfCidade::Nivel::Estado);
    janela.ActIncluir->trigger();
    janela.edSiglaEstado->setText(QStringLiteral("BA"));
    janela.edNomeEstado->setText(QStringLiteral("BUENOS AIRES"));
    janela.ActGravar->trigger();
    EXPECT_EQ(linhas(QStringLiteral("select idpais, nome from tbestado where idestado = 'BA'")), QStringList{"ARG|BUENOS AIRES"});
    EXPECT_TRUE(caminhos(janela.arvore).contains(QStringLiteral("ARGENTINA/BA")));
    EXPECT_FALSE(caminhos(janela.arvore).contains(QStringLiteral("Brasil/BA"))) << "each country lists only its own states";
    capturarTela(QStringLiteral("cidades.png"), {&janela});
}

TEST_F(ArvoreDeLugares, ExclusoesRecusadasEArvoreVazia)
{
    TfCidade janela(contexto);
    janela.show();
    Roteiro r;
    janela.arvore->setCurrentItem(no(janela.arvore, QStringLiteral("Brasil")));
    // Two boxes are expected in this order: the confirmation, answered with Yes, and then the
    // refusal. The question comes first even when the delete will be refused.
    r.mensagem(QStringLiteral("Confirma a exclusão do registro?"), QMessageBox::Yes);
    r.mensagem(QStringLiteral("O país tem estados cadastrados: exclua os estados antes do país."));
    janela.ActExcluir->trigger();
    r.esperarFim();
    janela.arvore->setCurrentItem(no(janela.arvore, QStringLiteral("Brasil/MG")));
    r.mensagem(QStringLiteral("Confirma a exclusão do registro?"), QMessageBox::Yes);
    r.mensagem(QStringLiteral("O estado tem cidades cadastradas: exclua as cidades antes do estado."));
    janela.ActExcluir->trigger();
    r.esperarFim();
    // This city has nothing below it in the tree; it is refused because a registered company uses
    // it.
    janela.arvore->setCurrentItem(no(janela.arvore, QStringLiteral("Brasil/MG/Belo Horizonte")));
    r.mensagem(QStringLiteral("Confirma a exclusão do registro?"), QMessageBox::Yes);
    r.mensagem(QStringLiteral("A cidade é a de uma empresa cadastrada e não pode ser excluída."));
    janela.ActExcluir->trigger();
    r.esperarFim();
    // After three refusals the tree still has all four nodes.
    EXPECT_EQ(caminhos(janela.arvore).size(), 4);

    // Emptied from the leaves up, the tree ends empty.
    executarTodos(contexto.conexao, {"delete from tbempresa", "delete from tbcidade", "delete from tbestado where idestado = 'MG'"});
    contexto.conexao.commit();
    // The rows were deleted behind the window's back, so the tree has to be read again before a
    // node is chosen.
    janela.carregarArvore();
    janela.arvore->setCurrentItem(no(janela.arvore, QStringLiteral("Brasil/SP")));
    r.mensagem(QStringLiteral("Confirma a exclusão do registro?"), QMessageBox::Yes);
    janela.ActExcluir->trigger();
    r.esperarFim();
    // With MG and SP both gone, the delete refused earlier in this test now succeeds.
    janela.arvore->setCurrentItem(no(janela.arvore, QStringLiteral("Brasil")));
    r.mensagem(QStringLiteral("Confirma a exclusão do registro?"), QMessageBox::Yes);
    janela.ActExcluir->trigger();
    r.esperarFim();
    EXPECT_EQ(janela.arvore->topLevelItemCount(), 0);
    EXPECT_EQ(linhas(QStringLiteral("select count(*) from tbpais")), QStringList{"0"});
}

TEST_F(ArvoreDeLugares, CamposVaziosEFecharNoMeioDaEdicao)
{
    {
        TfCidade janela(contexto);
        janela.show();
        janela.arvore->setCurrentItem(no(janela.arvore, QStringLiteral("Brasil")));
        janela.ActIncluir->trigger();
        Roteiro r;
        // The missing code is reported before the missing name. Each refusal leaves the edit open,
        // so the test fills one box at a time and saves again.
        r.mensagem(QStringLiteral("Informe a sigla do PAÍS"));
        janela.ActGravar->trigger();
        r.esperarFim();
        janela.edSiglaPais->setText(QStringLiteral("PRY"));
        r.mensagem(QStringLiteral("Informe o nome do PAÍS"));
        janela.ActGravar->trigger();
        r.esperarFim();
        EXPECT_TRUE(janela.ActGravar->isEnabled()) << "still in edit";
        janela.edNomePais->setText(QStringLiteral("PARAGUAI"));
        // Leaving in the middle of an edit asks first. Yes saves PARAGUAI and closes the window,
        // as the query after this block confirms.
        r.mensagem(QStringLiteral("Salvar as alterações ?"), QMessageBox::Yes);
        janela.ActSair->trigger();
        r.esperarFim();
        EXPECT_FALSE(janela.isVisible());
    }
    EXPECT_EQ(linhas(QStringLiteral("select nome from tbpais where idpais = 'PRY'")), QStringList{"PARAGUAI"});
    TfCidade janela(contexto);
    janela.show();
    janela.arvore->setCurrentItem(no(janela.arvore, QStringLiteral("PARAGUAI")));
    janela.ActAlterar->trigger();
    janela.edNomePais->setText(QStringLiteral("OUTRO NOME"));
    Roteiro r;
    // No drops the edit, so OUTRO NOME must not reach the table.
    r.mensagem(QStringLiteral("Salvar as alterações ?"), QMessageBox::No);
    janela.ActSair->trigger();
    r.esperarFim();
    // Nothing pending on the program's connection, and the saved name is what others see.
    EXPECT_EQ(linhas(QStringLiteral("select nome from tbpais where idpais = 'PRY'")), QStringList{"PARAGUAI"});
    // A connection of its own sees only committed rows. Finding PARAGUAI here proves that the
    // earlier save was committed and not just visible inside the program's own transaction.
    Conexao outra(QStringLiteral("de_fora"));
    outra.abrir(banco.parametros());
    EXPECT_EQ(linhasDaConsulta(outra, QStringLiteral("select nome from tbpais where idpais = 'PRY'")), QStringList{"PARAGUAI"});
}

TEST_F(ArvoreDeLugares, LocalizarCidadeSelecionaONo)
{
    TfCidade janela(contexto);
    janela.show();
    Roteiro r;
    // Runs while the search dialog is open: it types part of the name, waits for the list to
    // follow, and takes the result with Return.
    r.quando<TfPesquisa>([](TfPesquisa* d) {
        auto* busca = d->findChild<QLineEdit*>(QStringLiteral("EdtIncremental"));
        busca->setText(QStringLiteral("BELO"));
        // The list follows the text as it is typed, so Return is held back until the search has
        // had time to run.
        esperar(400);
        QTest::keyClick(busca, Qt::Key_Return);
    });
    janela.ActLocalizar->trigger();
    r.esperarFim();
    ASSERT_NE(janela.arvore->currentItem(), nullptr);
    EXPECT_EQ(janela.arvore->currentItem()->text(0), QStringLiteral("Belo Horizonte"));
    EXPECT_EQ(janela.edSiglaEstado->text(), QStringLiteral("MG"));
    EXPECT_EQ(janela.edNomeEstado->text(), QStringLiteral("Minas Gerais")) << "shown as stored: only typing changes the case";
    EXPECT_EQ(caminhos(janela.arvore).size(), 4) << "a search leaves the tree whole";
}

// The record windows' keys: Insert includes, Esc cancels the edit (the
// window stays), F3 searches.
TEST_F(ArvoreDeLugares, TeclasDasJanelasDeRegistro)
{
    TfCidade janela(contexto);
    janela.show();
    janela.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    // The selected node decides what Insert adds. SP makes it a state, so the cursor lands in the
    // state's code box.
    janela.arvore->setCurrentItem(no(janela.arvore, QStringLiteral("Brasil/SP")));
    janela.arvore->setFocus();
    QTest::keyClick(janela.arvore, Qt::Key_Insert);
    ASSERT_TRUE(janela.ActGravar->isEnabled()) << "Insert includes";
    EXPECT_EQ(janela.focusWidget(), janela.edSiglaEstado);
    QTest::keyClicks(janela.edSiglaEstado, QStringLiteral("rj"));
    QTest::keyClick(janela.edSiglaEstado, Qt::Key_Escape);
    EXPECT_TRUE(janela.isVisible()) << "Esc cancels the edit, not the window";
    EXPECT_FALSE(janela.ActGravar->isEnabled());
    // The query looks for 'RJ' in capitals because typing "rj" would have been stored that way.
    EXPECT_EQ(linhas(QStringLiteral("select count(*) from tbestado where idestado = 'RJ'")), QStringList{"0"});

    Roteiro r;
    // The flag records that the search dialog really opened; the handler then rejects it so that
    // F3 can finish.
    bool pesquisou = false;
    r.quando<TfPesquisa>([&](TfPesquisa* d) {
        pesquisou = true;
        d->reject();
    });
    QTest::keyClick(janela.arvore, Qt::Key_F3);
    r.esperarFim();
    EXPECT_TRUE(pesquisou) << "F3 searches";
}

// A box of the level in edit, left empty, says so and keeps the cursor.
TEST_F(ArvoreDeLugares, CaixaDeixadaVaziaDizOQueFaltaNaHora)
{
    // Each row includes a record at the level of no, optionally fills preencher, then leaves the
    // box sair with tecla. volta is where the cursor must end, usually the box just left. In the
    // third row the state's name is left while its code is also empty, so the message is about the
    // code and the cursor goes to edSiglaEstado.
    const struct {
        const char* caso;
        const char* no;
        QLineEdit* TfCidade::*preencher;
        QLineEdit* TfCidade::*sair;
        Qt::Key tecla;
        QString mensagem;
        QLineEdit* TfCidade::*volta;
    } casos[] = {
        {"country code", "Brasil", nullptr, &TfCidade::edSiglaPais, Qt::Key_Tab, QStringLiteral("Informe a sigla do PAÍS"), &TfCidade::edSiglaPais},
        {"country name", "Brasil", &TfCidade::edSiglaPais, &TfCidade::edNomePais, Qt::Key_Backtab, QStringLiteral("Informe o nome do PAÍS"),
         &TfCidade::edNomePais},
        {"state name without code", "Brasil/SP", nullptr, &TfCidade::edNomeEstado, Qt::Key_Backtab, QStringLiteral("Informe a sigla do ESTADO"),
         &TfCidade::edSiglaEstado},
        {"city name", "Brasil/MG/Belo Horizonte", nullptr, &TfCidade::edNomeCidade, Qt::Key_Tab, QStringLiteral("Informe o nome da Cidade"),
         &TfCidade::edNomeCidade},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        TfCidade janela(contexto);
        janela.show();
        janela.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
        janela.arvore->setCurrentItem(no(janela.arvore, QString::fromLatin1(c.no)));
        (janela.*c.sair)->setFocus(Qt::TabFocusReason);
        // Including can move the cursor to the level's first box, so the next steps put it back in
        // the box to be left.
        janela.ActIncluir->trigger();
        // A null pointer to member tests as false, meaning nothing to fill. In the second row the
        // code gets "AR", so the name is the only thing missing.
        if (c.preencher)
            QTest::keyClicks(janela.*c.preencher, QStringLiteral("AR"));
        (janela.*c.sair)->setFocus(Qt::TabFocusReason);
        Roteiro r;
        r.mensagem(c.mensagem);
        // Tab or Backtab is used so that the cursor leaves the way a user moves it; the message
        // must come at that moment, without any attempt to save.
        QTest::keyClick(janela.*c.sair, c.tecla);
        r.esperarFim();
        EXPECT_EQ(janela.focusWidget(), janela.*c.volta);
        EXPECT_TRUE(janela.ActGravar->isEnabled()) << "still in edit";
        // Ends the open edit before the window is destroyed and the next row begins.
        janela.ActCancelar->trigger();
    }
}
