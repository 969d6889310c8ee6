// The one-day preview of the consistency check on a real window.
#include "tests/quarvo/gui_script.h"
#include "tests/quarvo/window_context.h"

#include "core/config/system_setup.h"
#include "core/schema/schema_version.h"
#include "quarvo/app/context.h"
#include "quarvo/review/consistency_window.h"

#include "widgets/date_field.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace quarvo;

namespace {

// Types days into TfConsistencia, runs its check and reads back the list, the progress bar and the
// messages. Consistir shows a message box before it returns, so each test sets up its Roteiro
// first and calls esperarFim afterwards. Other tests cover the calendar, the remembered size and
// the promise that the preview leaves the records untouched.
class JanelaDeConsistencia : public ComContextoAposLogin {
protected:
    // Empties the field and types from its first position, key by key, so the text passes through
    // the field's own key handling as a user's would. Setting the text from code would skip that
    // path.
    static void digitarDia(TfConsistencia& janela, const char* texto)
    {
        QLineEdit* campo = janela.edData->campo();
        campo->setFocus();
        campo->selectAll();
        QTest::keyClick(campo, Qt::Key_Delete);
        campo->home(false);
        QTest::keyClicks(campo, QString::fromLatin1(texto));
    }
};

TEST_F(JanelaDeConsistencia, DiaDigitadoComOuSemSeparadores)
{
    TfConsistencia janela(contexto);
    janela.show();
    // The first two entries must give the same day, 2 March 2026, since the day comes before the
    // month. 29/02/2028 is a real leap day.
    const struct {
        const char* digitado;
        QDate dia;
    } casos[] = {
        {"02/03/2026", QDate(2026, 3, 2)},
        {"02032026", QDate(2026, 3, 2)},
        {"31/12/2025", QDate(2025, 12, 31)},
        {"29/02/2028", QDate(2028, 2, 29)},
    };
    for (const auto& caso : casos) {
        digitarDia(janela, caso.digitado);
        EXPECT_EQ(janela.edData->data(), caso.dia) << caso.digitado << " read as " << janela.edData->texto().toStdString();
    }
}

TEST_F(JanelaDeConsistencia, DiaImpossivelERecusadoSemConsistir)
{
    TfConsistencia janela(contexto);
    janela.show();
    // One day that its month lacks, one day zero and one month 15/13 beyond the year: each has the
    // right shape and fails only as a date.
    for (const char* impossivel : {"31/02/2026", "00/01/2026", "15/13/2026"}) {
        digitarDia(janela, impossivel);
        // A fresh script for each value, set before Consistir because the box has to be answered
        // while that call is running.
        Roteiro roteiro;
        roteiro.mensagem(QStringLiteral("'%1' não é uma data válida").arg(QString::fromLatin1(impossivel)));
        janela.Consistir();
        roteiro.esperarFim();
        EXPECT_TRUE(roteiro.terminado()) << impossivel;
        // An empty list shows that the refusal came before any check was made.
        EXPECT_EQ(janela.ListView1->topLevelItemCount(), 0);
    }
}

TEST_F(JanelaDeConsistencia, DiaSemRegistrosDeixaABarraCheia)
{
    TfConsistencia janela(contexto);
    janela.show();
    janela.edData->definirData(QDate(2031, 1, 1));
    Roteiro roteiro;
    roteiro.mensagem(QStringLiteral("Fim da consistência de dados."));
    janela.Consistir();
    roteiro.esperarFim();
    // QProgressBar looks busy when its minimum and maximum are both 0. The value would then equal
    // the maximum too, so the next comparison alone could not tell that case from a full bar.
    EXPECT_GT(janela.progresso->maximum(), 0) << "never the endless busy bar";
    EXPECT_EQ(janela.progresso->value(), janela.progresso->maximum());
}

TEST_F(JanelaDeConsistencia, CalendarioPreencheODia)
{
    TfConsistencia janela(contexto);
    janela.show();
    janela.edData->definirData(QDate(2026, 3, 2));
    janela.edData->botaoCalendario()->click();
    auto* calendario = janela.edData->findChild<QCalendarWidget*>();
    ASSERT_TRUE(calendario && calendario->isVisible());
    EXPECT_EQ(calendario->selectedDate(), QDate(2026, 3, 2)) << "opens on the typed day";
    EXPECT_EQ(calendario->locale().name(), QStringLiteral("pt_BR"));
    calendario->grab().save(QDir(pastaDeCapturas()).filePath(QStringLiteral("calendario-do-dia.png")));
    calendario->setSelectedDate(QDate(2026, 3, 20));
    // Selecting a date from code does not emit activated, which Qt sends when the user confirms a
    // day. The test emits it by hand to make the field take the date.
    Q_EMIT calendario->activated(QDate(2026, 3, 20));
    EXPECT_EQ(janela.edData->data(), QDate(2026, 3, 20));
}

TEST_F(JanelaDeConsistencia, AbreComOTamanhoDaUltimaVez)
{
    {
        // The inner block destroys the first window, so the second one can only get its size from
        // what closing stored in the ini.
        TfConsistencia janela(contexto);
        janela.show();
        janela.resize(720, 560);
        janela.close();
    }
    EXPECT_EQ(contexto.ini.lerInteiro(QStringLiteral("JANELAS"), QStringLiteral("TfConsistencia.Largura"), 0), 720);
    TfConsistencia outra(contexto);
    // Read without show(), so the size is already restored by the constructor.
    EXPECT_EQ(outra.size(), QSize(720, 560));
    EXPECT_EQ(outra.edData->data(), QDate::currentDate()) << "the day is today again, not remembered";
}

TEST_F(JanelaDeConsistencia, ListaOsAchadosDoDiaSemGravarNada)
{
    // Records 1 to 4 belong to the list. Record 5 is on the same day but already approved ('S'),
    // and record 6 falls on the next day, so neither may show up.
    executarTodos(contexto.conexao,
                  {
                      "insert into tbmapa (idmapa, descricao, tipomapa, idunidade) values (1, 'I', 'IT', 1), (2, 'F', 'FT', 1), (4, 'A', 'AB', 1)",
                      "insert into tbveiculo (idveiculo, formapropriedade, idunidade) values ('V1', 'EP', 1)",
                      "insert into tbcompartimento (idcompartimento, nomecompartimento, idunidade, capacidade) values (1, 'T', 1, '300')",
                      "insert into tbcoleta (idcoleta, idmapa, tipocoleta, idveiculo, datahora, hodometro, quantidade, idcompartimento, codarg, "
                      "aprovado, idunidade) values "
                      "(1, 2, 'FT', 'V1', '2026-03-02 07:00', '10', null, null, null, 'N', 1), "
                      "(2, 4, 'AB', 'V1', '2026-03-02 08:00', null, '250', 1, null, 'N', 1), "
                      "(3, 1, 'IT', 'V1', '2026-03-02 09:00', '10', null, null, null, 'N', 1), "
                      "(4, 2, 'FT', 'V1', '2026-03-02 10:00', '5', null, null, 'DR', 'N', 1), "
                      "(5, 2, 'FT', 'V1', '2026-03-02 11:00', '5', null, null, 'DR', 'S', 1), "
                      "(6, 2, 'FT', 'V1', '2026-03-03 07:00', '5', null, null, 'DR', 'N', 1)",
                  });

    TfConsistencia janela(contexto);
    janela.show();
    janela.activateWindow();
    // A widget gets real keyboard focus only in an active window, and the typing below starts by
    // asking for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    EXPECT_EQ(janela.edData->data(), QDate::currentDate());
    // Typed key by key, separators included, then Enter runs the check.
    digitarDia(janela, "02/03/2026");
    Roteiro roteiro;
    roteiro.mensagem(QStringLiteral("Fim da consistência de dados."));
    QTest::keyClick(janela.edData->campo(), Qt::Key_Return);
    roteiro.esperarFim();
    EXPECT_EQ(janela.edData->data(), QDate(2026, 3, 2));
    EXPECT_EQ(janela.progresso->value(), janela.progresso->maximum()) << "the bar ends full";
    janela.grab().save(QDir(pastaDeCapturas()).filePath(QStringLiteral("janela-consistencia.png")));

    QStringList linhas;
    for (int i = 0; i < janela.ListView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = janela.ListView1->topLevelItem(i);
        // The last part is the number kept under Qt::UserRole in the first column: 1 on the rows
        // with a finding, 0 on the OK row and -1 on the row without text.
        linhas << QStringLiteral("%1|%2|%3|%4").arg(item->text(0), item->text(1), item->text(2)).arg(item->data(0, Qt::UserRole).toInt());
    }
    // Record 1 ends a shift at 07:00 with no start before it, and record 3 starts one without
    // codarg. Record 4 comes after that start, so it is not reported for a missing one, but its
    // hodometro of 5 is below the 10 given earlier. Record 2 takes two rows.
    EXPECT_EQ(linhas,
              (QStringList{
                  QStringLiteral("1|Fim de turno|Fim de turno sem lançamento de início de turno|1"),
                  QStringLiteral("2|Abastecimento||-1"),
                  QStringLiteral("2|Abastecimento|Consistencia OK|0"),
                  QStringLiteral("3|Início de turno|Não foi informado objeto de custo. |1"),
                  QStringLiteral("4|Fim de turno|Valor digitado no campo hodômetro é inferior ao ultimo valor informado. Atual: 5. Último: 10|1"),
              }))
        << linhas.join(QLatin1Char('\n')).toStdString();
    // The rows were inserted without these two columns, so any value found in them would come from
    // the check.
    QSqlQuery q = contexto.conexao.executar(QStringLiteral("select count(*) from tbcoleta where consistenciaok is not null or idit is not null"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 0) << "the preview writes nothing";

    // Enter on a listed finding opens its record, as a double click does.
    QList<int> abertos;
    // Replaces the opening of a record by a note of the id asked for.
    janela.editarRegistro = [&](int idcoleta) {
        abertos << idcoleta;
        return false;
    };
    janela.ListView1->setFocus();
    // Row 3 holds record 3, although rows count from 0, because record 2 fills rows 1 and 2.
    janela.ListView1->setCurrentItem(janela.ListView1->topLevelItem(3));
    QTest::keyClick(janela.ListView1, Qt::Key_Return);
    EXPECT_EQ(abertos, QList<int>{3});
}

} // namespace
