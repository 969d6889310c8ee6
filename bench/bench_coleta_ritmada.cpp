// A collection of about 9,600 record bytes from the simulator pacing itself
// at 9600 baud, through the library's C++ entry point, against the physical
// minimum of the line (bytes x 10 / 9600 s) and the protocol's fixed waits.
#include <vantilink/exchange.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>

// Runs the simulator as a child process, writes a settings file that points COM1 at its link,
// times one executarTroca call and takes the record and byte counts from the simulator's own
// output. Exits with 1 if the simulator stays silent at start, the exchange returns nonzero or the
// count line is missing.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir pasta;
    const QString link = pasta.filePath(QStringLiteral("ttyVANT"));

    QProcess sim;
    sim.setProgram(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("vantilo-sim")));
    sim.setArguments({QStringLiteral("--gerar"), QStringLiteral("1366"), QStringLiteral("--ritmo"), QStringLiteral("--link"), link});
    sim.start();
    // Any first output counts as the sign of readiness. It is not read here, so it stays buffered
    // and turns up in saida later.
    if (!sim.waitForReadyRead(5000))
        return std::fprintf(stderr, "simulator did not start\n"), 1;

    QFile ini(pasta.filePath(QStringLiteral("vantilink.ini")));
    ini.open(QIODevice::WriteOnly);
    ini.write("[PORTAS]\nCOM1=" + link.toUtf8() + "\n");
    // Closing flushes the buffered text, so the settings are in the file before the exchange
    // starts.
    ini.close();

    QElapsedTimer t;
    t.start();
    const int resultado =
        vantilink::executarTroca({vantilink::Modo::Coleta, 1, pasta.filePath(QStringLiteral("COLETA.txt")), pasta.path()}, [](const QString&) {});
    // Taken before the simulator's last output is awaited, so neither that wait nor the shutdown
    // counts as collection time.
    const double segundos = t.elapsed() / 1000.0;

    sim.waitForReadyRead(200);
    const QString saida = QString::fromUtf8(sim.readAll());
    sim.terminate();
    sim.waitForFinished();
    const auto m = QRegularExpression(QStringLiteral("DAD (\\d+) registros (\\d+) bytes")).match(saida);
    if (resultado != 0 || !m.hasMatch())
        return std::fprintf(stderr, "collection failed (outcome %d)\n%s", resultado, qPrintable(saida)), 1;

    const double bytes = m.captured(2).toDouble();
    const double minimo = bytes * 10.0 / 9600.0;
    // 300 ms before the wake-up, 1 to 2 s of silence, 1000 + 1500 ms closing.
    const double esperasMin = 0.3 + 1.0 + 2.5, esperasMax = 0.3 + 2.0 + 2.5;
    std::printf("stream bytes:               %.0f (%s records)\n", bytes, qPrintable(m.captured(1)));
    std::printf("elapsed:                    %.3f s\n", segundos);
    std::printf("line time (bytes*10/9600):  %.3f s\n", minimo);
    std::printf("elapsed / line time:        %.2f\n", segundos / minimo);
    std::printf("fixed waits of the protocol: %.1f to %.1f s\n", esperasMin, esperasMax);
    // Negative when the silence was shorter than 2 s: with 10.0 s of line time and 14.5 s elapsed,
    // 14.5 - 10.0 - 4.8 gives -0.3.
    std::printf("overhead beyond line+waits: %.3f s (against the longest waits)\n", segundos - minimo - esperasMax);
    return 0;
}
