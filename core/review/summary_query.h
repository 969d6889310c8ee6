#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <array>
#include <optional>

namespace quarvo {

class Dialeto;

// The twelve value filters of the review screen, in the order of its filter
// area.
enum class DimensaoFiltro {
    Veiculo,
    Apontador,
    Motorista,
    Operacao,
    ObjetoDeCusto,
    Local,
    EquipamentoDeCarga,
    TipoDeAbastecimento,
    TipoDeMaterial,
    TipoDeOleo,
    Mapa,
    Compartimento
};
inline constexpr int QuantidadeDimensoes = 12;

struct DescricaoDimensao {
    QString rotulo; // "Motorista/Operador"
    QString tabela; // where the choices come from
    QString chave;
    QString textoMostrado;
    QStringList tipos; // tbapontador.tipo values offered; empty: no condition
    QString colunaResumo; // the summary column the keys are compared with
    QString nomeNoResumo; // " Motorista" in "Filtrando: …"
    bool chaveNumerica;
};
const DescricaoDimensao& descricaoDimensao(DimensaoFiltro dimensao);

// The keys chosen per dimension (none: no filter).
using FiltrosRevisao = std::array<QVariantList, QuantidadeDimensoes>;

// "Opções de exibição" of the period report.
enum class OpcaoExibicao { AExportar, ExportacoesReprovadas, RegistrosIgnorados, Todos };

// The single-value filters of the period report: numbers apply above 0,
// texts when not empty.
struct FiltrosPeriodo {
    int idcoletor = 0, idmapa = 0, idlocal = 0, idoperacao = 0, idtipoabastece = 0, idcompartimento = 0, idtipomaterial = 0;
    QString idapontador, codarg, idmotorista, idveiculo, idveiculocarga;
};

// Which records the review screen lists. Dates are days: a period runs from
// the first day's midnight up to, not including, the end day's midnight.
struct SelecaoResumo {
    enum class Forma { Importacao, Coleta, Periodo, Filtros };
    Forma forma = Forma::Importacao;
    int idMaximoAnterior = 0; // Importacao: only records above it
    int idMaximoGravado = -1; // Importacao: and up to it, when not negative
    int idColetor = 0; // Importacao: of this collector only, when above 0
    QDateTime datahoracoleta; // Coleta; Importacao: of this import only, when valid
    QDate primeiroDia, diaFinal; // Periodo and Filtros (diaFinal excluded)
    OpcaoExibicao opcao = OpcaoExibicao::AExportar;
    FiltrosPeriodo filtrosPeriodo;
    FiltrosRevisao filtros;
    // Above 0: within the selection, only this record and those whose shift
    // start it is (their rows show its reading): what a correction of it
    // can have changed.
    int registroCorrigido = 0;

    // The records above idMaximoAnterior; those an import stored.
    static SelecaoResumo daImportacao(int idMaximoAnterior);
    // Those an import stored and none of another that ran meanwhile: its
    // range of ids, collector and moment.
    static SelecaoResumo daImportacao(int idMaximoAnterior, int idMaximoGravado, int idColetor, const QDateTime& datahoracoleta);
    static SelecaoResumo daColeta(const QDateTime& datahoracoleta);
    static SelecaoResumo doPeriodo(const QDate& inicio, const QDate& fim, OpcaoExibicao opcao, const FiltrosPeriodo& filtros);
    static SelecaoResumo filtrada(const QDate& primeiroDia, const QDate& diaFinal, const FiltrosRevisao& filtros);
};

struct ConsultaResumo {
    QString sql;
    QVariantMap parametros;
};

// The columns the review list reads, in order: the record's own ones the
// screen and its exports show, then the derived ones.
const QStringList& colunasDoResumo();

// The review list's statement: one row per record with the names of what it
// references, its SAP status (a rejection wins over other staging rows of
// the same record), the shift start's reading and the count of findings,
// ordered by datahora. Every value is bound.
ConsultaResumo montarConsultaResumo(const SelecaoResumo& selecao, const Dialeto& dialeto, int idUnidade);

// The SAP status of a record over its staging rows of one table (an
// aggregate over statussap): "E" when any of them was rejected, else the
// highest status.
QString expressaoEstadoSap();

// The choices of one filter dimension in the session unit: key then shown
// text (the key alone when both are the same column), in text order.
ConsultaResumo consultaOpcoesDoFiltro(DimensaoFiltro dimensao, const Dialeto& dialeto, int idUnidade);

} // namespace quarvo
