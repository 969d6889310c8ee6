#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace quarvo {

class ArquivoIni;
class Dialeto;

// One request of the generic search: up to six titles, at least as many
// columns of one table (extra columns are returned but neither shown nor
// searched), a heading, an optional condition and default limit.
struct PedidoPesquisa {
    QStringList titulos;
    QStringList campos;
    QString tabela;
    QString cabecalho;
    QString filtroExtra; // SQL written by the program, never typed by the user
    QString limitePadrao; // "" for no limit
    QString textoInicial;
};

struct ConsultaPesquisa {
    QString sql;
    QVariantMap parametros;
};

// The statement of one search run. The typed text is bound as a parameter
// (quotes still dropped, as users expect); table and column names come from
// the program and are checked to be plain identifiers.
ConsultaPesquisa montarConsultaPesquisa(const PedidoPesquisa& pedido, const Dialeto& dialeto, int idUnidade, const QString& textoDigitado,
                                        const QString& limite, int ordem);

// The limit after the user edits the limit box: a number above 0 replaces
// it, 0 keeps the current one, anything else means no limit.
QString proximoLimite(const QString& textoDoCampo, const QString& limiteAtual);

bool tabelaPorUnidade(const QString& tabela);

// Settings remembered per table in SISTEMA.INI.
QString lerLimitePesquisa(const ArquivoIni& ini, const QString& tabela, const QString& padrao);
void gravarLimitePesquisa(ArquivoIni& ini, const QString& tabela, const QString& limite);
int lerOrdemPesquisa(const ArquivoIni& ini, const QString& tabela);
void gravarOrdemPesquisa(ArquivoIni& ini, const QString& tabela, int ordem);

} // namespace quarvo
