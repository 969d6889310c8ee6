// A record window on a real table, the user's operation flags, and the
// generic search, on real windows against the private MariaDB.
#include "tests/quarvo/gui_script.h"
#include "tests/quarvo/window_context.h"

#include "core/config/system_setup.h"
#include "core/data/data_module.h"
#include "core/schema/schema_version.h"
#include "core/startup/data_module_areas.h"
#include "quarvo/app/context.h"
#include "quarvo/app/record_window.h"
#include "quarvo/app/search_dialog.h"

#include <QAction>
#include <QDir>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace quarvo;

namespace {

// A record window over operations, as the registration windows build them.
class JanelaOperacoes : public T_FPaiDB {
public:
    // The dataset comes from c.dados, so the data module must be open before a window is built;
    // the fixture's SetUp does that. A test that asks the module for tbOperacao by name sets
    // parameters and reads state that this window works with too.
    explicit JanelaOperacoes(Contexto& c) : T_FPaiDB(c, c.dados->dataset(QStringLiteral("tbOperacao")))
    {
        definirTitulo(QStringLiteral("Operações"));
        auto* form = new QFormLayout;
        codigo = new QLineEdit(this);
        descricao = new QLineEdit(this);
        form->addRow(QStringLiteral("Código"), codigo);
        form->addRow(QStringLiteral("Descrição"), descricao);
        conteudo()->addLayout(form);
        // The binding works both ways: text typed here is what ActGravar stores, and a cancel or a
        // new current record is shown through the same edits.
        vincular(codigo, QStringLiteral("idoperacao"));
        vincular(descricao, QStringLiteral("descricao"));
    }
    QLineEdit* codigo;
    QLineEdit* descricao;
    // Counts calls of localizar, so a test can tell a key that reached the action from one that
    // was ignored.
    int localizacoes = 0;
    bool ultimaPelaCaixa = false;

protected:
    // Records the request instead of opening a search, so no dialog has to be answered. The
    // argument is true when the request comes from Enter in the quick-search box.
    void localizar(bool pelaCaixa) override
    {
        ++localizacoes;
        ultimaPelaCaixa = pelaCaixa;
    }
};

class JanelasDeRegistro : public ComContextoAposLogin {
protected:
    void SetUp() override
    {
        // The base goes first because the lines below use the connection and session of contexto.
        // The session's company name is filled in before the data module is opened with that
        // session.
        ComContextoAposLogin::SetUp();
        contexto.sessao.NomeEmpresa = QStringLiteral("Empresa inicial");
        contexto.dados = abrirModuloDeDados(contexto.conexao, contexto.sessao);
    }

    // What another user of the database sees: only committed rows.
    QString deFora(const QString& sql)
    {
        // A second connection has its own transaction, so rows the window has written but not
        // committed stay invisible to it. Just the first column of the first row is returned, and
        // "<nada>" means that no row matched, which an empty text in a found row does not.
        Conexao outra(QStringLiteral("de_fora"));
        outra.abrir(banco.parametros());
        QSqlQuery q = outra.executar(sql);
        return q.next() ? q.value(0).toString() : QStringLiteral("<nada>");
    }

