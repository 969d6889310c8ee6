// The collection window over the workflow: its memo and boxes.
#include "tests/quarvo/gui_script.h"
#include "tests/test_files.h"
#include "tests/quarvo/window_context.h"

#include "quarvo/app/context.h"
#include "quarvo/collection/collection_window.h"
#include "core/config/system_setup.h"
#include "core/schema/schema_version.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QTemporaryDir>

using namespace quarvo;

namespace {

class JanelaDeColeta : public ComContextoAposLogin {};

TEST_F(JanelaDeColeta, ColetaPendenteEImportadaComSuasMensagens)
{
    const QString pendente = gravarArquivo(pasta.path(), QStringLiteral("COLETA.txt"),
                                           " 20260302063000 31 A0000000000003 000123\r\n 20260302063000 31 B0000000012000 000123\r\n");

    TfColeta janela(contexto);
    janela.show();
    EXPECT_EQ(janela.windowTitle(), TituloAplicacao);
    Roteiro roteiro;
    roteiro.mensagem(QStringLiteral("Existe uma coleta para ser importada. Clique em OK para importar agora"));
    roteiro.mensagem(QStringLiteral("Coleta concluída"));
    janela.actImportar->trigger();
    roteiro.esperarFim();
    EXPECT_TRUE(janela.mmStatus->toPlainText().startsWith(QStringLiteral("Arquivo coletado: ") + pendente));
    QSqlQuery q = contexto.conexao.executar(QStringLiteral("select count(*) from tbcoleta"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
}

} // namespace
