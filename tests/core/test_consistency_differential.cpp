// The consistency engine against a plain per-record implementation written
// from the rules, one lookup at a time, on randomized data: the findings,
// flags and links must be identical, also on a second run.
#include "test_database.h"

#include "core/config/system_ini.h"
#include "core/consistency/consistency_check.h"
#include "core/errors.h"
#include "core/schema/schema_version.h"
#include "core/session.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <optional>

using namespace quarvo;

namespace {

// ---- the per-record implementation -------------------------------------------------

std::optional<qint64> inteiro(const QVariant& v)
{
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    return ok ? std::optional(n) : std::nullopt;
}

class PorRegistro {
public:
    PorRegistro(Conexao& c, int unidade) : c_(c), unidade_(unidade) {}

    void consistir(const QList<int>& ids)
    {
        for (int id : ids)
            verificar(id);
        c_.commit();
    }

private:
    QSqlQuery um(const QString& sql, const QVariantMap& p)
    {
        QSqlQuery q = c_.executar(sql, p);
        q.next();
        return q;
    }
    void achado(int id, const QString& texto, bool marca = true)
    {
        c_.executar(QStringLiteral("insert into tbconsistencia (idcoleta, consistencia) values (:id, :t)"),
                    {{QStringLiteral("id"), id}, {QStringLiteral("t"), texto.left(100)}});
        marcado_ = marcado_ || marca;
    }
    bool existe(const QString& sql, const QVariant& valor)
    {
        QSqlQuery q = c_.executar(sql, {{QStringLiteral("v"), valor}, {QStringLiteral("u"), unidade_}});
        return q.next();
    }
    void odometro(int id, const QString& veiculo, const QDateTime& desde, const QDateTime& ate, const QString& atual, const QString& ultimo)
    {
        QSqlQuery t = c_.executar(QStringLiteral("select valoranterior, novovalor from tbtrocakmhora where idveiculo = :v and datatroca >= :d1 "
                                                 "and datatroca <= :d2 order by datatroca, idtrocakmhora"),
                                  {{QStringLiteral("v"), veiculo}, {QStringLiteral("d1"), QDateTime(desde.date(), QTime(0, 0))},
                                   {QStringLiteral("d2"), QDateTime(ate.date(), QTime(0, 0))}});
        if (t.next())
            achado(id, QStringLiteral("Troca do hodômetro. Valor anterior: %1. Valor atual: %2").arg(t.value(0).toInt()).arg(t.value(1).toInt()), false);
        else
            achado(id, QStringLiteral("Valor digitado no campo hodômetro é DIFERENTE ao ultimo valor informado. Atual: %1. Último: %2").arg(atual, ultimo));
    }

