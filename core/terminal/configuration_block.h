#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace quarvo {

class Conexao;

// The configuration a terminal holds: 20 maps of 10 prompts, 9 bytes each
// (where the value comes from, then the 8-character prompt), map-major.
inline constexpr int MapasNoBloco = 20;
inline constexpr int ItensPorMapa = 10;
inline constexpr int BytesPorItem = 9;
inline constexpr int TamanhoBloco = MapasNoBloco * ItensPorMapa * BytesPorItem;
// "PRG", the block with "######" after every 64th byte, "$", the checksum.
inline constexpr int TamanhoQuadroPrg = 3 + TamanhoBloco + (TamanhoBloco - 1) / 64 * 6 + 1 + 2;

struct ItemConfiguracao {
    int idmapa = 0;
    int ordem = 0;
    QString origemcoletor;
    QString mensagem;
};

struct BlocoConfiguracao {
    QByteArray bytes;
    QStringList avisos; // maps or prompts that do not fit the terminal, named
};

// A text as the terminal shows it: one byte per character, accents dropped,
// anything beyond printable ASCII a space, padded or cut to the width.
QByteArray textoDoTerminal(const QString& texto, int largura);

// Places each item at its map number and order (the first one of the list
// for a slot); empty slots are "0" and 8 spaces. Items of maps above 20 or
// orders above 10 are left out and named in the warnings.
BlocoConfiguracao montarBloco(const QList<ItemConfiguracao>& itens);
QByteArray blocoEmBranco();

// The sum of the block's bytes, modulo 65536.
quint16 somaDoBloco(const QByteArray& bloco);
QByteArray quadroPrg(const QByteArray& bloco);

// The block of a map group as the collector window sends it. Refuses (Recusa)
// a collector without a group and a group without prompts.
BlocoConfiguracao MontarConfiguracao(Conexao& conexao, const QVariant& idgrupomapa);

} // namespace quarvo
