#pragma once

// Reading a collection file into apontamentos: the format of the terminal's
// flat file and the master data its codes are resolved against, without a
// database (the import writes what this reads; the fuzzer feeds it noise).
#include "core/parser/line_reader.h"
#include "core/parser/master_data_cache.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <array>
#include <functional>
#include <utility>

namespace quarvo {

// The columns an import writes, in insert order.
const QStringList Colunas = {
    QStringLiteral("datahoracoleta"), QStringLiteral("idcoletor"),   QStringLiteral("idmapa"),          QStringLiteral("datahora"),
    QStringLiteral("tipocoleta"),     QStringLiteral("aprovado"),    QStringLiteral("codarg"),          QStringLiteral("valor"),
    QStringLiteral("quantidade"),     QStringLiteral("hodometro"),   QStringLiteral("idveiculocarga"),  QStringLiteral("idoperacao"),
    QStringLiteral("idtipomaterial"), QStringLiteral("idlocal"),     QStringLiteral("idcompartimento"), QStringLiteral("idtipoabastece"),
    QStringLiteral("idveiculo"),      QStringLiteral("idapontador"), QStringLiteral("idmotorista"),     QStringLiteral("idtipooleo"),
    QStringLiteral("idocorrencia"),   QStringLiteral("idunidade"),
};
enum Coluna : int {
    DataHoraColeta,
    IdColetor,
    IdMapa,
    DataHora,
    TipoColeta,
    Aprovado,
    Codarg,
    Valor,
    Quantidade,
    Hodometro,
    IdVeiculoCarga,
    IdOperacao,
    IdTipoMaterial,
    IdLocal,
    IdCompartimento,
    IdTipoAbastece,
    IdVeiculo,
    IdApontador,
    IdMotorista,
    IdTipoOleo,
    IdOcorrencia,
    IdUnidade,
    TotalColunas
};

using Linha = std::array<QVariant, TotalColunas>;

// Columns 'de' to 'ate' (1-based, inclusive) of a line.
QString campo(const QString& linha, int de, int ate);
// Whether column 20, the line's kind, holds tipo ('A' a header, 'F' a value
// read from an identifier); a shorter line holds none.
inline bool tipoDaLinha(const QString& linha, char16_t tipo)
{
    return linha.size() >= 20 && linha[19] == tipo;
}
// Moments go to the server as ISO text.
QString textoIso(const std::pair<QDate, QTime>& momento);
// The date and time TextoParaDataHora reads, without a time zone.
std::pair<QDate, QTime> lerDataHora(const QString& texto);

// Reads the apontamentos that follow the first line (already taken from
// leitor) and hands each to cadaApontamento; status receives the lines the
// window shows. Throws Erro on a value the format requires to be a number.
void lerApontamentos(LeitorDeLinhas& leitor, const QString& primeira, const CadastrosDaImportacao& cadastros,
                     const std::function<void(const QString&)>& status, int idColetor, int idUnidade, const QString& inicioIso,
                     const std::function<void(Linha&&)>& cadaApontamento);

} // namespace quarvo
