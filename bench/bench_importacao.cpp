// Importing a collection file of 100,000 apontamentos (a header and four
// value lines each; --apontamentos N for another size) with quarvo-cli,
// against MariaDB's own bulk load of the same resulting rows into an empty
// copy of tbcoleta; the two alternate, medians of three.
// Needs the private server: eval "$(scripts/db-start | sed 's/^/export /')"
#include "bench/private_server.h"

#include "core/config/system_ini.h"
#include "core/config/system_setup.h"
#include "core/db/connection.h"
#include "core/schema/schema_version.h"
#include "core/session.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <optional>

using namespace quarvo;

namespace {

// One 40-character line of the collection file; valor holds eight characters.
QByteArray linha(char tipo, const QString& valor, int dia, int minuto)
{
    // The day, hour and minute are padded to two digits, so the moment keeps its twelve
    // characters: day 1 with minute 605 gives 202603011005. The hour wraps at 24, and the caller
    // advances the day itself.
    const QString momento = QStringLiteral("202603%1%2%3")
                                .arg(dia, 2, 10, QLatin1Char('0'))
                                .arg(minuto / 60 % 24, 2, 10, QLatin1Char('0'))
                                .arg(minuto % 60, 2, 10, QLatin1Char('0'));
    // The pieces add up to the 40 characters before the line break: 1 + 12 + 6 + 1 + 5 + 8 + 7.
    // That holds only while valor has exactly eight, since nothing here pads or cuts it; a longer
    // value would shift the closing 000123 along the line.
    return (QLatin1Char(' ') + momento + QStringLiteral("00 31 ") + QLatin1Char(tipo) + QStringLiteral("00000") + valor
            + QStringLiteral(" 000123\r\n"))
        .toLatin1();
}

// The table's columns in their order, as LOAD DATA fills them.
QStringList colunasDaTabela(Conexao& conexao, const QString& tabela)
{
    QStringList colunas;
    // The explicit order matters: LOAD DATA without a column list fills columns by position, so an
    // export in another order would put values under the wrong columns.
    conexao.percorrer(QStringLiteral("select column_name from information_schema.columns where table_schema = database() "
                                     "and table_name = :tabela order by ordinal_position"),
                      {{QStringLiteral("tabela"), tabela}}, [&](QSqlQuery& q) { colunas << q.value(0).toString(); });
    return colunas;
}

// Pads to the eight characters linha expects: 30 becomes 00000030. Padding never cuts, so a number
// of nine digits would lengthen the line; the odometer, 100000 + i, stays within eight up to i =
// 99,899,999.
QString numero(int n)
{
    return QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0'));
}

} // namespace

