// A record window over the collection records with one field of each kind,
// edited through the dataset's model against the real database; and a grid
// over the same model.
#include "tests/quarvo/gui_script.h"
#include "tests/quarvo/window_context.h"

#include "core/data/data_module.h"
#include "core/data/dataset_model.h"
#include "core/startup/data_module_areas.h"
#include "quarvo/app/context.h"
#include "quarvo/app/record_window.h"
#include "widgets/field_filters.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

using namespace quarvo;

namespace {

// Builds a record window whose widgets are tied by vincular to columns of the tbColeta dataset, so
// that the actions Incluir, Alterar, Gravar, Cancelar and Excluir move values between screen and
// table. The tests fill the widgets, trigger an action, then compare the screen with what a second
// connection reads. The fixture has to open the data module before such a window is built, because
// the constructor takes its dataset from the context.
class JanelaApontamento : public T_FPaiDB {
public:
    explicit JanelaApontamento(Contexto& c) : T_FPaiDB(c, c.dados->dataset(QStringLiteral("tbColeta")))
    {
        definirTitulo(QStringLiteral("Apontamento"));
        auto* form = new QFormLayout;
        veiculo = new QLineEdit(this);
        mapa = new QComboBox(this);
        // The number given as item data is what gets stored, not the position: index 1 carries 2,
        // so idmapa becomes 2.
        mapa->addItem(QStringLiteral("1 - INÍCIO DE TURNO"), 1);
        mapa->addItem(QStringLiteral("2 - FIM DE TURNO"), 2);
        momento = new QDateTimeEdit(this);
        momento->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm"));
        ignorado = new QCheckBox(QStringLiteral("Ignorado"), this);
        coletor = new QSpinBox(this);
        // A QSpinBox stops at 99 unless told otherwise, which would turn the 123 used below into
        // 99.
        coletor->setRange(0, 999999);
        valor = new QPlainTextEdit(this);
        form->addRow(QStringLiteral("Veículo"), veiculo);
        form->addRow(QStringLiteral("Mapa"), mapa);
        form->addRow(QStringLiteral("Data/hora"), momento);
        form->addRow(QString(), ignorado);
        form->addRow(QStringLiteral("Coletor"), coletor);
        form->addRow(QStringLiteral("Valor"), valor);
        conteudo()->addLayout(form);
        // Binding comes after the widgets exist, each with the name of its column.
        vincular(veiculo, QStringLiteral("idveiculo"));
        vincular(mapa, QStringLiteral("idmapa"));
        vincular(momento, QStringLiteral("datahora"));
        vincular(ignorado, QStringLiteral("ignorado"));
        vincular(coletor, QStringLiteral("idcoletor"));
        vincular(valor, QStringLiteral("valor"));
    }
    QLineEdit* veiculo;
    QComboBox* mapa;
    QDateTimeEdit* momento;
    QCheckBox* ignorado;
    QSpinBox* coletor;
    QPlainTextEdit* valor;
};

class VinculoDeCampos : public ComContextoAposLogin {
protected:
    void SetUp() override
    {
        ComContextoAposLogin::SetUp();
        // Needs the connection and the session that the base SetUp leaves ready.
        contexto.dados = abrirModuloDeDados(contexto.conexao, contexto.sessao);
    }

