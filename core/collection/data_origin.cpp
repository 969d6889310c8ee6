/*
 * Turns numeric and letter codes into Portuguese display names, keeping no state between calls.
 */
#include "core/collection/data_origin.h"

#include <iterator>

namespace quarvo {

QString nomeOrigemDados(int origemDados)
{
    // The position is the code: 0 gives "Valor" and 18 "Ocorrência", so inserting a name shifts
    // the ones after it.
    static const char* const nomes[] = {
        "Valor", "Quantidade", "Hodometro", "Equipamento de carga", "Objeto de custo", "Operações",
        "Tipos de materiais", "Locais de operação", "Compartimentos", "Tipos de abastecimentos", "Veículos",
        "Apontador", "Operador", "Motorista", "Lubrificador", "Carreteiro", "Mecânico", "Tipo de óleo", "Ocorrência",
    };
    if (origemDados < 0 || origemDados >= int(std::size(nomes)))
        return {};
    return QString::fromUtf8(nomes[origemDados]);
}

QString nomeOrigemColetor(const QString& origemColetor)
{
    // Anything but exactly "F", even "f" or an empty text, gives "Teclado".
    return origemColetor == QLatin1String("F") ? QStringLiteral("Ibutton") : QStringLiteral("Teclado");
}

} // namespace quarvo
