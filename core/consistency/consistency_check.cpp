#include "core/consistency/consistency_check.h"

#include "core/db/bulk_writer.h"
#include "core/db/connection.h"
#include "core/db/exclusive_run.h"
#include "core/db/mariadb_bulk.h"
#include "core/db/server_lock.h"
#include "core/db/temporary_table.h"
#include "core/db/transaction.h"
#include "core/errors.h"
#include "core/session.h"
#include "core/consistency/rules.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <future>
#include <memory>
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

// The verdicts and new links, each column in a pass of its own.
void gravarEmPassadas(Conexao& conexao, const QVariantList& aprovados, const QVariantList& reprovados, const QHash<int, int>& novosIdit,
                      const QHash<int, int>& novosIdft)
{
    conexao.executarEmPartes(QStringLiteral("update tbcoleta set consistenciaok = ? where idcoleta in (%1)"), aprovados, {QStringLiteral("S")});
    conexao.executarEmPartes(QStringLiteral("update tbcoleta set consistenciaok = ? where idcoleta in (%1)"), reprovados, {QStringLiteral("N")});
    QList<QVariantList> its, fts;
    for (auto l = novosIdit.cbegin(); l != novosIdit.cend(); ++l)
        its.append({l.value(), l.key()});
    for (auto l = novosIdft.cbegin(); l != novosIdft.cend(); ++l)
        fts.append({l.value(), l.key()});
    conexao.executarParaCadaLinha(QStringLiteral("update tbcoleta set idit = ? where idcoleta = ?"), its);
    conexao.executarParaCadaLinha(QStringLiteral("update tbcoleta set idft = ? where idcoleta = ?"), fts);
}

// What one row ends with: the verdict ('S', 'N', or 0 for a row of the
// history that only takes a link) and its link columns. A link of -1 is no
// value; for a history row, no value keeps what it holds.
struct ValoresFinais {
    char consistenciaok = 0;
    int idit = -1, idft = -1;
};

// The rows the run writes, with their final values, taken from the rules'
// data before it is freed.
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

// A value of the results' load text: the integer, or \N for none.
void acrescentarId(QByteArray& texto, int valor)
{
    if (valor < 0)
        texto += "\\N";
    else
        acrescentarInteiro(texto, valor);
}

// Every row written once: the results loaded locally into a temporary table
// and joined in one update of the final values (and one more for the few
// history rows that only take a link). False, having written nothing, where
// the server allows no local load or the account no temporary table.
bool gravarNumaPassada(Conexao& conexao, const QHash<int, ValoresFinais>& finais)
{
    TabelaTemporaria resultados(conexao, QStringLiteral("resultado_consistencia"),
                                QStringLiteral("(idcoleta int not null primary key, consistenciaok char(1) null, idit int null, idft int null)"),
                                finais.size());
    if (!resultados.criada())
        return false;
    QByteArray texto;
    texto.reserve(finais.size() * 24);
    for (auto r = finais.cbegin(); r != finais.cend(); ++r) {
        acrescentarInteiro(texto, r.key());
        texto += '\t';
        if (r->consistenciaok)
            texto += r->consistenciaok;
        else
            texto += "\\N";
        texto += '\t';
        acrescentarId(texto, r->idit);
        texto += '\t';
        acrescentarId(texto, r->idft);
        texto += '\n';
    }
    if (!resultados.carregar({QStringLiteral("idcoleta"), QStringLiteral("consistenciaok"), QStringLiteral("idit"), QStringLiteral("idft")}, texto,
                             finais.size()))
        return false;
    const QString juncao = QStringLiteral("update tbcoleta c join ") + resultados.nome() + QStringLiteral(" r on r.idcoleta = c.idcoleta ");
    conexao.executarDireto(juncao + QStringLiteral("set c.consistenciaok = r.consistenciaok, c.idit = r.idit, c.idft = r.idft "
                                                   "where r.consistenciaok is not null"));
    conexao.executarDireto(juncao + QStringLiteral("set c.idit = coalesce(r.idit, c.idit), c.idft = coalesce(r.idft, c.idft) "
                                                   "where r.consistenciaok is null"));
    return true;
}

