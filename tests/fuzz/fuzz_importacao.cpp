// The collection file reader fed with arbitrary bytes over in-memory maps
// of every data origin: a garbled file must end in rows or in the import's
// error (which rolls the import back), never in a crash or undefined
// behaviour.
#include "core/base/errors.h"
#include "core/parser/data_origin.h"
#include "core/parser/import_parser.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

namespace {

const quarvo::CadastrosDaImportacao& cadastros()
{
    static const quarvo::CadastrosDaImportacao c = [] {
        quarvo::CadastrosDaImportacao m;
        QList<quarvo::ItemMapa> todos;
        for (int origem = 0; origem <= 20; ++origem)
            todos.append({origem + 1, origem});
        m.definirMapa(1, QStringLiteral("IT"), todos);
        m.definirMapa(2, QStringLiteral("FT"), {{1, 10}, {2, 2}});
        m.definirMapa(3, QStringLiteral("AB"), {});
        return m;
    }();
    return c;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho)
{
    QByteArray bytes(reinterpret_cast<const char*>(dados), qsizetype(tamanho));
    QBuffer arquivo(&bytes);
    arquivo.open(QIODevice::ReadOnly);
    quarvo::LeitorDeLinhas leitor(arquivo);
    if (!leitor.temLinha())
        return 0;
    const QString primeira = leitor.tomar();
    int apontamentos = 0;
    try {
        quarvo::lerApontamentos(
            leitor, primeira, cadastros(), [](const QString&) {}, 123, 1, QStringLiteral("2026-03-02T06:30:00"),
            [&](const quarvo::Linha& linha) {
                if (linha[quarvo::IdUnidade].toInt() != 1)
                    __builtin_trap();
                ++apontamentos;
            });
    } catch (const quarvo::Erro&) {
    }
    return 0;
}