    // The stored record as another connection reads it: committed rows only.
    QStringList gravado()
    {
        // Opened anew on every call, so an earlier read's snapshot cannot hide a later commit.
        Conexao outra(QStringLiteral("de_fora"));
        outra.abrir(banco.parametros());
        return linhasDaConsulta(outra,
                                QStringLiteral("select idveiculo, idmapa, date_format(datahora, '%d/%m/%Y %H:%i'), ignorado, "
                                               "idcoletor, valor, idunidade from tbcoleta"));
    }
};

TEST_F(VinculoDeCampos, CadaTipoDeCampoGravaLeEFicaSoLeituraForaDaEdicao)
{
    JanelaApontamento janela(contexto);
    janela.resize(660, 480);
    janela.show();
    // Text, date, number and memo fields have a read-only mode. Combo and check boxes have none in
    // Qt, so they are disabled instead.
    EXPECT_TRUE(janela.veiculo->isReadOnly());
    EXPECT_FALSE(janela.mapa->isEnabled());
    EXPECT_FALSE(janela.ignorado->isEnabled());
    EXPECT_TRUE(janela.momento->isReadOnly());
    EXPECT_TRUE(janela.coletor->isReadOnly());
    EXPECT_TRUE(janela.valor->isReadOnly());

    janela.ActIncluir->trigger();
    EXPECT_TRUE(janela.mapa->isEnabled());
    EXPECT_FALSE(janela.veiculo->isReadOnly());
    janela.veiculo->setText(QStringLiteral("A1B2C"));
    janela.mapa->setCurrentIndex(1);
    janela.momento->setDateTime(QDateTime(QDate(2026, 3, 2), QTime(6, 30)));
    janela.ignorado->setChecked(true);
    janela.coletor->setValue(123);
    janela.valor->setPlainText(QStringLiteral("12000"));
    janela.ActGravar->trigger();
    // The check box is stored as 'S' or 'N'. The closing 1 is idunidade, which no widget here
    // sets.
    EXPECT_EQ(gravado(), QStringList{QStringLiteral("A1B2C|2|02/03/2026 06:30|S|123|12000|1")});

    janela.ActAlterar->trigger();
    // Every field but the vehicle changes, each to a value unlike the first, so a column that was
    // not written again would show.
    janela.mapa->setCurrentIndex(0);
    janela.ignorado->setChecked(false);
    janela.coletor->setValue(7);
    janela.valor->clear();
    janela.momento->setDateTime(QDateTime(QDate(2026, 3, 3), QTime(18, 5)));
    janela.ActGravar->trigger();
    EXPECT_EQ(gravado(), QStringList{QStringLiteral("A1B2C|1|03/03/2026 18:05|N|7|NULL|1")}) << "an emptied memo stores NULL";

    // Cancel puts the stored values back into every kind of field.
    janela.ActAlterar->trigger();
    janela.mapa->setCurrentIndex(1);
    janela.ignorado->setChecked(true);
    janela.veiculo->setText(QStringLiteral("OUTRO"));
    janela.ActCancelar->trigger();
    // Compared by item data: 1 is the stored idmapa, at index 0, while the abandoned choice was
    // index 1.
    EXPECT_EQ(janela.mapa->currentData().toInt(), 1);
    EXPECT_FALSE(janela.ignorado->isChecked());
    EXPECT_EQ(janela.veiculo->text(), QStringLiteral("A1B2C"));
    EXPECT_EQ(janela.coletor->value(), 7);
    EXPECT_EQ(gravado(), QStringList{QStringLiteral("A1B2C|1|03/03/2026 18:05|N|7|NULL|1")});

    janela.grab().save(QDir(pastaDeCapturas()).filePath(QStringLiteral("janela-vinculo-de-campos.png")));

    // A grid shows the same dataset through its model, with the labels as titles.
    QTableView grade;
    // The model belongs to the window's side; the grid is declared later and so is destroyed
    // first.
    grade.setModel(janela.modelo());
    const int coluna = janela.modelo()->coluna(QStringLiteral("idveiculo"));
    ASSERT_GE(coluna, 0);
    EXPECT_EQ(janela.modelo()->rowCount(), 1);
    EXPECT_EQ(janela.modelo()->index(0, coluna).data().toString(), QStringLiteral("A1B2C"));
    // After Cancelar no row is being edited, so the model turns the value down.
    EXPECT_FALSE(janela.modelo()->setData(janela.modelo()->index(0, coluna), QStringLiteral("X"))) << "only the row in edit takes values";
}

// Shown as stored, changed only where the user types, and gone once deleted.
TEST_F(VinculoDeCampos, CampoMudaSoPeloQueEDigitadoEORegistroExcluidoSaiDaTela)
{
    JanelaApontamento janela(contexto);
    // The filter acts on keys typed into the field, not on text set from code, so a stored
    // mixed-case value is shown as it is.
    emMaiusculas(janela.veiculo);
    janela.show();
    janela.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    janela.ActIncluir->trigger();
    janela.veiculo->setText(QStringLiteral("Trator Azul")); // as a value read from the database is given
    janela.mapa->setCurrentIndex(0);
    janela.momento->setDateTime(QDateTime(QDate(2026, 3, 2), QTime(6, 30)));
    janela.coletor->setValue(7);
    janela.valor->setPlainText(QStringLiteral("100"));
    janela.ActGravar->trigger();
    EXPECT_EQ(janela.veiculo->text(), QStringLiteral("Trator Azul"));

    janela.ActAlterar->trigger();
    EXPECT_EQ(janela.focusWidget(), janela.veiculo) << "Alterar puts the cursor on the first field";
    // Only the number changes, to see whether saving rewrites the untouched vehicle in upper case.
    janela.coletor->setValue(8);
    janela.ActGravar->trigger();
    EXPECT_EQ(gravado(), QStringList{QStringLiteral("Trator Azul|1|02/03/2026 06:30|N|8|100|1")}) << "an unrelated edit keeps the case";

    janela.ActAlterar->trigger();
    // Moves to the end without a selection; otherwise the typed keys could replace the text. Only
    // the added " x2" is turned into " X2".
    janela.veiculo->end(false);
    QTest::keyClicks(janela.veiculo, QStringLiteral(" x2"));
    EXPECT_EQ(janela.veiculo->text(), QStringLiteral("Trator Azul X2")) << "what is typed turns upper case";
    janela.ActCancelar->trigger();

    Roteiro r;
    // The answer is queued before the action, which waits on the confirmation box.
    r.mensagem(QStringLiteral("Confirma a exclusão do registro?"), QMessageBox::Yes);
    janela.ActExcluir->trigger();
    r.esperarFim();
    EXPECT_TRUE(gravado().isEmpty());
    EXPECT_TRUE(janela.veiculo->text().isEmpty()) << "the deleted record leaves the screen";
    EXPECT_TRUE(janela.valor->toPlainText().isEmpty());
    // A spin box cannot be blank by itself, so an empty record shows as 0, the bottom of its
    // range.
    EXPECT_EQ(janela.coletor->value(), 0);
}

} // namespace