// The findings as the local load's text where the server allows it, a part
// at a time; the batch writer sends what a load did not take.
void gravarAchados(Conexao& conexao, const QList<Constatacao>& constatacoes)
{
    const QString tabela = QStringLiteral("tbconsistencia");
    const QStringList colunas{QStringLiteral("idcoleta"), QStringLiteral("consistencia")};
    constexpr qsizetype PorCarga = 50000;
    qsizetype gravadas = 0;
    while (gravadas < constatacoes.size() && conexao.cargaLocalPossivel()) {
        const qsizetype fim = std::min(constatacoes.size(), gravadas + PorCarga);
        QByteArray texto;
        texto.reserve((fim - gravadas) * 64);
        for (qsizetype i = gravadas; i < fim; ++i) {
            acrescentarInteiro(texto, constatacoes[i].idcoleta);
            texto += '\t';
            acrescentarTexto(texto, constatacoes[i].texto);
            texto += '\n';
        }
        if (!conexao.carregarTexto(tabela, colunas, texto, fim - gravadas))
            break;
        gravadas = fim;
    }
    GravadorEmLotes achados(conexao, tabela, colunas);
    for (qsizetype i = gravadas; i < constatacoes.size(); ++i)
        achados.adicionar({constatacoes[i].idcoleta, constatacoes[i].texto});
    achados.concluir();
}

} // namespace

ResultadoConsistencia ConsistirRegistros(Conexao& conexao, const SessaoAtual& sessao, const QList<int>& idsEmOrdem,
                                         const Acompanhamento& daJanela)
{
    ResultadoConsistencia resultado;
    try {
        const ExecucaoExclusiva exclusiva(conexao, QStringLiteral("a consistência"));
        const Acompanhamento acompanhamento = exclusiva.envolver(daJanela);
        // Two checks of one unit at once would both write the findings of the records not yet checked.
        const TravaDoServidor trava(conexao, QStringLiteral("consistencia"), sessao.IdUnidade, EsperaPorOutroTrabalho,
                                    QStringLiteral("Outra consistência desta unidade está em andamento. Tente novamente quando ela terminar."));
        Transacao transacao(conexao);
        // The ids in a temporary table where the server allows it: the
        // records are then read, and their old findings deleted, in one
        // statement each instead of IN-lists of a thousand.
        TabelaTemporaria tabelaDeIds(conexao, QStringLiteral("ids_consistencia"), QStringLiteral("(idcoleta int not null primary key)"),
                                     idsEmOrdem.size());
        const bool idsNaTabela = tabelaDeIds.carregarIds(QStringLiteral("idcoleta"), idsEmOrdem);
        auto dados = std::make_unique<Dados>(conexao, sessao, idsEmOrdem, idsNaTabela ? tabelaDeIds.nome() : QString());
        QVariantList todos;
        QList<const Registro*> emOrdem;
        for (int id : idsEmOrdem)
            if (const auto r = dados->registros.constFind(id); r != dados->registros.cend()) {
                todos.append(id);
                emOrdem.append(&*r);
            }
        if (acompanhamento.total)
            acompanhamento.total(int(todos.size()));

        // Old findings go first; the new ones follow the check.
        if (idsNaTabela)
            conexao.executarDireto(QStringLiteral("delete a from tbconsistencia a join ") + tabelaDeIds.nome()
                                   + QStringLiteral(" i on i.idcoleta = a.idcoleta join tbcoleta c on c.idcoleta = a.idcoleta"));
        else
            conexao.executarEmPartes(QStringLiteral("delete from tbconsistencia where idcoleta in (%1)"), todos);
        QVariantList aprovados, reprovados;
        QHash<int, int> novosIdit, novosIdft;
        {
            Verificacao verificacao(*dados);
            for (qsizetype n = 0; n < todos.size(); ++n) {
                (verificacao.verificar(*emOrdem[n], resultado.constatacoes) ? reprovados : aprovados).append(todos[n]);
                if (acompanhamento.passo)
                    acompanhamento.passo();
            }
            novosIdit = std::move(verificacao.novosIdit);
            novosIdft = std::move(verificacao.novosIdft);
        }
        const QHash<int, ValoresFinais> finais =
            conexao.cargaLocalPossivel() ? valoresFinais(*dados, aprovados, reprovados, novosIdit, novosIdft) : QHash<int, ValoresFinais>();
        // Freeing what the rules read takes a while in a large run: a thread
        // of its own does it while the server takes the results.
        emOrdem.clear();
        auto liberacao = std::async(std::launch::async, [lidos = std::move(dados)]() mutable { lidos.reset(); });

        gravarAchados(conexao, resultado.constatacoes);
        if (!gravarNumaPassada(conexao, finais))
            gravarEmPassadas(conexao, aprovados, reprovados, novosIdit, novosIdft);
        transacao.confirmar();
        resultado.registros = int(todos.size());
        resultado.reprovados = int(reprovados.size());
    } catch (const Erro& erro) {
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
