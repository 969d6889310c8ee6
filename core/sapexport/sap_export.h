#pragma once

#include "core/progress.h"

// Preparation and export of collected records into the SAP staging tables
// tbhproducao (shift ends), tbhmecanica (mechanical hours) and
// tbccombustivel (fuellings).
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace quarvo {

class Conexao;
struct SessaoAtual;

// The types the signed-in user may export ("S" in tbusuario).
struct PermissoesExportacao {
    bool producao = false;
    bool horaMecanica = false;
    bool abastecimento = false;
};

PermissoesExportacao lerPermissoesExportacao(Conexao& conexao, const SessaoAtual& sessao);

// What a preparation looks at: the session unit's records of a range of
// days, or the records handed over by the review screen.
struct SelecaoExportacao {
    QDate inicio, fim; // both inclusive
    std::optional<QList<int>> registros;
};

enum class TipoExportacao { Producao, HoraMecanica, Abastecimento };

// "Produção", "Hora mecânica", "Abastecimento".
QString nomeTipoExportacao(TipoExportacao tipo);

// One row of "Resumo da exportação".
struct LinhaExportacao {
    enum Icone {
        AbastecimentoPronto = 0,
        HoraMecanicaPronta = 1,
        ProducaoPronta = 2,
        AbastecimentoComFalha = 3,
        HoraMecanicaComFalha = 4,
        ProducaoComFalha = 5,
    };
    int idcoleta = 0;
    TipoExportacao tipo = TipoExportacao::Producao;
    int icone = 0;
    QDate data;
    QString status;
    bool marcada = false;

    bool comFalha() const { return icone >= 3 && icone <= 6; }
};

struct Preparacao {
    QList<LinhaExportacao> linhas;
    bool inconsistente = false; // some row failed
    QString erro; // the preparation stopped: the message to show

    // The closing information of a preparation that did not stop.
    QString mensagem() const;
};

// Lists the candidate records with their status; ready rows come checked,
// failed ones unchecked. Reads in a few queries and writes nothing.
Preparacao PrepararExportacao(Conexao& conexao, const SessaoAtual& sessao, const PermissoesExportacao& permissoes, const SelecaoExportacao& selecao,
                              const Acompanhamento& acompanhamento = {});

// Whether "Exportar" may be pressed: not while preparing nor with an empty
// list, and never with a failed row checked.
bool exportacaoPermitida(const QList<LinhaExportacao>& linhas, bool preparando);

// The selection commands of the list, on every row (tipo empty) or on one type's rows.
enum class ComandoSelecao { SelecionarTodos, DesmarcarTodos, InverterSelecao };
void aplicarSelecao(QList<LinhaExportacao>& linhas, ComandoSelecao comando, std::optional<TipoExportacao> tipo = std::nullopt);

// An empty list, from the review or from a period without records.
inline const QString MensagemSemDados = QStringLiteral("Não é possível exportar, pois não existem dados!");
inline const QString MensagemAguardandoExportacao = QStringLiteral("Aguardando o fim de outra exportação para o SAP desta unidade...");
inline const QString MensagemExportadoPorOutro =
    QStringLiteral("Outro programa exportou parte destes apontamentos ao mesmo tempo. Nada foi exportado; prepare os dados novamente.");

struct ResultadoExportacao {
    enum Desfecho { Concluida, ComFalhas, Interrompida };
    Desfecho desfecho = Concluida;
    QString mensagem;
    int exportados = 0; // records marked as exported by a concluded run
};

// Writes the staging rows of the checked rows in one transaction and marks
// their records as exported; every row that is acted on gets its status.
// A failed row rolls the whole run back (ComFalhas); any other error rolls
// back and reports the record being processed (Interrompida).
// The checked rows are read, planned and written a part at a time, so the
// memory a run takes is that of one part.
ResultadoExportacao ExportarParaSap(Conexao& conexao, const SessaoAtual& sessao, QList<LinhaExportacao>& linhas,
                                    const Acompanhamento& acompanhamento = {});

// The same with parts of the given number of checked rows.
ResultadoExportacao ExportarEmPartes(Conexao& conexao, const SessaoAtual& sessao, QList<LinhaExportacao>& linhas, qsizetype linhasPorParte,
                                     const Acompanhamento& acompanhamento = {});

// The hours from a mechanical-hours record to the vehicle's next shift end
// (0 without one, or when it lies before): whole minutes, rounded to two
// decimals.
double horaApurada(const QDateTime& registro, const std::optional<QDateTime>& fimDeTurno);

} // namespace quarvo
