/*
 * Reads and writes the port choice in sistema.ini and builds the list offered to the user. The
 * configured port is kept as a number, and linhaDaPorta finds its row by comparing numbers, not
 * names.
 */
#include "fieldutil/field_settings.h"

#include <vantilink/ports.h>

namespace fieldcol {

namespace {
const QString Config = QStringLiteral("CONFIG");
}

quarvo::ArquivoIni abrirSistemaIni(const QString& pastaPrograma)
{
    return quarvo::ArquivoIni(quarvo::arquivoNaPasta(pastaPrograma, QStringLiteral("sistema.ini")), true);
}

ConfiguracaoPortas lerConfiguracaoPortas(const quarvo::ArquivoIni& ini)
{
    ConfiguracaoPortas c;
    // The struct's own initial values serve as the defaults, so a missing QTDEPORTAS gives 4.
    c.porta = ini.lerInteiro(Config, QStringLiteral("PORTA"), c.porta);
    c.listaSeriais = ini.lerBooleano(Config, QStringLiteral("LISTASERIAIS"), c.listaSeriais);
    c.qtdePortas = ini.lerInteiro(Config, QStringLiteral("QTDEPORTAS"), c.qtdePortas);
    return c;
}

void gravarPorta(quarvo::ArquivoIni& ini, int porta)
{
    ini.gravarInteiro(Config, QStringLiteral("PORTA"), porta);
}

QStringList portasParaEscolher(const ConfiguracaoPortas& configuracao, const QString& pastaPrograma)
{
    QStringList portas;
    if (configuracao.listaSeriais) {
        // Names that yield no positive number are left out, since a choice is stored by number.
        for (const QString& nome : vantilink::listaDePortas(pastaPrograma))
            if (vantilink::numeroDaPorta(nome) > 0)
                portas << nome;
    } else {
        // With qtdePortas at 3 this offers ports 1 to 3; zero or less gives an empty list.
        for (int n = 1; n <= configuracao.qtdePortas; ++n)
            portas << vantilink::nomePorta(n);
    }
    return portas;
}

int linhaDaPorta(const QStringList& portas, const ConfiguracaoPortas& configuracao)
{
    if (!configuracao.listaSeriais)
        return -1;
    for (int i = 0; i < portas.size(); ++i)
        if (vantilink::numeroDaPorta(portas[i]) == configuracao.porta)
            return i;
    return -1;
}

} // namespace fieldcol