    // Writes the three flags, "S" to allow and "N" to deny, into the ADMINISTRADOR row and commits
    // them. The test calls it before it builds the window whose actions it checks.
    void permissoes(const char* incluir, const char* alterar, const char* excluir)
    {
        contexto.conexao.executar(QStringLiteral("update tbusuario set opincluir = :i, opalterar = :a, opexcluir = :e where login = 'ADMINISTRADOR'"),
                                  {{QStringLiteral("i"), QString::fromLatin1(incluir)},
                                   {QStringLiteral("a"), QString::fromLatin1(alterar)},
                                   {QStringLiteral("e"), QString::fromLatin1(excluir)}});
        contexto.conexao.commit();
    }
};

TEST_F(JanelasDeRegistro, IncluiAlteraCancelaEExcluiComTransacoes)
{
    JanelaOperacoes janela(contexto);
    janela.show();
    // With no record to act on, inserting and leaving are what the window offers, and the edits
    // stay read-only until an insert or a change begins.
    EXPECT_TRUE(janela.ActIncluir->isEnabled());
    EXPECT_FALSE(janela.ActAlterar->isEnabled()) << "empty dataset";
    EXPECT_FALSE(janela.ActExcluir->isEnabled());
    EXPECT_FALSE(janela.ActGravar->isEnabled());
    EXPECT_TRUE(janela.ActSair->isEnabled());
    EXPECT_TRUE(janela.codigo->isReadOnly());

    janela.ActIncluir->trigger();
    EXPECT_TRUE(janela.ActGravar->isEnabled());
    EXPECT_FALSE(janela.ActIncluir->isEnabled());
    EXPECT_FALSE(janela.codigo->isReadOnly());
    janela.codigo->setText(QStringLiteral("30"));
    janela.descricao->setText(QStringLiteral("COLHEITA"));
    // The new row is still being typed, so the other connection counts none. Finding it there
    // after ActGravar proves that saving also commits.
    EXPECT_EQ(deFora(QStringLiteral("select count(*) from tboperacao")), QStringLiteral("0"));
    janela.ActGravar->trigger();
    // The test types no unit, yet the row is found with idunidade = 1: the unit is filled in on
    // the way to the table.
    EXPECT_EQ(deFora(QStringLiteral("select descricao from tboperacao where idoperacao = 30 and idunidade = 1")), QStringLiteral("COLHEITA"));
    EXPECT_TRUE(janela.ActAlterar->isEnabled());
    EXPECT_TRUE(janela.ActExcluir->isEnabled());

    janela.ActAlterar->trigger();
    janela.descricao->setText(QStringLiteral("COLHEITA MECANIZADA"));
    janela.ActGravar->trigger();
    EXPECT_EQ(deFora(QStringLiteral("select descricao from tboperacao where idoperacao = 30")), QStringLiteral("COLHEITA MECANIZADA"));

    janela.ActAlterar->trigger();
    janela.descricao->setText(QStringLiteral("ERRADO"));
    QTest::keyClick(&janela, Qt::Key_Escape); // Esc cancels
    // Cancelling has to put the old text back in the edit as well as leave the row alone, so both
    // are checked.
    EXPECT_EQ(janela.descricao->text(), QStringLiteral("COLHEITA MECANIZADA"));
    EXPECT_EQ(deFora(QStringLiteral("select descricao from tboperacao where idoperacao = 30")), QStringLiteral("COLHEITA MECANIZADA"));

    // A refused post keeps the record in edit, its transaction open.
    janela.ActAlterar->trigger();
    janela.descricao->clear();
    Roteiro roteiro;
    // The answer is queued before the action is triggered, because the message box is modal and
    // trigger() does not return until something closes it.
    roteiro.mensagem(QStringLiteral("O campo \"Descrição\" precisa ser preenchido!"));
    janela.ActGravar->trigger();
    roteiro.esperarFim();
    EXPECT_TRUE(janela.ActGravar->isEnabled());
    // Ends the edit that the refused save left open, so that the deletion below starts from
    // browsing.
    janela.ActCancelar->trigger();

    // The same question is answered No and then Yes: the row count seen from outside stays 1 after
    // the first and falls to 0 after the second.
    roteiro.mensagem(QStringLiteral("Confirma a exclusão do registro?"), QMessageBox::No);
    janela.ActExcluir->trigger();
    roteiro.esperarFim();
    EXPECT_EQ(deFora(QStringLiteral("select count(*) from tboperacao")), QStringLiteral("1"));
    roteiro.mensagem(QStringLiteral("Confirma a exclusão do registro?"), QMessageBox::Yes);
    janela.ActExcluir->trigger();
    roteiro.esperarFim();
    EXPECT_EQ(deFora(QStringLiteral("select count(*) from tboperacao")), QStringLiteral("0"));
    EXPECT_FALSE(janela.ActAlterar->isEnabled());

    janela.ActIncluir->trigger();
    janela.codigo->setText(QStringLiteral("31"));
    janela.descricao->setText(QStringLiteral("PLANTIO"));
    esperar(50);
    janela.grab().save(QDir(pastaDeCapturas()).filePath(QStringLiteral("janela-registro.png")));

    // Closing in the middle of an edit asks first.
    roteiro.mensagem(QStringLiteral("Salvar as alterações?"), QMessageBox::Yes);
    // The insert of record 31 is still open here. Answering Yes must save and commit it before the
    // window goes away, and the dataset, which belongs to the shared data module, must be closed
    // with it.
    janela.ActSair->trigger();
    roteiro.esperarFim();
    EXPECT_FALSE(janela.isVisible());
    EXPECT_EQ(deFora(QStringLiteral("select descricao from tboperacao where idoperacao = 31")), QStringLiteral("PLANTIO"));
    EXPECT_FALSE(janela.dataset().aberto());
}

TEST_F(JanelasDeRegistro, AcoesSeguemAsPermissoesDoUsuario)
{
    contexto.conexao.executar(QStringLiteral("insert into tboperacao (idoperacao, descricao, idunidade) values (1, 'X', 1)"));
    contexto.conexao.commit();
    permissoes("N", "S", "N");
    Dataset& operacoes = contexto.dados->dataset(QStringLiteral("tbOperacao"));
    // Set before the window is shown so that it opens on record 1. Without a current record
    // ActAlterar would be disabled whatever the flag says, and the check of "S" would prove
    // nothing.
    operacoes.definirParametro(QStringLiteral("pidoperacao"), 1);
    JanelaOperacoes janela(contexto);
    janela.show();
    EXPECT_FALSE(janela.ActIncluir->isEnabled());
    EXPECT_TRUE(janela.ActAlterar->isEnabled());
    EXPECT_FALSE(janela.ActExcluir->isEnabled());
    QTest::keyClick(&janela, Qt::Key_Insert);
    EXPECT_EQ(operacoes.estado(), Dataset::Estado::Navegando) << "a disabled action does nothing";
    // Triggering a disabled QAction emits nothing, so no confirmation appears. None is queued
    // either, and the row must still be there.
    janela.ActExcluir->trigger();
    EXPECT_EQ(deFora(QStringLiteral("select count(*) from tboperacao")), QStringLiteral("1"));

    // F3 locates; while editing (Localizar disabled) it goes to the quick-search box.
    QTest::keyClick(&janela, Qt::Key_F3);
    EXPECT_EQ(janela.localizacoes, 1);
    janela.edPesquisa()->setText(QStringLiteral("COL"));
    // Enter in the box is the second request, after F3, and the one that sets ultimaPelaCaixa.
    QTest::keyClick(janela.edPesquisa(), Qt::Key_Return);
    EXPECT_EQ(janela.localizacoes, 2);
    EXPECT_TRUE(janela.ultimaPelaCaixa);
    janela.ActAlterar->trigger();
    QTest::keyClick(&janela, Qt::Key_F3);
    // The count stays at 2 because the edit has disabled the action that F3 would run.
    EXPECT_EQ(janela.localizacoes, 2);
    janela.ActCancelar->trigger();
    janela.close();
}

class Pesquisa : public JanelasDeRegistro {
protected:
    // Leaves 151 operations in unit 1, the 150 numbered ones plus 900, which is more than the
    // default limit of 100. Row 901 belongs to unit 2 and shares the word COLHEITA, so a search
    // that ignored the unit would find two rows.
    void SetUp() override
    {
        JanelasDeRegistro::SetUp();
        // The number is padded to three digits, so 7 gives "OPERACAO 007" and ordering by text
        // agrees with ordering by code.
        for (int i = 1; i <= 150; ++i)
            contexto.conexao.executar(
                QStringLiteral("insert into tboperacao (idoperacao, descricao, idunidade) values (:i, :d, 1)"),
                {{QStringLiteral("i"), i}, {QStringLiteral("d"), QStringLiteral("OPERACAO %1").arg(i, 3, 10, QLatin1Char('0'))}});
        contexto.conexao.executar(QStringLiteral(
            "insert into tboperacao (idoperacao, descricao, idunidade) values (900, 'COLHEITA', 1), (901, 'COLHEITA OUTRA UNIDADE', 2)"));
        contexto.conexao.commit();
    }

