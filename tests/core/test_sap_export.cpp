// Preparation and export into the SAP staging tables on small fixtures in
// the real database.
#include "tests/core/test_database.h"

#include "core/config/system_ini.h"
#include "core/sapexport/sap_export.h"
#include "core/schema/schema_version.h"
#include "core/session.h"

#include <QTemporaryDir>

using namespace quarvo;

namespace {

using L = LinhaExportacao;

// Fixture whose helpers write tbcoleta records. A test lists them with preparar(), hands the list
// to ExportarParaSap and reads the outcome through staging() and aprovado(). The helpers commit
// what they insert, so the records outlive an export that rolls back and can be prepared again in
// the same test.
class ExportacaoSap : public ComBancoConfigurado {
protected:
    // The day preparar() selects by default. Test timestamps are placed around it, so moving it
    // means moving the literals in the tests as well.
    const QDate dia{2026, 3, 2};

    void SetUp() override
    {
        ComBancoConfigurado::SetUp();
        // With autocommit off, changes stay in an open transaction, so each direct change to the
        // fixture needs its own commit() before the code under test runs or a rollback could take
        // it away.
        conexao.definirAutoCommit(false);
        // Unit 1 is the session unit that registro() uses by default; rows of unit 2 exist to be
        // left out. The login is what the export tests expect to read back in the usuario columns.
        sessao.IdEmpresa = 1;
        sessao.IdUnidade = 1;
        sessao.Login = QStringLiteral("ADMINISTRADOR");
        // Several rows exist to be missed: map 6, vehicle V9 and compartment 8 belong to unit 2.
        // The operations cover the three factor cases: factor 2 turns 300 into 150, while zero and
        // null leave the quantity as typed. C001, D01 and OL-15W40 reappear in the centre, deposit
        // and oil columns of the staging rows.
        executarTodos(conexao,
                      {
                          "update tbusuario set exportaproducao = 'S', exportahoramecanica = 'S', exportaabastecimento = 'S'",
                          "update tbunidade set idcentro = 'C001' where idunidade = 1",
                          "insert into tbmapa (idmapa, descricao, tipomapa, idunidade) values (1, 'INICIO', 'IT', 1), (2, 'FIM', 'FT', 1), "
                          "(3, 'PRODUCAO', 'PR', 1), (4, 'ABASTECIMENTO', 'AB', 1), (5, 'HORA MECANICA', 'HM', 1), (6, 'FIM OUTRA UNIDADE', 'FT', 2)",
                          "insert into tbveiculo (idveiculo, nomeveiculo, formapropriedade, idunidade) values ('V1', 'TRATOR 01', 'EP', 1), "
                          "('V2', 'CAMINHAO 02', 'EP', 1), ('V9', 'DE OUTRA UNIDADE', 'EP', 2)",
                          "insert into tbcompartimento (idcompartimento, nomecompartimento, idunidade, capacidade) values (1, 'TANQUE', 1, '500'), "
                          "(8, 'TANQUE DA OUTRA', 2, '')",
                          "insert into tboperacao (idoperacao, descricao, idunidade, fator) values (1, 'DOBRO', 1, 2), (2, 'ZERO', 1, 0), "
                          "(3, 'VAZIO', 1, null)",
                          "insert into tbcoletor (idcoletor, descricao, idunidade, iddeposito) values (10, 'COLETOR', 1, 'D01')",
                          "insert into tbtipooleo (idtipooleo, descricao, idunidade, codigosap) values (7, 'MOTOR', 1, 'OL-15W40')",
                      });
        conexao.commit();
    }

    // Inserts a pending record of the session unit; returns its idcoleta.
    int registro(int idmapa, const char* quando, QVariantMap colunas = {})
    {
        // The map and the time come from the arguments and replace entries of the same name in
        // colunas.
        colunas.insert(QStringLiteral("idmapa"), idmapa);
        colunas.insert(QStringLiteral("datahora"), QDateTime::fromString(QString::fromLatin1(quando), QStringLiteral("yyyy-MM-dd HH:mm")));
        // Defaults fill only the columns the caller left out, because value() returns the existing
        // entry when there is one. A test can therefore pass aprovado 'S' or idunidade 2 and keep
        // it.
        for (const auto& [coluna, valor] : {std::pair{"idunidade", QVariant(1)}, {"aprovado", QVariant("N")}, {"idcoletor", QVariant(10)}})
            colunas.insert(QString::fromLatin1(coluna), colunas.value(QString::fromLatin1(coluna), valor));
        // Column names and placeholders are built from the same key list, so they stay in step:
        // aprovado pairs with :aprovado, and so on. The names go into the SQL text as they are and
        // must be real columns of tbcoleta; the values are bound.
        QStringList nomes = colunas.keys();
        QStringList marcadores;
        for (const QString& n : nomes)
            marcadores << QLatin1Char(':') + n;
        QSqlQuery q = conexao.executar(
            QStringLiteral("insert into tbcoleta (%1) values (%2)").arg(nomes.join(QLatin1Char(',')), marcadores.join(QLatin1Char(','))), colunas);
        // idcoleta is not among the inserted columns, so the id comes from the key the server
        // generated.
        const int id = q.lastInsertId().toInt();
        conexao.commit();
        return id;
    }

