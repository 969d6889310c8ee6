// An office at full stretch: on one program folder and one database,
// quarvo-cli processes import distinct files, the same file several times,
// collect and format terminals on simulated ports (two on one port), and
// check and export the same unit, all at once. Every round asserts that
// every record is stored exactly once, every backup is byte for byte what
// was received, and every exit code says what happened.
//
// QUARVO_ESTRESSE_RODADAS sets the number of rounds (2 by default); each
// round prints how long each run took.
#include "tests/core/query_rows.h"
#include "tests/core/sap_export_fixture.h"
#include "tests/core/test_database.h"
#include "tests/devicelink/simulator.h"
#include "tests/test_files.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

using namespace quarvo;

namespace {

const QByteArray Senha = "BORLAVEX\n";

// One quarvo-cli run of the round.
struct Execucao {
    QString nome;
    QStringList argumentos;
    std::unique_ptr<QProcess> processo = std::make_unique<QProcess>();
    int codigo = -1;
    QString saida, erros;
    qint64 duracao = -1; // ms from the round's start

    QString tudo() const { return nome + QStringLiteral(" → %1 (%2 ms)\n").arg(codigo).arg(duracao) + saida + erros; }
};

// The records of one terminal or file: apontamentos of map 7, one value
// each; an apontamento's moment follows from its value, so that the same
// value is the same apontamento wherever it turns up.
struct Registros {
    QByteArray terminal;
    int primeiro;
    int quantos;

    QDateTime momento(int valor) const { return QDateTime(QDate(2026, 6, 1), QTime(0, 0)).addSecs(60 * qint64(valor)); }

    // The collection file the link library writes for them.
    QByteArray arquivo() const
    {
        QByteArray texto;
        for (int valor = primeiro; valor < primeiro + quantos; ++valor) {
            const QByteArray quando = momento(valor).toString(QStringLiteral("yyyyMMddHHmm")).toLatin1();
            texto += " " + quando + "00 31 A0000000000007 " + terminal + "\r\n";
            texto += " " + quando + "00 31 B" + QByteArray::number(valor).rightJustified(13, '0') + " " + terminal + "\r\n";
        }
        return texto;
    }