int main(int argc, char** argv)
{
    // Has to exist before opcaoInteira, which reads the arguments through the application object.
    QCoreApplication app(argc, argv);
    const int apontamentos = opcaoInteira(QStringLiteral("--apontamentos"), 100000);
    const auto privado = servidorPrivado();
    // An --apontamentos value that is not a number reads as 0, so it ends here too, before
    // anything is created on the server.
    if (!privado || apontamentos <= 0)
        return 2;
    const ParametrosConexao servidor = *privado;
    const QString banco = QStringLiteral("bench_importacao");

    // Holds the ini, the collection file and its copy, the import's log and the exported rows. It
    // must outlive all the runs, because the child process works in this folder as well.
    QTemporaryDir pasta;
    {
        // Clears what an earlier run left behind: the early returns below skip the drop at the end
        // of main.
        Conexao admin(QStringLiteral("admin"));
        admin.abrir(servidor);
        admin.executarDireto(QStringLiteral("drop database if exists ") + banco);
    }
    SessaoAtual sessao;
    // The ini lies in the folder later passed as --pasta, where quarvo-cli opens it when signing
    // in. Parent and child therefore share one configuration.
    ArquivoIni ini = abrirSistemaIni(pasta.path());
    Conexao conexao(QStringLiteral("bench"));
    OpcoesConfiguracao o{servidor.host, banco, TipoBanco::MySQL, QString::number(servidor.porta), false, servidor.usuario, servidor.senha};
    ConfigurarSistema(o, conexao, ini, sessao);
    for (const QString& aviso : AtualizarVersaoBanco(conexao))
        std::fprintf(stderr, "%s\n", qPrintable(aviso));
    conexao.executarDireto(QStringLiteral("insert into tbmapa (idmapa, descricao, tipomapa, idunidade) values (1, 'INICIO', 'IT', 1)"));
    // The four steps, in ordem, stand for the four value lines written after each header: vehicle,
    // driver, odometer and operation. The map's id, 1, is the value in the header line.
    conexao.executarDireto(
        QStringLiteral("insert into tbmapaaponta (idmapa, ordem, origemcoletor, mensagem, origemdados, idunidade) values "
                       "(1, 1, 'F', 'VEICULO', 10, 1), (1, 2, 'F', 'APONTAD', 11, 1), (1, 3, 'C', 'KM', 2, 1), (1, 4, 'C', 'OPER', 5, 1)"));
    // The keys run from V0000 to V0499 and from 10000 to 10499, the same ranges the file reaches
    // through i % 500. Changing the count here means changing it there, or lines would name
    // unregistered vehicles and drivers.
    for (int i = 0; i < 500; ++i) {
        conexao.executar(QStringLiteral("insert into tbveiculo (idveiculo, formapropriedade, nomeveiculo, idunidade) values (:id, 'EP', :n, 1)"),
                         {{QStringLiteral("id"), QStringLiteral("V%1").arg(i, 4, 10, QLatin1Char('0'))},
                          {QStringLiteral("n"), QStringLiteral("VEICULO %1").arg(i)}});
        conexao.executar(QStringLiteral("insert into tbapontador (idapontador, nome, tipo, idunidade) values (:id, :n, 'MOTORISTA', 1)"),
                         {{QStringLiteral("id"), QStringLiteral("%1").arg(10000 + i)}, {QStringLiteral("n"), QStringLiteral("PESSOA %1").arg(i)}});
    }
    conexao.executarDireto(QStringLiteral("insert into tboperacao (idoperacao, descricao, idunidade) values (30, 'COLHEITA', 1)"));
    conexao.executarDireto(QStringLiteral("insert into tbcoletor (idcoletor, descricao, idunidade) values (123, 'RELOGIO', 1)"));

    // The import removes what it imported: each run gets a copy of the file.
    const QString modelo = pasta.filePath(QStringLiteral("modelo.txt")), arquivo = pasta.filePath(QStringLiteral("lote.txt"));
    {
        QFile f(modelo);
        f.open(QIODevice::WriteOnly);
        for (int i = 0; i < apontamentos; ++i) {
            // One apontamento a minute, 1,440 a day, starting over after 28 days: i = 99,999 gives
            // 99,999 / 1440 = 69, 69 % 28 = 13, so day 14 at minute 639, 10:39. Minutes repeat
            // after 40,320 apontamentos, but the same vehicle at the same minute only after
            // 1,008,000.
            const int dia = 1 + i / 1440 % 28, minuto = i % 1440;
            f.write(linha('A', numero(1), dia, minuto));
            // Three zeros and the five characters of the key fill the eight of valor: i = 7 gives
            // 000V0007.
            f.write(linha('F', QStringLiteral("000V%1").arg(i % 500, 4, 10, QLatin1Char('0')), dia, minuto)); // vehicle key
            f.write(linha('F', numero(10000 + i % 500), dia, minuto)); // driver key
            // Grows with i, so each vehicle's reading rises by 500 from one of its apontamentos to
            // the next.
            f.write(linha('B', numero(100000 + i), dia, minuto)); // odometer
            f.write(linha('B', numero(30), dia, minuto)); // operation
        }
    }
    // One timed run from a clean start: the seconds taken, or nothing when quarvo-cli reports a
    // failure. The time covers the whole child process, including its start and sign-in.
    auto importar = [&]() -> std::optional<double> {
        // Both tables are emptied before the clock starts, so no run meets the rows of the one
        // before it.
        conexao.executarDireto(QStringLiteral("truncate table tbcoleta"));
        conexao.executarDireto(QStringLiteral("truncate table tbcoletaarquivo"));
        // QFile::copy does not overwrite, so a copy still lying there would make it fail.
        QFile::remove(arquivo);
        QFile::copy(modelo, arquivo);
        QElapsedTimer t;
        t.start();
        QProcess cli;
        // The status lines, which grow with the file, go straight to disk; through a pipe, this
        // process would have to collect them while it measures.
        cli.setStandardOutputFile(pasta.filePath(QStringLiteral("importar.log")));
        cli.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        cli.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("quarvo-cli")),
                  {QStringLiteral("--pasta"), pasta.path(), QStringLiteral("--login"), QStringLiteral("ADMINISTRADOR"), QStringLiteral("importar"),
                   arquivo});
        // The command reads the password as the first line of its standard input; closing the
        // channel then marks the end of that input.
        cli.write("BORLAVEX\n");
        cli.closeWriteChannel();
        // No time limit: the default of 30 seconds would stop waiting in the middle of a large
        // import.
        cli.waitForFinished(-1);
        const double segundos = t.elapsed() / 1000.0;
        // Success is 0 alone, so the codes for a write with warnings or a kept original also end
        // the benchmark.
        if (cli.exitCode() != 0) {
            std::fprintf(stderr, "import failed (%d): %s\n", cli.exitCode(), cli.readAllStandardError().constData());
            return std::nullopt;
        }
        return segundos;
    };
    // This run stays out of the medians. It supplies the peak memory and leaves in tbcoleta the
    // rows that the bulk load will use.
    const std::optional<double> primeira = importar();
    if (!primeira)
        return 1;
    // Read before this process reads the rows back: a child starts as a copy
    // of this process, and the kernel counts that copy's size in the peak.
    rusage uso{};
    getrusage(RUSAGE_CHILDREN, &uso);

    // The same rows, exported and loaded back by the server itself; the
    // server writes each row's text (nulls as \N), so the export stays
    // quick at a million apontamentos.
    const QString tsv = pasta.filePath(QStringLiteral("linhas.tsv"));
    int linhas = 0;
    {
        QStringList campos;
        // Two levels of escaping leave the server with \N, which LOAD DATA reads as null. Without
        // ifnull, concat_ws would skip null columns and shift the later ones to the left.
        for (const QString& coluna : colunasDaTabela(conexao, QStringLiteral("tbcoleta")))
            campos << QStringLiteral("ifnull(%1, '\\\\N')").arg(coluna);
        QFile f(tsv);
        f.open(QIODevice::WriteOnly);
        conexao.percorrer(QStringLiteral("select concat_ws('\t', %1) from tbcoleta").arg(campos.join(QStringLiteral(", "))), {}, [&](QSqlQuery& q) {
            f.write(q.value(0).toString().toUtf8() + '\n');
            ++linhas;
        });
    }
    // The copy takes over the indexes along with the columns, so the bulk load pays for
    // maintaining them as the import does.
    conexao.executarDireto(QStringLiteral("create table tbcoleta_copia like tbcoleta"));
    QSqlDatabase local = conexaoDireta(QStringLiteral("carga"), banco);
    // Emptying the copy stays outside the measured time, as in importar.
    auto carregar = [&] {
        QSqlQuery carga(local);
        carga.exec(QStringLiteral("truncate table tbcoleta_copia"));
        QElapsedTimer t;
        t.start();
        // No format is given because the file follows the defaults: tabs between fields, a line
        // feed after each row and \N for null.
        if (!carga.exec(QStringLiteral("LOAD DATA LOCAL INFILE '%1' INTO TABLE tbcoleta_copia").arg(tsv)))
            std::fprintf(stderr, "bulk load failed: %s\n", qPrintable(carga.lastError().text()));
        return t.elapsed() / 1000.0;
    };
    QList<double> importacoes, cargas;
    // Alternating spreads a slow drift of the machine or server over both sides. The import
    // empties tbcoleta each time, but the load reads the file exported earlier and so keeps the
    // same rows.
    for (int par = 0; par < 3; ++par) {
        const std::optional<double> segundos = importar();
        if (!segundos)
            return 1;
        importacoes << *segundos;
        cargas << carregar();
    }

    const double importacao = mediana(importacoes), carga = mediana(cargas);
    std::printf("apontamentos imported:       %d (%d rows)\n", apontamentos, linhas);
    std::printf("quarvo-cli importar:         %.2f s (%.0f apontamentos/s; median of 3)\n", importacao, apontamentos / importacao);
    std::printf("peak memory of quarvo-cli:   %ld kB (first run)\n", uso.ru_maxrss);
    std::printf("LOAD DATA LOCAL INFILE:      %.2f s (median of 3)\n", carga);
    std::printf("import / bulk load:          %.2f\n", importacao / carga);
    conexao.executarDireto(QStringLiteral("drop database ") + banco);
    return 0;
}
