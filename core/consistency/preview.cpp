/*
 * Builds the preview rows of one day in memory. The ids of the day are read first, then one const
 * Dados loads the reference tables, the records and their vehicles' shift history. Each record
 * passes the check of its own kind and then the shared reference checks, and both append to the
 * same list. A record left without a marking finding gets an OK row, so the rows of one record
 * stand together, in ascending id order.
 */
#include "core/consistency/preview.h"

#include "core/consistency/rules.h"
#include "core/db/connection.h"
#include "core/session.h"

namespace quarvo {

namespace {

using namespace consistencia;

QString nomeDoTipo(const QString& tipo)
{
    if (tipo == QLatin1String("IT"))
        return QStringLiteral("Início de turno");
    if (tipo == QLatin1String("FT"))
        return QStringLiteral("Fim de turno");
    if (tipo == QLatin1String("PR"))
        return QStringLiteral("Produção");
    if (tipo == QLatin1String("HM"))
        return QStringLiteral("Hora mecânica");
    if (tipo == QLatin1String("AB"))
        return QStringLiteral("Abastecimento");
    return QStringLiteral("Outros");
}

// The day is a half-open range: a record at 23:59:59 belongs to it, one at 00:00:00 of the next
// day does not.
QList<int> registrosDoDia(Conexao& conexao, const QDate& dia)
{
    QSqlQuery q = conexao.executar(
        conexao.dialeto().ajustarNolock(QStringLiteral("select idcoleta from tbcoleta with (nolock) where aprovado = 'N' "
                                                       "and datahora >= :pinicio and datahora < :pfim order by idcoleta")),
        {{QStringLiteral("pinicio"), QDateTime(dia, QTime(0, 0))}, {QStringLiteral("pfim"), QDateTime(dia.addDays(1), QTime(0, 0))}});
    QList<int> ids;
    while (q.next())
        ids.append(q.value(0).toInt());
    return ids;
}

} // namespace

QList<LinhaPrevia> PreverConsistencia(Conexao& conexao, const SessaoAtual& sessao, const QDate& dia)
{
    const QList<int> ids = registrosDoDia(conexao, dia);
    const Dados d(conexao, sessao, ids);
    QList<LinhaPrevia> linhas;
    for (int id : ids) {
        const Registro& r = d.registros[id];
        const QString tipo = d.tiposMapa.value(r.idmapa);
        const QString nome = nomeDoTipo(tipo);
        bool marcado = false;
        // A cost object finding is shown as a shift start whatever the record's map says, because
        // that rule tests tipocoleta and not the map's kind. A finding with marca false leaves
        // marcado alone, so a record with only a meter change also gets its OK row.
        const Constatar constatar = [&](const QString& texto, bool marca) {
            linhas.append({id, texto == ObjetoDeCusto ? nomeDoTipo(QStringLiteral("IT")) : nome, texto.left(100),
                           marca ? LinhaPrevia::Inconsistencia : LinhaPrevia::TrocaHodometro});
            marcado = marcado || marca;
        };

        if (tipo == QLatin1String("IT") && !r.idveiculo.isEmpty()) {
            continuidadeAposFim(d, r, constatar);
        } else if (tipo == QLatin1String("FT") && !r.idveiculo.isEmpty()) {
            // Asks for the last shift start, passing over other shift records, whereas the
            // recorded check takes the nearest one and reports it if it is no start.
            const Turno* inicio = d.turnoAnterior(r.idveiculo, r.datahora, QStringLiteral("IT"));
            if (!inicio) {
                constatar(QStringLiteral("Fim de turno sem lançamento de início de turno"), true);
            } else {
                // A reading that is not a number skips the comparison here. Start 1200 and end
                // 1150 give a finding; 1200 and 1200 give none.
                const auto atual = inteiro(r.hodometro), anterior = inteiro(inicio->hodometro);
                if (atual && anterior && *atual < *anterior)
                    constatar(QStringLiteral("Valor digitado no campo hodômetro é inferior ao ultimo valor informado. Atual: %1. Último: %2")
                                  .arg(r.hodometro, inicio->hodometro),
                              true);
            }
        } else if (tipo == QLatin1String("AB") && r.idcompartimento > 0 && d.compartimentos.contains(r.idcompartimento)) {
            // One row for the fuelling; the problem, if any, goes on that same row.
            linhas.append({id, nomeDoTipo(tipo), {}, LinhaPrevia::Nenhum});
            // An unreadable capacity counts as 0, which means no limit. With capacity 300, a
            // quantity of 300 passes and 301 is reported.
            const qint64 capacidade = inteiro(d.compartimentos.value(r.idcompartimento)).value_or(0);
            const auto quantidade = inteiro(r.quantidade);
            QString problema;
            if (!quantidade)
                problema = QStringLiteral("Valor informado na quantidade abastecida é inválida");
            else if (capacidade > 0 && *quantidade > capacidade)
                problema = QStringLiteral("Abastecimento superior ao limite de capacidade do compartimento");
            // This path bypasses constatar, so it must set marcado itself, or the OK row would
            // follow the problem.
            if (!problema.isEmpty()) {
                linhas.last().problema = problema;
                linhas.last().icone = LinhaPrevia::Inconsistencia;
                marcado = true;
            }
        }
        verificarReferencias(d, r, constatar);
        if (!marcado)
            linhas.append({id, nome, QStringLiteral("Consistencia OK"), LinhaPrevia::Ok});
    }
    return linhas;
}

} // namespace quarvo