    // Shift start on map 1. The odometer is passed as text so that a test can store something that
    // is not a number, and codarg is the value that later appears as diagrama in the staging rows.
    int inicio(const char* veiculo, const char* quando, const char* km, const char* codarg = "DR-1")
    {
        return registro(1, quando, {{"idveiculo", veiculo}, {"hodometro", km}, {"codarg", codarg}});
    }
    // A shift end as the consistency check leaves it: linked and passed.
    int fim(const char* veiculo, const char* quando, const char* km, int idit, const char* ok = "S")
    {
        // idit ties the end to the id returned by inicio(); 0 stands for no start. Passing nullptr
        // for ok leaves the check without a result, which the preparation treats like 'N'. The
        // fixed quantity 12 shows up in the status of a ready row, as in "TRATOR 01 12".
        return registro(2, quando, {{"idveiculo", veiculo}, {"hodometro", km}, {"idit", idit}, {"consistenciaok", ok}, {"quantidade", "12"}});
    }
    // The quantity 3 appears only in the list's status text. The hours exported are worked out
    // from the time up to the vehicle's next shift end, not from this value.
    int horaMecanica(const char* veiculo, const char* quando) { return registro(5, quando, {{"idveiculo", veiculo}, {"quantidade", "3"}}); }
    int abastecimento(const char* veiculo, const char* quando, const char* quantidade, QVariantMap mais = {})
    {
        // Vehicle and quantity always come from the arguments, while compartment and operation
        // fall back to 1 when mais does not name them. Operation 1 has factor 2, so a plain call
        // with "300" is exported as 150.
        mais.insert(QStringLiteral("idveiculo"), veiculo);
        mais.insert(QStringLiteral("quantidade"), quantidade);
        mais.insert(QStringLiteral("idcompartimento"), mais.value(QStringLiteral("idcompartimento"), 1));
        mais.insert(QStringLiteral("idoperacao"), mais.value(QStringLiteral("idoperacao"), 1));
        return registro(4, quando, mais);
    }

    // Runs the preparation with the fixture's connection and session. With no arguments it covers
    // the single day dia and uses the permissions stored for the session's user.
    Preparacao preparar(SelecaoExportacao selecao = {}, std::optional<PermissoesExportacao> permissoes = std::nullopt)
    {
        // Only an empty selection is replaced by the default day. A selection by record list has
        // no start date either, so the test on registros keeps it from being overwritten.
        if (!selecao.registros && !selecao.inicio.isValid())
            selecao = {dia, dia, std::nullopt};
        // value_or evaluates its argument in every call, so the stored permissions are read even
        // when the test supplies its own; the supplied ones still win.
        return PrepararExportacao(conexao, sessao, permissoes.value_or(lerPermissoesExportacao(conexao, sessao)), selecao);
    }

    // Flattens each row to "id|kind|icon|date|status|mark", with x for checked and - for
    // unchecked, so that one comparison covers both content and order.
    static QStringList comoTexto(const QList<L>& linhas)
    {
        QStringList t;
        // Date, status and mark are replaced in a single arg() call. Chained one by one, a status
        // containing something like %1 would be taken for a place marker.
        for (const L& l : linhas)
            t << QStringLiteral("%1|%2|%3|%4|%5|%6")
                     .arg(l.idcoleta)
                     .arg(nomeTipoExportacao(l.tipo))
                     .arg(l.icone)
                     .arg(l.data.toString(QStringLiteral("dd/MM/yyyy")), l.status, l.marcada ? QStringLiteral("x") : QStringLiteral("-"));
        return t;
    }

    // Each result row becomes one string with its columns joined by '|', and a null column reads
    // as NULL, which is how the expected values below are written.
    QStringList linhasDe(const QString& sql) { return linhasDaConsulta(conexao, sql); }

    // Vehicle V3, named nome, whose rows the server refuses in tabela with
    // a message naming idequipamento.
    void recusarNoServidor(const char* tabela, const char* nome)
    {
        // The name matters more than the id here: idequipamento in the staging tables receives the
        // vehicle's name, so that is what the trigger compares.
        conexao.executar(QStringLiteral("insert into tbveiculo (idveiculo, nomeveiculo, formapropriedade, idunidade) values ('V3', :nome, 'EP', 1)"),
                         {{QStringLiteral("nome"), QString::fromLatin1(nome)}});
        // The vehicle is committed first so that it is not left in an open transaction while the
        // trigger is created.
        conexao.commit();
        // A trigger body cannot take bound values, so table and name are pasted into the text and
        // must not contain quotes. The signal makes the insert fail with the given message, which
        // the tests then look for in a row's status.
        conexao.executarForaDeTransacao(QStringLiteral("create trigger recusa_%1 before insert on %1 for each row "
                                                       "if new.idequipamento = '%2' then "
                                                       "signal sqlstate '45000' set message_text = 'Valor recusado para idequipamento'; end if")
                                            .arg(QString::fromLatin1(tabela), QString::fromLatin1(nome)));
    }