    void verificar(int id)
    {
        marcado_ = false;
        c_.executar(QStringLiteral("delete from tbconsistencia where idcoleta = :id"), {{QStringLiteral("id"), id}});
        QSqlQuery r = um(QStringLiteral("select * from tbcoleta where idcoleta = :id"), {{QStringLiteral("id"), id}});
        const QString veiculo = r.value(QStringLiteral("idveiculo")).toString().trimmed();
        const QDateTime quando = r.value(QStringLiteral("datahora")).toDateTime();
        const QString hodometro = r.value(QStringLiteral("hodometro")).toString();
        QSqlQuery mapa = um(QStringLiteral("select tipomapa from tbmapa where idmapa = :m and idunidade = :u"),
                            {{QStringLiteral("m"), r.value(QStringLiteral("idmapa"))}, {QStringLiteral("u"), unidade_}});
        const QString tipo = mapa.isValid() ? mapa.value(0).toString() : QString();
        const QString vizinho = QStringLiteral("select c.idcoleta, m.tipomapa, c.hodometro, c.datahora, c.idit, c.idft from tbcoleta c "
                                               "inner join tbmapa m on m.idmapa = c.idmapa where c.idveiculo = :v and %1 and c.datahora %2 :t "
                                               "order by c.datahora %3, c.idcoleta %3 limit 1");
        const QVariantMap pv{{QStringLiteral("v"), veiculo}, {QStringLiteral("t"), quando}};

        if (tipo == QLatin1String("IT") && !veiculo.isEmpty()) {
            QSqlQuery prox = um(vizinho.arg(QStringLiteral("m.tipomapa in ('IT','FT')"), QStringLiteral(">"), QStringLiteral("asc")), pv);
            if (!prox.isValid() || prox.value(1).toString() != QLatin1String("FT")) {
                achado(id, QStringLiteral("Início de Turno sem Fim de Turno associado"));
            } else {
                const int meuFt = r.value(QStringLiteral("idft")).toInt();
                const int fim = prox.value(0).toInt();
                if (meuFt != 0 && meuFt != fim) {
                    achado(id, QStringLiteral("Fim de turno lançado após consistência de dados em ordem errada"));
                } else {
                    if (prox.value(5).toInt() == 0)
                        c_.executar(QStringLiteral("update tbcoleta set idit = :a where idcoleta = :b"), {{QStringLiteral("a"), id}, {QStringLiteral("b"), fim}});
                    if (meuFt == 0)
                        c_.executar(QStringLiteral("update tbcoleta set idft = :a where idcoleta = :b"), {{QStringLiteral("a"), fim}, {QStringLiteral("b"), id}});
                    QSqlQuery ant = um(vizinho.arg(QStringLiteral("m.tipomapa = 'FT'"), QStringLiteral("<"), QStringLiteral("desc")), pv);
                    if (ant.isValid()) {
                        const auto u = inteiro(ant.value(2)), a = inteiro(hodometro);
                        if (u && a && *u != *a)
                            odometro(id, veiculo, ant.value(3).toDateTime(), quando, hodometro, ant.value(2).toString());
                    }
                }
            }
        } else if (tipo == QLatin1String("FT") && !veiculo.isEmpty()) {
            QSqlQuery ant = um(vizinho.arg(QStringLiteral("m.tipomapa in ('IT','FT')"), QStringLiteral("<"), QStringLiteral("desc")), pv);
            if (!ant.isValid()) {
                achado(id, QStringLiteral("Fim de Turno sem início de Turno associado"));
            } else if (ant.value(1).toString() != QLatin1String("IT")) {
                achado(id, QStringLiteral("Fim de Turno sem Início de Turno associado"));
            } else {
                const int meuIt = r.value(QStringLiteral("idit")).toInt();
                const int inicio = ant.value(0).toInt();
                if (meuIt != 0 && meuIt != inicio) {
                    achado(id, QStringLiteral("Fim de turno lançado após consistência de dados em ordem errada"));
                } else {
                    if (ant.value(5).toInt() == 0)
                        c_.executar(QStringLiteral("update tbcoleta set idft = :a where idcoleta = :b"), {{QStringLiteral("a"), id}, {QStringLiteral("b"), inicio}});
                    if (meuIt == 0)
                        c_.executar(QStringLiteral("update tbcoleta set idit = :a where idcoleta = :b"), {{QStringLiteral("a"), inicio}, {QStringLiteral("b"), id}});
                    const auto a = inteiro(hodometro), i = inteiro(ant.value(2));
                    if (!a || !i)
                        throw Erro(QStringLiteral("leitura inválida"));
                    if (*a < *i)
                        odometro(id, veiculo, ant.value(3).toDateTime(), quando, hodometro, ant.value(2).toString());
                }
            }
        } else if (tipo == QLatin1String("AB")) {
            const int comp = r.value(QStringLiteral("idcompartimento")).toInt();
            QSqlQuery cap = um(QStringLiteral("select capacidade from tbcompartimento where idcompartimento = :c and idunidade = :u"),
                               {{QStringLiteral("c"), comp}, {QStringLiteral("u"), unidade_}});
            if (comp > 0 && cap.isValid()) {
                const qint64 capacidade = inteiro(cap.value(0)).value_or(0);
                const auto quantidade = inteiro(r.value(QStringLiteral("quantidade")));
                if (!quantidade)
                    achado(id, QStringLiteral("Valor informado na quantidade abastecida é inválida"));
                else if (capacidade > 0 && *quantidade > capacidade)
                    achado(id, QStringLiteral("Abastecimento superior ao limite de capacidade do compartimento"));
            }
        }

        const QString apontador = r.value(QStringLiteral("idapontador")).toString().trimmed();
        if (r.value(QStringLiteral("codarg")).toString().trimmed().isEmpty() && r.value(QStringLiteral("tipocoleta")).toString().trimmed() == QLatin1String("IT"))
            achado(id, QStringLiteral("Não foi informado objeto de custo. "));
        const bool apontadorExiste = !apontador.isEmpty() && existe(QStringLiteral("select 1 from tbapontador where idapontador = :v and idunidade = :u"), apontador);
        if (apontadorExiste && r.value(QStringLiteral("idcoletor")).toInt() > 0) {
            QSqlQuery t = um(QStringLiteral("select count(*) from tbresponsavel where idcoletor = :c and idapontador = :a"),
                             {{QStringLiteral("c"), r.value(QStringLiteral("idcoletor"))}, {QStringLiteral("a"), apontador}});
            if (t.value(0).toInt() == 0)
                achado(id, QStringLiteral("Apontador informado não é responsável pelo coletor."));
        }
        if (!apontador.isEmpty() && !apontadorExiste)
            achado(id, QStringLiteral("Não encontrado apontador. "));
        const struct { const char* coluna; const char* sql; const char* texto; bool comNumero; } refs[] = {
            {"idtipomaterial", "select 1 from tbtipomaterial where idtipomaterial = :v and idunidade = :u", "Não encontrado tipo de material. ", false},
            {"idlocal", "select 1 from tblocaloperacao where idlocal = :v and idunidade = :u", "Não encontrado local de operação ", true},
            {"idoperacao", "select 1 from tboperacao where idoperacao = :v and idunidade = :u", "Não encontrado operação ", true},
            {"idtipoabastece", "select 1 from tbtipoabastece where idabastece = :v and idunidade = :u", "Não encontrado tipo de abastecimento ", true},
            {"idcompartimento", "select 1 from tbcompartimento where idcompartimento = :v and idunidade = :u", "Não encontrado compartimento ", true},
        };
        for (const auto& ref : refs) {
            const int v = r.value(QString::fromLatin1(ref.coluna)).toInt();
            if (v > 0 && !existe(QString::fromLatin1(ref.sql), v))
                achado(id, QString::fromUtf8(ref.texto) + (ref.comNumero ? QString::number(v) : QString()));
        }
        if (!veiculo.isEmpty() && !existe(QStringLiteral("select 1 from tbveiculo where idveiculo = :v and idunidade = :u"), veiculo))
            achado(id, QStringLiteral("Não encontrado veículo. "));
        c_.executar(QStringLiteral("update tbcoleta set consistenciaok = :ok where idcoleta = :id"),
                    {{QStringLiteral("ok"), marcado_ ? QStringLiteral("N") : QStringLiteral("S")}, {QStringLiteral("id"), id}});
    }

