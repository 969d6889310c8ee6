#include "consistency_check.h"

#include "../db/connection.h"
#include "../errors.h"
#include "../session.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <optional>

namespace quarvo {

namespace {

// A record as the rules read it.
struct Registro {
    int idcoleta = 0;
    int idmapa = 0;
    QString tipocoleta;
    QString idveiculo;
    QDateTime datahora;
    QString hodometro;
    QString quantidade;
    QString codarg;
    QString idapontador;
    int idcoletor = 0;
    int idtipomaterial = 0;
    int idlocal = 0;
    int idoperacao = 0;
    int idtipoabastece = 0;
    int idcompartimento = 0;
};

// A shift record of a vehicle (map type IT or FT), as the neighbour
// look-ups see it.
struct Turno {
    int idcoleta = 0;
    QDateTime datahora;
    QString tipomapa;
    QString hodometro;
};

struct Troca {
    QDateTime datatroca;
    int valoranterior = 0;
    int novovalor = 0;
};

std::optional<qint64> inteiro(const QString& texto)
{
    bool ok = false;
    const qint64 n = texto.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

QString chave(const QString& id)
{
    return id.trimmed().toUpper();
}

QString marcadores(qsizetype n)
{
    return QStringList(n, QStringLiteral("?")).join(QLatin1Char(','));
}

// Everything the rules consult, read once for the run.
class Dados {
public:
    Dados(Conexao& c, const SessaoAtual& sessao, const QList<int>& ids) : conexao_(c)
    {
        const QString hint = sessao.HintNolock;
        QVariantList porId;
        for (int id : ids)
            porId.append(id);
        for (qsizetype i = 0; i < ids.size(); i += 1000) {
            const QVariantList parte = porId.mid(i, 1000);
            QSqlQuery q = preparar(QStringLiteral("select idcoleta, idmapa, tipocoleta, idveiculo, datahora, hodometro, quantidade, codarg, "
                                                  "idapontador, idcoletor, idtipomaterial, idlocal, idoperacao, idtipoabastece, "
                                                  "idcompartimento, idit, idft from tbcoleta %1 where idcoleta in (%2)")
                                       .arg(hint, marcadores(parte.size())),
                                   parte);
            while (q.next()) {
                Registro r{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString().trimmed(), q.value(3).toString().trimmed(),
                           q.value(4).toDateTime(), q.value(5).toString(), q.value(6).toString(), q.value(7).toString(),
                           q.value(8).toString().trimmed(), q.value(9).toInt(), q.value(10).toInt(), q.value(11).toInt(),
                           q.value(12).toInt(), q.value(13).toInt(), q.value(14).toInt()};
                registros.insert(r.idcoleta, r);
                idit.insert(r.idcoleta, q.value(15).toInt());
                idft.insert(r.idcoleta, q.value(16).toInt());
            }
        }

        const QVariantMap unidade{{QStringLiteral("pidunidade"), sessao.IdUnidade}};
        ler(QStringLiteral("select idmapa, tipomapa from tbmapa %1 where idunidade = :pidunidade").arg(hint), unidade,
            [&](QSqlQuery& q) { tiposMapa.insert(q.value(0).toInt(), q.value(1).toString().trimmed()); });
        const struct { const char* sql; QSet<qint64>* destino; } codigos[] = {
            {"select idtipomaterial from tbtipomaterial %1 where idunidade = :pidunidade", &tiposMaterial},
            {"select idlocal from tblocaloperacao %1 where idunidade = :pidunidade", &locais},
            {"select idoperacao from tboperacao %1 where idunidade = :pidunidade", &operacoes},
            {"select idabastece from tbtipoabastece %1 where idunidade = :pidunidade", &tiposAbastece},
        };
        for (const auto& c : codigos)
            ler(QString::fromLatin1(c.sql).arg(hint), unidade, [&](QSqlQuery& q) { c.destino->insert(q.value(0).toLongLong()); });
        ler(QStringLiteral("select idcompartimento, capacidade from tbcompartimento %1 where idunidade = :pidunidade").arg(hint), unidade,
            [&](QSqlQuery& q) { compartimentos.insert(q.value(0).toLongLong(), q.value(1).toString()); });
        ler(QStringLiteral("select idapontador from tbapontador %1 where idunidade = :pidunidade").arg(hint), unidade,
            [&](QSqlQuery& q) { apontadores.insert(chave(q.value(0).toString())); });
        ler(QStringLiteral("select idveiculo from tbveiculo %1 where idunidade = :pidunidade").arg(hint), unidade,
            [&](QSqlQuery& q) { veiculos.insert(chave(q.value(0).toString())); });
        ler(QStringLiteral("select idcoletor, idapontador from tbresponsavel %1").arg(hint), {},
            [&](QSqlQuery& q) { responsaveis.insert(QString::number(q.value(0).toInt()) + QLatin1Char('|') + chave(q.value(1).toString())); });

        // Shift records and meter changes of the vehicles under check, in every unit.
        QSet<QString> idsVeiculos;
        for (const Registro& r : std::as_const(registros))
            if (!r.idveiculo.isEmpty())
                idsVeiculos.insert(r.idveiculo);
        const QVariantList listaVeiculos(idsVeiculos.cbegin(), idsVeiculos.cend());
        for (qsizetype i = 0; i < listaVeiculos.size(); i += 1000) {
            const QVariantList parte = listaVeiculos.mid(i, 1000);
            QSqlQuery q = preparar(QStringLiteral("select c.idcoleta, c.idveiculo, c.datahora, m.tipomapa, c.hodometro, c.idit, c.idft "
                                                  "from tbcoleta c %1 inner join tbmapa m %1 on m.idmapa = c.idmapa "
                                                  "where m.tipomapa in ('IT', 'FT') and c.idveiculo in (%2)")
                                       .arg(hint, marcadores(parte.size())),
                                   parte);
            while (q.next()) {
                const int id = q.value(0).toInt();
                turnos[chave(q.value(1).toString())].append({id, q.value(2).toDateTime(), q.value(3).toString().trimmed(), q.value(4).toString()});
                if (!idit.contains(id)) {
                    idit.insert(id, q.value(5).toInt());
                    idft.insert(id, q.value(6).toInt());
                }
            }
            QSqlQuery t = preparar(QStringLiteral("select idveiculo, datatroca, valoranterior, novovalor from tbtrocakmhora %1 "
                                                  "where idveiculo in (%2) order by datatroca, idtrocakmhora")
                                       .arg(hint, marcadores(parte.size())),
                                   parte);
            while (t.next())
                trocas[chave(t.value(0).toString())].append({t.value(1).toDateTime(), t.value(2).toInt(), t.value(3).toInt()});
        }
        for (QList<Turno>& lista : turnos)
            std::sort(lista.begin(), lista.end(), [](const Turno& a, const Turno& b) {
                return a.datahora != b.datahora ? a.datahora < b.datahora : a.idcoleta < b.idcoleta;
            });
    }

    // The earliest shift record of the vehicle later than t.
    const Turno* proximoTurno(const QString& veiculo, const QDateTime& t) const
    {
        const QList<Turno>& lista = turnos.value(chave(veiculo));
        const auto it = std::upper_bound(lista.cbegin(), lista.cend(), t, [](const QDateTime& v, const Turno& x) { return v < x.datahora; });
        return it == lista.cend() ? nullptr : &*it;
    }

    // The latest shift record of the vehicle earlier than t, of the given type or of either.
    const Turno* turnoAnterior(const QString& veiculo, const QDateTime& t, const QString& tipo = {}) const
    {
        const QList<Turno>& lista = turnos.value(chave(veiculo));
        auto it = std::lower_bound(lista.cbegin(), lista.cend(), t, [](const Turno& x, const QDateTime& v) { return x.datahora < v; });
        while (it != lista.cbegin()) {
            --it;
            if (tipo.isEmpty() || it->tipomapa == tipo) {
                // Among equal times the one a "top 1 ... desc" would give: the last read.
                return &*it;
            }
        }
        return nullptr;
    }

    std::optional<Troca> primeiraTroca(const QString& veiculo, const QDate& de, const QDate& ate) const
    {
        const QDateTime inicio(de, QTime(0, 0)), fim(ate, QTime(0, 0));
        for (const Troca& t : trocas.value(chave(veiculo)))
            if (t.datatroca >= inicio && t.datatroca <= fim)
                return t;
        return std::nullopt;
    }

    QHash<int, Registro> registros;
    QHash<int, int> idit, idft;
    QHash<int, QString> tiposMapa;
    QSet<qint64> tiposMaterial, locais, operacoes, tiposAbastece;
    QHash<qint64, QString> compartimentos;
    QSet<QString> apontadores, veiculos, responsaveis;
    QHash<QString, QList<Turno>> turnos;
    QHash<QString, QList<Troca>> trocas;

private:
    QSqlQuery preparar(const QString& sql, const QVariantList& valores)
    {
        QSqlQuery q = conexao_.preparar(conexao_.dialeto().ajustarNolock(sql));
        conexao_.executarPreparada(q, valores);
        return q;
    }
    void ler(const QString& sql, const QVariantMap& p, const std::function<void(QSqlQuery&)>& cada)
    {
        QSqlQuery q = conexao_.executar(conexao_.dialeto().ajustarNolock(sql), p);
        while (q.next())
            cada(q);
    }

    Conexao& conexao_;
};

const QString Diferente = QStringLiteral("Valor digitado no campo hodômetro é DIFERENTE ao ultimo valor informado. Atual: %1. Último: %2");
const QString TrocaHodometro = QStringLiteral("Troca do hodômetro. Valor anterior: %1. Valor atual: %2");
const QString OrdemErrada = QStringLiteral("Fim de turno lançado após consistência de dados em ordem errada");

class Verificacao {
public:
    explicit Verificacao(Dados& d) : d_(d) {}

    // Checks one record; returns whether a marking finding was produced.
    bool verificar(const Registro& r, QList<Constatacao>& saida)
    {
        saida_ = &saida;
        idAtual_ = r.idcoleta;
        marcado_ = false;
        const auto tipo = d_.tiposMapa.constFind(r.idmapa);
        if (tipo != d_.tiposMapa.constEnd()) {
            if (*tipo == QLatin1String("IT"))
                inicioDeTurno(r);
            else if (*tipo == QLatin1String("FT"))
                fimDeTurno(r);
            else if (*tipo == QLatin1String("AB"))
                abastecimento(r);
        }
        referencias(r);
        return marcado_;
    }

    QHash<int, int> novosIdit, novosIdft;

private:
    void constatar(const QString& texto, bool marca = true)
    {
        saida_->append({idAtual_, texto.left(100), marca});
        marcado_ = marcado_ || marca;
    }
    void ligarIt(int fim, int inicio)
    {
        d_.idit[fim] = inicio;
        novosIdit[fim] = inicio;
    }
    void ligarFt(int inicio, int fim)
    {
        d_.idft[inicio] = fim;
        novosIdft[inicio] = fim;
    }

    void inicioDeTurno(const Registro& r)
    {
        if (r.idveiculo.isEmpty())
            return;
        const Turno* proximo = d_.proximoTurno(r.idveiculo, r.datahora);
        if (!proximo || proximo->tipomapa != QLatin1String("FT")) {
            constatar(QStringLiteral("Início de Turno sem Fim de Turno associado"));
            return;
        }
        const int meuFt = d_.idft.value(r.idcoleta);
        if (meuFt != 0 && meuFt != proximo->idcoleta) {
            constatar(OrdemErrada);
            return;
        }
        if (d_.idft.value(proximo->idcoleta) == 0)
            ligarIt(proximo->idcoleta, r.idcoleta);
        if (meuFt == 0)
            ligarFt(r.idcoleta, proximo->idcoleta);

        // Continuity with the previous shift end; any failure here is silent.
        const Turno* anterior = d_.turnoAnterior(r.idveiculo, r.datahora, QStringLiteral("FT"));
        if (!anterior)
            return;
        const auto ultimo = inteiro(anterior->hodometro), atual = inteiro(r.hodometro);
        if (!ultimo || !atual || *ultimo == *atual)
            return;
        odometro(r, anterior->datahora, anterior->hodometro);
    }

    void fimDeTurno(const Registro& r)
    {
        if (r.idveiculo.isEmpty())
            return;
        const Turno* anterior = d_.turnoAnterior(r.idveiculo, r.datahora);
        if (!anterior) {
            constatar(QStringLiteral("Fim de Turno sem início de Turno associado"));
            return;
        }
        if (anterior->tipomapa != QLatin1String("IT")) {
            constatar(QStringLiteral("Fim de Turno sem Início de Turno associado"));
            return;
        }
        const int meuIt = d_.idit.value(r.idcoleta);
        if (meuIt != 0 && meuIt != anterior->idcoleta) {
            constatar(OrdemErrada);
            return;
        }
        if (d_.idft.value(anterior->idcoleta) == 0)
            ligarFt(anterior->idcoleta, r.idcoleta);
        if (meuIt == 0)
            ligarIt(r.idcoleta, anterior->idcoleta);

        // Not guarded: a reading that is not a number ends the whole run.
        const auto atual = inteiro(r.hodometro), inicio = inteiro(anterior->hodometro);
        if (!atual || !inicio)
            throw Erro(QStringLiteral("'%1' não é um valor inteiro válido").arg(!atual ? r.hodometro : anterior->hodometro));
        if (*atual < *inicio)
            odometro(r, anterior->datahora, anterior->hodometro);
    }

    void odometro(const Registro& r, const QDateTime& desde, const QString& ultimo)
    {
        if (const auto troca = d_.primeiraTroca(r.idveiculo, desde.date(), r.datahora.date()))
            constatar(TrocaHodometro.arg(troca->valoranterior).arg(troca->novovalor), false);
        else
            constatar(Diferente.arg(r.hodometro, ultimo));
    }

    void abastecimento(const Registro& r)
    {
        if (r.idcompartimento <= 0 || !d_.compartimentos.contains(r.idcompartimento))
            return;
        const qint64 capacidade = inteiro(d_.compartimentos.value(r.idcompartimento)).value_or(0);
        const auto quantidade = inteiro(r.quantidade);
        if (!quantidade)
            constatar(QStringLiteral("Valor informado na quantidade abastecida é inválida"));
        else if (capacidade > 0 && *quantidade > capacidade)
            constatar(QStringLiteral("Abastecimento superior ao limite de capacidade do compartimento"));
    }

    void referencias(const Registro& r)
    {
        if (r.codarg.trimmed().isEmpty() && r.tipocoleta == QLatin1String("IT"))
            constatar(QStringLiteral("Não foi informado objeto de custo. "));
        const bool temApontador = !r.idapontador.isEmpty();
        const bool apontadorExiste = temApontador && d_.apontadores.contains(chave(r.idapontador));
        if (apontadorExiste && r.idcoletor > 0
            && !d_.responsaveis.contains(QString::number(r.idcoletor) + QLatin1Char('|') + chave(r.idapontador)))
            constatar(QStringLiteral("Apontador informado não é responsável pelo coletor."));
        if (temApontador && !apontadorExiste)
            constatar(QStringLiteral("Não encontrado apontador. "));
        if (r.idtipomaterial > 0 && !d_.tiposMaterial.contains(r.idtipomaterial))
            constatar(QStringLiteral("Não encontrado tipo de material. "));
        if (r.idlocal > 0 && !d_.locais.contains(r.idlocal))
            constatar(QStringLiteral("Não encontrado local de operação %1").arg(r.idlocal));
        if (r.idoperacao > 0 && !d_.operacoes.contains(r.idoperacao))
            constatar(QStringLiteral("Não encontrado operação %1").arg(r.idoperacao));
        if (r.idtipoabastece > 0 && !d_.tiposAbastece.contains(r.idtipoabastece))
            constatar(QStringLiteral("Não encontrado tipo de abastecimento %1").arg(r.idtipoabastece));
        if (r.idcompartimento > 0 && !d_.compartimentos.contains(r.idcompartimento))
            constatar(QStringLiteral("Não encontrado compartimento %1").arg(r.idcompartimento));
        if (!r.idveiculo.isEmpty() && !d_.veiculos.contains(chave(r.idveiculo)))
            constatar(QStringLiteral("Não encontrado veículo. "));
    }

    Dados& d_;
    QList<Constatacao>* saida_ = nullptr;
    int idAtual_ = 0;
    bool marcado_ = false;
};

void executarEmLotes(Conexao& c, const QString& modelo, const QVariantList& ids, const QVariantList& prefixo = {})
{
    for (qsizetype i = 0; i < ids.size(); i += 1000) {
        const QVariantList parte = ids.mid(i, 1000);
        QSqlQuery q = c.preparar(modelo.arg(marcadores(parte.size())));
        c.executarPreparada(q, prefixo + parte);
    }
}

} // namespace

ResultadoConsistencia ConsistirRegistros(Conexao& conexao, const SessaoAtual& sessao, const QList<int>& idsEmOrdem)
{
    ResultadoConsistencia resultado;
    try {
        conexao.iniciarTransacao();
        Dados dados(conexao, sessao, idsEmOrdem);
        Verificacao verificacao(dados);
        QVariantList aprovados, reprovados, todos;
        for (int id : idsEmOrdem) {
            const auto it = dados.registros.constFind(id);
            if (it == dados.registros.constEnd())
                continue;
            todos.append(id);
            (verificacao.verificar(*it, resultado.constatacoes) ? reprovados : aprovados).append(id);
        }

        executarEmLotes(conexao, QStringLiteral("delete from tbconsistencia where idcoleta in (%1)"), todos);
        QList<QVariantList> linhas;
        for (const Constatacao& c : resultado.constatacoes) {
            linhas.append({c.idcoleta, c.texto});
            if (linhas.size() == 1000) {
                QVariantList valores;
                for (const QVariantList& l : linhas)
                    valores += l;
                QSqlQuery q = conexao.preparar(QStringLiteral("insert into tbconsistencia (idcoleta, consistencia) values ")
                                               + QStringList(linhas.size(), QStringLiteral("(?,?)")).join(QLatin1Char(',')));
                conexao.executarPreparada(q, valores);
                linhas.clear();
            }
        }
        if (!linhas.isEmpty()) {
            QVariantList valores;
            for (const QVariantList& l : linhas)
                valores += l;
            QSqlQuery q = conexao.preparar(QStringLiteral("insert into tbconsistencia (idcoleta, consistencia) values ")
                                           + QStringList(linhas.size(), QStringLiteral("(?,?)")).join(QLatin1Char(',')));
            conexao.executarPreparada(q, valores);
        }
        executarEmLotes(conexao, QStringLiteral("update tbcoleta set consistenciaok = ? where idcoleta in (%1)"), aprovados,
                        {QStringLiteral("S")});
        executarEmLotes(conexao, QStringLiteral("update tbcoleta set consistenciaok = ? where idcoleta in (%1)"), reprovados,
                        {QStringLiteral("N")});
        QSqlQuery it = conexao.preparar(QStringLiteral("update tbcoleta set idit = ? where idcoleta = ?"));
        for (auto l = verificacao.novosIdit.cbegin(); l != verificacao.novosIdit.cend(); ++l)
            conexao.executarPreparada(it, {l.value(), l.key()});
        QSqlQuery ft = conexao.preparar(QStringLiteral("update tbcoleta set idft = ? where idcoleta = ?"));
        for (auto l = verificacao.novosIdft.cbegin(); l != verificacao.novosIdft.cend(); ++l)
            conexao.executarPreparada(ft, {l.value(), l.key()});
        conexao.commit();
        resultado.registros = int(todos.size());
        resultado.reprovados = int(reprovados.size());
    } catch (const Erro& erro) {
        try {
            conexao.rollback();
        } catch (const Erro&) {
        }
        throw Erro(QStringLiteral("Não foi possível consistir. Motivo:\r") + erro.mensagem());
    }
    return resultado;
}

QList<int> registrosDoPeriodo(Conexao& conexao, const SessaoAtual& sessao, const QDate& de, const QDate& ate)
{
    QSqlQuery q = conexao.executar(
        conexao.dialeto().ajustarNolock(QStringLiteral(
            "select idcoleta from tbcoleta with (nolock) where idunidade = :pidunidade and (ignorado is null or ignorado <> 'S') "
            "and datahora >= :pde and datahora < :pate order by datahora, idcoleta")),
        {{QStringLiteral("pidunidade"), sessao.IdUnidade},
         {QStringLiteral("pde"), QDateTime(de, QTime(0, 0))},
         {QStringLiteral("pate"), QDateTime(ate.addDays(1), QTime(0, 0))}});
    QList<int> ids;
    while (q.next())
        ids.append(q.value(0).toInt());
    return ids;
}

} // namespace quarvo
