/*
 * Decides which records can be exported to SAP and gives each a list row with an icon, a status
 * text and a mark. PrepararExportacao loads the unit's registered data and the SAP field widths,
 * then lerCandidatos streams the records and avaliar turns each into a row or drops it. Mechanical
 * hours with a known vehicle are held back and evaluated in parts, because their rule needs the
 * vehicles' history. The rows are then put in time order and marked, after which
 * exportacaoPermitida and aplicarSelecao work on the list alone.
 */
#include "core/sapexport/sap_export.h"

#include "core/base/errors.h"
#include "core/base/text/dates.h"
#include "core/db/connection.h"
#include "core/db/exclusive_run.h"
#include "core/sapexport/unit_records.h"
#include "core/session.h"

#include <QSqlQuery>

#include <algorithm>
#include <functional>
#include <numeric>

namespace quarvo {

namespace {

// A record that may give a list row: its map is of a type the user may export.
struct Candidato {
    int idcoleta = 0;
    TipoExportacao tipo = TipoExportacao::Producao;
    // With the year first and the seconds last, comparing the numbers compares the times, so
    // sorting needs no conversion to QDateTime.
    qint64 momento = 0; // datahora as digits, yyyyMMddhhmmss
    bool consistente = false;
    // Borrowed, not owned: the name comes from the CadastrosDaUnidade that read it, which must
    // outlive the candidate.
    const QString* veiculo = nullptr; // its name in the unit; null when not registered there
    QString idveiculo;
    QString quantidade;
    QString idcompartimento;
    QString idtipoabastece;

    QDate data() const { return momentoDosDigitos(momento).date(); }
};

} // namespace
} // namespace quarvo

// Lets QList move candidates as raw memory when it grows. The macro has to stand outside the
// namespace, which is why it is closed and opened again around it, and ahead of the first QList of
// this type. It holds only while each member can be moved that way.
Q_DECLARE_TYPEINFO(quarvo::Candidato, Q_RELOCATABLE_TYPE);

