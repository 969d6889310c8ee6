// The consistency engine against a plain per-record implementation written
// from the rules, one lookup at a time, on randomized data: the findings,
// flags and links must be identical, also on a second run.
#include "tests/core/consistency_reference.h"
#include "tests/core/test_database.h"

#include "core/base/errors.h"
#include "core/config/system_ini.h"
#include "core/consistency/consistency_check.h"
#include "core/schema/schema_version.h"
#include "core/session.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace quarvo;

namespace {

// ---- randomized data, the same in both databases ----------------------------------

// With longaHistoria, three records in ten (and a third of the meter
// changes) fall anywhere in the two years around those days, so that a
// checked day's neighbours may lie days or months away.
void gerarDados(Conexao& c, quint32 semente, bool longaHistoria = false)
{
    QRandomGenerator rng(semente);
    const auto dia = [&](int limite) {
        return longaHistoria && rng.bounded(10) < 3 ? QDate(2025, 7, 1).addDays(rng.bounded(730)) : QDate(2026, 3, 1 + int(rng.bounded(limite)));
    };
    executarTodos(c,
                  {
                      "insert into tbmapa (idmapa, descricao, tipomapa, idunidade) values (1, 'I', 'IT', 1), (2, 'F', 'FT', 1), (3, 'P', 'PR', 1), "
                      "(4, 'A', 'AB', 1), (5, 'I2', 'IT', 2), (6, 'F2', 'FT', 2)",
                      "insert into tbcompartimento (idcompartimento, nomecompartimento, idunidade, capacidade) values (1, 'T', 1, '300'), (2, 'S', "
                      "1, ''), (3, 'O', 2, '5')",
                      "insert into tbapontador (idapontador, nome, tipo, idunidade) values ('A1', 'A', 'APONTADOR', 1), ('A2', 'B', 'APONTADOR', 1), "
                      "('A3', 'C', 'APONTADOR', 2)",
                      "insert into tbresponsavel (idcoletor, idapontador) values (10, 'A1')",
                      "insert into tboperacao (idoperacao, descricao, idunidade) values (1, 'O', 1), (2, 'O2', 2)",
                  });
    for (int v = 0; v < 8; ++v)
        c.executar(QStringLiteral("insert into tbveiculo (idveiculo, formapropriedade, idunidade) values (:v, 'EP', :u)"),
                   {{QStringLiteral("v"), QStringLiteral("V%1").arg(v)}, {QStringLiteral("u"), v < 6 ? 1 : 2}});
    for (int t = 0; t < 12; ++t)
        c.executar(QStringLiteral("insert into tbtrocakmhora (idveiculo, datatroca, valoranterior, novovalor) values (:v, :d, :a, :n)"),
                   {{QStringLiteral("v"), QStringLiteral("V%1").arg(rng.bounded(9))},
                    {QStringLiteral("d"), QDateTime(dia(6), QTime(rng.bounded(2) ? 0 : 13, 0))},
                    {QStringLiteral("a"), int(rng.bounded(1000))},
                    {QStringLiteral("n"), int(rng.bounded(1000))}});
    const int mapas[] = {1, 1, 1, 2, 2, 2, 3, 4, 5, 6, 7};
    // Readings stay numeric: a shift end paired with a non-numeric reading ends
    // the whole run (covered by the fixture tests).
    for (int i = 0; i < 400; ++i) {
        const int mapa = mapas[rng.bounded(int(std::size(mapas)))];
        const QString tipo = mapa == 1 || mapa == 5 ? QStringLiteral("IT") : mapa == 2 || mapa == 6 ? QStringLiteral("FT") : QStringLiteral("PR");
        // Few distinct minutes, so equal timestamps are common.
        const QDateTime quando(dia(6), QTime(int(rng.bounded(24)), int(rng.bounded(4)) * 15));
        QVariantMap col{{QStringLiteral("idmapa"), mapa},
                        {QStringLiteral("tipocoleta"), tipo},
                        {QStringLiteral("datahora"), quando},
                        {QStringLiteral("idunidade"), rng.bounded(10) == 0 ? 2 : 1},
                        {QStringLiteral("idveiculo"), rng.bounded(12) == 0 ? QVariant() : QVariant(QStringLiteral("V%1").arg(rng.bounded(9)))},
                        {QStringLiteral("hodometro"), QString::number(rng.bounded(2000))},
                        {QStringLiteral("codarg"), rng.bounded(4) == 0 ? QVariant() : QVariant(QStringLiteral("DR"))},
                        {QStringLiteral("idapontador"), rng.bounded(3) == 0 ? QVariant() : QVariant(QStringLiteral("A%1").arg(rng.bounded(5)))},
                        {QStringLiteral("idcoletor"), int(rng.bounded(3)) * 10},
                        {QStringLiteral("idoperacao"), int(rng.bounded(4))},
                        {QStringLiteral("idlocal"), int(rng.bounded(3))},
                        {QStringLiteral("idcompartimento"), int(rng.bounded(5))},
                        {QStringLiteral("quantidade"), rng.bounded(8) == 0 ? QStringLiteral("1x") : QString::number(rng.bounded(400))}};
        if (rng.bounded(10) == 0)
            col.insert(tipo == QLatin1String("IT") ? QStringLiteral("idft") : QStringLiteral("idit"), int(1 + rng.bounded(400)));
        if (mapa == 4)
            col.insert(QStringLiteral("tipocoleta"), QStringLiteral("AB"));
        QStringList nomes = col.keys(), marcas;
        for (const QString& n : nomes)
            marcas << QLatin1Char(':') + n;
        c.executar(QStringLiteral("insert into tbcoleta (%1) values (%2)").arg(nomes.join(QLatin1Char(',')), marcas.join(QLatin1Char(','))), col);
    }
    c.commit();
}

struct Periodo {
    QDate de, ate;
};

// Checks each period in turn with the engine and with the reference, each
// on a database of its own, and compares the whole tables after each run.
// Returns every state seen. With porParte, the engine takes the records
// that many at a time.
QString compararPeriodos(quint32 semente, bool longaHistoria, const QList<Periodo>& periodos, qsizetype porParte = 0)
{
    QString visto;
    BancoDeTeste motor, referencia;
    QTemporaryDir pasta1, pasta2;
    ArquivoIni ini1 = abrirSistemaIni(pasta1.path()), ini2 = abrirSistemaIni(pasta2.path());
    SessaoAtual s1, s2;
    Conexao c1(QStringLiteral("motor")), c2(QStringLiteral("referencia"));
    ConfigurarSistema(opcoesDeTeste(motor.nome()), c1, ini1, s1);
    ConfigurarSistema(opcoesDeTeste(referencia.nome()), c2, ini2, s2);
    EXPECT_EQ(AtualizarVersaoBanco(c1), QStringList());
    EXPECT_EQ(AtualizarVersaoBanco(c2), QStringList());
    aplicarEnvioDeTeste(c1);
    c1.definirAutoCommit(false);
    c2.definirAutoCommit(false);
    s1.IdUnidade = s2.IdUnidade = 1;
    gerarDados(c1, semente, longaHistoria);
    gerarDados(c2, semente, longaHistoria);

    for (qsizetype rodada = 0; rodada < periodos.size(); ++rodada) {
        const Periodo& p = periodos[rodada];
        const QList<int> ids = registrosDoPeriodo(c1, s1, p.de, p.ate);
        EXPECT_EQ(ids, registrosDoPeriodo(c2, s2, p.de, p.ate));
        if (porParte > 0)
            ConsistirEmPartes(c1, s1, ids, porParte);
        else
            ConsistirRegistros(c1, s1, ids);
        referencia::PorRegistro(c2, 1).consistir(ids);
        const QStringList a = referencia::estado(c1), b = referencia::estado(c2);
        visto += a.join(QLatin1Char('\n'));
        EXPECT_EQ(a.size(), b.size()) << "seed " << semente << " round " << rodada;
        for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
            if (a[i] != b[i]) {
                ADD_FAILURE() << "seed " << semente << " round " << rodada << " line " << i << "\n"
                              << a[i].toStdString() << "\n"
                              << b[i].toStdString();
                return visto;
            }
    }
    return visto;
}

TEST(ConsistenciaDiferencial, MotorEIgualAVerificacaoRegistroARegistro)
{
    QString visto; // every state and finding of every run, to check the data reaches each rule
    for (quint32 semente : {1u, 2u, 3u})
        visto += compararPeriodos(semente, false, {{QDate(2026, 3, 1), QDate(2026, 3, 31)}, {QDate(2026, 3, 1), QDate(2026, 3, 31)}});
    for (const char* caso : {"em ordem errada", "Troca do hodômetro", "DIFERENTE", "sem Fim de Turno", "sem início de Turno", "sem Início de Turno",
                             "capacidade do compartimento", "quantidade abastecida", "não é responsável", "objeto de custo", "Não encontrado veículo",
                             " S it=", " N it="})
        EXPECT_TRUE(visto.contains(QString::fromUtf8(caso))) << "the random data never reached: " << caso;
    EXPECT_TRUE(visto.contains(QRegularExpression(QStringLiteral(" it=[1-9]")))) << "no link was written";
}

// A day, a week, a month out of two years, then everything: the engine
// reads only what each period needs, and its answers stay the reference's.
TEST(ConsistenciaDiferencial, PeriodoDeUmaHistoriaLongaIgualAReferencia)
{
    QString visto;
    for (quint32 semente : {4u, 5u, 6u})
        visto += compararPeriodos(semente, true,
                                  {{QDate(2026, 3, 3), QDate(2026, 3, 3)},
                                   {QDate(2026, 2, 20), QDate(2026, 2, 26)},
                                   {QDate(2026, 3, 1), QDate(2026, 3, 7)},
                                   {QDate(2026, 5, 1), QDate(2026, 5, 31)},
                                   {QDate(2025, 10, 1), QDate(2025, 10, 31)},
                                   {QDate(2025, 1, 1), QDate(2027, 12, 31)}});
    for (const char* caso : {"Troca do hodômetro", "DIFERENTE", "sem Fim de Turno", "sem início de Turno", "sem Início de Turno", " S it="})
        EXPECT_TRUE(visto.contains(QString::fromUtf8(caso))) << "the random data never reached: " << caso;
}

// A run taken in parts reads each part's records and history after the
// parts before it wrote their links: from one record at a time to parts
// that split a day, the answers stay the reference's.
TEST(ConsistenciaDiferencial, EmPartesIgualAReferencia)
{
    QString visto;
    for (const qsizetype porParte : {1, 64}) {
        visto += compararPeriodos(7, false, {{QDate(2026, 3, 1), QDate(2026, 3, 31)}, {QDate(2026, 3, 2), QDate(2026, 3, 4)}}, porParte);
        visto += compararPeriodos(8, true, {{QDate(2026, 3, 1), QDate(2026, 3, 7)}, {QDate(2025, 1, 1), QDate(2027, 12, 31)}}, porParte);
    }
    for (const char* caso : {"em ordem errada", "Troca do hodômetro", "DIFERENTE", "sem Fim de Turno", "sem Início de Turno", " S it="})
        EXPECT_TRUE(visto.contains(QString::fromUtf8(caso))) << "the random data never reached: " << caso;
}

} // namespace