    QStringList staging()
    {
        // One letter per staging table (P for tbhproducao, M for tbhmecanica, C for
        // tbccombustivel) followed by the record id, sorted, so a fuelling with id 7 reads "C|7".
        // An empty list means that nothing is staged in any of the three.
        return linhasDe(QStringLiteral("select 'P', idapontamento from tbhproducao union all select 'M', idapontamento from tbhmecanica "
                                       "union all select 'C', idapontamento from tbccombustivel order by 1, 2"));
    }
    // Gives an empty string when the record does not exist, so comparing with "N" or "S" also
    // proves that it is still there.
    QString aprovado(int id) { return linhasDe(QStringLiteral("select aprovado from tbcoleta where idcoleta = %1").arg(id)).value(0); }
};

// Rows come back ordered by the record's time, not by insertion or kind, which is why the shift
// ends created first are expected last.
TEST_F(ExportacaoSap, PreparacaoListaCadaTipoComSeuEstadoEMarcaSoOsProntos)
{
    // The shift start is needed only as the link for the end below and does not appear in the list
    // itself.
    const int it = inicio("V1", "2026-03-02 06:00", "100");
    const int ft = fim("V1", "2026-03-02 16:00", "180", it);
    // An end with no check result and one with a failed check get the same reason. The third end
    // passed the check but names an unknown vehicle, so it is reported for the vehicle instead.
    const int ftSemCheck = fim("V2", "2026-03-02 16:05", "10", 0, nullptr);
    const int ftReprovado = fim("V2", "2026-03-02 16:10", "10", 0, "N");
    const int ftSemVeiculo = fim("X7", "2026-03-02 16:15", "10", 0);
    const int hm = horaMecanica("V1", "2026-03-02 08:00");
    // V9 is registered, but in unit 2, and is therefore reported as not found.
    const int hmSemVeiculo = horaMecanica("V9", "2026-03-02 08:05");
    const int ab = abastecimento("V2", "2026-03-02 09:00", "300");
    const int abSemCompartimento = abastecimento("V2", "2026-03-02 09:05", "300", {{"idcompartimento", 8}});
    // Without a vehicle the message ends after "veículo " with nothing following, and the expected
    // text keeps that trailing space.
    const int abSemVeiculo = abastecimento(nullptr, "2026-03-02 09:10", "300");
    registro(3, "2026-03-02 10:00", {{"idveiculo", "V1"}}); // production record: never by itself
    registro(2, "2026-03-02 11:00", {{"idveiculo", "V1"}, {"aprovado", "S"}}); // already exported
    registro(2, "2026-03-02 11:05", {{"idveiculo", "V1"}, {"ignorado", "S"}}); // ignored
    registro(2, "2026-03-02 11:10", {{"idveiculo", "V1"}, {"idunidade", 2}}); // other unit
    registro(6, "2026-03-02 11:15", {{"idveiculo", "V1"}}); // map of another unit
    // These two records sit on either side of the selected day: midnight of the following day is
    // already outside, and so is the last minute of the day before.
    registro(2, "2026-03-03 00:00", {{"idveiculo", "V1"}}); // next day
    registro(2, "2026-03-01 23:59", {{"idveiculo", "V1"}}); // day before

    const Preparacao p = preparar();
    EXPECT_TRUE(p.erro.isEmpty()) << p.erro.toStdString();
    // Rows with problems set this flag but leave erro empty; erro is for a preparation that could
    // not be carried out.
    EXPECT_TRUE(p.inconsistente);
    EXPECT_EQ(p.mensagem(), QStringLiteral("Dados prontos para serem exportados, mas existem dados inconsistentes."));
    const QString d = QStringLiteral("02/03/2026");
    // A ready row has icon 0, 1 or 2 according to its kind, and a failed one has the same number
    // plus 3: fuelling 0 and 3, machine hours 1 and 4, production 2 and 5. Only the ready rows
    // arrive checked.
    EXPECT_EQ(comoTexto(p.linhas),
              (QStringList{
                  QStringLiteral("%1|Hora mecânica|1|%2|TRATOR 01 3|x").arg(hm).arg(d),
                  QStringLiteral("%1|Hora mecânica|4|%2|Não encontrado veículo V9|-").arg(hmSemVeiculo).arg(d),
                  QStringLiteral("%1|Abastecimento|0|%2|CAMINHAO 02/TANQUE|x").arg(ab).arg(d),
                  QStringLiteral("%1|Abastecimento|3|%2|Não encontrado comparimento 8|-").arg(abSemCompartimento).arg(d),
                  QStringLiteral("%1|Abastecimento|3|%2|Não encontrado veículo |-").arg(abSemVeiculo).arg(d),
                  QStringLiteral("%1|Produção|2|%2|TRATOR 01 12|x").arg(ft).arg(d),
                  QStringLiteral("%1|Produção|5|%2|Fim de turno sem início de turno lançado|-").arg(ftSemCheck).arg(d),
                  QStringLiteral("%1|Produção|5|%2|Fim de turno sem início de turno lançado|-").arg(ftReprovado).arg(d),
                  QStringLiteral("%1|Produção|5|%2|Não encontrado veículo X7|-").arg(ftSemVeiculo).arg(d),
              }));
    EXPECT_TRUE(staging().isEmpty()) << "preparation writes nothing";
}

// A value longer than its staging column (a 30-character vehicle name, a
// fuelling kind of three digits) keeps its record out with the reason,
// and the rest exports instead of the whole run rolling back.
TEST_F(ExportacaoSap, ValorMaiorQueOCampoDoSapFicaForaComOMotivoEORestoExporta)
{
    executarTodos(conexao,
                  {"insert into tbveiculo (idveiculo, nomeveiculo, formapropriedade, idunidade) values "
                   "('V3', 'CARREGADEIRA DE CANA NUMERO 03', 'EP', 1)"});
    conexao.commit();
    // The end is linked to a real start and passes the check, so the length of the name is the
    // only thing that can keep it out.
    const int longoFt = fim("V3", "2026-03-02 18:00", "100", inicio("V3", "2026-03-02 06:00", "90"));
    const int longoHm = horaMecanica("V3", "2026-03-02 19:00");
    // The kind 100 takes three characters where tipooperacao holds two; the next record uses 7 and
    // fits. Both use vehicles with short names, so the two length checks do not mix.
    const int tipoLongo = abastecimento("V1", "2026-03-02 20:00", "40", {{"idtipoabastece", 100}});
    const int pronto = abastecimento("V2", "2026-03-02 21:00", "50", {{"idtipoabastece", 7}});
    Preparacao p = preparar();
    const QString nomeLongo =
        QStringLiteral("Nome do veículo CARREGADEIRA DE CANA NUMERO 03 com 30 caracteres: o campo idequipamento do SAP aceita 18");
    EXPECT_EQ(comoTexto(p.linhas),
              (QStringList{
                  QStringLiteral("%1|Produção|5|02/03/2026|%2|-").arg(longoFt).arg(nomeLongo),
                  QStringLiteral("%1|Hora mecânica|4|02/03/2026|%2|-").arg(longoHm).arg(nomeLongo),
                  QStringLiteral("%1|Abastecimento|3|02/03/2026|Tipo de abastecimento 100 com 3 caracteres: "
                                 "o campo tipooperacao do SAP aceita 2|-")
                      .arg(tipoLongo),
                  QStringLiteral("%1|Abastecimento|0|02/03/2026|CAMINHAO 02/TANQUE|x").arg(pronto),
              }));
    // Failed rows do not block the export as long as they are unchecked, which is how the
    // preparation delivers them.
    ASSERT_TRUE(exportacaoPermitida(p.linhas, false));
    const ResultadoExportacao r = ExportarParaSap(conexao, sessao, p.linhas);
    EXPECT_EQ(r.desfecho, ResultadoExportacao::Concluida) << r.mensagem.toStdString();
    EXPECT_EQ(staging(), QStringList{QStringLiteral("C|%1").arg(pronto)});
    EXPECT_EQ(aprovado(longoFt), QStringLiteral("N"));

    // Listed ready before the register changed: the export refuses that row, and the run stays whole.
    executarTodos(conexao, {"update tbveiculo set nomeveiculo = 'TRATOR 01' where idveiculo = 'V3'"});
    // With the short name in place, the next preparation lists both V3 records as ready. The long
    // name is then restored before the export, so the list holds rows that no longer fit.
    conexao.commit();
    p = preparar();
    executarTodos(conexao, {"update tbveiculo set nomeveiculo = 'CARREGADEIRA DE CANA NUMERO 03' where idveiculo = 'V3'"});
    conexao.commit();
    const ResultadoExportacao recusada = ExportarParaSap(conexao, sessao, p.linhas);
    // The width is checked again at export time, so a row that was ready when listed becomes a
    // failure.
    EXPECT_EQ(recusada.desfecho, ResultadoExportacao::ComFalhas) << recusada.mensagem.toStdString();
    // The fuelling staged by the first export is still there: the second run undoes only its own
    // writes.
    EXPECT_EQ(staging(), QStringList{QStringLiteral("C|%1").arg(pronto)}) << "nothing half written";
}

TEST_F(ExportacaoSap, SoTiposPermitidosAoUsuarioEntramNaLista)
{
    const int it = inicio("V1", "2026-03-02 06:00", "100");
    const int ft = fim("V1", "2026-03-02 16:00", "180", it);
    const int hm = horaMecanica("V1", "2026-03-02 08:00");
    const int ab = abastecimento("V2", "2026-03-02 09:00", "300");
    // Null counts as not permitted, just like 'N'; only 'S' lets a kind into the list.
    conexao.executarDireto(QStringLiteral("update tbusuario set exportaproducao = 'N', exportahoramecanica = null, exportaabastecimento = 'S'"));
    conexao.commit();

    const PermissoesExportacao lidas = lerPermissoesExportacao(conexao, sessao);
    EXPECT_FALSE(lidas.producao);
    EXPECT_FALSE(lidas.horaMecanica);
    EXPECT_TRUE(lidas.abastecimento);
    QStringList ids;
    for (const L& l : preparar().linhas)
        ids << QString::number(l.idcoleta);
    EXPECT_EQ(ids, QStringList{QString::number(ab)});

    // The permissions are filled by position, in the order production, machine hours, fuelling.
    // The expected ids follow the record times: 08:00, 09:00 and 16:00 when all three are allowed.
    struct Caso {
        PermissoesExportacao p;
        QList<int> esperados;
    };
    const Caso casos[] = {
        {{true, false, false}, {ft}}, {{false, true, false}, {hm}}, {{false, false, false}, {}}, {{true, true, true}, {hm, ab, ft}}};
    for (const Caso& c : casos) {
        QList<int> obtidos;
        // The user's stored permissions still allow fuelling alone, so these results show that the
        // permissions passed in are the ones applied.
        for (const L& l : preparar({}, c.p).linhas)
            obtidos << l.idcoleta;
        EXPECT_EQ(obtidos, c.esperados);
    }
}

TEST_F(ExportacaoSap, HoraMecanicaComTrocaDeHodometroDesdeOUltimoInicioFicaForaDaLista)
{
    // Both vehicles get an odometer change on 28 February. V1 last started a shift on the 27th,
    // before the change, so its hours are left out; V2 started on 1 March, after it, and its
    // record stays.
    inicio("V1", "2026-02-27 06:00", "100");
    const int comTroca = horaMecanica("V1", "2026-03-02 08:00");
    inicio("V2", "2026-03-01 06:00", "100");
    const int trocaAntes = horaMecanica("V2", "2026-03-02 08:00");
    conexao.executarDireto(QStringLiteral("insert into tbtrocakmhora (idveiculo, datatroca, valoranterior, novovalor) values "
                                          "('V1', '2026-02-28', 900, 0), ('V2', '2026-02-28', 900, 0)"));
    conexao.commit();
    QList<int> ids;
    for (const L& l : preparar().linhas)
        ids << l.idcoleta;
    EXPECT_EQ(ids, QList<int>{trocaAntes}) << comTroca << " has a change since its vehicle's last shift start";

    // Neither does the export write it when the change is registered after the preparation.
    QList<L> linhas = preparar().linhas;
    // This change is dated 2 March, later than V2's start on the 1st, so the record already in the
    // list now falls under the same rule.
    conexao.executarDireto(
        QStringLiteral("insert into tbtrocakmhora (idveiculo, datatroca, valoranterior, novovalor) values ('V2', '2026-03-02', 5, 0)"));
    conexao.commit();
    const ResultadoExportacao r = ExportarParaSap(conexao, sessao, linhas);
    // Skipping such a row is not a failure: the run finishes as concluded, the row keeps its
    // prepared text instead of "OK", and the record stays pending.
    EXPECT_EQ(r.desfecho, ResultadoExportacao::Concluida);
    EXPECT_EQ(linhas.value(0).status, QStringLiteral("CAMINHAO 02 3")) << "passed over unchanged";
    EXPECT_TRUE(staging().isEmpty());
    EXPECT_EQ(aprovado(trocaAntes), QStringLiteral("N"));
}

// With an explicit list of ids, neither the date nor the unit filters the records, but those
// already approved or ignored are still dropped.
TEST_F(ExportacaoSap, ListaDaRevisaoIgnoraDiaEUnidadeMasNaoOsJaExportados)
{
    const int outroDia = fim("V1", "2026-04-10 16:00", "180", 0, "N");
    const int outraUnidade = registro(2, "2026-03-02 16:00", {{"idveiculo", "V1"}, {"idunidade", 2}});
    const int exportado = registro(2, "2026-03-02 16:00", {{"idveiculo", "V1"}, {"aprovado", "S"}});
    const int ignorado = registro(2, "2026-03-02 16:00", {{"idveiculo", "V1"}, {"ignorado", "S"}});
    fim("V1", "2026-03-02 17:00", "180", 0, "N"); // not in the list
    QList<int> ids;
    // The ids are given with the later date first, yet the result is in time order: 2 March before
    // 10 April.
    for (const L& l : preparar({{}, {}, QList<int>{outroDia, outraUnidade, exportado, ignorado}}).linhas)
        ids << l.idcoleta;
    EXPECT_EQ(ids, (QList<int>{outraUnidade, outroDia}));
}

TEST_F(ExportacaoSap, ComandosDeSelecaoEHabilitacaoDeExportar)
{
    auto linha = [](int id, TipoExportacao tipo, int icone, bool marcada) { return L{id, tipo, icone, {}, {}, marcada}; };
    // The starting marks read "x--x". Icons 5 and 4 make rows 2 and 4 failed ones, so row 4 is
    // both failed and checked, which the export check further down depends on.
    const QList<L> base = {linha(1, TipoExportacao::Producao, 2, true), linha(2, TipoExportacao::Producao, 5, false),
                           linha(3, TipoExportacao::Abastecimento, 0, false), linha(4, TipoExportacao::HoraMecanica, 4, true)};
    auto marcas = [](const QList<L>& ls) {
        QString t;
        for (const L& l : ls)
            t += l.marcada ? QLatin1Char('x') : QLatin1Char('-');
        return t;
    };
    struct Caso {
        ComandoSelecao comando;
        std::optional<TipoExportacao> tipo;
        const char* esperado;
    };
    // Commands act on the checkmarks regardless of the icon, so selecting all also checks failed
    // rows. With a kind given, only that kind changes: inverting fuelling turns "x--x" into "x-xx"
    // because row 3 alone is a fuelling.
    const Caso casos[] = {
        {ComandoSelecao::SelecionarTodos, std::nullopt, "xxxx"},
        {ComandoSelecao::DesmarcarTodos, std::nullopt, "----"},
        {ComandoSelecao::InverterSelecao, std::nullopt, "-xx-"},
        {ComandoSelecao::SelecionarTodos, TipoExportacao::Producao, "xx-x"},
        {ComandoSelecao::DesmarcarTodos, TipoExportacao::HoraMecanica, "x---"},
        {ComandoSelecao::InverterSelecao, TipoExportacao::Abastecimento, "x-xx"},
    };
    for (const Caso& c : casos) {
        // Each case works on a fresh copy, since aplicarSelecao changes the list in place.
        QList<L> ls = base;
        aplicarSelecao(ls, c.comando, c.tipo);
        EXPECT_EQ(marcas(ls), QString::fromLatin1(c.esperado));
    }

    QList<L> ls = base;
    EXPECT_FALSE(exportacaoPermitida(ls, false)) << "a failed row is checked";
    // Row 4 is the only failed row that is checked, so clearing it is enough to allow the export;
    // the unchecked failed row 2 does not matter.
    ls[3].marcada = false;
    EXPECT_TRUE(exportacaoPermitida(ls, false));
    EXPECT_FALSE(exportacaoPermitida(ls, true)) << "while preparing";
    aplicarSelecao(ls, ComandoSelecao::DesmarcarTodos);
    // An export with nothing checked is allowed, but one with no rows at all is not.
    EXPECT_TRUE(exportacaoPermitida(ls, false)) << "nothing checked leaves it enabled";
    EXPECT_FALSE(exportacaoPermitida({}, false)) << "empty list";
}

TEST(HoraApurada, MinutosInteirosAteOProximoFimDeTurno)
{
    auto t = [](const char* s) { return QDateTime::fromString(QString::fromLatin1(s), QStringLiteral("yyyy-MM-dd HH:mm:ss")); };
    struct Caso {
        const char* registro;
        const char* fim;
        double horas;
    };
    // Seconds are dropped before dividing and the result is rounded to two decimals: 08:00:00 to
    // 08:10:59 is 10 minutes, 10/60 = 0.1667, giving 0.17. Ten days and one minute are 14401
    // minutes, giving 240.02. No shift end, or one before the record, gives 0 rather than a
    // negative value.
    const Caso casos[] = {
        {"2026-03-02 08:00:00", "2026-03-02 17:45:00", 9.75},
        {"2026-03-02 22:00:00", "2026-03-04 06:30:00", 32.50},
        {"2026-03-02 08:00:00", nullptr, 0},
        {"2026-03-02 08:00:00", "2026-03-02 07:00:00", 0},
        {"2026-03-02 08:00:00", "2026-03-02 08:10:59", 0.17},
        {"2026-03-02 08:00:00", "2026-03-02 08:00:59", 0},
        {"2026-03-02 08:00:00", "2026-03-12 08:01:00", 240.02},
    };
    for (const Caso& c : casos)
        EXPECT_DOUBLE_EQ(horaApurada(t(c.registro), c.fim ? std::optional(t(c.fim)) : std::nullopt), c.horas)
            << c.registro << " " << (c.fim ? c.fim : "-");
}

TEST_F(ExportacaoSap, ExportacaoGravaCadaColunaEMarcaOsRegistrosComoExportados)
{
    // The start is on the previous day, outside the selection, and is still found through the
    // link. It supplies posicao 100.00 and diagram DR-77 for the production row, and the end
    // supplies valorKMhora 180.00.
    const int it = inicio("V1", "2026-03-01 06:00", "100", "DR-77");
    const int ft = fim("V1", "2026-03-02 06:00", "180", it);
    // Odometers that are not numbers do not make the row fail; both values are staged as 0.00.
    const int itSemNumero = inicio("V2", "2026-03-02 05:00", "abc", "DR-2");
    const int ftSemNumero = fim("V2", "2026-03-02 05:30", "x", itSemNumero);
    // The next end for V1 is at 17:45, so 585 minutes give 9.75 hours. That end is already
    // approved and therefore not listed, but it still counts for the calculation.
    const int hm1 = horaMecanica("V1", "2026-03-02 08:00");
    registro(2, "2026-03-02 17:45", {{"idveiculo", "V1"}, {"aprovado", "S"}}); // the next shift end: 9.75 h
    // V2 has no shift end after 22:00, so its hours come out as 0.00 and the row is exported all
    // the same.
    const int hm2 = horaMecanica("V2", "2026-03-02 22:00");
    // The four fuellings cover the quantity rule: factor 0 keeps 300, a null factor keeps 301,
    // factor 2 turns 300 into 150, and the unknown operation 99 keeps 40. The last also has an
    // unknown collector, which leaves iddeposito null, and no fuelling kind, which leaves
    // tipooperacao empty.
    const int ab2 = abastecimento("V2", "2026-03-02 23:00", "300", {{"idoperacao", 2}, {"idtipoabastece", 3}});
    const int ab3 = abastecimento("V1", "2026-03-02 23:10", "301", {{"idoperacao", 3}, {"idtipoabastece", 4}});
    const int ab1 = abastecimento("V1", "2026-03-02 23:20", "300", {{"idtipoabastece", 2}, {"idtipooleo", 7}});
    const int abSemOperacao = abastecimento("V1", "2026-03-02 23:30", "40", {{"idoperacao", 99}, {"idcoletor", 55}});

    QList<L> linhas = preparar().linhas;
    // Two shift ends, two machine hour records and four fuellings.
    EXPECT_EQ(linhas.size(), 8);
    const ResultadoExportacao r = ExportarParaSap(conexao, sessao, linhas);
    EXPECT_EQ(r.desfecho, ResultadoExportacao::Concluida) << r.mensagem.toStdString();
    EXPECT_EQ(r.mensagem, QStringLiteral("Exportação concluída sem erros!"));
    EXPECT_EQ(r.exportados, 8);
    for (const L& l : linhas) {
        EXPECT_EQ(l.status, QStringLiteral("OK")) << l.idcoleta;
        EXPECT_TRUE(l.marcada);
        EXPECT_EQ(aprovado(l.idcoleta), QStringLiteral("S"));
    }

    // A second connection sees it: the run was committed.
    Conexao outra(QStringLiteral("outra"));
    outra.abrir(banco.parametros());
    auto de = [&](const QString& sql) { return linhasDaConsulta(outra, sql); };
    // concat with an empty string turns the decimals into text, so the comparison also fixes their
    // two decimal places.
    EXPECT_EQ(de(QStringLiteral("select idapontamento, idequipamento, date_format(dtapontamento, '%Y-%m-%d %H:%i'), concat(posicao, ''), "
                                "concat(valorKMhora, ''), diagrama, "
                                "statusaprovado, statusSap, usuario, motivo from tbhproducao order by idapontamento")),
              (QStringList{QStringLiteral("%1|TRATOR 01|2026-03-02 06:00|100.00|180.00|DR-77|S|N|ADMINISTRADOR|NULL").arg(ft),
                           QStringLiteral("%1|CAMINHAO 02|2026-03-02 05:30|0.00|0.00|DR-2|S|N|ADMINISTRADOR|NULL").arg(ftSemNumero)}));
    EXPECT_EQ(
        de(QStringLiteral("select idapontamento, idcentro, date_format(dtapontamento, '%Y-%m-%d %H:%i'), idequipamento, concat(horaapurada, ''), "
                          "statusaprovado, statussap, usuario from tbhmecanica order by idapontamento")),
        (QStringList{QStringLiteral("%1|C001|2026-03-02 08:00|TRATOR 01|9.75|S|N|ADMINISTRADOR").arg(hm1),
                     QStringLiteral("%1|C001|2026-03-02 22:00|CAMINHAO 02|0.00|S|N|ADMINISTRADOR").arg(hm2)}));
    EXPECT_EQ(de(QStringLiteral("select idapontamento, idequipamento, date_format(dtapontamento, '%Y-%m-%d %H:%i'), iddeposito, compartimento, "
                                "valorabastecido, tipooperacao, diagrama, statusaprovado, statussap, tipooleo, usuario from tbccombustivel "
                                "order by idapontamento")),
              (QStringList{QStringLiteral("%1|CAMINHAO 02|2026-03-02 23:00|D01|TANQUE|300|3|DR-2|S|N||ADMINISTRADOR").arg(ab2),
                           QStringLiteral("%1|TRATOR 01|2026-03-02 23:10|D01|TANQUE|301|4|DR-77|S|N||ADMINISTRADOR").arg(ab3),
                           QStringLiteral("%1|TRATOR 01|2026-03-02 23:20|D01|TANQUE|150|2|DR-77|S|N|OL-15W40|ADMINISTRADOR").arg(ab1),
                           QStringLiteral("%1|TRATOR 01|2026-03-02 23:30|NULL|TANQUE|40||DR-77|S|N||ADMINISTRADOR").arg(abSemOperacao)}));

    // Pressed again: nothing is pending any more, nothing changes.
    const QStringList antes = staging();
    // The list still has all its rows checked from the first run, so this call asks for the same
    // eight records again.
    const ResultadoExportacao segunda = ExportarParaSap(conexao, sessao, linhas);
    EXPECT_EQ(segunda.desfecho, ResultadoExportacao::Concluida);
    EXPECT_EQ(segunda.exportados, 0);
    EXPECT_EQ(staging(), antes);
}

TEST_F(ExportacaoSap, UmaLinhaComFalhaDesfazATransacaoInteira)
{
    const int it = inicio("V1", "2026-03-02 06:00", "100");
    const int ft = fim("V1", "2026-03-02 16:00", "180", it);
    const int hm = horaMecanica("V1", "2026-03-02 08:00");
    const int ab = abastecimento("V2", "2026-03-02 09:00", "300");
    // The quantity is not an integer, but the preparation does not check that: the row is listed
    // as ready and fails only on export.
    const int abTexto = abastecimento("V2", "2026-03-02 09:30", "12a");
    // V3 does not exist yet when this record is written; recusarNoServidor registers it below,
    // before the first preparation.
    const int hmNomeLongo = horaMecanica("V3", "2026-03-02 10:00");
    // The server refuses this vehicle's staging row (values longer than a
    // column are kept out before, by the preparation).
    recusarNoServidor("tbhmecanica", "RECUSADO");

    // In one part, and in parts of one and two rows: the refusal comes
    // after other parts were written, and the whole run is still redone
    // row by row.
    for (const qsizetype porParte : {0, 1, 2}) {
        SCOPED_TRACE(porParte);
        // The list is prepared anew in each round because an export overwrites the statuses. The
        // rollback leaves all five records pending, so each round starts from the same rows.
        QList<L> linhas = preparar().linhas;
        EXPECT_FALSE(preparar().inconsistente);
        // Zero selects the normal entry point, and the other values set the number of rows per
        // part.
        const ResultadoExportacao r = porParte > 0 ? ExportarEmPartes(conexao, sessao, linhas, porParte) : ExportarParaSap(conexao, sessao, linhas);
        EXPECT_EQ(r.desfecho, ResultadoExportacao::ComFalhas);
        EXPECT_EQ(r.mensagem, QStringLiteral("Exportação não foi concluída, pois existem apontamentos com falha. Favor verificar."));
        QHash<int, QString> status;
        for (const L& l : linhas)
            status.insert(l.idcoleta, l.status);
        EXPECT_EQ(status.value(abTexto), QStringLiteral("Falha ao inserir abastecimento. Mensagem: '12a' não é um valor inteiro válido"));
        EXPECT_TRUE(status.value(hmNomeLongo).startsWith(QStringLiteral("Falha ao inserir hora mecânica. Mensagem: ")));
        EXPECT_TRUE(status.value(hmNomeLongo).contains(QStringLiteral("idequipamento"))) << status.value(hmNomeLongo).toStdString();
        // "OK" here means only that the row itself raised no problem. It does not mean the row is
        // staged: the checks below find the tables empty and the records still pending.
        for (int id : {ft, hm, ab})
            EXPECT_EQ(status.value(id), QStringLiteral("OK"));
        EXPECT_TRUE(staging().isEmpty());
        for (int id : {ft, hm, ab, abTexto, hmNomeLongo})
            EXPECT_EQ(aprovado(id), QStringLiteral("N"));
    }

    // A vehicle deleted after the preparation is a failed row too.
    QList<L> linhas = preparar().linhas;
    // Only one fuelling and the production row are checked, leaving out the two known failures, so
    // the deleted vehicle is the only possible cause of this one.
    aplicarSelecao(linhas, ComandoSelecao::DesmarcarTodos);
    for (L& l : linhas)
        l.marcada = l.idcoleta == ab || l.idcoleta == ft;
    conexao.executarDireto(QStringLiteral("delete from tbveiculo where idveiculo = 'V2'"));
    conexao.commit();
    EXPECT_EQ(ExportarParaSap(conexao, sessao, linhas).desfecho, ResultadoExportacao::ComFalhas);
    for (const L& l : linhas) {
        if (l.idcoleta == ab) {
            EXPECT_EQ(l.status, QStringLiteral("Não encontrado veículo V2"));
        }
    }
    EXPECT_TRUE(staging().isEmpty());
}

// A refusal in tbhproducao stops the run as Interrompida, with the record id in the message. The
// same kind of refusal in tbhmecanica, in the test above, is only noted on its row and ends as
// ComFalhas.
TEST_F(ExportacaoSap, ErroForaDosBlocosProtegidosInterrompeEInformaORegistro)
{
    recusarNoServidor("tbhproducao", "RECUSADO");
    // This fuelling has nothing wrong with it; it is there to show that an interrupted run leaves
    // the other records unstaged and pending too.
    const int ab = abastecimento("V2", "2026-03-02 09:00", "300");
    const int it = inicio("V3", "2026-03-02 06:00", "100");
    const int ft = fim("V3", "2026-03-02 16:00", "180", it);
    QList<L> linhas = preparar().linhas;
    const ResultadoExportacao r = ExportarParaSap(conexao, sessao, linhas);
    EXPECT_EQ(r.desfecho, ResultadoExportacao::Interrompida);
    EXPECT_TRUE(
        r.mensagem.startsWith(QStringLiteral("Não foi possível concluir a exportação para o SAP. \rId da coleta: %1\rMensagem do sistema: ").arg(ft)))
        << r.mensagem.toStdString();
    EXPECT_TRUE(staging().isEmpty());
    EXPECT_EQ(aprovado(ab), QStringLiteral("N"));
}

// The ids and the marking go to the server through temporary tables, or
// in IN-lists where it refuses local loads: the same rows and marks either
// way, the shift end's diagram taken from its start (the fuelling halved
// by its operation's factor).
TEST_F(ExportacaoSap, ComOuSemCargaLocalGravaOMesmo)
{
    // Runs the same scenario once per way of sending data. It begins by emptying tbcoleta and ends
    // by emptying the two staging tables it filled, so the second call is not affected by the
    // first.
    const auto exportar = [&](const char* caso) {
        SCOPED_TRACE(caso);
        conexao.executarDireto(QStringLiteral("delete from tbcoleta"));
        conexao.commit();
        const int it = inicio("V1", "2026-03-01 06:00", "100", "DR-77");
        const int ft = fim("V1", "2026-03-02 06:00", "180", it);
        const int ab = abastecimento("V2", "2026-03-02 23:00", "300");
        // An earlier staging row of the fuelling goes; one of its id in another table stays.
        conexao.executarDireto(QStringLiteral("insert into tbccombustivel (idequipamento, dtapontamento, compartimento, valorabastecido, "
                                              "tipooperacao, statusaprovado, statussap, usuario, idapontamento) "
                                              "values ('V2', '2026-03-02 23:00', 'TANQUE', 999, '', 'S', 'E', 'X', %1)")
                                   .arg(ab));
        // This row carries the fuelling's id in the production table. Old rows are removed only
        // from the table the record is exported to, so it must survive, and it is the "OUTRA" line
        // expected below.
        conexao.executarDireto(QStringLiteral("insert into tbhproducao (idequipamento, dtapontamento, diagrama, statusaprovado, statusSap, "
                                              "usuario, idapontamento) values ('V2', '2026-03-02 23:00', 'OUTRA', 'S', 'E', 'X', %1)")
                                   .arg(ab));
        QList<L> linhas = preparar().linhas;
        const ResultadoExportacao r = ExportarParaSap(conexao, sessao, linhas);
        EXPECT_EQ(r.desfecho, ResultadoExportacao::Concluida) << r.mensagem.toStdString();
        EXPECT_EQ(r.exportados, 2);
        EXPECT_EQ(aprovado(ft), QStringLiteral("S"));
        EXPECT_EQ(aprovado(ab), QStringLiteral("S"));
        // The start supplies the diagram but is not an exported record itself, so it stays
        // unmarked.
        EXPECT_EQ(aprovado(it), QStringLiteral("N"));
        EXPECT_EQ(linhasDe(QStringLiteral("select idapontamento, diagrama from tbhproducao union all "
                                          "select idapontamento, valorabastecido from tbccombustivel order by 1, 2")),
                  (QStringList{QStringLiteral("%1|DR-77").arg(ft), QStringLiteral("%1|150").arg(ab), QStringLiteral("%1|OUTRA").arg(ab)}));
        conexao.executarDireto(QStringLiteral("delete from tbhproducao"));
        conexao.executarDireto(QStringLiteral("delete from tbccombustivel"));
        conexao.commit();
    };
    exportar("carga local");
    // Kept in a named variable so that it lives until the end of the test and covers the whole
    // second run.
    const SemCargaLocal semCargaLocal(banco.admin());
    // The connection is opened again under the new condition, and autocommit is turned off as
    // SetUp did for the earlier one.
    conexao.abrir(banco.parametros());
    conexao.definirAutoCommit(false);
    exportar("sem carga local");
}

TEST_F(ExportacaoSap, RegistroReabertoSubstituiSuaLinhaDeStaging)
{
    const int ab = abastecimento("V2", "2026-03-02 09:00", "300");
    QList<L> linhas = preparar().linhas;
    ASSERT_EQ(ExportarParaSap(conexao, sessao, linhas).desfecho, ResultadoExportacao::Concluida);
    // Rejected by SAP, corrected and saved again: pending once more.
    conexao.executarDireto(QStringLiteral("update tbccombustivel set statussap = 'E', motivo = 'quantidade'"));
    // Setting aprovado back to 'N' is what makes the record eligible again. The new quantity 250
    // halves to 125, which tells the new staging row from the old 150.
    conexao.executarDireto(QStringLiteral("update tbcoleta set aprovado = 'N', quantidade = '250'"));
    conexao.commit();
    linhas = preparar().linhas;
    ASSERT_EQ(ExportarParaSap(conexao, sessao, linhas).desfecho, ResultadoExportacao::Concluida);
    // A single row is expected, with status N and no motivo: the rejected row was replaced, not
    // joined by a second one, and nothing of the rejection is carried over.
    EXPECT_EQ(linhasDe(QStringLiteral("select idapontamento, valorabastecido, statussap, motivo from tbccombustivel")),
              QStringList{QStringLiteral("%1|125|N|NULL").arg(ab)});
}

// Logins run to 20 characters; the SQL Server staging tables keep 12 in
// usuario. The login is cut to the column's declared width.
TEST_F(ExportacaoSap, UsuarioCortadoNaLarguraDaColuna)
{
    // SetUp granted the export permissions only to the users existing at that time, so the new one
    // is inserted with all three; otherwise its list would be empty.
    conexao.executarDireto(QStringLiteral("insert into tbusuario (login, idempresa, senha, nomeusuario, exportaproducao, exportahoramecanica, "
                                          "exportaabastecimento) values ('OPERADOR_DE_PATIO_20', 1, '', 'Operador', 'S', 'S', 'S')"));
    conexao.commit();
    sessao.Login = QStringLiteral("OPERADOR_DE_PATIO_20");
    // One exportable record of each kind, so that all three staging tables receive a row and the
    // column is checked in each.
    const int it = inicio("V1", "2026-03-02 06:00", "100");
    fim("V1", "2026-03-02 16:00", "180", it);
    horaMecanica("V1", "2026-03-02 08:00");
    abastecimento("V2", "2026-03-02 09:00", "300");
    QList<L> linhas = preparar().linhas;
    ASSERT_EQ(ExportarParaSap(conexao, sessao, linhas).desfecho, ResultadoExportacao::Concluida);
    const QString usuarios = QStringLiteral("select usuario from tbhproducao union all select usuario from tbhmecanica "
                                            "union all select usuario from tbccombustivel");
    EXPECT_EQ(linhasDe(usuarios), QStringList(3, QStringLiteral("OPERADOR_DE_PATIO_20")));

    // The tables are emptied before the column is narrowed, since the rows from the first run hold
    // 20 characters and would not fit in 12.
    for (const char* tabela : {"tbhproducao", "tbhmecanica", "tbccombustivel"}) {
        conexao.executarDireto(QStringLiteral("delete from %1").arg(QString::fromLatin1(tabela)));
        conexao.executarDireto(QStringLiteral("alter table %1 modify usuario varchar(12) not null").arg(QString::fromLatin1(tabela)));
    }
    // Makes the same records pending again for a second export.
    conexao.executarDireto(QStringLiteral("update tbcoleta set aprovado = 'N'"));
    conexao.commit();
    linhas = preparar().linhas;
    ASSERT_EQ(ExportarParaSap(conexao, sessao, linhas).desfecho, ResultadoExportacao::Concluida);
    // The first 12 characters remain, including the underscore. The connection already exported
    // with the wider column, so the width has to be the current one and not one remembered from
    // the first run.
    EXPECT_EQ(linhasDe(usuarios), QStringList(3, QStringLiteral("OPERADOR_DE_")));
}

TEST_F(ExportacaoSap, FalhaAoPrepararMantemAsLinhasEInformaOMotivo)
{
    abastecimento("V2", "2026-03-02 09:00", "300");
    // Taking the table away makes the preparation fail on the server, as opposed to merely finding
    // no compartment, which would give a listed row with a reason.
    conexao.executarDireto(QStringLiteral("rename table tbcompartimento to tbcompartimento_fora"));
    conexao.commit();
    const Preparacao p = preparar();
    EXPECT_TRUE(p.linhas.isEmpty());
    // The failure is reported in erro instead of being thrown to the caller, with no rows
    // returned. The message has three parts separated by \r: the general text, the record id and
    // the server's own message, which names the table.
    EXPECT_TRUE(p.erro.startsWith(QStringLiteral("Não foi possível preparar a exportação para o SAP. \rId da coleta: ")));
    EXPECT_TRUE(p.erro.contains(QStringLiteral("\rMensagem do sistema: ")));
    EXPECT_TRUE(p.erro.contains(QStringLiteral("tbcompartimento"))) << p.erro.toStdString();
}

} // namespace
