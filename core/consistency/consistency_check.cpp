#include "core/consistency/consistency_check.h"

#include "core/base/errors.h"
#include "core/consistency/check_results.h"
#include "core/consistency/rules.h"
#include "core/db/connection.h"
#include "core/db/exclusive_run.h"
#include "core/db/server_lock.h"
#include "core/db/temporary_table.h"
#include "core/db/transaction.h"
#include "core/session.h"

#include <QHash>
#include <QSqlQuery>

#include <algorithm>
#include <future>
#include <optional>

namespace quarvo {

namespace {

using namespace consistencia;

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
        verificarReferencias(d_, r, constatador());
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

        continuidadeAposFim(d_, r, constatador());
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
        const qint64 atual = inteiroObrigatorio(r.hodometro), inicio = inteiroObrigatorio(anterior->hodometro);
        if (atual < inicio)
            odometro(d_, r, anterior->datahora, anterior->hodometro, constatador());
    }

    Constatar constatador()
    {
        return [this](const QString& texto, bool marca) { constatar(texto, marca); };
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

    Dados& d_;
    QList<Constatacao>* saida_ = nullptr;
    int idAtual_ = 0;
    bool marcado_ = false;
};

// The rows a part writes, with their final values, taken from the part's
// data of the rules.
QHash<int, ValoresFinais> valoresFinais(const Dados& d, const QVariantList& aprovados, const QVariantList& reprovados,
                                        const QHash<int, int>& novosIdit, const QHash<int, int>& novosIdft)
{
    QHash<int, ValoresFinais> finais;
    finais.reserve(aprovados.size() + reprovados.size());
    const auto verificado = [&](const QVariant& valor, char veredito) {
        const int id = valor.toInt();
        const int it = d.idit.value(id), ft = d.idft.value(id);
        finais.insert(id, {veredito, it != 0 || d.iditZero.contains(id) ? it : -1, ft != 0 || d.idftZero.contains(id) ? ft : -1});
    };
    for (const QVariant& id : aprovados)
        verificado(id, 'S');
    for (const QVariant& id : reprovados)
        verificado(id, 'N');
    // Links may reach records outside the checked ones (a shift start of the
    // history): their verdict stays, and a checked row has its links already.
    for (auto l = novosIdit.cbegin(); l != novosIdit.cend(); ++l)
        if (ValoresFinais& f = finais[l.key()]; f.consistenciaok == 0)
            f.idit = l.value();
    for (auto l = novosIdft.cbegin(); l != novosIdft.cend(); ++l)
        if (ValoresFinais& f = finais[l.key()]; f.consistenciaok == 0)
            f.idft = l.value();
    return finais;
}

// The links a run has set, carried from part to part: a later part reads
// rows (its records, their history) whose links the server does not have
// until the run ends.
struct VinculosDaExecucao {
    QHash<int, int> idit, idft;

    void acrescentar(const QHash<int, int>& novosIdit, const QHash<int, int>& novosIdft)
    {
        idit.insert(novosIdit);
        idft.insert(novosIdft);
    }
    void aplicar(Dados& d) const
    {
        for (auto [de, para] : {std::pair{&idit, &d.idit}, std::pair{&idft, &d.idft}})
            for (auto l = para->begin(); l != para->end(); ++l)
                if (const auto v = de->constFind(l.key()); v != de->cend())
                    l.value() = *v;
    }
};

// Whether a record is listed more than once.
bool temRepeticao(QList<int> ids)
{
    std::sort(ids.begin(), ids.end());
    return std::adjacent_find(ids.cbegin(), ids.cend()) != ids.cend();
}

// Records per part of a run: a part's records, history and findings take
// some tens of megabytes, and a part this size costs the server no more
// statements than a few days of records would.
constexpr qsizetype RegistrosPorParte = 50000;

// What the parts of one run share.
struct Execucao {
    VinculosDaExecucao& vinculos;
    ValoresAdiados& adiados;
    const AoConstatar& aoConstatar;
    ResultadoConsistencia& resultado;
};

// A part checked: what it writes.
struct ParteVerificada {
    QList<Constatacao> constatacoes;
    QVariantList aprovados, reprovados;
    QHash<int, int> novosIdit, novosIdft;
    QHash<int, ValoresFinais> finais;
};

// Reads one part's records and their history into dados, with the links
// the run has set so far.
void lerParte(Conexao& conexao, Dados& dados, const VinculosDaExecucao& vinculos, const QList<int>& parte)
{
    // The ids in a temporary table where the server allows it: the records
    // are then read in one statement instead of IN-lists of a thousand.
    TabelaTemporaria tabelaDeIds(conexao, QStringLiteral("ids_parte"), QStringLiteral("(idcoleta int not null primary key)"), parte.size());
    const bool idsNaTabela = tabelaDeIds.carregarIds(QStringLiteral("idcoleta"), parte);
    dados.lerRegistros(conexao, parte, idsNaTabela ? QStringLiteral("select idcoleta from ") + tabelaDeIds.nome() : QString());
    vinculos.aplicar(dados);
}

// Checks one part's records in order; touches neither the connection nor
// anything of the run but dados.
ParteVerificada verificarParte(Dados& dados, const QList<int>& parte)
{
    ParteVerificada p;
    Verificacao verificacao(dados);
    for (const int id : parte)
        if (const auto r = dados.registros.constFind(id); r != dados.registros.cend())
            (verificacao.verificar(*r, p.constatacoes) ? p.reprovados : p.aprovados).append(id);
    p.novosIdit = std::move(verificacao.novosIdit);
    p.novosIdft = std::move(verificacao.novosIdft);
    p.finais = valoresFinais(dados, p.aprovados, p.reprovados, p.novosIdit, p.novosIdft);
    return p;
}

// Writes one checked part: its findings now, its verdicts and links through
// the run's deferred writer (or now, where that declines).
void gravarParte(Conexao& conexao, const Execucao& execucao, const ParteVerificada& p)
{
    gravarAchados(conexao, p.constatacoes);
    if (!execucao.adiados.adicionar(p.finais))
        gravarEmPassadas(conexao, p.aprovados, p.reprovados, p.novosIdit, p.novosIdft);
    if (execucao.aoConstatar)
        for (const Constatacao& c : p.constatacoes)
            execucao.aoConstatar(c);
    ResultadoConsistencia& resultado = execucao.resultado;
    resultado.registros += int(p.aprovados.size() + p.reprovados.size());
    resultado.reprovados += int(p.reprovados.size());
    resultado.constatacoes += p.constatacoes.size();
}

} // namespace

