#include "core/sapexport/sap_export.h"

#include "core/base/errors.h"
#include "core/base/text/dates.h"
#include "core/base/text/numbers.h"
#include "core/db/bulk_writer.h"
#include "core/db/connection.h"
#include "core/db/exclusive_run.h"
#include "core/db/mariadb_bulk.h"
#include "core/db/server_lock.h"
#include "core/db/temporary_table.h"
#include "core/db/transaction.h"
#include "core/sapexport/unit_records.h"
#include "core/session.h"

#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <memory>

namespace quarvo {

namespace {

enum class Tabela { Producao, Mecanica, Combustivel };

const struct {
    const char* nome;
    QStringList colunas;
} Tabelas[] = {
    {"tbhproducao",
     {QStringLiteral("idequipamento"), QStringLiteral("dtapontamento"), QStringLiteral("posicao"), QStringLiteral("valorKMhora"),
      QStringLiteral("diagrama"), QStringLiteral("statusaprovado"), QStringLiteral("statusSap"), QStringLiteral("usuario"),
      QStringLiteral("idapontamento")}},
    {"tbhmecanica",
     {QStringLiteral("idcentro"), QStringLiteral("dtapontamento"), QStringLiteral("idequipamento"), QStringLiteral("horaapurada"),
      QStringLiteral("statusaprovado"), QStringLiteral("statussap"), QStringLiteral("usuario"), QStringLiteral("idapontamento")}},
    {"tbccombustivel",
     {QStringLiteral("idequipamento"), QStringLiteral("dtapontamento"), QStringLiteral("iddeposito"), QStringLiteral("compartimento"),
      QStringLiteral("valorabastecido"), QStringLiteral("tipooperacao"), QStringLiteral("diagrama"), QStringLiteral("statusaprovado"),
      QStringLiteral("statussap"), QStringLiteral("tipooleo"), QStringLiteral("usuario"), QStringLiteral("idapontamento")}},
};

const char* nomeTabela(Tabela t)
{
    return Tabelas[int(t)].nome;
}

// A record as the export re-reads it.
struct Registro {
    int idcoleta = 0;
    int idmapa = 0;
    QString idveiculo;
    QDateTime datahora;
    QString hodometro;
    QString quantidade;
    int idit = 0;
    QString idcompartimento;
    int idoperacao = 0;
    int idcoletor = 0;
    int idtipooleo = 0;
    QString idtipoabastece; // "" when none
};

// One staging row to write, or a guarded block that already failed.
struct Escrita {
    qsizetype linha = 0;
    int idcoleta = 0;
    Tabela tabela = Tabela::Producao;
    QVariantList valores;
    QString falha; // "Falha ao inserir ..." of a guarded block; empty for production, which is not guarded
    QString erroAntecipado; // the guarded block's error found before anything is written
};

// statusaprovado and the SAP status of every new staging row.
const QString Aprovado = QStringLiteral("S");
const QString NaoEnviado = QStringLiteral("N");

const QString FalhaMecanica = QStringLiteral("Falha ao inserir hora mecânica. Mensagem: ");
const QString FalhaAbastecimento = QStringLiteral("Falha ao inserir abastecimento. Mensagem: ");

// A value for a NOT NULL text column: never null. Both a NULL read from the
// server and a null text carried in a variant count as missing.
QString texto(const QVariant& v)
{
    const QString s = v.isNull() ? QString() : v.toString();
    return s.isNull() ? QString(QLatin1String("")) : s;
}

// A reading as a number; 0 when it is not one.
double leitura(const QString& hodometro)
{
    bool ok = false;
    QString texto = hodometro.trimmed();
    if (texto.contains(QLatin1Char(',')))
        texto.replace(QLatin1Char(','), QLatin1Char('.'));
    const double n = texto.toDouble(&ok);
    return ok && std::isfinite(n) ? n : 0;
}

QString momento(const QDateTime& t)
{
    if (const auto texto = textoDoMomento(t.date(), t.time(), u' '))
        return *texto;
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Everything the export consults: the unit's registers, read once for the
// run, and the records of one part of it with what they look up.
struct Leitura {
    Leitura(Conexao& c, const SessaoAtual& sessao) : cadastros(c, sessao), larguras(c), unidade_(sessao.IdUnidade), hint_(sessao.HintNolock)
    {
        const QVariantMap unidade{{QStringLiteral("pidunidade"), sessao.IdUnidade}};
        c.percorrer(QStringLiteral("select idoperacao, fator from tboperacao %1 where idunidade = :pidunidade").arg(hint_), unidade,
                    [&](QSqlQuery& q) { fatores.insert(q.value(0).toInt(), q.value(1)); });
        c.percorrer(QStringLiteral("select idcoletor, iddeposito from tbcoletor %1 where idunidade = :pidunidade").arg(hint_), unidade,
                    [&](QSqlQuery& q) { depositos.insert(q.value(0).toInt(), q.value(1)); });
        c.percorrer(QStringLiteral("select idtipooleo, codigosap from tbtipooleo %1 where idunidade = :pidunidade").arg(hint_), unidade,
                    [&](QSqlQuery& q) { oleos.insert(q.value(0).toInt(), q.value(1).toString()); });
        c.percorrer(QStringLiteral("select idcentro from tbunidade %1 where idunidade = :pidunidade").arg(hint_), unidade,
                    [&](QSqlQuery& q) { idcentro = q.value(0); });
        for (const Tabela t : {Tabela::Producao, Tabela::Mecanica, Tabela::Combustivel})
            larguraUsuario[int(t)] = larguraDaColuna(c, nomeTabela(t), "usuario");
    }

    // Replaces the records with the given ones, still pending, with the
    // shift starts they link to and their vehicles' history. With
    // tabelaDeIds, the ids are read from that (temporary) table in one statement.
    void lerParte(Conexao& c, const QList<int>& ids, const QString& tabelaDeIds)
    {
        registros.clear();
        turnosIniciados.clear();
        historico = {};
        const QString& hint = hint_;
        const QString pendentes = QStringLiteral("select idcoleta, idmapa, idveiculo, %3, hodometro, quantidade, idit, idcompartimento, "
                                                 "idoperacao, idcoletor, idtipooleo, idtipoabastece from tbcoleta %1 "
                                                 "where aprovado = 'N' and idunidade = %4 and idcoleta in (%2)");
        const QString dataHora = c.dialeto().dataHoraEmDigitos(QStringLiteral("datahora"));
        const auto lerRegistro = [&](const LinhaLida& l) {
            const auto n = [&](int coluna) { return int(l.inteiro(coluna)); };
            registros.insert(n(0),
                             {n(0), n(1), l.texto(2), momentoDosDigitos(l.inteiro(3)), l.texto(4), l.texto(5), n(6), l.texto(7), n(8), n(9), n(10),
                              l.nulo(11) ? QString(QLatin1String("")) : l.texto(11)});
        };
        registros.reserve(ids.size());
        if (tabelaDeIds.isEmpty())
            c.lerLinhasEmPartes(pendentes.arg(hint, QStringLiteral("%1"), dataHora, QStringLiteral("?")), QVariantList(ids.cbegin(), ids.cend()),
                                {unidade_}, lerRegistro);
        else
            c.lerLinhas(pendentes.arg(hint, QStringLiteral("select idcoleta from ") + tabelaDeIds, dataHora, QStringLiteral("?")), {unidade_},
                        lerRegistro);

        QVariantList inicios;
        MomentosDosVeiculos veiculos;
        for (const Registro& r : std::as_const(registros)) {
            const QString tipo = cadastros.tiposMapa.value(r.idmapa);
            if (tipo == QLatin1String("FT") && r.idit != 0)
                inicios.append(r.idit);
            else if ((tipo == QLatin1String("HM") || tipo == QLatin1String("AB")) && cadastros.nomeVeiculo(r.idveiculo))
                veiculos[r.idveiculo].incluir(r.datahora);
        }
        const auto lerInicio = [&](const LinhaLida& l) {
            turnosIniciados.insert(int(l.inteiro(0)), {l.texto(1), l.nulo(2) ? QString(QLatin1String("")) : l.texto(2)});
        };
        if (tabelaDeIds.isEmpty())
            c.lerLinhasEmPartes(
                QStringLiteral("select idcoleta, hodometro, codarg from tbcoleta %1 where idcoleta in (%2)").arg(hint, QStringLiteral("%1")), inicios,
                {}, lerInicio);
        else // the shift starts any listed record links to; only those of shift ends are looked up
            c.lerLinhas(QStringLiteral("select i.idcoleta, i.hodometro, i.codarg from %1 t join tbcoleta f on f.idcoleta = t.idcoleta "
                                       "join tbcoleta i on i.idcoleta = f.idit")
                            .arg(tabelaDeIds),
                        {}, lerInicio);
        historico.carregar(c, hint, veiculos);
    }

    CadastrosDaUnidade cadastros;
    LargurasDoSap larguras;
    QHash<int, QVariant> fatores, depositos;
    QHash<int, QString> oleos;
    QVariant idcentro;
    int larguraUsuario[3] = {-1, -1, -1};

    QHash<int, Registro> registros;
    QHash<int, std::pair<QString, QVariant>> turnosIniciados; // idcoleta -> hodometro, codarg
    HistoricoVeiculos historico;

private:
    int unidade_ = 0;
    QString hint_;
};

// Checked rows per part of a run: a part's records, history and planned
// staging rows take a few tens of megabytes.
constexpr qsizetype LinhasPorParte = 25000;

class Exportacao {
public:
    Exportacao(Conexao& c, const SessaoAtual& sessao, QList<LinhaExportacao>& linhas, qsizetype linhasPorParte)
        : c_(c), sessao_(sessao), linhas_(linhas), linhasPorParte_(std::max<qsizetype>(1, linhasPorParte))
    {}

    ResultadoExportacao executar(const Acompanhamento& daJanela)
    {
        QList<qsizetype> marcadas;
        for (qsizetype i = 0; i < linhas_.size(); ++i)
            if (linhas_[i].marcada)
                marcadas.append(i);
        atual_ = marcadas.isEmpty() ? 0 : linhas_[marcadas.first()].idcoleta;
        try {
            const ExecucaoExclusiva exclusiva(c_, QStringLiteral("a exportação para o SAP"));
            const Acompanhamento acompanhamento = exclusiva.envolver(daJanela);
            // Two exports of one unit at once would both stage the pending records.
            TravaDoServidor trava(c_, QStringLiteral("exportacao-sap"), sessao_.IdUnidade, EsperaPorOutroTrabalho,
                                  QStringLiteral("Outra exportação para o SAP desta unidade está em andamento. "
                                                 "Tente novamente quando ela terminar."),
                                  [&acompanhamento] {
                                      if (acompanhamento.aguardando)
                                          acompanhamento.aguardando(MensagemAguardandoExportacao);
                                  });
            Transacao transacao(c_);
            Leitura dados(c_, sessao_);
            if (acompanhamento.total)
                acompanhamento.total(int(marcadas.size()));
            // A part written before a refusal marks its rows "OK"; the redo
            // starts from the statuses the rows came with.
            QStringList statusAntes;
            statusAntes.reserve(marcadas.size());
            for (const qsizetype i : std::as_const(marcadas))
                statusAntes.append(linhas_[i].status);
            // The planned rows are written together, a part at a time, and
            // the records marked once at the end. When the server refuses
            // any, the whole run is redone row by row, as the rules are
            // written, to learn which rows fail and why.
            if (!percorrerPartes(dados, marcadas, acompanhamento, true) || !marcarEnviados()) {
                transacao.desfazerERecomecar();
                trava.retomarAposDesfazer();
                aprovados_.clear();
                falha_ = false;
                for (qsizetype n = 0; n < marcadas.size(); ++n)
                    linhas_[marcadas[n]].status = statusAntes[n];
                percorrerPartes(dados, marcadas, {}, false);
            }
            if (falha_)
                return {ResultadoExportacao::ComFalhas,
                        QStringLiteral("Exportação não foi concluída, pois existem apontamentos com falha. Favor verificar."), 0};
            transacao.confirmar();
            return {ResultadoExportacao::Concluida, QStringLiteral("Exportação concluída sem erros!"), int(aprovados_.size())};
        } catch (const Erro& erro) {
            return {ResultadoExportacao::Interrompida,
                    QStringLiteral("Não foi possível concluir a exportação para o SAP. \rId da coleta: %1\rMensagem do sistema: %2")
                        .arg(atual_ == 0 ? QString() : QString::number(atual_), erro.mensagem()),
                    0};
        }
    }

private:
    std::unique_ptr<GravadorEmLotes> gravador(Tabela t)
    {
        return std::make_unique<GravadorEmLotes>(c_, QString::fromLatin1(nomeTabela(t)), Tabelas[int(t)].colunas);
    }

    void falhar(qsizetype linha, const QString& status)
    {
        linhas_[linha].status = status;
        falha_ = true;
    }

    QString usuario(const Leitura& d, Tabela t) const
    {
        const int largura = d.larguraUsuario[int(t)];
        return largura > 0 ? sessao_.Login.left(largura) : sessao_.Login;
    }

    // Reads, plans and writes the checked rows a part at a time: together
    // (false when the server refused something) or row by row.
    bool percorrerPartes(Leitura& dados, const QList<qsizetype>& marcadas, const Acompanhamento& acompanhamento, bool juntas)
    {
        for (qsizetype inicio = 0; inicio < marcadas.size(); inicio += linhasPorParte_) {
            const QList<qsizetype> parte = marcadas.mid(inicio, linhasPorParte_);
            QList<int> ids;
            ids.reserve(parte.size());
            for (const qsizetype i : parte)
                ids.append(linhas_[i].idcoleta);
            {
                // The ids in a temporary table where the server allows it: the
                // records are then read in one statement instead of IN-lists.
                TabelaTemporaria tabelaDeIds(c_, QStringLiteral("ids_exportacao"), QStringLiteral("(idcoleta int not null primary key)"), ids.size());
                const bool idsNaTabela = tabelaDeIds.carregarIds(QStringLiteral("idcoleta"), ids);
                dados.lerParte(c_, ids, idsNaTabela ? tabelaDeIds.nome() : QString());
            }
            escritas_.clear();
            for (const qsizetype i : parte) {
                atual_ = linhas_[i].idcoleta;
                planejar(dados, i);
                if (acompanhamento.passo)
                    acompanhamento.passo();
            }
            if (!juntas)
                gravarPorLinha();
            else if (!enviarPlanejadas())
                return false;
        }
        escritas_.clear();
        return true;
    }

    // Decides what one checked row writes, or the status it fails with.
    void planejar(const Leitura& d, qsizetype i)
    {
        const auto it = d.registros.constFind(linhas_[i].idcoleta);
        if (it == d.registros.constEnd())
            return; // no longer pending: passed over
        const Registro& r = *it;
        const QString tipo = d.cadastros.tiposMapa.value(r.idmapa);
        const QString* veiculo = d.cadastros.nomeVeiculo(r.idveiculo);
        const bool conhecido = tipo == QLatin1String("FT") || tipo == QLatin1String("HM") || tipo == QLatin1String("AB");
        if (!conhecido)
            return;
        if (!veiculo) {
            falhar(i, naoEncontradoVeiculo(r.idveiculo));
            return;
        }
        // Prepared before the register changed: refused here rather than by the server, for the whole run.
        if (const QString motivo = valorMaiorQueOSap(d.larguras, tipo, *veiculo, r.idtipoabastece); !motivo.isEmpty()) {
            falhar(i, motivo);
            return;
        }
        Escrita e;
        e.linha = i;
        e.idcoleta = r.idcoleta;
        if (tipo == QLatin1String("FT")) {
            const auto inicio = d.turnosIniciados.constFind(r.idit);
            const bool temInicio = r.idit != 0 && inicio != d.turnosIniciados.constEnd();
            e.tabela = Tabela::Producao;
            e.valores = {texto(*veiculo),
                         momento(r.datahora),
                         temInicio ? leitura(inicio->first) : 0.0,
                         leitura(r.hodometro),
                         temInicio ? texto(inicio->second) : QString(QLatin1String("")),
                         Aprovado,
                         NaoEnviado,
                         usuario(d, Tabela::Producao),
                         r.idcoleta};
        } else if (tipo == QLatin1String("HM")) {
            if (trocaDesdeUltimoInicio(d.historico, r.idveiculo, r.datahora))
                return;
            const Turno* fim = d.historico.proximoTurno(r.idveiculo, r.datahora, QStringLiteral("FT"));
            const double horas = horaApurada(r.datahora, fim ? std::optional(fim->datahora) : std::nullopt);
            e.tabela = Tabela::Mecanica;
            e.falha = FalhaMecanica;
            e.valores = {d.idcentro.isNull() ? QVariant(QString(QLatin1String(""))) : d.idcentro,
                         momento(r.datahora),
                         texto(*veiculo),
                         QString::number(horas, 'f', 2),
                         Aprovado,
                         NaoEnviado,
                         usuario(d, Tabela::Mecanica),
                         r.idcoleta};
        } else {
            const auto compartimento = d.cadastros.compartimentos.constFind(r.idcompartimento.toLongLong());
            if (r.idcompartimento.isEmpty() || compartimento == d.cadastros.compartimentos.constEnd()) {
                falhar(i, QStringLiteral("Não encontrado compartimento ") + r.idcompartimento);
                return;
            }
            e.tabela = Tabela::Combustivel;
            e.falha = FalhaAbastecimento;
            qint64 quantidade = 0;
            try {
                quantidade = inteiroObrigatorio(r.quantidade);
            } catch (const Erro& erro) {
                e.erroAntecipado = erro.mensagem();
            }
            const QVariant fatorLido = d.fatores.value(r.idoperacao);
            const qint64 fator = fatorLido.toLongLong() == 0 ? 1 : fatorLido.toLongLong();
            const Turno* inicio = d.historico.turnoAnterior(r.idveiculo, r.datahora, QStringLiteral("IT"));
            const auto oleo = d.oleos.constFind(r.idtipooleo);
            e.valores = {texto(*veiculo),
                         momento(r.datahora),
                         d.depositos.value(r.idcoletor),
                         texto(*compartimento),
                         QString::number(double(quantidade) / double(fator), 'g', 17),
                         r.idtipoabastece,
                         inicio && !inicio->codarg.isNull() ? QVariant(inicio->codarg) : QVariant(),
                         Aprovado,
                         NaoEnviado,
                         oleo == d.oleos.constEnd() ? QString(QLatin1String("")) : texto(*oleo),
                         usuario(d, Tabela::Combustivel),
                         r.idcoleta};
        }
        if (!e.erroAntecipado.isEmpty())
            falhar(i, e.falha + e.erroAntecipado);
        escritas_.append(e);
    }

    // Writes every planned row: each record's earlier staging rows in its
    // table deleted, then the new rows. False when the server refused something.
    bool enviarPlanejadas()
    {
        try {
            apagarAnteriores();
            for (const Escrita& e : std::as_const(escritas_))
                if (e.erroAntecipado.isEmpty()) {
                    gravadores_[int(e.tabela)]->adicionar(e.valores);
                    aprovados_.append(e.idcoleta);
                }
            for (auto& gravador : gravadores_)
                gravador->concluir();
            for (const Escrita& e : std::as_const(escritas_))
                if (e.erroAntecipado.isEmpty())
                    linhas_[e.linha].status = QStringLiteral("OK");
            return true;
        } catch (const ErroBanco&) {
            return false;
        }
    }

    // Through a temporary table and one join per table where the server
    // allows it, in IN-lists otherwise.
    void apagarAnteriores()
    {
        QList<int> porTabela[3];
        for (const Escrita& e : std::as_const(escritas_))
            porTabela[int(e.tabela)].append(e.idcoleta);
        QByteArray texto;
        qsizetype linhas = 0;
        for (int t = 0; t < 3; ++t) {
            std::sort(porTabela[t].begin(), porTabela[t].end());
            porTabela[t].erase(std::unique(porTabela[t].begin(), porTabela[t].end()), porTabela[t].end());
            for (const int id : std::as_const(porTabela[t])) {
                acrescentarInteiro(texto, t);
                texto += '\t';
                acrescentarInteiro(texto, id);
                texto += '\n';
            }
            linhas += porTabela[t].size();
        }
        TabelaTemporaria apagar(c_, QStringLiteral("apagar_staging"),
                                QStringLiteral("(tabela int not null, idcoleta int not null, primary key (tabela, idcoleta))"), linhas);
        const bool naTabela = apagar.carregar({QStringLiteral("tabela"), QStringLiteral("idcoleta")}, texto, linhas);
        for (const Tabela t : {Tabela::Producao, Tabela::Mecanica, Tabela::Combustivel}) {
            const QString tabela = QString::fromLatin1(nomeTabela(t));
            if (naTabela)
                c_.executarDireto(QStringLiteral("delete s from %1 s join %2 a on a.idcoleta = s.idapontamento where a.tabela = %3")
                                      .arg(tabela, apagar.nome())
                                      .arg(int(t)));
            else
                c_.executarEmPartes(QStringLiteral("delete from %1 where idapontamento in (%2)").arg(tabela, QStringLiteral("%1")),
                                    QVariantList(porTabela[int(t)].cbegin(), porTabela[int(t)].cend()));
        }
    }

    // Marks the records whose rows were written, once at the end:
    // through a temporary id table and one update where the server allows
    // it, in IN-lists otherwise. False when the server refused something.
    bool marcarEnviados()
    {
        try {
            TabelaTemporaria exportados(c_, QStringLiteral("exportados_sap"), QStringLiteral("(idcoleta int not null primary key)"),
                                        aprovados_.size());
            if (exportados.carregarIds(QStringLiteral("idcoleta"), aprovados_))
                marcarExportados(c_.executar(QStringLiteral("update tbcoleta c join %1 e on e.idcoleta = c.idcoleta set c.aprovado = 'S' "
                                                            "where c.aprovado = 'N'")
                                                 .arg(exportados.nome()))
                                     .numRowsAffected(),
                                 aprovados_.size());
            else
                marcarExportados(c_.executarEmPartes(QStringLiteral("update tbcoleta set aprovado = 'S' where idcoleta in (%1) and aprovado = 'N'"),
                                                     QVariantList(aprovados_.cbegin(), aprovados_.cend())),
                                 aprovados_.size());
            return true;
        } catch (const ErroBanco&) {
            return false;
        }
    }

    // Marking is conditional: a record another program exported meanwhile
    // is not marked again, and the run, whose staging rows would double
    // that program's, rolls back whole.
    static void marcarExportados(qsizetype marcados, qsizetype esperados)
    {
        if (marcados != esperados)
            throw Erro(MensagemExportadoPorOutro);
    }

    void gravarPorLinha()
    {
        for (const Escrita& e : std::as_const(escritas_)) {
            atual_ = e.idcoleta;
            const QString tabela = QString::fromLatin1(nomeTabela(e.tabela));
            c_.executar(QStringLiteral("delete from %1 where idapontamento = :pid").arg(tabela), {{QStringLiteral("pid"), e.idcoleta}});
            if (!e.erroAntecipado.isEmpty())
                continue;
            auto gravar = [&] {
                QSqlQuery q = c_.preparar(comandoInsercao(QString::fromLatin1(nomeTabela(e.tabela)), Tabelas[int(e.tabela)].colunas, 1));
                c_.executarPreparada(q, e.valores);
                marcarExportados(c_.executar(QStringLiteral("update tbcoleta set aprovado = 'S' where idcoleta = :pid and aprovado = 'N'"),
                                             {{QStringLiteral("pid"), e.idcoleta}})
                                     .numRowsAffected(),
                                 1);
                linhas_[e.linha].status = QStringLiteral("OK");
                aprovados_.append(e.idcoleta);
            };
            if (e.falha.isEmpty()) {
                gravar(); // production is not guarded: its error ends the run
                continue;
            }
            try {
                gravar();
            } catch (const Erro& erro) {
                falhar(e.linha, e.falha + erro.mensagem());
            }
        }
    }

    Conexao& c_;
    const SessaoAtual& sessao_;
    QList<LinhaExportacao>& linhas_;
    const qsizetype linhasPorParte_;
    QList<Escrita> escritas_;
    std::unique_ptr<GravadorEmLotes> gravadores_[3] = {gravador(Tabela::Producao), gravador(Tabela::Mecanica), gravador(Tabela::Combustivel)};
    QList<int> aprovados_;
    int atual_ = 0;
    bool falha_ = false;
};

} // namespace

double horaApurada(const QDateTime& registro, const std::optional<QDateTime>& fimDeTurno)
{
    // Wall-clock difference, as the terminals record it: no time-zone shifts.
    auto relogio = [](const QDateTime& t) { return QDateTime(t.date(), t.time(), Qt::UTC); };
    qint64 segundos = fimDeTurno ? relogio(registro).secsTo(relogio(*fimDeTurno)) : 0;
    if (segundos < 0)
        segundos = 0;
    const qint64 minutos = segundos / 60; // seconds are dropped
    const double horas = double(minutos / 60) + double(minutos % 60) / 60.0;
    // Two decimals. Minutes are sixtieths, so no value lies near a tie and
    // this is the number the two-decimal text of horas would read back as.
    return std::round(horas * 100) / 100;
}

ResultadoExportacao ExportarEmPartes(Conexao& conexao, const SessaoAtual& sessao, QList<LinhaExportacao>& linhas, qsizetype linhasPorParte,
                                     const Acompanhamento& acompanhamento)
{
    return Exportacao(conexao, sessao, linhas, linhasPorParte).executar(acompanhamento);
}

ResultadoExportacao ExportarParaSap(Conexao& conexao, const SessaoAtual& sessao, QList<LinhaExportacao>& linhas, const Acompanhamento& acompanhamento)
{
    return ExportarEmPartes(conexao, sessao, linhas, LinhasPorParte, acompanhamento);
}

} // namespace quarvo