    Conexao& c_;
    int unidade_;
    bool marcado_ = false;
};

// ---- randomized data, the same in both databases ----------------------------------

void gerarDados(Conexao& c, quint32 semente)
{
    QRandomGenerator rng(semente);
    for (const char* sql : {
             "insert into tbmapa (idmapa, descricao, tipomapa, idunidade) values (1, 'I', 'IT', 1), (2, 'F', 'FT', 1), (3, 'P', 'PR', 1), "
             "(4, 'A', 'AB', 1), (5, 'I2', 'IT', 2), (6, 'F2', 'FT', 2)",
             "insert into tbcompartimento (idcompartimento, nomecompartimento, idunidade, capacidade) values (1, 'T', 1, '300'), (2, 'S', 1, ''), (3, 'O', 2, '5')",
             "insert into tbapontador (idapontador, nome, tipo, idunidade) values ('A1', 'A', 'APONTADOR', 1), ('A2', 'B', 'APONTADOR', 1), ('A3', 'C', 'APONTADOR', 2)",
             "insert into tbresponsavel (idcoletor, idapontador) values (10, 'A1')",
             "insert into tboperacao (idoperacao, descricao, idunidade) values (1, 'O', 1), (2, 'O2', 2)",
         })
        c.executarDireto(QString::fromLatin1(sql));
    for (int v = 0; v < 8; ++v)
        c.executar(QStringLiteral("insert into tbveiculo (idveiculo, formapropriedade, idunidade) values (:v, 'EP', :u)"),
                   {{QStringLiteral("v"), QStringLiteral("V%1").arg(v)}, {QStringLiteral("u"), v < 6 ? 1 : 2}});
    for (int t = 0; t < 12; ++t)
        c.executar(QStringLiteral("insert into tbtrocakmhora (idveiculo, datatroca, valoranterior, novovalor) values (:v, :d, :a, :n)"),
                   {{QStringLiteral("v"), QStringLiteral("V%1").arg(rng.bounded(9))},
                    {QStringLiteral("d"), QDateTime(QDate(2026, 3, 1 + int(rng.bounded(6))), QTime(rng.bounded(2) ? 0 : 13, 0))},
                    {QStringLiteral("a"), int(rng.bounded(1000))}, {QStringLiteral("n"), int(rng.bounded(1000))}});
    const int mapas[] = {1, 1, 1, 2, 2, 2, 3, 4, 5, 6, 7};
    // Readings stay numeric: a shift end paired with a non-numeric reading ends
    // the whole run (covered by the fixture tests).
    for (int i = 0; i < 400; ++i) {
        const int mapa = mapas[rng.bounded(int(std::size(mapas)))];
        const QString tipo = mapa == 1 || mapa == 5 ? QStringLiteral("IT") : mapa == 2 || mapa == 6 ? QStringLiteral("FT") : QStringLiteral("PR");
        // Few distinct minutes, so equal timestamps are common.
        const QDateTime quando(QDate(2026, 3, 1 + int(rng.bounded(6))), QTime(int(rng.bounded(24)), int(rng.bounded(4)) * 15));
        QVariantMap col{{QStringLiteral("idmapa"), mapa}, {QStringLiteral("tipocoleta"), tipo}, {QStringLiteral("datahora"), quando},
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

QStringList estado(Conexao& c)
{
    QStringList linhas;
    QSqlQuery q = c.executar(QStringLiteral("select idcoleta, ifnull(consistenciaok, '-'), ifnull(idit, 0), ifnull(idft, 0) from tbcoleta order by idcoleta"));
    while (q.next())
        linhas << QStringLiteral("%1 %2 it=%3 ft=%4").arg(q.value(0).toInt()).arg(q.value(1).toString()).arg(q.value(2).toInt()).arg(q.value(3).toInt());
    QSqlQuery a = c.executar(QStringLiteral("select idcoleta, consistencia from tbconsistencia order by idcoleta, consistencia"));
    while (a.next())
        linhas << QStringLiteral("%1: %2").arg(a.value(0).toInt()).arg(a.value(1).toString());
    return linhas;
}

TEST(ConsistenciaDiferencial, MotorEIgualAVerificacaoRegistroARegistro)
{
    QString visto; // every state and finding of every run, to check the data reaches each rule
    for (quint32 semente : {1u, 2u, 3u}) {
        BancoDeTeste motor, referencia;
        QTemporaryDir pasta1, pasta2;
        ArquivoIni ini1 = abrirSistemaIni(pasta1.path()), ini2 = abrirSistemaIni(pasta2.path());
        SessaoAtual s1, s2;
        Conexao c1(QStringLiteral("motor")), c2(QStringLiteral("referencia"));
        ConfigurarSistema(opcoesDeTeste(motor.nome()), c1, ini1, s1);
        ConfigurarSistema(opcoesDeTeste(referencia.nome()), c2, ini2, s2);
        AtualizarVersaoBanco(c1);
        AtualizarVersaoBanco(c2);
        c1.definirAutoCommit(false);
        c2.definirAutoCommit(false);
        s1.IdUnidade = s2.IdUnidade = 1;
        gerarDados(c1, semente);
        gerarDados(c2, semente);

        for (int rodada = 0; rodada < 2; ++rodada) {
            const QList<int> ids = registrosDoPeriodo(c1, s1, QDate(2026, 3, 1), QDate(2026, 3, 31));
            ASSERT_EQ(ids, registrosDoPeriodo(c2, s2, QDate(2026, 3, 1), QDate(2026, 3, 31)));
            ConsistirRegistros(c1, s1, ids);
            PorRegistro(c2, 1).consistir(ids);
            const QStringList a = estado(c1), b = estado(c2);
            visto += a.join(QLatin1Char('\n'));
            EXPECT_EQ(a.size(), b.size()) << "seed " << semente << " round " << rodada;
            for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
                ASSERT_EQ(a[i].toStdString(), b[i].toStdString()) << "seed " << semente << " round " << rodada << " line " << i;
        }
    }
    for (const char* caso : {"em ordem errada", "Troca do hodômetro", "DIFERENTE", "sem Fim de Turno", "sem início de Turno",
                             "sem Início de Turno", "capacidade do compartimento", "quantidade abastecida", "não é responsável",
                             "objeto de custo", "Não encontrado veículo", " S it=", " N it="})
        EXPECT_TRUE(visto.contains(QString::fromUtf8(caso))) << "the random data never reached: " << caso;
    EXPECT_TRUE(visto.contains(QRegularExpression(QStringLiteral(" it=[1-9]")))) << "no link was written";
}

} // namespace
