/*
 * Maps the numeric codes and collector flags of a map step to the texts shown to users. The list
 * position is the code, so its order must match OrigemDados.
 */
#include "core/parser/data_origin.h"

namespace quarvo {

const QStringList& nomesOrigemDados()
{
    static const QStringList nomes = {
        QStringLiteral("Valor"),
        QStringLiteral("Quantidade"),
        QStringLiteral("Hodometro"),
        QStringLiteral("Equipamento de carga"),
        QStringLiteral("Objeto de custo"),
        QStringLiteral("Operações"),
        QStringLiteral("Tipos de materiais"),
        QStringLiteral("Locais de operação"),
        QStringLiteral("Compartimentos"),
        QStringLiteral("Tipos de abastecimentos"),
        QStringLiteral("Veículos"),
        QStringLiteral("Apontador"),
        QStringLiteral("Operador"),
        QStringLiteral("Motorista"),
        QStringLiteral("Lubrificador"),
        QStringLiteral("Carreteiro"),
        QStringLiteral("Mecânico"),
        QStringLiteral("Tipo de óleo"),
        QStringLiteral("Ocorrência"),
    };
    return nomes;
}

QString nomeOrigemDados(int origemDados)
{
    // The lower bound guards against negative codes; 2 gives "Hodometro", while -1 and 19 give a
    // null text.
    return origemDados >= 0 && origemDados < nomesOrigemDados().size() ? nomesOrigemDados()[origemDados] : QString();
}

QString nomeOrigemColetor(const QString& origemColetor)
{
    // The match is exact, so an empty text or a lower-case f gives "Teclado".
    return origemColetor == QLatin1String("F") ? QStringLiteral("Ibutton") : QStringLiteral("Teclado");
}

} // namespace quarvo
