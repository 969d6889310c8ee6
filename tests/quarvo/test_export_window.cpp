// The SAP export window driven offscreen on the real database.
#include "tests/quarvo/gui_script.h"
#include "tests/quarvo/window_context.h"

#include "core/schema/schema_version.h"
#include "quarvo/app/context.h"
#include "quarvo/sapexport/export_window.h"

#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace quarvo;

namespace {

// Prepares and exports seeded records through TfExportaSAP and compares the list, the buttons and
// the stored approval. The usual path is to set the two days, click Button2 to fill the list,
// adjust the check marks and click btExporta. Both clicks end in a message box, so a Roteiro with
// the answers has to exist before each of them. Replacing editarRegistro lets a test correct a
// record without opening its window, and exportarDaRevisao enters with a fixed set of records
// instead of days.
class JanelaExportacao : public ComContextoAposLogin {
protected:
    // Ids of the seeded shift end that is ready, the shift end that failed its check and the
    // fuelling. SetUp fills them in, and they must match the ids in its insert.
    int ft = 0, ftSemCheck = 0, ab = 0;

    void SetUp() override
    {
        // Comes first because the inserts below use the connection of the context it prepares.
        ComContextoAposLogin::SetUp();
        // Record 2 is a shift end tied to its start, record 1, through idit and already marked
        // consistent. Record 3 is a fuelling from compartment 1. Record 4 is a shift end with no
        // start and consistenciaok 'N', so it is the one that cannot be exported. The update has
        // no condition and gives the export rights to every user.
        executarTodos(
            contexto.conexao,
            {
                "update tbusuario set exportaproducao = 'S', exportahoramecanica = 'S', exportaabastecimento = 'S'",
                "insert into tbmapa (idmapa, descricao, tipomapa, idunidade) values (1, 'I', 'IT', 1), (2, 'F', 'FT', 1), (4, 'A', 'AB', 1)",
                "insert into tbveiculo (idveiculo, nomeveiculo, formapropriedade, idunidade) values ('V1', 'TRATOR 01', 'EP', 1)",
                "insert into tbcompartimento (idcompartimento, nomecompartimento, idunidade, capacidade) values (1, 'TANQUE', 1, '500')",
                "insert into tbcoleta (idcoleta, idmapa, idveiculo, datahora, hodometro, quantidade, codarg, idit, consistenciaok, "
                "idcompartimento, aprovado, idunidade) values "
                "(1, 1, 'V1', '2026-03-02 06:00', '100', null, 'DR', null, 'S', null, 'N', 1), "
                "(2, 2, 'V1', '2026-03-02 16:00', '180', '5', null, 1, 'S', null, 'N', 1), "
                "(3, 4, 'V1', '2026-03-02 17:00', null, '300', null, null, null, 1, 'N', 1), "
                "(4, 2, 'V1', '2026-03-03 16:00', '190', '5', null, null, 'N', null, 'N', 1)",
            });
        // Makes the rows visible to other connections as well.
        contexto.conexao.commit();
        ft = 2, ab = 3, ftSemCheck = 4;
    }

    // Writes each row as its four columns, the number kept under Qt::UserRole and the check mark,
    // as in "4|Produção|03/03/2026|Fim de turno sem início de turno lançado|5|-". One comparison
    // then covers text, state and selection.
    static QStringList linhas(const TfExportaSAP& janela)
    {
        QStringList t;
        for (int i = 0; i < janela.ListView1->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = janela.ListView1->topLevelItem(i);
            t << QStringLiteral("%1|%2|%3|%4|%5|%6")
                     .arg(item->text(0), item->text(1), item->text(2), item->text(3))
                     .arg(item->data(0, Qt::UserRole).toInt())
                     .arg(item->checkState(0) == Qt::Checked ? QLatin1Char('x') : QLatin1Char('-'));
        }
        return t;
    }

    static void preparar(TfExportaSAP& janela, const QString& mensagem)
    {
        // The script has to be waiting before the click, since the click does not return until the
        // closing message has been answered.
        Roteiro roteiro;
        roteiro.mensagem(mensagem);
        janela.Button2->click();
        roteiro.esperarFim();
    }

