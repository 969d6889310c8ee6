// The recorded consistency check on small fixtures in the real database.
#include "tests/core/test_database.h"

#include "core/base/errors.h"
#include "core/config/system_ini.h"
#include "core/consistency/consistency_check.h"
#include "core/schema/schema_version.h"
#include "core/session.h"

#include <QTemporaryDir>

using namespace quarvo;

namespace {

// Inserts a few records, runs the consistency check on them and compares the verdict, the links
// between shift start and shift end, and the finding texts it leaves behind. SetUp provides the
// reference rows; registro and its two shortcuts add records, consistir runs the check over the
// whole year, and achados and coluna read the result back. Tests that need a particular list of
// ids or a division into parts call the check directly. Autocommit is off, so rows are committed
// before a run, and a run that fails cannot take them with it.
class Consistencia : public ComBancoConfigurado {
protected:
    void SetUp() override
    {
        ComBancoConfigurado::SetUp();
        conexao.definirAutoCommit(false);
        sessao.IdUnidade = 1;
        // Several rows are there to be exceptions: map 9 has the type of map 1 but belongs to unit
        // 2, compartments 2 and 3 have a capacity that is empty or no number, and 12345 is
        // responsible for terminal 123 only.
        executarTodos(conexao,
                      {
                          "insert into tbmapa (idmapa, descricao, tipomapa, idunidade) values (1, 'INICIO', 'IT', 1), (2, 'FIM', 'FT', 1), "
                          "(4, 'ABASTECIMENTO', 'AB', 1), (9, 'INICIO DE OUTRA UNIDADE', 'IT', 2)",
                          "insert into tbveiculo (idveiculo, formapropriedade, idunidade) values ('V1', 'EP', 1), ('V2', 'EP', 1)",
                          "insert into tbapontador (idapontador, nome, tipo, idunidade) values ('12345', 'JOAO', 'APONTADOR', 1)",
                          "insert into tbresponsavel (idcoletor, idapontador) values (123, '12345')",
                          "insert into tbcompartimento (idcompartimento, nomecompartimento, idunidade, capacidade) values "
                          "(1, 'TANQUE', 1, '500'), (2, 'SEM LIMITE', 1, ''), (3, 'TEXTO', 1, 'muito')",
                      });
        conexao.commit();
    }

    // Inserts a record; returns its idcoleta.
    int registro(int idmapa, const char* quando, QVariantMap colunas = {})
    {
        // The map and the moment replace whatever the caller passed under those names. colunas is
        // a copy, so the caller's map stays as it was.
        colunas.insert(QStringLiteral("idmapa"), idmapa);
        colunas.insert(QStringLiteral("datahora"), QDateTime::fromString(QString::fromLatin1(quando), QStringLiteral("yyyy-MM-dd HH:mm")));
        // The unit and codarg are only defaults. A key that is present wins even when its value is
        // null, which lets a test store a record without codarg.
        colunas.insert(QStringLiteral("idunidade"), colunas.value(QStringLiteral("idunidade"), 1));
        colunas.insert(QStringLiteral("codarg"), colunas.value(QStringLiteral("codarg"), QStringLiteral("DR-1")));
        QStringList nomes = colunas.keys();
        QStringList marcadores;
        // Each placeholder is named after its column, as in "codarg,datahora" with
        // ":codarg,:datahora", so names and values cannot slip against each other.
        for (const QString& n : nomes)
            marcadores << QLatin1Char(':') + n;
        QSqlQuery q = conexao.executar(
            QStringLiteral("insert into tbcoleta (%1) values (%2)").arg(nomes.join(QLatin1Char(',')), marcadores.join(QLatin1Char(','))), colunas);
        const int id = q.lastInsertId().toInt();
        // Committed at once, so that a run that is rolled back later still leaves the record there
        // to be read.
        conexao.commit();
        return id;
    }

