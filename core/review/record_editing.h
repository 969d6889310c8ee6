#pragma once

#include "core/search/generic_search.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

namespace quarvo {

class Conexao;
struct SessaoAtual;

// A reference of a record chosen through the generic search: the record's
// column, how the search is asked, which returned value is shown and which is
// kept, and where the name of a stored value is looked up.
struct CampoPesquisado {
    QString rotulo; // "Apontador:"
    QString coluna; // the tbcoleta column that keeps the value
    bool inteiro; // integer column: an empty value is written as 0
    PedidoPesquisa pedido;
    int indiceMostrado; // of pedido.campos
    int indiceGuardado;
    QString tabela, chave, nome; // the name of a stored value: nome of tabela by chave in the unit
};
const QList<CampoPesquisado>& camposPesquisados();
bool referenciaInteira(const QString& coluna);

// The editable values of a record (the searched references, datahora,
// quantidade and hodometro), keyed by tbcoleta column.
using ValoresRegistro = QHash<QString, QVariant>;

struct RegistroColeta {
    int idcoleta = 0;
    ValoresRegistro valores;
    QHash<QString, QString> nomes; // shown text per searched column
    QString coletor; // descricao of the record's collector
    QString aprovado, statussap;
};

// Reads a record and the names of what it references in the session unit (a
// reference that is not found has an empty name). Erro when the record is gone.
RegistroColeta lerRegistroColeta(Conexao& conexao, const SessaoAtual& sessao, int idcoleta);

// A new record as the insert form starts it: today at 00:00, nothing chosen.
RegistroColeta novoRegistroColeta();

inline const QString MensagemFalhaGravacao = QStringLiteral("Não foi possível gravar os dados!");
inline const QString MensagemNadaPreenchido = QStringLiteral("Nenhum campo do apontamento foi preenchido: nada foi gravado.");

// Whether a new record's values hold nothing the user filled (the date and
// time come filled and do not count).
bool nadaPreenchido(const ValoresRegistro& editados);
// What of the map and the vehicle a new record lacks ("mapa", "veículo"):
// the window asks before it stores such a record.
QStringList faltasDoNovoRegistro(const ValoresRegistro& editados);

// Saves the edited values in one transaction: aprovado becomes "N"; empty
// integer references become 0; the map's type becomes tipocoleta when the map
// is set or changed; an insert belongs to the session unit, has no
// collector and datahoracoleta now. One row per changed column goes to
// tbcoletaalteracao with the signed-in login. Returns the record's idcoleta.
// Recusa when datahora is not a valid moment, a new record has nothing
// filled, or the record was exported meanwhile; ErroBanco rolls everything back.
int gravarRegistroColeta(Conexao& conexao, const SessaoAtual& sessao, const RegistroColeta& original, const ValoresRegistro& editados, bool insercao);

// Marks the record ignored (and says so in its history), committed.
void ignorarApontamento(Conexao& conexao, const SessaoAtual& sessao, int idcoleta);
inline const QString PerguntaIgnorar = QStringLiteral("Deseja realmente ignorar apontamento?");
inline const QString MensagemIgnorado = QStringLiteral("Apontamento ignorado!");

// The findings of the last check of a record.
QStringList constatacoesDoRegistro(Conexao& conexao, int idcoleta);

struct AlteracaoRegistro {
    QDateTime momento;
    QString login, coluna, anterior, novo;
};
// Who changed what in a record, oldest first.
QList<AlteracaoRegistro> historicoDoRegistro(Conexao& conexao, int idcoleta);

// An odometer or hour-meter change of a vehicle.
struct TrocaHodometro {
    QString idveiculo;
    QString dataTroca; // as typed, dd/mm/aaaa
    QString motivo;
    QString valorAnterior; // as typed
    QString valorAtual;
};

// The first field the change dialog refuses, with its message; none when
// everything holds.
struct RecusaTroca {
    enum class Campo { Nenhum, ValorAnterior, ValorAtual, Motivo };
    Campo campo = Campo::Nenhum;
    QString mensagem;
};
RecusaTroca validarTroca(const TrocaHodometro& troca);

inline const QString MensagemTrocaSemVeiculo = QStringLiteral("Escolha o veículo do apontamento antes de registrar a troca de hodômetro.");
inline const QString MensagemFalhaTroca = QStringLiteral("Falha na gravação dos dados! ");

// Stores the change at once, committed, with the signed-in login. Recusa
// when it does not validate or has no vehicle.
void registrarTrocaHodometro(Conexao& conexao, const SessaoAtual& sessao, const TrocaHodometro& troca);

} // namespace quarvo