    // Picks a command of the list's pop-up menu: menu path then command.
    static void comandoDoMenu(TfExportaSAP& janela, const QString& submenu, const QString& comando)
    {
        Roteiro roteiro;
        roteiro.quando<QMenu>([submenu, comando](QMenu* menu) {
            // With an empty submenu name the target stays the top menu, whose commands act on rows
            // of every type.
            QMenu* alvo = menu;
            for (QAction* a : menu->actions())
                if (!submenu.isEmpty() && a->text() == submenu)
                    alvo = a->menu();
            for (QAction* a : alvo->actions())
                if (a->text() == comando)
                    a->trigger();
            // Triggering an action from code does not close a pop-up menu, so it is closed here to
            // let the signal's handler go on.
            menu->close();
        });
        // Stands in for the right click that makes Qt send this signal.
        Q_EMIT janela.ListView1->customContextMenuRequested(QPoint(5, 5));
        roteiro.esperarFim();
    }
};

const QString ProntosComFalhas = QStringLiteral("Dados prontos para serem exportados, mas existem dados inconsistentes.");

TEST_F(JanelaExportacao, PreparaMarcaExportaEMostraOsStatus)
{
    TfExportaSAP janela(contexto);
    janela.show();
    const QString hoje = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(janela.edInicio->text(), hoje);
    EXPECT_EQ(janela.edFim->text(), hoje);
    EXPECT_FALSE(janela.btExporta->isEnabled());

    janela.edInicio->setText(QStringLiteral("02/03/2026"));
    janela.edFim->setText(QStringLiteral("03/03/2026"));
    preparar(janela, ProntosComFalhas);
    // Rows that can go arrive checked, and the failed one arrives unchecked with number 5. Record
    // 1 gets no row of its own: it is only the start of record 2's shift.
    EXPECT_EQ(linhas(janela),
              (QStringList{
                  QStringLiteral("2|Produção|02/03/2026|TRATOR 01 5|2|x"),
                  QStringLiteral("3|Abastecimento|02/03/2026|TRATOR 01/TANQUE|0|x"),
                  QStringLiteral("4|Produção|03/03/2026|Fim de turno sem início de turno lançado|5|-"),
              }));
    EXPECT_TRUE(janela.btExporta->isEnabled());
    EXPECT_TRUE(janela.Button2->isEnabled());

    // Checking the failed row forbids the export; the menu's commands act per type.
    janela.ListView1->topLevelItem(2)->setCheckState(0, Qt::Checked);
    EXPECT_FALSE(janela.btExporta->isEnabled());
    janela.ListView1->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
    EXPECT_TRUE(janela.btExporta->isEnabled());
    // Selecting all of Produção checks records 2 and 4, and the failed record 4 is enough to
    // disable the export.
    comandoDoMenu(janela, QStringLiteral("Produção"), QStringLiteral("Selecionar todos"));
    EXPECT_EQ(janela.ListView1->topLevelItem(2)->checkState(0), Qt::Checked);
    EXPECT_FALSE(janela.btExporta->isEnabled());
    comandoDoMenu(janela, {}, QStringLiteral("Desmarcar todos"));
    EXPECT_TRUE(janela.btExporta->isEnabled()) << "no checked row leaves it enabled";
    comandoDoMenu(janela, QStringLiteral("Abastecimento"), QStringLiteral("Inverter seleção"));
    // No listed row is of this type, so nothing changes, and the single check left is the
    // fuelling's from the line before.
    comandoDoMenu(janela, QStringLiteral("Hora mecânica"), QStringLiteral("Inverter seleção"));
    EXPECT_EQ(linhas(janela).join(QLatin1Char(';')).count(QStringLiteral("|x")), 1);
    // The selection turns from record 3 alone into records 2 and 4, which brings the failed row
    // back in.
    comandoDoMenu(janela, {}, QStringLiteral("Inverter seleção"));
    EXPECT_FALSE(janela.btExporta->isEnabled());
    comandoDoMenu(janela, QStringLiteral("Produção"), QStringLiteral("Desmarcar todos"));
    // From none checked, inverting gives records 2 and 4. Unchecking 4 and selecting Abastecimento
    // then leaves 2 and 3, the same selection the preparation had made.
    comandoDoMenu(janela, QStringLiteral("Produção"), QStringLiteral("Inverter seleção"));
    janela.ListView1->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
    comandoDoMenu(janela, QStringLiteral("Abastecimento"), QStringLiteral("Selecionar todos"));
    EXPECT_TRUE(janela.btExporta->isEnabled());

    Roteiro roteiro;
    roteiro.mensagem(QStringLiteral("Exportação concluída sem erros!"));
    janela.btExporta->click();
    roteiro.esperarFim();
    EXPECT_EQ(janela.progresso->value(), janela.progresso->maximum()) << "the bar ends full";
    // Exported rows stay listed and checked with their text replaced by OK, while the unchecked
    // row keeps its reason.
    EXPECT_EQ(linhas(janela),
              (QStringList{
                  QStringLiteral("2|Produção|02/03/2026|OK|2|x"),
                  QStringLiteral("3|Abastecimento|02/03/2026|OK|0|x"),
                  QStringLiteral("4|Produção|03/03/2026|Fim de turno sem início de turno lançado|5|-"),
              }));
    QSqlQuery q = contexto.conexao.executar(QStringLiteral("select idcoleta from tbcoleta where aprovado = 'S' order by idcoleta"));
    QList<int> exportados;
    while (q.next())
        exportados << q.value(0).toInt();
    // Record 1 stays unapproved even though record 2 points to it.
    EXPECT_EQ(exportados, (QList<int>{ft, ab}));
    janela.grab().save(QDir(pastaDeCapturas()).filePath(QStringLiteral("janela-exportacao-sap.png")));
}

TEST_F(JanelaExportacao, LinhaComFalhaCorrigidaPeloDuploCliqueVoltaPronta)
{
    TfExportaSAP janela(contexto);
    janela.show();
    QList<int> editados;
    // Plays the record window: it corrects the record, commits and returns true for a change made,
    // after which the window prepares the row again.
    janela.editarRegistro = [&](int id) {
        editados << id;
        contexto.conexao.executarDireto(QStringLiteral("update tbcoleta set consistenciaok = 'S' where idcoleta = %1").arg(id));
        contexto.conexao.commit();
        return true;
    };
    // With only 3 March chosen, record 4 is the one row, so it is found at index 0.
    janela.edInicio->setText(QStringLiteral("03/03/2026"));
    janela.edFim->setText(QStringLiteral("03/03/2026"));
    preparar(janela, ProntosComFalhas);

    Roteiro roteiro;
    // A second preparation message is expected, this time without failures, because the corrected
    // record was the only bad one.
    roteiro.mensagem(QStringLiteral("Dados prontos para serem exportados!"));
    janela.ListView1->setCurrentItem(janela.ListView1->topLevelItem(0));
    janela.ListView1DblClick();
    roteiro.esperarFim();
    EXPECT_EQ(editados, QList<int>{ftSemCheck});
    // The row's number went from 5 to 2 and its check mark came on without a click on Button2.
    EXPECT_EQ(linhas(janela), QStringList{QStringLiteral("4|Produção|03/03/2026|TRATOR 01 5|2|x")});

    // A ready row does nothing on a double click.
    janela.ListView1DblClick();
    EXPECT_EQ(editados.size(), 1);
}

TEST_F(JanelaExportacao, NaoFechaEnquantoPrepara)
{
    TfExportaSAP janela(contexto);
    janela.show();
    janela.edInicio->setText(QStringLiteral("02/03/2026"));
    // Starts as false, so the test also fails if the box never comes up.
    bool visivelDurante = false;
    Roteiro roteiro;
    roteiro.quando<QMessageBox>([&](QMessageBox* caixa) {
        // The preparation's closing message: it is still running underneath.
        janela.close();
        // Both ways out are tried, since close() and reject() reach a dialog by different paths.
        janela.reject();
        visivelDurante = janela.isVisible();
        // Only with the box answered can the preparation finish, and the reject() after it must
        // then work.
        caixa->accept();
    });
    janela.Button2->click();
    roteiro.esperarFim();
    EXPECT_TRUE(visivelDurante);
    janela.reject();
    EXPECT_FALSE(janela.isVisible()) << "closes once it is done";
}

TEST_F(JanelaExportacao, DatasInvalidasNaoPreparam)
{
    TfExportaSAP janela(contexto);
    janela.show();
    // The end day keeps its valid preset, so the message can only be about the start.
    janela.edInicio->setText(QStringLiteral("31/02/2026"));
    Roteiro roteiro;
    roteiro.mensagem(QStringLiteral("'31/02/2026' não é uma data válida"));
    janela.Button2->click();
    roteiro.esperarFim();
    EXPECT_EQ(janela.ListView1->topLevelItemCount(), 0);
    EXPECT_FALSE(janela.btExporta->isEnabled());
}

TEST_F(JanelaExportacao, BarraCheiaAoFimMesmoSemRegistrosETamanhoLembrado)
{
    {
        TfExportaSAP janela(contexto);
        janela.show();
        janela.edInicio->setText(QStringLiteral("01/01/2031"));
        janela.edFim->setText(QStringLiteral("02/01/2031"));
        preparar(janela, MensagemSemDados);
        EXPECT_EQ(janela.ListView1->topLevelItemCount(), 0);
        // Checked apart from the value, since 0 of 0 would also pass as equal.
        EXPECT_GT(janela.progresso->maximum(), 0) << "never the endless busy bar";
        EXPECT_EQ(janela.progresso->value(), janela.progresso->maximum());
        janela.resize(700, 520);
        janela.close();
    }
    TfExportaSAP outra(contexto);
    // The size is compared before any show(), so it comes from what the first window stored on
    // closing.
    EXPECT_EQ(outra.size(), QSize(700, 520));
    EXPECT_EQ(outra.edInicio->text(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))) << "the days keep their preset";
}