ResultadoConsistencia ConsistirEmPartes(Conexao& conexao, const SessaoAtual& sessao, const QList<int>& idsEmOrdem, qsizetype registrosPorParte,
                                        const Acompanhamento& daJanela, const AoConstatar& aoConstatar)
{
    ResultadoConsistencia resultado;
    try {
        const ExecucaoExclusiva exclusiva(conexao, QStringLiteral("a consistência"));
        const Acompanhamento acompanhamento = exclusiva.envolver(daJanela);
        // Two checks of one unit at once would both write the findings of the records not yet checked.
        const TravaDoServidor trava(conexao, QStringLiteral("consistencia"), sessao.IdUnidade, EsperaPorOutroTrabalho,
                                    QStringLiteral("Outra consistência desta unidade está em andamento. Tente novamente quando ela terminar."));
        Transacao transacao(conexao);
        const QList<int>& ids = idsEmOrdem;
        if (acompanhamento.total)
            acompanhamento.total(int(ids.size()));
        Dados dados(conexao, sessao);
        // Old findings go first, in one statement where the server takes
        // the ids in a temporary table; the new ones follow the check.
        {
            TabelaTemporaria tabelaDeIds(conexao, QStringLiteral("ids_consistencia"), QStringLiteral("(idcoleta int not null primary key)"),
                                         ids.size());
            if (tabelaDeIds.carregarIds(QStringLiteral("idcoleta"), ids))
                conexao.executarDireto(QStringLiteral("delete a from tbconsistencia a join ") + tabelaDeIds.nome()
                                       + QStringLiteral(" i on i.idcoleta = a.idcoleta join tbcoleta c on c.idcoleta = a.idcoleta"));
            else
                conexao.executarEmPartes(QStringLiteral("delete from tbconsistencia where idcoleta in (%1)"), QVariantList(ids.cbegin(), ids.cend()));
        }
        VinculosDaExecucao vinculos;
        ValoresAdiados adiados(conexao, ids.size());
        const Execucao execucao{vinculos, adiados, aoConstatar, resultado};
        // A record listed twice is checked twice and its verdict written
        // once, which only a run in one part can do.
        const qsizetype porParte = temRepeticao(ids) ? ids.size() : std::max<qsizetype>(1, registrosPorParte);
        // Each part is checked on a thread of its own while the connection
        // writes the part before it.
        std::optional<ParteVerificada> anterior;
        for (qsizetype inicio = 0; inicio < ids.size(); inicio += porParte) {
            const QList<int> parte = ids.mid(inicio, porParte);
            lerParte(conexao, dados, vinculos, parte);
            auto verificacao = std::async(std::launch::async, [&dados, &parte] { return verificarParte(dados, parte); });
            if (anterior)
                gravarParte(conexao, execucao, *anterior);
            anterior = verificacao.get();
            vinculos.acrescentar(anterior->novosIdit, anterior->novosIdft);
            if (acompanhamento.passo)
                for (qsizetype n = 0; n < parte.size(); ++n)
                    acompanhamento.passo();
        }
        if (anterior)
            gravarParte(conexao, execucao, *anterior);
        adiados.aplicar();
        transacao.confirmar();
    } catch (const Erro& erro) {
        throw Erro(QStringLiteral("Não foi possível consistir. Motivo:\r") + erro.mensagem());
    }
    return resultado;
}

ResultadoConsistencia ConsistirRegistros(Conexao& conexao, const SessaoAtual& sessao, const QList<int>& idsEmOrdem,
                                         const Acompanhamento& acompanhamento, const AoConstatar& aoConstatar)
{
    return ConsistirEmPartes(conexao, sessao, idsEmOrdem, RegistrosPorParte, acompanhamento, aoConstatar);
}

QList<int> registrosDoPeriodo(Conexao& conexao, const SessaoAtual& sessao, const QDate& de, const QDate& ate)
{
    QSqlQuery q =
        conexao.executar(conexao.dialeto().ajustarNolock(QStringLiteral(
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
