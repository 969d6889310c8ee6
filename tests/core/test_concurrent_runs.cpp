// Two runs of the same work of one unit at once, each on a connection of
// its own, as two offices or two windows would start them.
#include "tests/core/query_rows.h"
#include "tests/core/sap_export_fixture.h"
#include "tests/core/test_database.h"

#include "core/base/errors.h"
#include "core/collection/import.h"
#include "core/consistency/consistency_check.h"
#include "core/db/server_lock.h"
#include "core/db/transaction.h"
#include "core/review/summary_query.h"
#include "core/sapexport/sap_export.h"
#include "core/session.h"
#include "tests/test_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QSqlQuery>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

using namespace quarvo;

namespace {

// Runs exports, checks, imports and named locks from several connections of one unit at once and
// compares what is left in the database. Each worker thread opens its own connection, counts
// itself ready and spins until the others are too, so that the work overlaps instead of running in
// turn. The threads share sessao, while conexao stays with the main thread, which seeds and
// commits before they start and reads the tables after they are joined. Which run wins is left
// open, so the expectations are on totals and on the absence of doubled rows.
class DuasExecucoes : public ComBancoConfigurado {
protected:
    void SetUp() override
    {
        ComBancoConfigurado::SetUp();
        conexao.definirAutoCommit(false);
        sessao.IdEmpresa = 1;
        sessao.IdUnidade = 1;
        sessao.Login = QStringLiteral("ADMINISTRADOR");
        referencia::gerarExportacao(conexao, 11, 1500, 20, 4);
        // The runs read from connections of their own, so the seeded rows have to be committed
        // before a test starts them.
        conexao.commit();
    }

    // Runs trabalho on two threads at once, each with its own connection.
    void emParalelo(const std::function<void(Conexao&)>& trabalho)
    {
        // Counts the connections that are open; atomic because both threads raise and read it.
        std::atomic<int> prontos{0};
        auto executar = [&](int n) {
            // The connection is built inside the thread because a Qt SQL connection belongs to the
            // thread that creates it. The number keeps the two connection names apart.
            Conexao c(QStringLiteral("paralela%1").arg(n));
            c.abrir(banco.parametros());
            c.definirAutoCommit(false);
            ++prontos;
            // Without this wait the first thread could finish its work before the second had
            // connected, and the runs would never meet. The 2 must match the number of threads
            // started below.
            while (prontos < 2)
                std::this_thread::yield();
            trabalho(c);
        };
        std::thread a(executar, 1), b(executar, 2);
        // Joining before the return keeps trabalho, prontos and whatever the caller captured by
        // reference alive for as long as the threads use them.
        a.join();
        b.join();
    }