TEST_F(JanelaExportacao, AbertaPelaRevisaoUsaSoOsRegistrosListados)
{
    Roteiro vazio;
    vazio.mensagem(QStringLiteral("Não é possível exportar, pois não existem dados!"));
    // With no records handed over, the only step expected is the message; no export window is part
    // of this script.
    exportarDaRevisao(contexto, nullptr, {});
    vazio.esperarFim();

    bool abriu = false;
    Roteiro roteiro;
    roteiro.quando<TfExportaSAP>([&](TfExportaSAP* janela) {
        abriu = true;
        // The two days are the earliest and the latest of the records handed over below.
        EXPECT_EQ(janela->edInicio->text(), QStringLiteral("02/03/2026"));
        EXPECT_EQ(janela->edFim->text(), QStringLiteral("03/03/2026"));
        EXPECT_FALSE(janela->edInicio->isEnabled());
        EXPECT_FALSE(janela->edFim->isEnabled());
        // setText works on a disabled field too. If the days counted, the range from 2020 to 3
        // March would bring in record 2, and the list checked further down would have three rows.
        janela->edInicio->setText(QStringLiteral("01/01/2020")); // ignored: the records were handed over
    });
    // Clicked from the event loop: its message box must not block the script's own step.
    roteiro.quando<TfExportaSAP>([](TfExportaSAP* janela) { QTimer::singleShot(0, janela->Button2, &QPushButton::click); });
    roteiro.mensagem(ProntosComFalhas);
    roteiro.quando<TfExportaSAP>([](TfExportaSAP* janela) {
        EXPECT_EQ(linhas(*janela),
                  (QStringList{QStringLiteral("3|Abastecimento|02/03/2026|TRATOR 01/TANQUE|0|x"),
                               QStringLiteral("4|Produção|03/03/2026|Fim de turno sem início de turno lançado|5|-")}));
        // Closing the window lets exportarDaRevisao return to the test.
        janela->close();
    });
    const auto t = [](const char* s) { return QDateTime::fromString(QString::fromLatin1(s), QStringLiteral("yyyy-MM-dd HH:mm")); };
    // Record 2 lies within the same days but is not handed over, so it must stay out of the list.
    exportarDaRevisao(contexto, nullptr, {{ab, t("2026-03-02 17:00")}, {ftSemCheck, t("2026-03-03 16:00")}});
    roteiro.esperarFim();
    EXPECT_TRUE(abriu);
}

} // namespace
