/*
 * Builds the SQL of a search over one table and remembers, per table, the row limit and the sort
 * column in the ini file. Table and column names are checked and then written into the statement,
 * while the typed text travels beside it as a bound value. The limit is kept as text, where empty
 * means none, and becomes a number only when the statement is built.
 */
#include "core/search/generic_search.h"

#include "core/base/errors.h"
#include "core/base/ini_file.h"
#include "core/db/dialect.h"

namespace quarvo {

namespace {

// Names cannot be bound as parameters, so each table and column name passes here before it is
// joined into the SQL; a bad one throws Erro and no statement is built.
void exigirIdentificador(const QString& nome)
{
    if (!Dialeto::identificadorSimples(nome))
        throw Erro(QStringLiteral("Nome inválido na pesquisa: \"%1\"").arg(nome));
}

} // namespace

bool tabelaPorUnidade(const QString& tabela)
{
    // A table listed here gets the idunidade condition in montarConsultaPesquisa, so it must have
    // that column; one left out is searched across all units.
    static const QStringList tabelas = {
        QStringLiteral("tbapontador"),
        QStringLiteral("tbcoletor"),
        QStringLiteral("tbcompartimento"),
        QStringLiteral("tbdiagrama"),
        QStringLiteral("tbgrupomapa"),
        QStringLiteral("tbgrupomapaitens"),
        QStringLiteral("tblocaloperacao"),
        QStringLiteral("tbmapa"),
        QStringLiteral("tbmapaaponta"),
        QStringLiteral("tboperacao"),
        QStringLiteral("tbtipoabastece"),
        QStringLiteral("tbtipomaterial"),
        QStringLiteral("tbtipomaterialabastece"),
        QStringLiteral("tbtipooleo"),
        QStringLiteral("tbtipoveiculo"),
        QStringLiteral("tbocorrencia"),
        QStringLiteral("tbveiculo"),
    };
    return tabelas.contains(tabela, Qt::CaseInsensitive);
}

ConsultaPesquisa montarConsultaPesquisa(const PedidoPesquisa& pedido, const Dialeto& dialeto, int idUnidade, const QString& textoDigitado,
                                        const QString& limite, int ordem)
{
    const QString tabela = pedido.tabela.toLower();
    exigirIdentificador(tabela);
    for (const QString& campo : pedido.campos)
        exigirIdentificador(campo);

    QString texto = textoDigitado;
    texto.remove(QLatin1Char('"')).remove(QLatin1Char('\''));

    QString resto = QStringLiteral(" FROM ") + tabela + QLatin1Char(' ') + dialeto.hintNolock() + QStringLiteral(" WHERE ");
    if (tabelaPorUnidade(tabela))
        resto += QStringLiteral(" (%1.idunidade = %2)  and ").arg(tabela).arg(idUnidade);
    QStringList condicoes;
    for (qsizetype i = 0; i < pedido.titulos.size(); ++i)
        condicoes.append(QStringLiteral("%1.%2 LIKE :ptexto").arg(tabela, pedido.campos[i]));
    // The brackets hold the OR group together: AND binds tighter, so without them the unit
    // condition would limit only the first column and filtroExtra only the last.
    resto += QLatin1Char('(') + condicoes.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    if (!pedido.filtroExtra.isEmpty())
        resto += QStringLiteral(" and ") + pedido.filtroExtra;
    // An order outside the titles, such as 5 with three titles, falls back to the first column.
    const int indice = (ordem >= 0 && ordem < pedido.titulos.size()) ? ordem : 0;
    resto += QStringLiteral("\norder by ") + pedido.campos[indice];

    ConsultaPesquisa consulta;
    consulta.sql = dialeto.selectDistintoLimitado(pedido.campos.join(QLatin1Char(',')), resto, limite.isEmpty() ? 0 : limite.toInt());
    // Empty text gives "%%", which matches any value that is not null.
    consulta.parametros.insert(QStringLiteral("ptexto"), QString(QLatin1Char('%') + texto + QLatin1Char('%')));
    return consulta;
}

QString proximoLimite(const QString& textoDoCampo, const QString& limiteAtual)
{
    bool ok = false;
    // " 50 " gives "50", "0" and "-5" keep limiteAtual, and "" or "abc" fail to convert and remove
    // the limit.
    const int valor = textoDoCampo.trimmed().toInt(&ok);
    if (!ok)
        return {};
    if (valor > 0)
        return QString::number(valor);
    return limiteAtual;
}

QString lerLimitePesquisa(const ArquivoIni& ini, const QString& tabela, const QString& padrao)
{
    return ini.lerTexto(QStringLiteral("PESQLIMIT"), tabela.toLower(), padrao);
}

void gravarLimitePesquisa(ArquivoIni& ini, const QString& tabela, const QString& limite)
{
    ini.gravarTexto(QStringLiteral("PESQLIMIT"), tabela.toLower(), limite);
}

int lerOrdemPesquisa(const ArquivoIni& ini, const QString& tabela)
{
    return ini.lerInteiro(QStringLiteral("Pesquisa"), tabela.toLower(), 0);
}

void gravarOrdemPesquisa(ArquivoIni& ini, const QString& tabela, int ordem)
{
    ini.gravarInteiro(QStringLiteral("Pesquisa"), tabela.toLower(), ordem);
}

} // namespace quarvo