    // The period has to take in some of the generated records: the export test expects a total
    // above zero and the last test a list of ids that is not empty.
    const QDate de{2026, 3, 1}, ate{2026, 3, 4};
};

// Both runs prepare and export the same period. The proof is in the staging tables: no
// idapontamento may appear twice in a table, and the counts the two runs report must add up to the
// rows found there.
TEST_F(DuasExecucoes, ExportacoesSimultaneasGravamCadaApontamentoUmaVez)
{
    std::atomic<int> exportados{0};
    emParalelo([&](Conexao& c) {
        // Preparing inside the parallel work lets both runs hold the same lines before either has
        // exported them, which is the case that could stage a record twice.
        const Preparacao p = PrepararExportacao(c, sessao, {true, true, true}, {de, ate, std::nullopt});
        QList<LinhaExportacao> linhas = p.linhas;
        const ResultadoExportacao r = ExportarParaSap(c, sessao, linhas);
        exportados += r.exportados;
    });
    int total = 0;
    for (const char* tabela : {"tbhproducao", "tbhmecanica", "tbccombustivel"}) {
        const QStringList contagem =
            linhasDaConsulta(conexao, QStringLiteral("select count(*), count(distinct idapontamento) from %1").arg(QString::fromLatin1(tabela)));
        // A result row arrives as one text with its columns joined by a bar: "40|40" means forty
        // rows with forty different ids, "41|40" would mean that one id was staged twice.
        const QStringList partes = contagem.value(0).split(QLatin1Char('|'));
        EXPECT_EQ(partes.value(0), partes.value(1)) << tabela << ": a record staged twice";
        total += partes.value(0).toInt();
    }
    // Empty tables would satisfy every comparison above, so the test also demands that something
    // was exported.
    EXPECT_GT(total, 0);
    EXPECT_EQ(exportados.load(), total) << "the runs together report each staged row once";
}

// A trigger plays the other program: each production row staged by the export approves its record
// within the same transaction. The export must notice, stop with the message and undo everything,
// the trigger's own updates included.
TEST_F(DuasExecucoes, ProgramaAntigoQueExportaAoLadoFazAExportacaoDesfazerTudo)
{
    const Preparacao p = PrepararExportacao(conexao, sessao, {true, true, true}, {de, ate, std::nullopt});
    QList<LinhaExportacao> linhas = p.linhas;
    // Taken before the trigger exists, as the generated data may already hold approved records;
    // the test compares against this count rather than zero.
    const QString exportadosAntes = linhasDaConsulta(conexao, QStringLiteral("select count(*) from tbcoleta where aprovado = 'S'")).value(0);
    // An older program, which takes no lock, marks the production records
    // while our staging rows are being written: the moment no read can see.
    conexao.executarDireto(QStringLiteral("create trigger exportacao_ao_lado after insert on tbhproducao for each row "
                                          "update tbcoleta set aprovado = 'S' where idcoleta = new.idapontamento"));
    conexao.commit(); // the statement ended the transaction: start the next one

    const ResultadoExportacao r = ExportarParaSap(conexao, sessao, linhas);
    // Like the create above, this statement ends the open transaction. Rows the export had left
    // pending would be committed here and show up in the counts below.
    conexao.executarDireto(QStringLiteral("drop trigger exportacao_ao_lado"));
    EXPECT_EQ(r.desfecho, ResultadoExportacao::Interrompida);
    EXPECT_TRUE(r.mensagem.contains(MensagemExportadoPorOutro)) << r.mensagem.toStdString();
    EXPECT_EQ(r.exportados, 0);
    for (const char* tabela : {"tbhproducao", "tbhmecanica", "tbccombustivel"})
        EXPECT_EQ(linhasDaConsulta(conexao, QStringLiteral("select count(*) from %1").arg(QString::fromLatin1(tabela))),
                  QStringList{QStringLiteral("0")})
            << tabela << ": rolled back";
    // The trigger's updates belonged to the export's transaction, so the rollback has to bring
    // this count back to where it started.
    EXPECT_EQ(linhasDaConsulta(conexao, QStringLiteral("select count(*) from tbcoleta where aprovado = 'S'")).value(0), exportadosAntes);
}

// A second thread holds the export's lock for a second and a half while the main thread starts an
// export. The export must report the wait once and then complete, not give up.
TEST_F(DuasExecucoes, ExportacaoQueEsperaAOutraDizQueEsperaEDepoisExporta)
{
    std::atomic<bool> travada{false};
    std::thread outra([&] {
        Conexao c(QStringLiteral("outra_exportacao"));
        c.abrir(banco.parametros());
        // The name and the number 1 have to be the ones the export locks for sessao.IdUnidade;
        // with others it would not wait and no notice would come.
        const TravaDoServidor trava(c, QStringLiteral("exportacao-sap"), 1, 0, QStringLiteral("ocupada"));
        travada = true;
        // The lock lasts as long as trava, which goes at the end of the lambda and before c, since
        // locals are destroyed in reverse order.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    });
    // The export may start only once the lock is held; starting earlier, it could take the lock
    // first and have nothing to wait for.
    while (!travada)
        std::this_thread::yield();
    QStringList avisos;
    Acompanhamento acompanhamento;
    acompanhamento.aguardando = [&](const QString& texto) { avisos << texto; };
    const Preparacao p = PrepararExportacao(conexao, sessao, {true, true, true}, {de, ate, std::nullopt});
    QList<LinhaExportacao> linhas = p.linhas;
    const ResultadoExportacao r = ExportarParaSap(conexao, sessao, linhas, acompanhamento);
    outra.join();
    EXPECT_EQ(avisos, QStringList{MensagemAguardandoExportacao});
    EXPECT_EQ(r.desfecho, ResultadoExportacao::Concluida) << r.mensagem.toStdString();
    EXPECT_GT(r.exportados, 0);
}

// Both runs check the same records and write findings for them. If each kept its own set, a record
// would carry the same text twice.
TEST_F(DuasExecucoes, ConsistenciasSimultaneasNaoDobramOsAchados)
{
    emParalelo([&](Conexao& c) { ConsistirRegistros(c, sessao, registrosDoPeriodo(c, sessao, de, ate)); });
    // The inner query yields one row for each record and text found more than once. Counting those
    // rows outside gives a plain "0" when there are none, instead of an empty result.
    const QStringList dobrados = linhasDaConsulta(
        conexao,
        QStringLiteral("select count(*) from (select idcoleta, consistencia, count(*) n from tbconsistencia group by idcoleta, consistencia "
                       "having count(*) > 1) d"));
    EXPECT_EQ(dobrados, QStringList{QStringLiteral("0")});
}

TEST_F(DuasExecucoes, TravaOcupadaRecusaComAMensagemDada)
{
    Conexao outra(QStringLiteral("outra"));
    outra.abrir(banco.parametros());
    const TravaDoServidor primeira(outra, QStringLiteral("teste"), 1, 0, QStringLiteral("ocupada"));
    try {
        const TravaDoServidor segunda(conexao, QStringLiteral("teste"), 1, 0, QStringLiteral("ocupada"));
        ADD_FAILURE() << "taken twice";
    } catch (const Recusa& r) {
        EXPECT_EQ(r.mensagem(), QStringLiteral("ocupada"));
    }
    // The lock here is an unnamed temporary, given up at the end of the statement. It succeeds
    // while primeira is still held, so the number is part of what is locked, not the name alone.
    EXPECT_NO_THROW(TravaDoServidor(conexao, QStringLiteral("teste"), 2, 0, QStringLiteral("ocupada"))) << "another unit is free";
}

// Imports at once, each on a connection of its own, as several clerks and
// cradles of one office start them.
class ImportacoesSimultaneas : public ComBancoConfigurado {
protected:
    void SetUp() override
    {
        ComBancoConfigurado::SetUp();
        conexao.definirAutoCommit(false);
        sessao.PastaSistema = pasta.path() + QLatin1Char('/');
        sessao.IdUnidade = 1;
        // The map has the id 7, which the A lines written by arquivo end in, and a single field to
        // take the value of the B line.
        executarTodos(conexao,
                      {"insert into tbmapa (idmapa, descricao, tipomapa, idunidade) values (7, 'OUTROS', 'OU', 1)",
                       "insert into tbmapaaponta (idmapa, ordem, origemcoletor, mensagem, origemdados, idunidade) values "
                       "(7, 1, 'C', 'VALOR', 0, 1)"});
        conexao.commit();
    }

    // A collection file of terminal `terminal` with the apontamentos whose
    // values run from `primeiro` on; an apontamento's moment follows from its
    // value, so that two files holding one value hold the same apontamento.
    static QByteArray arquivo(const char* terminal, int primeiro, int quantos)
    {
        QByteArray texto;
        for (int valor = primeiro; valor < primeiro + quantos; ++valor) {
            // One minute per value: 100 gives 6000 seconds, hence 01:40 on 1 March, written as
            // 202603010140. Values past 1439 run into the following days, and different values
            // never share a moment.
            const QDateTime quando = QDateTime(QDate(2026, 3, 1), QTime(0, 0)).addSecs(60 * valor);
            const QByteArray momento = quando.toString(QStringLiteral("yyyyMMddHHmm")).toLatin1();
            texto += " " + momento + "00 31 A0000000000007 " + terminal + "\r\n";
            // The value is padded to eight digits, so 100 becomes 00000100.
            texto += " " + momento + "00 31 B00000" + QByteArray::number(valor).rightJustified(8, '0') + " " + terminal + "\r\n";
        }
        return texto;
    }

    // Imports each file on a thread and connection of its own, all released together.
    QList<ResultadoImportacao> importarAoMesmoTempo(const QStringList& arquivos, bool forcar = false)
    {
        // One slot per file, sized before any thread starts: each thread writes at its own index
        // only, so the lists need no lock and do not grow meanwhile.
        QList<ResultadoImportacao> resultados(arquivos.size());
        QStringList erros(arquivos.size());
        std::atomic<int> prontos{0};
        std::vector<std::thread> threads;
        for (qsizetype n = 0; n < arquivos.size(); ++n)
            threads.emplace_back([&, n] {
                Conexao c(QStringLiteral("importacao%1").arg(n));
                c.abrir(banco.parametros());
                c.definirAutoCommit(false);
                ++prontos;
                while (prontos < arquivos.size())
                    std::this_thread::yield();
                QString codigo;
                try {
                    resultados[n] = ImportarColeta(
                        arquivos[n], c, sessao, codigo, [](const QString&) {}, forcar);
                } catch (const Erro& erro) {
                    // An exception leaving a thread's function would end the whole program, so its
                    // text is kept and reported by the main thread after the join.
                    erros[n] = erro.mensagem();
                }
            });
        for (std::thread& t : threads)
            t.join();
        EXPECT_EQ(erros.join(QString()), QString());
        return resultados;
    }

    // All files are called COLETA.txt, so each gets a folder of its own under pasta; otherwise one
    // would overwrite the next.
    QString gravarEm(const QString& nome, const QByteArray& conteudo)
    {
        const QString pastaDoArquivo = pasta.filePath(nome);
        QDir().mkpath(pastaDoArquivo);
        return gravarArquivo(pastaDoArquivo, QStringLiteral("COLETA.txt"), conteudo);
    }

    // A copy that cannot be opened reads as empty, which then fails the comparison with the
    // expected content.
    QByteArray lerCopia(const QString& caminho)
    {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(ImportacoesSimultaneas, MesmoArquivoPorVariosAoMesmoTempoEGravadoUmaVez)
{
    const QByteArray conteudo = arquivo("000123", 100, 300);
    QStringList arquivos;
    for (int n = 0; n < 4; ++n)
        arquivos << gravarEm(QStringLiteral("balcao%1").arg(n), conteudo);

    const QList<ResultadoImportacao> r = importarAoMesmoTempo(arquivos);

    int concluidas = 0, recusadas = 0;
    for (const ResultadoImportacao& x : r) {
        concluidas += x.fim == ResultadoImportacao::Fim::Concluida;
        recusadas += x.fim == ResultadoImportacao::Fim::JaImportado;
        EXPECT_EQ(lerCopia(x.copiaDeSeguranca), conteudo) << "every backup holds the file";
    }
    EXPECT_EQ(concluidas, 1);
    EXPECT_EQ(recusadas, 3);
    EXPECT_EQ(linhasDaConsulta(conexao, QStringLiteral("select count(*), count(distinct valor) from tbcoleta")),
              QStringList{QStringLiteral("300|300")});
    EXPECT_EQ(linhasDaConsulta(conexao, QStringLiteral("select count(*), sum(registros) from tbcoletaarquivo")),
              QStringList{QStringLiteral("1|300")});
    // The source files must be gone after the refused imports too, not just after the one that
    // stored the rows.
    for (const QString& a : arquivos)
        EXPECT_FALSE(QFile::exists(a));
}

// The first two files cover 1000 to 1199 and 1100 to 1299, so 1100 to 1199 is in both: 400 values
// read, 300 stored, 100 repeated.
TEST_F(ImportacoesSimultaneas, ArquivosDiferentesAoMesmoTempoNaoSeMisturam)
{
    // Two terminals, and twice the same terminal with files that overlap
    // (an erase that was lost): every apontamento once, each copy its own file.
    const QList<QByteArray> conteudos = {arquivo("000123", 1000, 200), arquivo("000123", 1100, 200), arquivo("000456", 5000, 150),
                                         arquivo("000789", 7000, 150)};
    QStringList arquivos;
    for (qsizetype n = 0; n < conteudos.size(); ++n)
        arquivos << gravarEm(QStringLiteral("balcao%1").arg(n), conteudos[n]);

    const QList<ResultadoImportacao> r = importarAoMesmoTempo(arquivos);

    QSet<QString> copias;
    for (qsizetype n = 0; n < r.size(); ++n) {
        EXPECT_EQ(r[n].fim, ResultadoImportacao::Fim::Concluida);
        EXPECT_EQ(lerCopia(r[n].copiaDeSeguranca), conteudos[n]) << "copy " << n;
        copias.insert(r[n].copiaDeSeguranca);
    }
    // The files share one name and two of them share a terminal, yet no backup may take the path
    // of another.
    EXPECT_EQ(copias.size(), 4);
    // The review after each import lists its rows, none of the others'.
    for (const ResultadoImportacao& x : r) {
        // The selection is built from what the import itself returned: the highest ids before and
        // after it, the terminal and the collection time. A row of another import in the list
        // would make the count exceed apontamentos.
        const ConsultaResumo consulta = montarConsultaResumo(
            SelecaoResumo::daImportacao(x.maximoAnterior, x.maximoGravado, x.idColetor, x.datahoraColeta), conexao.dialeto(), sessao.IdUnidade);
        QSqlQuery q = conexao.executar(consulta.sql, consulta.parametros);
        int listados = 0;
        while (q.next())
            ++listados;
        EXPECT_EQ(listados, x.apontamentos);
    }
    // Either of the two imports may come first and store the overlap, so only the sums are fixed,
    // not each result.
    EXPECT_EQ(r[0].apontamentos + r[1].apontamentos, 300) << "the overlap of the same terminal is stored once";
    EXPECT_EQ(r[0].repetidos + r[1].repetidos, 100);
    // Adding 0 turns valor into a number, so min and max follow numeric order rather than text
    // order.
    EXPECT_EQ(
        linhasDaConsulta(conexao,
                         QStringLiteral("select idcoletor, count(*), count(distinct valor), min(valor + 0), max(valor + 0) "
                                        "from tbcoleta group by idcoletor order by idcoletor")),
        (QStringList{QStringLiteral("123|300|300|1000|1299"), QStringLiteral("456|150|150|5000|5149"), QStringLiteral("789|150|150|7000|7149")}));
}

TEST_F(ImportacoesSimultaneas, ReimportacoesForcadasAoMesmoTempoNaoDobram)
{
    QString codigo;
    ASSERT_EQ(ImportarColeta(gravarEm(QStringLiteral("antes"), arquivo("000123", 100, 50)), conexao, sessao, codigo, [](const QString&) {}).fim,
              ResultadoImportacao::Fim::Concluida);
    // The supervisor ignored some records; three clerks force the file in again at once.
    conexao.executarDireto(QStringLiteral("update tbcoleta set ignorado = 'S' where valor + 0 < 110"));
    conexao.commit();
    QStringList arquivos;
    for (int n = 0; n < 3; ++n)
        arquivos << gravarEm(QStringLiteral("forcado%1").arg(n), arquivo("000123", 100, 50));

    const QList<ResultadoImportacao> r = importarAoMesmoTempo(arquivos, true);

    int gravados = 0;
    for (const ResultadoImportacao& x : r)
        gravados += x.apontamentos;
    // The three imports together bring back just the ten ignored records: 40 untouched plus 10
    // stored again make the 50 counted below.
    EXPECT_EQ(gravados, 10);
    EXPECT_EQ(linhasDaConsulta(conexao, QStringLiteral("select count(*) from tbcoleta where ignorado is null or ignorado = 'N'")),
              QStringList{QStringLiteral("50")});
}

// The window lets its events run at every step of the check: whatever it
// tries on the connection meanwhile is refused, and the check is whole.
TEST_F(DuasExecucoes, ConsistenciaNaoDeixaAJanelaUsarAConexaoNoMeio)
{
    const QList<int> ids = registrosDoPeriodo(conexao, sessao, de, ate);
    ASSERT_FALSE(ids.isEmpty());
    int recusas = 0, passos = 0;
    Acompanhamento janela;
    janela.passo = [&] {
        // Tries on steps 1, 101, 201 and so on, to keep the four attempts from running at every
        // single step.
        if (++passos % 100 != 1)
            return;
        for (const auto& tentativa : std::initializer_list<std::function<void()>>{
                 [&] { Transacao t(conexao); }, [&] { conexao.executar(QStringLiteral("update tbcoleta set ignorado = 'S'")); },
                 [&] { conexao.commit(); }, [&] { ConsistirRegistros(conexao, sessao, ids); }}) {
            try {
                // An attempt that goes through throws nothing and leaves recusas short, which the
                // count after the run brings to light.
                tentativa();
            } catch (const Erro& erro) {
                ++recusas;
                EXPECT_TRUE(erro.mensagem().contains(QStringLiteral("Aguarde: a consistência está em andamento."))) << erro.mensagem().toStdString();
            }
        }
    };
    const QStringList ignoradosAntes = linhasDaConsulta(conexao, QStringLiteral("select count(*) from tbcoleta where ignorado = 'S'"));
    const ResultadoConsistencia r = ConsistirRegistros(conexao, sessao, ids, janela);
    EXPECT_EQ(r.registros, ids.size());
    // Rounds up to the number of steps that made attempts: 250 steps give (250 + 99) / 100 = 3, so
    // 12 refusals.
    EXPECT_EQ(recusas, 4 * ((passos + 99) / 100));
    EXPECT_EQ(linhasDaConsulta(conexao, QStringLiteral("select count(*) from tbcoleta where ignorado = 'S'")), ignoradosAntes)
        << "the refused update changed nothing";
    QStringList semVeredito;
    for (const int id : ids)
        if (linhasDaConsulta(conexao, QStringLiteral("select consistenciaok from tbcoleta where idcoleta = %1").arg(id)).value(0).isEmpty())
            semVeredito << QString::number(id);
    EXPECT_EQ(semVeredito, QStringList()) << "every record got its verdict";
    EXPECT_NO_THROW(conexao.executar(QStringLiteral("select 1"))) << "free again";
}

} // namespace
