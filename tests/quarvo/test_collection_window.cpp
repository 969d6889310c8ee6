// The collection window over the workflow: its memo and boxes.
#include "tests/quarvo/gui_script.h"
#include "tests/quarvo/window_context.h"
#include "tests/test_files.h"

#include "core/config/system_setup.h"
#include "core/review/summary_list.h"
#include "core/schema/schema_version.h"
#include "quarvo/app/context.h"
#include "quarvo/collection/collection_window.h"
#include "quarvo/review/review_window.h"

#include <QAction>
#include <QFileDialog>
#include <QListView>
#include <QPlainTextEdit>
#include <QTemporaryDir>

using namespace quarvo;

namespace {

// Drives the import action of the collection window, with a Roteiro answering the boxes and
// dialogs that open on the way. The script's steps are set before the action is triggered and
// esperarFim comes after it, since the action meets those boxes while it is still running. One
// test follows a pending file through import and review, the other looks at what the file dialog
// offers.
class JanelaDeColeta : public ComContextoAposLogin {};

TEST_F(JanelaDeColeta, ColetaPendenteImportadaAbreARevisaoSoNosNovosRegistros)
{
    // Record 40 is there before the import. The two lines of the file make one record, hence the
    // count of 2, and a review that also listed 40 would fail the last comparison.
    contexto.conexao.executarDireto(QStringLiteral("insert into tbcoleta (idcoleta, tipocoleta, datahora, idunidade) "
                                                   "values (40, 'IT', '2026-03-01 06:00', 1)"));
    contexto.conexao.commit();
    const QString pendente = gravarArquivo(pasta.path(), QStringLiteral("COLETA.txt"),
                                           " 20260302063000 31 A0000000000003 000123\r\n 20260302063000 31 B0000000012000 000123\r\n");

    TfColeta janela(contexto);
    janela.show();
    EXPECT_EQ(janela.windowTitle(), TituloAplicacao);
    Roteiro roteiro;
    roteiro.mensagem(QStringLiteral("Existe uma coleta para ser importada. Clique em OK para importar agora"));
    roteiro.mensagem(QStringLiteral("Coleta concluída"));
    QList<int> listados;
    roteiro.quando<TfDadosColeta>([&](TfDadosColeta* revisao) {
        for (int i = 0; i < revisao->lista().quantidade(); ++i)
            listados << revisao->lista().idcoleta(i);
        // Ends the review, so that the triggered action can return.
        revisao->accept();
    });
    janela.actImportar->trigger();
    roteiro.esperarFim();
    // Taken into a folder of this run's own before it was imported.
    const QString status = janela.mmStatus->toPlainText();
    // The folder differs from run to run, so only the start and the end of the memo's first line
    // are compared.
    EXPECT_TRUE(status.startsWith(QStringLiteral("Arquivo coletado: "))
                && status.section(QLatin1Char('\n'), 0, 0).endsWith(QStringLiteral("/COLETA.txt")))
        << status.toStdString();
    EXPECT_FALSE(QFile::exists(pendente));
    QSqlQuery q = contexto.conexao.executar(QStringLiteral("select count(*), max(idcoleta) from tbcoleta"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 2);
    EXPECT_EQ(listados, QList<int>{q.value(1).toInt()}) << "the review lists exactly the imported record";
}

// The names a file dialog lets the user pick in its current folder.
QStringList nomesEscolhiveis(QFileDialog* d)
{
    // "listView" is the object name inside Qt's own file dialog, so this helper does not work on a
    // native one.
    auto* lista = d->findChild<QListView*>(QStringLiteral("listView"));
    QStringList nomes;
    // The dialog's model reads the folder in the background, so the list is polled for up to 100
    // times 20 ms, about 2 seconds, until a name appears.
    for (int tentativa = 0; tentativa < 100 && nomes.isEmpty(); ++tentativa) {
        esperar(20);
        const QModelIndex raiz = lista->rootIndex();
        for (int i = 0; i < lista->model()->rowCount(raiz); ++i) {
            const QModelIndex item = lista->model()->index(i, 0, raiz);
            // Only an enabled entry can be picked.
            if (item.flags() & Qt::ItemIsEnabled)
                nomes << item.data().toString();
        }
    }
    nomes.sort(Qt::CaseInsensitive);
    return nomes;
}

TEST_F(JanelaDeColeta, EscolhaDoArquivoOfereceColetasEmQualquerCaixa)
{
    QTemporaryDir arquivos;
    // Upper and lower case endings are mixed on purpose: DIA1.TXT and velho.APO must pass the
    // filters *.txt and *.apo.
    for (const char* nome : {"DIA1.TXT", "dia2.txt", "velho.APO", "notas.dat"})
        gravarArquivo(arquivos.path(), QString::fromLatin1(nome), "x");

    TfColeta janela(contexto);
    janela.show();
    QStringList filtros, deColeta, todos;
    Roteiro roteiro;
    roteiro.quando<QFileDialog>([&](QFileDialog* d) {
        filtros = d->nameFilters();
        d->setDirectory(arquivos.path());
        deColeta = nomesEscolhiveis(d);
        d->grab().save(QDir(pastaDeCapturas()).filePath(QStringLiteral("importar-escolha-do-arquivo.png")));
        d->selectNameFilter(filtros.value(1));
        // The list still holds the names of the first filter, which would end the polling at once,
        // so the new filter gets time to act.
        esperar(100);
        todos = nomesEscolhiveis(d);
        d->reject();
    });
    janela.actImportar->trigger();
    roteiro.esperarFim();
    EXPECT_EQ(filtros, (QStringList{QStringLiteral("Arquivos de coleta (*.txt *.apo)"), QStringLiteral("Todos os arquivos (*)")}));
    EXPECT_EQ(deColeta, (QStringList{QStringLiteral("DIA1.TXT"), QStringLiteral("dia2.txt"), QStringLiteral("velho.APO")}));
    EXPECT_TRUE(todos.contains(QStringLiteral("notas.dat"))) << todos.join(QLatin1Char(',')).toStdString();
}

} // namespace