    // The same records as the simulator's description.
    QByteArray descricao() const
    {
        QByteArray texto = "terminal " + terminal + "\n";
        for (int valor = primeiro; valor < primeiro + quantos; ++valor) {
            const QByteArray quando = momento(valor).toString(QStringLiteral("dd/MM/yyyy HH:mm")).toLatin1();
            texto += quando + " A 00000007\n" + quando + " B " + QByteArray::number(valor).rightJustified(8, '0') + "\n";
        }
        return texto;
    }
};

QByteArray ler(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The number in "Apontamentos gravados: N", 0 when the run stored nothing.
int gravados(const Execucao& e)
{
    const qsizetype i = e.saida.indexOf(QStringLiteral("Apontamentos gravados: "));
    return i < 0 ? 0 : e.saida.mid(i + 23).section(QLatin1Char('\n'), 0, 0).trimmed().toInt();
}

class Escritorio : public ::testing::Test {
protected:
    void SetUp() override
    {
        const ParametrosConexao s = servidorDeTeste();
        QProcess configurar;
        configurar.start(QStringLiteral(QUARVO_CLI),
                         {QStringLiteral("--pasta"), pasta.path(), QStringLiteral("configurar"), QStringLiteral("--host"), s.host,
                          QStringLiteral("--porta"), QString::number(s.porta), QStringLiteral("--banco"), banco.nome(), QStringLiteral("--tipo"),
                          QStringLiteral("mysql"), QStringLiteral("--usuario"), s.usuario});
        configurar.write(s.senha.toUtf8() + "\n");
        configurar.closeWriteChannel();
        ASSERT_TRUE(configurar.waitForFinished(60000));
        ASSERT_EQ(configurar.exitCode(), 0) << configurar.readAllStandardError().toStdString();
        conexao.abrir(banco.parametros());
        // Records to check and export, and the collectors and map of the files.
        referencia::gerarExportacao(conexao, 11, 1500, 20, 4);
        executarTodos(conexao,
                      {"insert into tbmapa (idmapa, descricao, tipomapa, idunidade) values (7, 'OUTROS', 'OU', 1)",
                       "insert into tbmapaaponta (idmapa, ordem, origemcoletor, mensagem, origemdados, idunidade) values "
                       "(7, 1, 'C', 'VALOR', 0, 1)"});
        for (int coletor : {101, 102, 103, 201, 202, 203, 204, 205})
            conexao.executar(QStringLiteral("insert into tbcoletor (idcoletor, descricao, idunidade) values (:c, 'RELOGIO', 1)"),
                             {{QStringLiteral("c"), coletor}});
    }

    void iniciar(Execucao& e)
    {
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        for (const char* variavel : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            ambiente.remove(QString::fromLatin1(variavel));
        e.processo->setProcessEnvironment(ambiente);
        e.processo->start(QStringLiteral(QUARVO_CLI),
                          QStringList{QStringLiteral("--pasta"), pasta.path(), QStringLiteral("--login"), QStringLiteral("ADMINISTRADOR")}
                              + e.argumentos);
        e.processo->write(Senha);
        e.processo->closeWriteChannel();
    }

    // Waits for every run, noting when each ended.
    void concluir(std::vector<Execucao>& execucoes, const QElapsedTimer& relogio)
    {
        for (bool faltam = true; faltam && relogio.elapsed() < 300000;) {
            faltam = false;
            for (Execucao& e : execucoes)
                if (e.duracao < 0) {
                    if (e.processo->waitForFinished(10))
                        e.duracao = relogio.elapsed();
                    else
                        faltam = true;
                }
        }
        for (Execucao& e : execucoes)
            concluir(e);
    }

    void concluir(Execucao& e)
    {
        if (e.duracao < 0) {
            ADD_FAILURE() << e.nome.toStdString() << " did not finish";
            e.processo->kill();
            e.processo->waitForFinished();
        }
        e.codigo = e.processo->exitStatus() == QProcess::NormalExit ? e.processo->exitCode() : -1;
        e.saida = QString::fromUtf8(e.processo->readAllStandardOutput());
        e.erros = QString::fromUtf8(e.processo->readAllStandardError());
    }

    // Rows of map 7 of one collector in the round's values: count, distinct values.
    QString guardados(const Registros& r)
    {
        return linhasDaConsulta(conexao,
                                QStringLiteral("select count(*), count(distinct valor) from tbcoleta where idmapa = 7 and idcoletor = %1 "
                                               "and valor + 0 between %2 and %3")
                                    .arg(r.terminal.toInt())
                                    .arg(r.primeiro)
                                    .arg(r.primeiro + r.quantos - 1))
            .value(0);
    }

    void rodada(int n);

    BancoDeTeste banco;
    QTemporaryDir pasta;
    QTemporaryDir entrada;
    Conexao conexao{QStringLiteral("escritorio")};
    int exportadosAntes_ = 0;
};

void Escritorio::rodada(int n)
{
    const int base = 1000 + n * 10000;
    const QString nomeDoDistinto = QStringLiteral("importar %1 de %2");
    // Three files of one terminal (collected on three days) and one of
    // another; the same content from three places; one path given twice.
    const Registros distintos[] = {
        {"000201", base, 2000}, {"000201", base + 2000, 2000}, {"000201", base + 4000, 2000}, {"000202", base + 6000, 2000}};
    const Registros mesmoConteudo{"000204", base + 8000, 1000};
    const Registros mesmoCaminho{"000205", base + 9000, 500};
    const Registros coletados[] = {{"000101", base + 9500, 40}, {"000102", base + 9600, 40}, {"000103", base + 9700, 40}};
    const Registros formatados[] = {{"000104", base + 9800, 40}, {"000105", base + 9900, 40}};
    const QString rodada = QStringLiteral("rodada%1").arg(n);
    QDir(entrada.path()).mkpath(rodada);
    const QString aqui = QDir(entrada.path()).filePath(rodada);

    // The terminals, on ports 21 to 24 of the program folder.
    std::vector<std::unique_ptr<Simulador>> terminais;
    {
        QSettings ini(QDir(pasta.path()).filePath(QStringLiteral("vantilink.ini")), QSettings::IniFormat);
        int porta = 21;
        for (const Registros& r : {coletados[0], coletados[1], coletados[2], formatados[0], formatados[1]}) {
            const QString descricao = gravarArquivo(aqui, QStringLiteral("terminal%1.txt").arg(porta), r.descricao());
            // At the line's real pace, so that the collections overlap.
            terminais.push_back(std::make_unique<Simulador>(QStringList{QStringLiteral("--registros"), descricao, QStringLiteral("--ritmo")}));
            ini.setValue(QStringLiteral("PORTAS/COM%1").arg(porta++), terminais.back()->dispositivo());
        }
    }

    std::vector<Execucao> execucoes;
    auto executar = [&](const QString& nome, const QStringList& argumentos) {
        Execucao e;
        e.nome = nome;
        e.argumentos = argumentos;
        execucoes.push_back(std::move(e));
    };
    for (const Registros& r : distintos)
        executar(nomeDoDistinto.arg(QString::fromLatin1(r.terminal)).arg(r.primeiro),
                 {QStringLiteral("importar"),
                  gravarArquivo(aqui, QStringLiteral("%1-%2.apo").arg(QString::fromLatin1(r.terminal)).arg(r.primeiro), r.arquivo())});
    for (int i = 0; i < 3; ++i) {
        QDir(aqui).mkpath(QStringLiteral("balcao%1").arg(i));
        executar(QStringLiteral("importar mesmo conteudo %1").arg(i),
                 {QStringLiteral("importar"),
                  gravarArquivo(QDir(aqui).filePath(QStringLiteral("balcao%1").arg(i)), QStringLiteral("dia.apo"), mesmoConteudo.arquivo())});
    }
    const QString caminhoComum = gravarArquivo(aqui, QStringLiteral("comum.apo"), mesmoCaminho.arquivo());
    for (int i = 0; i < 2; ++i)
        executar(QStringLiteral("importar mesmo caminho %1").arg(i), {QStringLiteral("importar"), caminhoComum});
    for (int porta : {21, 22, 23, 21})
        executar(QStringLiteral("coletar COM%1").arg(porta), {QStringLiteral("coletar"), QStringLiteral("--porta"), QString::number(porta)});
    for (int porta : {24, 25})
        executar(QStringLiteral("formatar COM%1").arg(porta),
                 {QStringLiteral("formatar"), QStringLiteral("--confirmar"), QStringLiteral("--porta"), QString::number(porta)});
    const QStringList periodo = {QStringLiteral("--de"), QStringLiteral("01/03/2026"), QStringLiteral("--ate"), QStringLiteral("04/03/2026")};
    for (int i = 0; i < 2; ++i) {
        executar(QStringLiteral("consistir %1").arg(i), QStringList{QStringLiteral("consistir")} + periodo);
        executar(QStringLiteral("exportar-sap %1").arg(i), QStringList{QStringLiteral("exportar-sap")} + periodo);
    }

    const QSet<QString> copiasAntes = [&] {
        QSet<QString> nomes;
        for (const QString& nome : QDir(QDir(pasta.path()).filePath(QStringLiteral("coleta"))).entryList(QDir::Files))
            nomes.insert(nome);
        return nomes;
    }();

    QElapsedTimer relogio;
    relogio.start();
    for (Execucao& e : execucoes)
        iniciar(e);
    concluir(execucoes, relogio);
    QString relatorio, duracoes;
    for (const Execucao& e : execucoes) {
        relatorio += e.tudo() + QLatin1Char('\n');
        duracoes += QStringLiteral("  %1: %2 ms\n").arg(e.nome).arg(e.duracao);
    }
    std::printf("rodada %d:\n%s", n, qPrintable(duracoes));
    SCOPED_TRACE(relatorio.toStdString());
    auto execucao = [&](const QString& nome) -> const Execucao& {
        for (const Execucao& e : execucoes)
            if (e.nome == nome)
                return e;
        throw std::logic_error("no such run");
    };

    // Distinct files: each stored by its own run, every record once.
    for (const Registros& r : distintos) {
        const Execucao& e = execucao(nomeDoDistinto.arg(QString::fromLatin1(r.terminal)).arg(r.primeiro));
        EXPECT_EQ(e.codigo, 0) << e.tudo().toStdString();
        EXPECT_EQ(gravados(e), r.quantos) << e.tudo().toStdString();
    }
    for (const Registros& r : distintos)
        EXPECT_EQ(guardados(r), QStringLiteral("%1|%1").arg(r.quantos));

    // The same content from three places: stored once, by the one run that
    // says so; the others say it was imported before.
    {
        int concluidas = 0, total = 0;
        for (int i = 0; i < 3; ++i) {
            const Execucao& e = execucao(QStringLiteral("importar mesmo conteudo %1").arg(i));
            EXPECT_TRUE(e.codigo == 0 || e.codigo == 6) << e.tudo().toStdString();
            if (e.codigo == 6) {
                EXPECT_TRUE(e.saida.contains(QStringLiteral("Este arquivo já foi importado em "))) << e.tudo().toStdString();
            }
            concluidas += e.codigo == 0;
            total += gravados(e);
        }
        EXPECT_EQ(concluidas, 1);
        EXPECT_EQ(total, mesmoConteudo.quantos);
        EXPECT_EQ(guardados(mesmoConteudo), QStringLiteral("%1|%1").arg(mesmoConteudo.quantos));
    }

    // One path given to two runs: one stores it; the other finds it stored,
    // or finds it gone (and says so).
    {
        int concluidas = 0, total = 0;
        for (int i = 0; i < 2; ++i) {
            const Execucao& e = execucao(QStringLiteral("importar mesmo caminho %1").arg(i));
            const bool honesto = e.codigo == 0 || (e.codigo == 6 && e.saida.contains(QStringLiteral("Este arquivo já foi importado em ")))
                || (e.codigo == 1
                    && (e.erros.contains(QStringLiteral("Arquivo não encontrado"))
                        || e.erros.contains(QStringLiteral("Não foi possível gravar a cópia de segurança"))));
            EXPECT_TRUE(honesto) << e.tudo().toStdString();
            concluidas += e.codigo == 0;
            total += gravados(e);
        }
        EXPECT_EQ(concluidas, 1);
        EXPECT_EQ(total, mesmoCaminho.quantos);
        EXPECT_EQ(guardados(mesmoCaminho), QStringLiteral("%1|%1").arg(mesmoCaminho.quantos));
        EXPECT_FALSE(QFile::exists(caminhoComum));
    }

    // Three terminals collected at once, one of them by two runs: each
    // terminal erased once, its records stored once, by the run that says so.
    for (int i = 0; i < 3; ++i) {
        const Registros& r = coletados[i];
        const QStringList eventos = terminais[i]->eventos();
        EXPECT_EQ(eventos.filter(QStringLiteral("apagados")).size(), 1) << eventos.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(guardados(r), QStringLiteral("%1|%1").arg(r.quantos));
    }
    for (int i : {1, 2}) {
        const Execucao& e = execucao(QStringLiteral("coletar COM%1").arg(21 + i));
        EXPECT_EQ(e.codigo, 0) << e.tudo().toStdString();
        EXPECT_EQ(gravados(e), coletados[i].quantos) << e.tudo().toStdString();
        EXPECT_TRUE(e.saida.contains(QStringLiteral("Coletor limpo")));
    }
    {
        int total = 0;
        for (const Execucao& e : execucoes)
            if (e.nome == QLatin1String("coletar COM21")) {
                EXPECT_EQ(e.codigo, 0) << e.tudo().toStdString();
                total += gravados(e);
            }
        EXPECT_EQ(total, coletados[0].quantos) << "one run stored the terminal, the other found it empty";
    }

    // Two terminals formatted at once: the records of each in a FORMATA/
    // copy of its own, as received; both erased, nothing imported.
    {
        QSet<QString> copiasFormatadas;
        for (int i : {0, 1}) {
            const Execucao& e = execucao(QStringLiteral("formatar COM%1").arg(24 + i));
            EXPECT_EQ(e.codigo, 0) << e.tudo().toStdString();
            EXPECT_TRUE(e.saida.contains(QStringLiteral("Coletor formatado com sucesso!"))) << e.tudo().toStdString();
            const qsizetype j = e.saida.indexOf(QStringLiteral("Cópia dos registros do coletor: "));
            ASSERT_GE(j, 0) << e.tudo().toStdString();
            const QString copia = e.saida.mid(j + 32).section(QLatin1Char('\n'), 0, 0).trimmed();
            EXPECT_EQ(ler(copia), formatados[i].arquivo());
            copiasFormatadas.insert(copia);
            EXPECT_EQ(terminais[3 + i]->eventos().filter(QStringLiteral("apagados")).size(), 1);
            EXPECT_EQ(guardados(formatados[i]), QStringLiteral("0|0"));
        }
        EXPECT_EQ(copiasFormatadas.size(), 2);
    }

    // Every backup the round made is byte for byte one of the files received.
    QSet<QByteArray> recebidos;
    for (const Registros& r : distintos)
        recebidos.insert(r.arquivo());
    for (const Registros& r : coletados)
        recebidos.insert(r.arquivo());
    recebidos.insert(mesmoConteudo.arquivo());
    recebidos.insert(mesmoCaminho.arquivo());
    const QDir copias(QDir(pasta.path()).filePath(QStringLiteral("coleta")));
    QMap<QByteArray, int> copiasPorConteudo;
    for (const QString& nome : copias.entryList(QDir::Files)) {
        if (copiasAntes.contains(nome))
            continue;
        const QByteArray conteudo = ler(copias.filePath(nome));
        EXPECT_TRUE(recebidos.contains(conteudo)) << nome.toStdString() << " holds something received by no run";
        ++copiasPorConteudo[conteudo];
    }
    for (const Registros& r : distintos)
        EXPECT_EQ(copiasPorConteudo.value(r.arquivo()), 1);
    for (const Registros& r : coletados)
        EXPECT_EQ(copiasPorConteudo.value(r.arquivo()), 1);
    EXPECT_EQ(copiasPorConteudo.value(mesmoConteudo.arquivo()), 3) << "each run keeps its copy";
    EXPECT_GE(copiasPorConteudo.value(mesmoCaminho.arquivo()), 1);

    // Nothing left pending: no collection file, no run folder.
    EXPECT_FALSE(QFile::exists(QDir(pasta.path()).filePath(QStringLiteral("COLETA.txt"))));
    EXPECT_FALSE(QFile::exists(QDir(pasta.path()).filePath(QStringLiteral("formatar.txt"))));
    EXPECT_TRUE(QFile::exists(QDir(pasta.path()).filePath(QStringLiteral("TempCol.qtv")))) << "the last dump is kept";
    EXPECT_EQ(QDir(QDir(pasta.path()).filePath(QStringLiteral("trabalho"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());

    // The checks and exports of the unit: each ran whole, nothing doubled.
    for (int i = 0; i < 2; ++i) {
        const Execucao& c = execucao(QStringLiteral("consistir %1").arg(i));
        EXPECT_EQ(c.codigo, 0) << c.tudo().toStdString();
        EXPECT_TRUE(c.saida.contains(QStringLiteral("Fim da consistência de dados."))) << c.tudo().toStdString();
    }
    int exportados = 0;
    for (int i = 0; i < 2; ++i) {
        const Execucao& x = execucao(QStringLiteral("exportar-sap %1").arg(i));
        const qsizetype j = x.saida.indexOf(QStringLiteral("Registros exportados: "));
        if (x.codigo == 0) {
            EXPECT_GE(j, 0) << x.tudo().toStdString();
            exportados += x.saida.mid(j + 22).section(QLatin1Char('\n'), 0, 0).trimmed().toInt();
        } else {
            EXPECT_EQ(x.codigo, 1) << x.tudo().toStdString();
            EXPECT_LT(j, 0) << "a run that failed exported nothing";
        }
    }
    int naStaging = 0;
    for (const char* tabela : {"tbhproducao", "tbhmecanica", "tbccombustivel"}) {
        const QStringList partes =
            linhasDaConsulta(conexao, QStringLiteral("select count(*), count(distinct idapontamento) from %1").arg(QString::fromLatin1(tabela)))
                .value(0)
                .split(QLatin1Char('|'));
        EXPECT_EQ(partes.value(0), partes.value(1)) << tabela << ": a record staged twice";
        naStaging += partes.value(0).toInt();
    }
    EXPECT_EQ(exportadosAntes_ + exportados, naStaging) << "the runs that said they exported account for every staging row";
    exportadosAntes_ = naStaging;
    EXPECT_EQ(linhasDaConsulta(conexao,
                               QStringLiteral("select count(*) from (select idcoleta, consistencia from tbconsistencia "
                                              "group by idcoleta, consistencia having count(*) > 1) d")),
              QStringList{QStringLiteral("0")});
}

TEST_F(Escritorio, ColetasImportacoesConsistenciasEExportacoesAoMesmoTempo)
{
    const int rodadas = qEnvironmentVariableIsSet("QUARVO_ESTRESSE_RODADAS") ? qEnvironmentVariableIntValue("QUARVO_ESTRESSE_RODADAS") : 2;
    for (int n = 0; n < rodadas; ++n) {
        SCOPED_TRACE(QStringLiteral("rodada %1").arg(n).toStdString());
        rodada(n);
        if (HasFailure())
            break;
    }
}

} // namespace
