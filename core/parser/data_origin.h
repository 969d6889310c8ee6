#pragma once

#include <QString>
#include <QStringList>

namespace quarvo {

// What a map step collects (tbmapaaponta.origemdados): the column its value
// is stored in and how it is resolved on import.
enum class OrigemDados {
    Valor = 0,
    Quantidade = 1,
    Hodometro = 2,
    VeiculoDeCarga = 3,
    DiagramaDeRede = 4,
    Operacao = 5,
    TipoDeMaterial = 6,
    LocalDeOperacao = 7,
    Compartimento = 8,
    TipoDeAbastecimento = 9,
    Veiculo = 10,
    Apontador = 11,
    Operador = 12,
    Motorista = 13,
    Lubrificador = 14,
    Carreteiro = 15,
    Mecanico = 16,
    TipoDeOleo = 17,
    Ocorrencia = 18,
};

// The names users know the data origins by (map windows and reports), in
// code order; an unknown code gives the empty text.
const QStringList& nomesOrigemDados();
QString nomeOrigemDados(int origemDados);

// How the terminal takes a step's value: "F" from an iButton, anything else
// from the keypad.
QString nomeOrigemColetor(const QString& origemColetor);

} // namespace quarvo
