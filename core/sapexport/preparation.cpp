#include "core/sapexport/sap_export.h"

#include "core/db/connection.h"
#include "core/text/dates.h"
#include "core/errors.h"
#include "core/session.h"
#include "core/sapexport/unit_records.h"

#include <QSqlQuery>

#include <algorithm>

namespace quarvo {

namespace {

struct Candidato {
    int idcoleta = 0;
    int idmapa = 0;
    QString idveiculo;
    QDateTime datahora;
    QString quantidade;
    QString consistenciaok;
    QString idcompartimento;
};

QList<Candidato> lerCandidatos(Conexao& c, const SessaoAtual& sessao, const SelecaoExportacao& selecao)
{
    const QString inicio = QStringLiteral("select idcoleta, idmapa, idveiculo, %2, quantidade, consistenciaok, idcompartimento "
                                          "from tbcoleta %1 where aprovado = 'N' and (ignorado is null or ignorado <> 'S') ")
                               .arg(sessao.HintNolock, c.dialeto().dataHoraEmDigitos(QStringLiteral("datahora")));
    QList<Candidato> candidatos;
    auto ler = [&](QSqlQuery& q) {
        candidatos.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(), momentoDosDigitos(q.value(3)), q.value(4).toString(),
                           q.value(5).toString().trimmed(), q.value(6).toString()});
    };
    if (selecao.registros) {
        c.executarEmPartes(inicio + QStringLiteral("and idcoleta in (%1)"), QVariantList(selecao.registros->cbegin(), selecao.registros->cend()),
                           {}, ler);
    } else {
        const Dialeto& d = c.dialeto();
        const QString dia = d.diaComoTexto(QStringLiteral("datahora"));
        c.percorrer(inicio + QStringLiteral("and idunidade = :pidunidade and %1 >= :pinicio and %1 <= :pfim").arg(dia),
                    {{QStringLiteral("pidunidade"), sessao.IdUnidade},
                     {QStringLiteral("pinicio"), d.textoDia(selecao.inicio)},
                     {QStringLiteral("pfim"), d.textoDia(selecao.fim)}},
                    ler);
    }
    // The servers impose no order; the list reads best in time order.
    std::sort(candidatos.begin(), candidatos.end(), [](const Candidato& a, const Candidato& b) {
        return a.datahora != b.datahora ? a.datahora < b.datahora : a.idcoleta < b.idcoleta;
    });
    return candidatos;
}

// The row a candidate gets, if any.
std::optional<LinhaExportacao> avaliar(const Candidato& c, const QString& tipoMapa, const PermissoesExportacao& permissoes,
                                       const CadastrosDaUnidade& cadastros, const HistoricoVeiculos& historico)
{
    using L = LinhaExportacao;
    auto linha = [&](TipoExportacao tipo, L::Icone icone, const QString& status) {
        return L{c.idcoleta, tipo, icone, c.datahora.date(), status, false};
    };
    const QString* veiculo = cadastros.nomeVeiculo(c.idveiculo);
    if (tipoMapa == QLatin1String("FT")) {
        if (!permissoes.producao)
            return std::nullopt;
        if (!veiculo)
            return linha(TipoExportacao::Producao, L::ProducaoComFalha, naoEncontradoVeiculo(c.idveiculo));
        if (c.consistenciaok != QLatin1String("S"))
            return linha(TipoExportacao::Producao, L::ProducaoComFalha, QStringLiteral("Fim de turno sem início de turno lançado"));
        return linha(TipoExportacao::Producao, L::ProducaoPronta, *veiculo + QLatin1Char(' ') + c.quantidade);
    }
    if (tipoMapa == QLatin1String("HM")) {
        if (!permissoes.horaMecanica)
            return std::nullopt;
        if (!veiculo)
            return linha(TipoExportacao::HoraMecanica, L::HoraMecanicaComFalha, naoEncontradoVeiculo(c.idveiculo));
        if (trocaDesdeUltimoInicio(historico, c.idveiculo, c.datahora))
            return std::nullopt;
        return linha(TipoExportacao::HoraMecanica, L::HoraMecanicaPronta, *veiculo + QLatin1Char(' ') + c.quantidade);
    }
    if (tipoMapa == QLatin1String("AB")) {
        if (!permissoes.abastecimento)
            return std::nullopt;
        if (!veiculo)
            return linha(TipoExportacao::Abastecimento, L::AbastecimentoComFalha, naoEncontradoVeiculo(c.idveiculo));
        const auto compartimento = cadastros.compartimentos.constFind(c.idcompartimento.toLongLong());
        if (c.idcompartimento.isEmpty() || compartimento == cadastros.compartimentos.constEnd())
            return linha(TipoExportacao::Abastecimento, L::AbastecimentoComFalha, QStringLiteral("Não encontrado comparimento ") + c.idcompartimento);
        return linha(TipoExportacao::Abastecimento, L::AbastecimentoPronto, *veiculo + QLatin1Char('/') + *compartimento);
    }
    return std::nullopt;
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
    QSqlQuery q = conexao.executar(
        QStringLiteral("select exportaproducao, exportahoramecanica, exportaabastecimento from tbusuario %1 "
                       "where login = :plogin and idempresa = :pidempresa")
            .arg(sessao.HintNolock),
        {{QStringLiteral("plogin"), sessao.Login}, {QStringLiteral("pidempresa"), sessao.IdEmpresa}});
    PermissoesExportacao p;
    if (q.next()) {
        auto permite = [&](int coluna) { return q.value(coluna).toString().trimmed() == QLatin1String("S"); };
        p = {permite(0), permite(1), permite(2)};
    }
    return p;
}