    // The reading is passed as text, so a test can also store one that is not a number.
    int inicio(const char* veiculo, const char* quando, const char* km)
    {
        return registro(1, quando, {{"idveiculo", veiculo}, {"hodometro", km}, {"tipocoleta", "IT"}});
    }
    int fim(const char* veiculo, const char* quando, const char* km)
    {
        return registro(2, quando, {{"idveiculo", veiculo}, {"hodometro", km}, {"tipocoleta", "FT"}});
    }

    // The range holds every date used in these tests. Records of another unit stay out of the run,
    // which the test on links outside it depends on.
    ResultadoConsistencia consistir()
    {
        return ConsistirRegistros(conexao, sessao, registrosDoPeriodo(conexao, sessao, QDate(2026, 1, 1), QDate(2026, 12, 31)));
    }

    // Sorted by text, so the order in which the check writes its findings does not matter; the
    // same text found twice is listed twice.
    QStringList achados(int id)
    {
        QStringList textos;
        QSqlQuery q = conexao.executar(QStringLiteral("select consistencia from tbconsistencia where idcoleta = :id order by consistencia"),
                                       {{QStringLiteral("id"), id}});
        while (q.next())
            textos << q.value(0).toString();
        return textos;
    }

    // Tells a null column ("null") from a record that is not there ("?"), so a failed expectation
    // shows which it was. A column name cannot be bound as a parameter and is therefore put into
    // the statement.
    QString coluna(int id, const char* nome)
    {
        QSqlQuery q = conexao.executar(QStringLiteral("select %1 from tbcoleta where idcoleta = :id").arg(QString::fromLatin1(nome)),
                                       {{QStringLiteral("id"), id}});
        return q.next() ? (q.value(0).isNull() ? QStringLiteral("null") : q.value(0).toString()) : QStringLiteral("?");
    }
};

// Expected whenever a start finds no end: no later shift record for the vehicle, another start
// coming first, or an end at the very same time.
const QString SemFim = QStringLiteral("Início de Turno sem Fim de Turno associado");

TEST_F(Consistencia, InicioEFimSaoPareadosELigados)
{
    const int it = inicio("V1", "2026-03-02 06:00", "1000");
    const int ft = fim("V1", "2026-03-02 18:00", "1000");
    const ResultadoConsistencia r = consistir();
    EXPECT_EQ(r.registros, 2);
    EXPECT_TRUE(achados(it).isEmpty()) << achados(it).join('|').toStdString();
    EXPECT_TRUE(achados(ft).isEmpty()) << "an equal reading is accepted";
    EXPECT_EQ(coluna(it, "consistenciaok"), QStringLiteral("S"));
    // The links cross: the start keeps the end's id in idft, the end keeps the start's id in idit.
    EXPECT_EQ(coluna(it, "idft"), QString::number(ft));
    EXPECT_EQ(coluna(ft, "idit"), QString::number(it));
}

// The ids go to the server in a temporary table, or in IN-lists where it
// refuses local loads: a repeated check gives the same verdicts, links and
// findings either way (old findings replaced, an id listed twice checked
// twice, as before).
TEST_F(Consistencia, RefeitaComOuSemCargaLocalDaOMesmoResultado)
{
    const int it = inicio("V1", "2026-03-02 06:00", "1000");
    const int ft = fim("V1", "2026-03-02 18:00", "1010");
    // A start with no end, so that the run has a finding to write and to replace.
    const int sozinho = inicio("V2", "2026-03-03 06:00", "50");
    const QList<int> ids = registrosDoPeriodo(conexao, sessao, QDate(2026, 1, 1), QDate(2026, 12, 31));
    const auto conferir = [&](const char* caso) {
        SCOPED_TRACE(caso);
        // The second round meets the findings of the first. If they were not removed, sozinho
        // would show four texts instead of two.
        for (int vez = 0; vez < 2; ++vez) {
            const ResultadoConsistencia r = ConsistirRegistros(conexao, sessao, ids + QList<int>{sozinho});
            // Three records plus the repeated one: the count is of entries in the list, not of
            // different records.
            EXPECT_EQ(r.registros, 4);
        }
        // Twice in the list, so checked twice in a run; the run before left nothing.
        EXPECT_EQ(achados(sozinho), (QStringList{SemFim, SemFim}));
        EXPECT_TRUE(achados(it).isEmpty());
        EXPECT_EQ(coluna(sozinho, "consistenciaok"), QStringLiteral("N"));
        EXPECT_EQ(coluna(it, "consistenciaok"), QStringLiteral("S"));
        EXPECT_EQ(coluna(it, "idft"), QString::number(ft));
        EXPECT_EQ(coluna(ft, "idit"), QString::number(it));
        // Verdicts, links and findings are cleared so that the second way of sending the ids has
        // to produce them again rather than find them there.
        conexao.executarDireto(QStringLiteral("update tbcoleta set consistenciaok = null, idit = null, idft = null"));
        conexao.executarDireto(QStringLiteral("delete from tbconsistencia"));
        conexao.commit();
    };
    conferir("carga local");
    // The guard needs a name: an unnamed one would end with this statement, before the second
    // round had run.
    const SemCargaLocal semCargaLocal(banco.admin());
    // Opened again once the guard is in place, so that the new session starts under the changed
    // setting. Autocommit has to be turned off again for it.
    conexao.abrir(banco.parametros());
    conexao.definirAutoCommit(false);
    conferir("sem carga local");
}

// Two shift starts at one time, the first closing one part, the second
// and the shift end in the next: the first links the end as history, the
// second takes the end over, and the end keeps the second's link, as in
// one pass.
TEST_F(Consistencia, LigacaoRefeitaNaParteSeguintePrevalece)
{
    // This record only fills the first part: with two ids per part the list splits into {outro,
    // primeiro} and {segundo, ft}, which puts the boundary between the two starts.
    const int outro = inicio("V9", "2026-03-02 05:00", "1");
    const int primeiro = inicio("V1", "2026-03-02 06:00", "1000");
    const int segundo = inicio("V1", "2026-03-02 06:00", "1000");
    const int ft = fim("V1", "2026-03-02 18:00", "1010");
    const QList<int> ids{outro, primeiro, segundo, ft};
    QStringList umaPassada;
    // Four per part is the whole list in one pass and sets the standard; two per part must then
    // leave the same state.
    for (const qsizetype porParte : {qsizetype(ids.size()), qsizetype(2)}) {
        SCOPED_TRACE(porParte);
        ConsistirEmPartes(conexao, sessao, ids, porParte);
        // The parts are run directly here, and the test itself commits their result.
        conexao.commit();
        EXPECT_EQ(coluna(ft, "idit"), QString::number(segundo));
        QStringList estado;
        // One text per record with verdict, idit and idft, so that a difference in any of the
        // three shows up.
        for (const int id : ids)
            estado << coluna(id, "consistenciaok") + QLatin1Char('|') + coluna(id, "idit") + QLatin1Char('|') + coluna(id, "idft");
        // Empty only on the first pass, since estado always holds four entries.
        if (umaPassada.isEmpty())
            umaPassada = estado;
        else
            EXPECT_EQ(estado, umaPassada);
        conexao.executarDireto(QStringLiteral("update tbcoleta set consistenciaok = null, idit = null, idft = null"));
        conexao.executarDireto(QStringLiteral("delete from tbconsistencia"));
        conexao.commit();
    }
}

// A shift start outside the run (another unit's) gains its link to the
// checked shift end and keeps its verdict and its other link; a checked
// record keeps the link it already had.
TEST_F(Consistencia, LigacaoAUmRegistroForaDaRodadaMantemOResto)
{
    // Unit 2 keeps this start out of the run although it matches the vehicle of the end below. The
    // verdict N and the link 777 are marks that would show if the run wrote more than idft.
    const int deFora =
        registro(9, "2026-03-02 06:00",
                 {{"idveiculo", "V1"}, {"hodometro", "1000"}, {"tipocoleta", "IT"}, {"idunidade", 2}, {"consistenciaok", "N"}, {"idit", 777}});
    const int ft = fim("V1", "2026-03-02 18:00", "1010");
    // A start without an end: it gets the verdict N, while the 555 in idit must survive the
    // writing of that verdict.
    const int ligado = registro(1, "2026-03-03 06:00", {{"idveiculo", "V2"}, {"hodometro", "5"}, {"tipocoleta", "IT"}, {"idit", 555}});
    const auto conferir = [&](const char* caso) {
        SCOPED_TRACE(caso);
        consistir();
        EXPECT_EQ(coluna(deFora, "idft"), QString::number(ft));
        EXPECT_EQ(coluna(deFora, "consistenciaok"), QStringLiteral("N"));
        EXPECT_EQ(coluna(deFora, "idit"), QStringLiteral("777"));
        EXPECT_EQ(coluna(ft, "idit"), QString::number(deFora));
        EXPECT_EQ(coluna(ft, "consistenciaok"), QStringLiteral("S"));
        EXPECT_EQ(coluna(ligado, "consistenciaok"), QStringLiteral("N"));
        EXPECT_EQ(coluna(ligado, "idit"), QStringLiteral("555"));
        // Clears only what the run wrote. The verdict N and the 777 of unit 2 have to stay for the
        // second round, and idit is cleared for ft alone because a reset of the whole unit would
        // wipe the 555 as well.
        conexao.executarDireto(QStringLiteral("update tbcoleta set consistenciaok = null, idft = null where idunidade = 1"));
        conexao.executarDireto(QStringLiteral("update tbcoleta set idft = null where idunidade = 2"));
        conexao.executarDireto(QStringLiteral("update tbcoleta set idit = null where idcoleta = %1").arg(ft));
        conexao.commit();
    };
    conferir("carga local");
    const SemCargaLocal semCargaLocal(banco.admin());
    conexao.abrir(banco.parametros());
    conexao.definirAutoCommit(false);
    conferir("sem carga local");
}

TEST_F(Consistencia, ParceirosQueFaltamOuSaoDoTipoErrado)
{
    const int it1 = inicio("V1", "2026-03-02 06:00", "10");
    const int it2 = inicio("V1", "2026-03-02 07:00", "10");
    const int itIgual = inicio("V2", "2026-03-03 08:00", "10");
    const int ftIgual = fim("V2", "2026-03-03 08:00", "10");
    // Without this row the records of V3 would also get the finding of an unknown vehicle. It is
    // committed along with the next record.
    conexao.executarDireto(QStringLiteral("insert into tbveiculo (idveiculo, formapropriedade, idunidade) values ('V3', 'EP', 1)"));
    const int ftPrimeiro = fim("V3", "2026-03-04 10:00", "10");
    const int ftDepoisDeFt = fim("V3", "2026-03-04 11:00", "10");
    consistir();
    EXPECT_EQ(achados(it1), QStringList{SemFim}) << "the next shift record is another start";
    EXPECT_EQ(achados(it2), QStringList{SemFim});
    EXPECT_EQ(coluna(it1, "idft"), QStringLiteral("null"));
    EXPECT_EQ(achados(itIgual), QStringList{SemFim}) << "equal times never see each other";
    EXPECT_EQ(achados(ftIgual), QStringList{QStringLiteral("Fim de Turno sem início de Turno associado")});
    EXPECT_EQ(achados(ftPrimeiro), QStringList{QStringLiteral("Fim de Turno sem início de Turno associado")}) << "a shift end before any shift start";
    // Here the record before is another shift end, not nothing, and the text differs from the one
    // above in its capital Í.
    EXPECT_EQ(achados(ftDepoisDeFt), QStringList{QStringLiteral("Fim de Turno sem Início de Turno associado")});
    EXPECT_EQ(coluna(ftDepoisDeFt, "consistenciaok"), QStringLiteral("N"));
}

TEST_F(Consistencia, LigacaoAnteriorComOutroParceiroEOrdemErrada)
{
    // The start already names 999 as its end, while the check finds the one at 18:00. It reports
    // the wrong order and leaves the 999 in place.
    const int it = registro(1, "2026-03-02 06:00", {{"idveiculo", "V1"}, {"hodometro", "1000"}, {"tipocoleta", "IT"}, {"idft", 999}});
    fim("V1", "2026-03-01 18:00", "5"); // a reading that would differ: the odometer test is skipped
    fim("V1", "2026-03-02 18:00", "1100");
    consistir();
    EXPECT_EQ(achados(it), QStringList{QStringLiteral("Fim de turno lançado após consistência de dados em ordem errada")});
    EXPECT_EQ(coluna(it, "idft"), QStringLiteral("999"));
}

TEST_F(Consistencia, HodometroDiferenteComESemTrocaRegistrada)
{
    // The reading 990 of the previous end is what the start's 1000 is compared with, hence "Atual:
    // 1000. Último: 990".
    fim("V1", "2026-03-01 18:00", "990");
    const int it = inicio("V1", "2026-03-02 06:00", "1000");
    fim("V1", "2026-03-02 18:00", "1100");
    consistir();
    EXPECT_EQ(achados(it),
              QStringList{QStringLiteral("Valor digitado no campo hodômetro é DIFERENTE ao ultimo valor informado. Atual: 1000. Último: 990")});
    EXPECT_EQ(coluna(it, "consistenciaok"), QStringLiteral("N"));

    // The change is recorded for the vehicle on the day of the start, from 990 to 1000. The
    // difference is then explained, and the finding turns into a note that leaves the verdict at
    // S.
    conexao.executarDireto(
        QStringLiteral("insert into tbtrocakmhora (idveiculo, datatroca, valoranterior, novovalor) values ('V1', '2026-03-02', 990, 1000)"));
    conexao.commit();
    consistir();
    EXPECT_EQ(achados(it), QStringList{QStringLiteral("Troca do hodômetro. Valor anterior: 990. Valor atual: 1000")})
        << "the previous run's findings are replaced";
    EXPECT_EQ(coluna(it, "consistenciaok"), QStringLiteral("S")) << "the change note does not mark";
}

TEST_F(Consistencia, FimComLeituraMenorQueOInicio)
{
    const int it = inicio("V1", "2026-03-02 06:00", "1000");
    const int ft = fim("V1", "2026-03-02 18:00", "999");
    consistir();
    // The finding falls on the end, whose reading 999 is below the 1000 of its start; the start
    // itself stays without findings.
    EXPECT_EQ(achados(ft),
              QStringList{QStringLiteral("Valor digitado no campo hodômetro é DIFERENTE ao ultimo valor informado. Atual: 999. Último: 1000")});
    EXPECT_TRUE(achados(it).isEmpty());
}

TEST_F(Consistencia, LeituraNaoNumericaNoFimDesfazARodada)
{
    // A sound pair that comes before the faulty one in time. It shows that the failure undoes the
    // whole run, not only the records of V1.
    const int ok = inicio("V2", "2026-03-01 06:00", "1");
    fim("V2", "2026-03-01 07:00", "1");
    inicio("V1", "2026-03-02 06:00", "1000");
    // The second character is the letter O, so the reading cannot be taken as a number.
    fim("V1", "2026-03-02 18:00", "1O00");
    try {
        consistir();
        FAIL() << "the run went through";
    } catch (const Erro& e) {
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Não foi possível consistir. Motivo:\r"))) << e.mensagem().toStdString();
    }
    // "null" and not "?": the record is still there, only its verdict is not.
    EXPECT_EQ(coluna(ok, "consistenciaok"), QStringLiteral("null")) << "nothing of the run is kept";
    EXPECT_EQ(coluna(ok, "idft"), QStringLiteral("null"));
}

TEST_F(Consistencia, AbastecimentoECapacidade)
{
    struct Caso {
        int compartimento;
        const char* quantidade;
        QStringList esperado;
    };
    // For a capacity of 500, 500 passes and 501 does not. An empty capacity and the text "muito"
    // both count as no limit, a quantity of "12a" is invalid, and compartment 7 does not exist.
    const Caso casos[] = {
        {1, "500", {}},
        {1, "501", {QStringLiteral("Abastecimento superior ao limite de capacidade do compartimento")}},
        {2, "99999", {}},
        {3, "99999", {}},
        {1, "12a", {QStringLiteral("Valor informado na quantidade abastecida é inválida")}},
        {7, "10", {QStringLiteral("Não encontrado compartimento 7")}},
    };
    QList<int> ids;
    int minuto = 0;
    for (const Caso& c : casos)
        ids << registro(4, QStringLiteral("2026-03-02 10:%1").arg(minuto++, 2, 10, QLatin1Char('0')).toLatin1().constData(),
                        {{"idcompartimento", c.compartimento}, {"quantidade", c.quantidade}, {"tipocoleta", "AB"}});
    consistir();
    for (qsizetype i = 0; i < ids.size(); ++i)
        EXPECT_EQ(achados(ids[i]), casos[i].esperado) << "case " << i;
}

TEST_F(Consistencia, VerificacoesDeReferencia)
{
    // The record is of unit 1 and therefore in the run, but its map is of unit 2. The null codarg
    // gives the only finding, and the start without an end goes unreported.
    const int outraUnidade = registro(9, "2026-03-02 06:00", {{"idveiculo", "V1"}, {"tipocoleta", "IT"}, {"codarg", QVariant()}});
    const int semResponsavel = registro(2, "2026-03-02 07:00", {{"idapontador", "12345"}, {"idcoletor", 77}});
    // Terminal 0 counts as none given, so nobody has to be responsible for it; terminal 77 above
    // does get the finding.
    const int coletorZero = registro(2, "2026-03-02 08:00", {{"idapontador", "12345"}, {"idcoletor", 0}});
    const int inexistentes = registro(2, "2026-03-02 09:00",
                                      {{"idapontador", "99999"},
                                       {"idcoletor", 123},
                                       {"idtipomaterial", 5},
                                       {"idlocal", 6},
                                       {"idoperacao", 7},
                                       {"idtipoabastece", 8},
                                       {"idveiculo", "ZZ"}});
    consistir();
    EXPECT_EQ(achados(outraUnidade), QStringList{QStringLiteral("Não foi informado objeto de custo. ")})
        << "a map of another unit: only the reference checks";
    EXPECT_EQ(achados(semResponsavel), QStringList{QStringLiteral("Apontador informado não é responsável pelo coletor.")});
    EXPECT_TRUE(achados(coletorZero).isEmpty());
    // One finding per missing reference, plus the shift end without a start. With an unknown
    // idapontador only that is reported, not a lack of responsibility for terminal 123.
    QStringList esperado = {QStringLiteral("Fim de Turno sem início de Turno associado"),
                            QStringLiteral("Não encontrado apontador. "),
                            QStringLiteral("Não encontrado local de operação 6"),
                            QStringLiteral("Não encontrado operação 7"),
                            QStringLiteral("Não encontrado tipo de abastecimento 8"),
                            QStringLiteral("Não encontrado tipo de material. "),
                            QStringLiteral("Não encontrado veículo. ")};
    // achados returns the texts sorted, so the expected list has to be in the same order.
    std::sort(esperado.begin(), esperado.end());
    EXPECT_EQ(achados(inexistentes), esperado);
}

TEST_F(Consistencia, MensagemCortadaEm100CaracteresEListaVazia)
{
    fim("V1", "2026-03-01 18:00", "1234567890");
    const int it = inicio("V1", "2026-03-02 06:00", "9876543210");
    fim("V1", "2026-03-02 18:00", "9876543210");
    consistir();
    // Stops here on an empty list, since first() below needs an element.
    ASSERT_EQ(achados(it).size(), 1);
    // Uncut, the text would have 110 characters with two readings of ten digits. At 100 it ends
    // right after "Último: " and loses the last reading; with the short readings of the other
    // tests it fits whole.
    EXPECT_EQ(achados(it).first().size(), 100);
    EXPECT_TRUE(achados(it).first().startsWith(QStringLiteral("Valor digitado no campo hodômetro é DIFERENTE")));

    // An empty list is accepted without an error and reports zero records.
    const ResultadoConsistencia vazio = ConsistirRegistros(conexao, sessao, {});
    EXPECT_EQ(vazio.registros, 0);
}

} // namespace
