// The one-day preview of the consistency check on a real window.
#include "tests/quarvo/gui_script.h"
#include "tests/quarvo/window_context.h"

#include "quarvo/app/context.h"
#include "core/config/system_setup.h"
#include "core/schema/schema_version.h"
#include "quarvo/review/consistency_window.h"

#include <QDateEdit>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace quarvo;

namespace {

class JanelaDeConsistencia : public ComContextoAposLogin {};

TEST_F(JanelaDeConsistencia, ListaOsAchadosDoDiaSemGravarNada)
{
    executarTodos(contexto.conexao, {
             "insert into tbmapa (idmapa, descricao, tipomapa, idunidade) values (1, 'I', 'IT', 1), (2, 'F', 'FT', 1), (4, 'A', 'AB', 1)",
             "insert into tbveiculo (idveiculo, formapropriedade, idunidade) values ('V1', 'EP', 1)",
             "insert into tbcompartimento (idcompartimento, nomecompartimento, idunidade, capacidade) values (1, 'T', 1, '300')",
             "insert into tbcoleta (idcoleta, idmapa, tipocoleta, idveiculo, datahora, hodometro, quantidade, idcompartimento, codarg, aprovado, idunidade) values "
             "(1, 2, 'FT', 'V1', '2026-03-02 07:00', '10', null, null, null, 'N', 1), "
             "(2, 4, 'AB', 'V1', '2026-03-02 08:00', null, '250', 1, null, 'N', 1), "
             "(3, 1, 'IT', 'V1', '2026-03-02 09:00', '10', null, null, null, 'N', 1), "
             "(4, 2, 'FT', 'V1', '2026-03-02 10:00', '5', null, null, 'DR', 'N', 1), "
             "(5, 2, 'FT', 'V1', '2026-03-02 11:00', '5', null, null, 'DR', 'S', 1), "
             "(6, 2, 'FT', 'V1', '2026-03-03 07:00', '5', null, null, 'DR', 'N', 1)",
         });

    TfConsistencia janela(contexto);
    janela.show();
    EXPECT_EQ(janela.edData->date(), QDate::currentDate());
    janela.edData->setDate(QDate(2026, 3, 2));
    Roteiro roteiro;
    roteiro.mensagem(QStringLiteral("Fim da consistência de dados."));
    janela.Consistir();
    roteiro.esperarFim();

    QStringList linhas;
    for (int i = 0; i < janela.ListView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = janela.ListView1->topLevelItem(i);
        linhas << QStringLiteral("%1|%2|%3|%4").arg(item->text(0), item->text(1), item->text(2)).arg(item->data(0, Qt::UserRole).toInt());
    }
    EXPECT_EQ(linhas, (QStringList{
                          QStringLiteral("1|Fim de turno|Fim de turno sem lançamento de início de turno|1"),
                          QStringLiteral("2|Abastecimento||-1"),
                          QStringLiteral("2|Abastecimento|Consistencia OK|0"),
                          QStringLiteral("3|Início de turno|Não foi informado objeto de custo. |1"),
                          QStringLiteral("4|Fim de turno|Valor digitado no campo hodômetro é inferior ao ultimo valor informado. Atual: 5. Último: 10|1"),
                      }))
        << linhas.join(QLatin1Char('\n')).toStdString();
    QSqlQuery q = contexto.conexao.executar(QStringLiteral("select count(*) from tbcoleta where consistenciaok is not null or idit is not null"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 0) << "the preview writes nothing";
}

} // namespace