namespace quarvo {
namespace {

// An empty result covers both a map type that isn't exported and one the user has no permission
// for; the caller skips the record in either case.
std::optional<TipoExportacao> tipoExportado(const QString& tipoMapa, const PermissoesExportacao& permissoes)
{
    if (tipoMapa == QLatin1String("FT") && permissoes.producao)
        return TipoExportacao::Producao;
    if (tipoMapa == QLatin1String("HM") && permissoes.horaMecanica)
        return TipoExportacao::HoraMecanica;
    if (tipoMapa == QLatin1String("AB") && permissoes.abastecimento)
        return TipoExportacao::Abastecimento;
    return std::nullopt;
}

// Hands each candidate of the selection to cada, in the order the server gives.
void lerCandidatos(Conexao& c, const SessaoAtual& sessao, const SelecaoExportacao& selecao, const CadastrosDaUnidade& cadastros,
                   const PermissoesExportacao& permissoes, const std::function<void(Candidato&&)>& cada)
{
    // The column order is fixed by the positions that ler reads below. The null test on ignorado
    // is needed because a comparison with null isn't true in SQL, and would drop records never
    // marked.
    const QString inicio = QStringLiteral("select idcoleta, idmapa, idveiculo, %2, quantidade, consistenciaok, idcompartimento, idtipoabastece "
                                          "from tbcoleta %1 where aprovado = 'N' and (ignorado is null or ignorado <> 'S') ")
                               .arg(sessao.HintNolock, c.dialeto().dataHoraEmDigitos(QStringLiteral("datahora")));
    auto ler = [&](const LinhaLida& l) {
        // A map code that isn't registered gives an empty type, which matches none of the three,
        // so such a record gets no row at all.
        const auto tipo = tipoExportado(cadastros.tiposMapa.value(int(l.inteiro(1))), permissoes);
        if (!tipo)
            return;
        // Only the values the type's rule reads are converted.
        Candidato novo;
        novo.idcoleta = int(l.inteiro(0));
        novo.tipo = *tipo;
        novo.momento = l.inteiro(3);
        novo.idveiculo = l.texto(2);
        novo.veiculo = cadastros.nomeVeiculo(novo.idveiculo);
        if (novo.tipo == TipoExportacao::Abastecimento) {
            novo.idcompartimento = l.texto(6);
            novo.idtipoabastece = l.nulo(7) ? QString() : l.texto(7);
        } else
            novo.quantidade = l.texto(4);
        // For the other two types consistente stays false, which has no effect because avaliar
        // tests it for production only.
        if (novo.tipo == TipoExportacao::Producao)
            novo.consistente = l.texto(5).trimmed() == QLatin1String("S");
        cada(std::move(novo));
    };
    // Chosen ids take the place of the unit and the period; the conditions on aprovado and
    // ignorado hold in both branches.
    if (selecao.registros) {
        // This %1 is appended after the arg call above, so it stays open for the reader to fill
        // with each part's ids. Joined earlier, it would have received the lock hint.
        c.lerLinhasEmPartes(inicio + QStringLiteral("and idcoleta in (%1)"), QVariantList(selecao.registros->cbegin(), selecao.registros->cend()), {},
                            ler);
    } else {
        // A range on datahora, which the unit's index serves.
        c.lerLinhas(inicio + QStringLiteral("and idunidade = ? and datahora >= ? and datahora < ?"),
                    {sessao.IdUnidade, QDateTime(selecao.inicio, QTime(0, 0)), QDateTime(selecao.fim.addDays(1), QTime(0, 0))}, ler);
    }
}

// The row a candidate gets, if any.
std::optional<LinhaExportacao> avaliar(const Candidato& c, const CadastrosDaUnidade& cadastros, const HistoricoVeiculos& historico,
                                       const LargurasDoSap& larguras)
{
    using L = LinhaExportacao;
    // The final false is the mark, which PrepararExportacao sets once all rows exist.
    auto linha = [&](L::Icone icone, const QString& status) { return L{c.idcoleta, c.tipo, icone, c.data(), status, false}; };
    // Dereferences the vehicle's name, so it may only be called after the test for null.
    const auto longoDemais = [&](const char* tipoMapa) {
        return valorMaiorQueOSap(larguras, QString::fromLatin1(tipoMapa), *c.veiculo, c.idtipoabastece);
    };
    // The checks stop at the first failure, so a row shows one reason even when several apply. The
    // missing vehicle comes first because the later checks and the status text need its name.
    switch (c.tipo) {
    case TipoExportacao::Producao:
        if (!c.veiculo)
            return linha(L::ProducaoComFalha, naoEncontradoVeiculo(c.idveiculo));
        if (const QString motivo = longoDemais("FT"); !motivo.isEmpty())
            return linha(L::ProducaoComFalha, motivo);
        if (!c.consistente)
            return linha(L::ProducaoComFalha, QStringLiteral("Fim de turno sem início de turno lançado"));
        return linha(L::ProducaoPronta, *c.veiculo + QLatin1Char(' ') + c.quantidade);
    case TipoExportacao::HoraMecanica:
        if (!c.veiculo)
            return linha(L::HoraMecanicaComFalha, naoEncontradoVeiculo(c.idveiculo));
        if (const QString motivo = longoDemais("HM"); !motivo.isEmpty())
            return linha(L::HoraMecanicaComFalha, motivo);
        // The one case without a row: the record is left out of the list instead of being shown as
        // a failure. The answer depends on historico covering this vehicle around this time.
        if (trocaDesdeUltimoInicio(historico, c.idveiculo, momentoDosDigitos(c.momento)))
            return std::nullopt;
        return linha(L::HoraMecanicaPronta, *c.veiculo + QLatin1Char(' ') + c.quantidade);
    case TipoExportacao::Abastecimento:
        break;
    }
    if (!c.veiculo)
        return linha(L::AbastecimentoComFalha, naoEncontradoVeiculo(c.idveiculo));
    const auto compartimento = cadastros.compartimentos.constFind(c.idcompartimento.toLongLong());
    // Empty text converts to 0, so it is tested separately; otherwise a compartment registered
    // under 0 could match a record that names none.
    if (c.idcompartimento.isEmpty() || compartimento == cadastros.compartimentos.constEnd())
        return linha(L::AbastecimentoComFalha, QStringLiteral("Não encontrado comparimento ") + c.idcompartimento);
    if (const QString motivo = longoDemais("AB"); !motivo.isEmpty())
        return linha(L::AbastecimentoComFalha, motivo);
    return linha(L::AbastecimentoPronto, *c.veiculo + QLatin1Char('/') + *compartimento);
}

// Mechanical hours evaluated per reading of the vehicles' history.
constexpr qsizetype HorasPorParte = 50000;

// Sorts the rows by time, then id, in place.
void emOrdemDeTempo(QList<LinhaExportacao>& linhas, const QList<qint64>& momentos)
{
    // Sorting indexes leaves both lists untouched while they are compared, since momentos[i]
    // belongs to linhas[i]. Only linhas is rearranged afterwards, so the two no longer correspond
    // when this returns.
    QList<qsizetype> ordem(linhas.size());
    std::iota(ordem.begin(), ordem.end(), 0);
    std::sort(ordem.begin(), ordem.end(), [&](qsizetype a, qsizetype b) {
        return momentos[a] != momentos[b] ? momentos[a] < momentos[b] : linhas[a].idcoleta < linhas[b].idcoleta;
    });
    // Place i takes row ordem[i]: each cycle of the permutation is followed once.
    for (qsizetype inicio = 0; inicio < ordem.size(); ++inicio) {
        if (ordem[inicio] == inicio)
            continue;
        // Takes the first row out to leave a free place, then fills each place from its source
        // until the cycle closes. With ordem 2, 0, 1, place 0 takes row 2, place 2 takes row 1,
        // and place 1 takes the row kept aside.
        LinhaExportacao primeira = std::move(linhas[inicio]);
        qsizetype lugar = inicio;
        while (ordem[lugar] != inicio) {
            const qsizetype origem = ordem[lugar];
            linhas[lugar] = std::move(linhas[origem]);
            // Marks the place as settled, so the outer loop skips it when it gets there; without
            // this the cycle would be followed again and undo the order.
            ordem[lugar] = lugar;
            lugar = origem;
        }
        linhas[lugar] = std::move(primeira);
        ordem[lugar] = lugar;
    }
}

} // namespace

QString nomeTipoExportacao(TipoExportacao tipo)
{
    switch (tipo) {
    case TipoExportacao::Producao:
        return QStringLiteral("Produção");
    case TipoExportacao::HoraMecanica:
        return QStringLiteral("Hora mecânica");
    case TipoExportacao::Abastecimento:
        break;
    }
    return QStringLiteral("Abastecimento");
}

PermissoesExportacao lerPermissoesExportacao(Conexao& conexao, const SessaoAtual& sessao)
{
    QSqlQuery q = conexao.executar(QStringLiteral("select exportaproducao, exportahoramecanica, exportaabastecimento from tbusuario %1 "
                                                  "where login = :plogin and idempresa = :pidempresa")
                                       .arg(sessao.HintNolock),
                                   {{QStringLiteral("plogin"), sessao.Login}, {QStringLiteral("pidempresa"), sessao.IdEmpresa}});
    PermissoesExportacao p;
    if (q.next()) {
        // Trimmed so that blanks padding the column don't hide the "S"; anything else, null
        // included, refuses the permission.
        auto permite = [&](int coluna) { return q.value(coluna).toString().trimmed() == QLatin1String("S"); };
        // Filled by position, so the order of the selected columns must match that of the fields.
        p = {permite(0), permite(1), permite(2)};
    }
    return p;
}

QString Preparacao::mensagem() const
{
    if (linhas.isEmpty())
        return MensagemSemDados;
    return inconsistente ? QStringLiteral("Dados prontos para serem exportados, mas existem dados inconsistentes.")
                         : QStringLiteral("Dados prontos para serem exportados!");
}

// An Erro doesn't leave this function: its text goes to resultado.erro, and the rows made before
// it stay in the result in the order they were made. The caller must look at erro before using the
// list.
Preparacao PrepararExportacao(Conexao& conexao, const SessaoAtual& sessao, const PermissoesExportacao& permissoes, const SelecaoExportacao& selecao,
                              const Acompanhamento& daJanela)
{
    Preparacao resultado;
    int atual = 0;
    try {
        // Declared inside the try block, so the exclusive run ends before the error text is built
        // and the rows are marked.
        const ExecucaoExclusiva exclusiva(conexao, QStringLiteral("a preparação da exportação"));
        const Acompanhamento acompanhamento = exclusiva.envolver(daJanela);
        const CadastrosDaUnidade cadastros(conexao, sessao);
        const LargurasDoSap larguras(conexao);

        // Rows are made as the candidates arrive, each with its time kept
        // for the order; only mechanical hours, whose rule consults the
        // vehicles' shift history, wait until that is read.
        QList<qint64> momentos;
        QList<Candidato> horasMecanicas;
        // Passed for rows that never reach the history rule, so no history is read for them.
        const HistoricoVeiculos semHistorico;
        // An error names the record only while that record is evaluated.
        const auto avaliarCandidato = [&](const Candidato& c, const HistoricoVeiculos& historico) {
            atual = c.idcoleta;
            // The row and its time are appended together; emOrdemDeTempo relies on both lists
            // having the same length and order.
            if (auto linha = avaliar(c, cadastros, historico, larguras)) {
                resultado.inconsistente = resultado.inconsistente || linha->comFalha();
                resultado.linhas.append(std::move(*linha));
                momentos.append(c.momento);
            }
            atual = 0;
        };
        qsizetype avaliados = 0;
        lerCandidatos(conexao, sessao, selecao, cadastros, permissoes, [&](Candidato&& c) {
            // Without a vehicle the evaluation fails before the history is consulted, so that
            // record is settled at once with the other types.
            if (c.tipo == TipoExportacao::HoraMecanica && c.veiculo) {
                horasMecanicas.append(std::move(c));
                return;
            }
            avaliarCandidato(c, semHistorico);
            ++avaliados;
        });
        // The total is known only when the reading ends. The steps of the records already
        // evaluated are then reported together, and the held ones step as they are done, so the
        // steps add up to the total.
        if (acompanhamento.total)
            acompanhamento.total(int(avaliados + horasMecanicas.size()));
        if (acompanhamento.passo)
            for (qsizetype n = 0; n < avaliados; ++n)
                acompanhamento.passo();

        // In time order, a part at a time, each with the history around it only.
        std::sort(horasMecanicas.begin(), horasMecanicas.end(), [](const Candidato& a, const Candidato& b) { return a.momento < b.momento; });
        // Sorting by time first keeps each part within one stretch of time, which limits the
        // history it loads. For 120000 hours there are three parts, the last with 20000.
        for (qsizetype inicio = 0; inicio < horasMecanicas.size(); inicio += HorasPorParte) {
            const qsizetype fim = std::min(horasMecanicas.size(), inicio + HorasPorParte);
            MomentosDosVeiculos veiculos;
            // Records, per vehicle, the moments this part asks about, from which carregar works
            // out what to read.
            for (qsizetype i = inicio; i < fim; ++i)
                veiculos[horasMecanicas[i].idveiculo].incluir(momentoDosDigitos(horasMecanicas[i].momento));
            HistoricoVeiculos historico;
            historico.carregar(conexao, sessao.HintNolock, veiculos);
            for (qsizetype i = inicio; i < fim; ++i) {
                avaliarCandidato(horasMecanicas[i], historico);
                if (acompanhamento.passo)
                    acompanhamento.passo();
            }
        }
        // The rows already hold what they need, so the candidates' memory is given back before the
        // final sort.
        horasMecanicas = {};
        // The servers impose no order; the list reads best in time order.
        emOrdemDeTempo(resultado.linhas, momentos);
    } catch (const Erro& erro) {
        // The id is left blank when the error came outside the evaluation of a record, such as
        // while reading registered data or history.
        resultado.erro = QStringLiteral("Não foi possível preparar a exportação para o SAP. \rId da coleta: %1\rMensagem do sistema: %2")
                             .arg(atual == 0 ? QString() : QString::number(atual), erro.mensagem());
    }
    // Also runs after an error, over the rows made until then. The test uses the numeric value of
    // the icon, so reordering the Icone enumerators changes which rows start marked.
    for (LinhaExportacao& l : resultado.linhas)
        l.marcada = l.icone < 3;
    return resultado;
}

bool exportacaoPermitida(const QList<LinhaExportacao>& linhas, bool preparando)
{
    if (preparando || linhas.isEmpty())
        return false;
    // Only a row both marked and failing blocks the export; unmarking it is enough to allow it. A
    // list with nothing marked also passes.
    return std::none_of(linhas.cbegin(), linhas.cend(), [](const LinhaExportacao& l) { return l.marcada && l.comFalha(); });
}

// Without a type the command applies to every row. Failing rows can be marked too, and
// exportacaoPermitida then refuses the export.
void aplicarSelecao(QList<LinhaExportacao>& linhas, ComandoSelecao comando, std::optional<TipoExportacao> tipo)
{
    for (LinhaExportacao& l : linhas) {
        if (tipo && l.tipo != *tipo)
            continue;
        switch (comando) {
        case ComandoSelecao::SelecionarTodos:
            l.marcada = true;
            break;
        case ComandoSelecao::DesmarcarTodos:
            l.marcada = false;
            break;
        case ComandoSelecao::InverterSelecao:
            l.marcada = !l.marcada;
            break;
        }
    }
}

} // namespace quarvo