QString Preparacao::mensagem() const
{
    return inconsistente ? QStringLiteral("Dados prontos para serem exportados, mas existem dados inconsistentes.")
                         : QStringLiteral("Dados prontos para serem exportados!");
}

Preparacao PrepararExportacao(Conexao& conexao, const SessaoAtual& sessao, const PermissoesExportacao& permissoes,
                              const SelecaoExportacao& selecao, const Acompanhamento& acompanhamento)
{
    Preparacao resultado;
    int atual = 0;
    try {
        const QList<Candidato> candidatos = lerCandidatos(conexao, sessao, selecao);
        if (acompanhamento.total)
            acompanhamento.total(int(candidatos.size()));
        const CadastrosDaUnidade cadastros(conexao, sessao);

        // Only mechanical hours consult the vehicles' shift history.
        HistoricoVeiculos historico;
        QSet<QString> veiculosHm;
        if (permissoes.horaMecanica)
            for (const Candidato& c : candidatos)
                if (cadastros.tiposMapa.value(c.idmapa) == QLatin1String("HM") && cadastros.nomeVeiculo(c.idveiculo))
                    veiculosHm.insert(c.idveiculo);
        historico.carregar(conexao, sessao.HintNolock, QVariantList(veiculosHm.cbegin(), veiculosHm.cend()));

        for (const Candidato& c : candidatos) {
            atual = c.idcoleta;
            const auto tipo = cadastros.tiposMapa.constFind(c.idmapa);
            if (tipo != cadastros.tiposMapa.constEnd())
                if (auto linha = avaliar(c, *tipo, permissoes, cadastros, historico)) {
                    resultado.inconsistente = resultado.inconsistente || linha->comFalha();
                    resultado.linhas.append(*linha);
                }
            if (acompanhamento.passo)
                acompanhamento.passo();
        }
    } catch (const Erro& erro) {
        resultado.erro = QStringLiteral("Não foi possível preparar a exportação para o SAP. \rId da coleta: %1\rMensagem do sistema: %2")
                             .arg(atual == 0 ? QString() : QString::number(atual), erro.mensagem());
    }
    for (LinhaExportacao& l : resultado.linhas)
        l.marcada = l.icone < 3;
    return resultado;
}

bool exportacaoPermitida(const QList<LinhaExportacao>& linhas, bool preparando)
{
    if (preparando || linhas.isEmpty())
        return false;
    return std::none_of(linhas.cbegin(), linhas.cend(), [](const LinhaExportacao& l) { return l.marcada && l.comFalha(); });
}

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