    // Two titles go with three fields: idunidade has no title of its own, but its value is still
    // part of the result. The limit is given as text, the form in which the dialog's edit holds
    // it.
    PedidoPesquisa operacoes() const
    {
        PedidoPesquisa p;
        p.titulos = {QStringLiteral("Descrição"), QStringLiteral("Código")};
        p.campos = {QStringLiteral("descricao"), QStringLiteral("idoperacao"), QStringLiteral("idunidade")};
        p.tabela = QStringLiteral("tbOperacao");
        p.cabecalho = QStringLiteral("Operações");
        p.limitePadrao = QStringLiteral("100");
        return p;
    }
};

TEST_F(Pesquisa, EncontraPeloTextoNaUnidadeERetornaAsColunasPedidas)
{
    PedidoPesquisa pedido = operacoes();
    pedido.textoInicial = QStringLiteral("colh");
    Roteiro roteiro;
    int linhasNoInicio = -1;
    QString sql;
    // The handler runs while Pesquisar is still waiting on its dialog, so the locals it captures
    // by reference are filled in before the checks that follow the call. The first count is taken
    // before the wait, while the list still shows the search without text.
    roteiro.quando<TfPesquisa>([&](TfPesquisa* d) {
        linhasNoInicio = d->quantidadeDeLinhas();
        esperar(400); // the initial text runs 200 ms after showing
        EXPECT_EQ(d->quantidadeDeLinhas(), 1) << "the other unit's operation is not found";
        sql = d->ultimoSql();
        auto* busca = d->findChild<QLineEdit*>(QStringLiteral("EdtIncremental"));
        EXPECT_EQ(busca->text(), QStringLiteral("COLH")) << "typed text is upper case";
        QTest::keyClick(busca, Qt::Key_Return);
    });
    const auto valores = Pesquisar(contexto, pedido);
    EXPECT_EQ(linhasNoInicio, 100) << "the first run has no text and the default limit";
    EXPECT_EQ(valores[0].toString(), QStringLiteral("COLHEITA"));
    EXPECT_EQ(valores[1].toInt(), 900);
    EXPECT_EQ(valores[2].toInt(), 1) << "a column without a title is returned too";
    // Three fields were asked for, so the position after them holds an invalid value.
    EXPECT_FALSE(valores[3].isValid());
    // The first line of the statement holds the columns and conditions, and the rest holds order
    // and limit. The unit condition is what keeps row 901 out, and the typed text is bound as
    // :ptexto for each titled column.
    EXPECT_EQ(sql.section(QLatin1Char('\n'), 0, 0),
              QStringLiteral("SELECT distinct descricao,idoperacao,idunidade FROM tboperacao  WHERE  (tboperacao.idunidade = 1)  and "
                             "(tboperacao.descricao LIKE :ptexto OR tboperacao.idoperacao LIKE :ptexto)"));
    EXPECT_EQ(sql.section(QLatin1Char('\n'), 1), QStringLiteral("order by descricao\nlimit 100"));
}

TEST_F(Pesquisa, LimiteEOrdemLembradosPorTabela)
{
    Roteiro roteiro;
    roteiro.quando<TfPesquisa>([&](TfPesquisa* d) {
        auto* limite = d->findChild<QLineEdit*>(QStringLiteral("edLimite"));
        limite->setText(QStringLiteral("20"));
        // The wait is longer than the delay between a change in an edit and the new query;
        // counting at once would see the old rows.
        esperar(400);
        EXPECT_EQ(d->quantidadeDeLinhas(), 20);
        limite->clear();
        esperar(400);
        EXPECT_EQ(d->quantidadeDeLinhas(), 151) << "an empty limit means no limit";
        auto* grade = d->findChild<QTableView*>(QStringLiteral("DBGrid1"));
        // Emits the header's signal directly instead of clicking at a position. Section 1, counted
        // from zero, is idoperacao, and the new order is in the SQL without a wait.
        Q_EMIT grade->horizontalHeader()->sectionClicked(1);
        EXPECT_TRUE(d->ultimoSql().contains(QStringLiteral("order by idoperacao")));
        d->reject();
    });
    const auto cancelado = Pesquisar(contexto, operacoes());
    for (const QVariant& v : cancelado)
        EXPECT_FALSE(v.isValid());
    // Both settings are checked after a rejected dialog. The limit reads back empty, as it was
    // left, and the order is kept as column index 1; the default of -1 would show that nothing had
    // been stored.
    EXPECT_EQ(contexto.ini.lerTexto(QStringLiteral("PESQLIMIT"), QStringLiteral("tboperacao")), QString());
    EXPECT_EQ(contexto.ini.lerInteiro(QStringLiteral("Pesquisa"), QStringLiteral("tboperacao"), -1), 1);

    // The next search of the same table starts with that order.
    roteiro.quando<TfPesquisa>([&](TfPesquisa* d) {
        EXPECT_TRUE(d->ultimoSql().contains(QStringLiteral("order by idoperacao")));
        d->reject();
    });
    Pesquisar(contexto, operacoes());
    roteiro.esperarFim();
}

TEST_F(Pesquisa, AspasDigitadasNaoQuebramAConsultaEEnterSemLinhasDaNulos)
{
    Roteiro roteiro;
    roteiro.quando<TfPesquisa>([&](TfPesquisa* d) {
        auto* busca = d->findChild<QLineEdit*>(QStringLiteral("EdtIncremental"));
        // Bound as a value, this text is searched for literally and matches no row. Pasted into
        // the statement, its quotes would end the string and the OR would let rows through.
        busca->setText(QStringLiteral("X' OR '1'='1"));
        esperar(400);
        EXPECT_EQ(d->quantidadeDeLinhas(), 0);
        QTest::keyClick(busca, Qt::Key_Return);
    });
    const auto valores = Pesquisar(contexto, operacoes());
    EXPECT_TRUE(valores[0].isNull());
}

} // namespace
