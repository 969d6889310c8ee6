#include "schema_version.h"

#include "../db/connection.h"
#include "../errors.h"
#include "creation_scripts.h"

#include <QDateTime>

namespace quarvo {

namespace {

// Limited to the connection's own database: a tbversao elsewhere on the
// same server says nothing about this one.
QString consultaTbversao(TipoBanco tipo)
{
    QString sql = QStringLiteral("SELECT * FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_TYPE = 'BASE TABLE'and table_name='tbversao'");
    if (tipo == TipoBanco::MySQL)
        sql += QStringLiteral(" and table_schema = database()");
    return sql + QStringLiteral(" ORDER BY TABLE_TYPE");
}

// The SAP side writes "E" (rejected) into the status columns; databases
// created with enum('S','N') refuse it on MySQL. Checked on every start and
// widened where needed, a failure skipped like the version-1 statements.
void permitirRejeicaoSap(Conexao& conexao)
{
    if (conexao.parametros().tipo != TipoBanco::MySQL)
        return;
    const struct { const char* tabela; const char* coluna; } colunas[] = {{"tbhproducao", "statusSap"}, {"tbhmecanica", "statussap"}};
    for (const auto& c : colunas) {
        try {
            QSqlQuery tipo = conexao.executar(
                QStringLiteral("select column_type from information_schema.columns where table_schema = database() "
                               "and table_name = :t and column_name = :c"),
                {{QStringLiteral("t"), QString::fromLatin1(c.tabela)}, {QStringLiteral("c"), QString::fromLatin1(c.coluna)}});
            if (tipo.next() && !tipo.value(0).toString().contains(QLatin1String("'E'")))
                conexao.executarDireto(QStringLiteral("alter table %1 modify %2 enum('S','N','E') NOT NULL")
                                           .arg(QString::fromLatin1(c.tabela), QString::fromLatin1(c.coluna)));
        } catch (const ErroBanco&) {
        }
    }
}

} // namespace

void AtualizarVersaoBanco(Conexao& conexao)
{
    if (!conexao.executar(consultaTbversao(conexao.parametros().tipo)).next())
        conexao.executarDireto(QString::fromLatin1(ComandoCriarTbversao));

    int ultima = 0;
    QSqlQuery versoes = conexao.executar(QStringLiteral("select * from tbversao order by idversao"));
    while (versoes.next())
        ultima = versoes.value(QStringLiteral("idversao")).toInt();

    if (ultima == 0) {
        for (const QString& comando : comandosVersao1()) {
            try {
                conexao.executarDireto(comando);
            } catch (const ErroBanco&) {
                // Already applied by hand or by an earlier run: the column is there.
            }
        }
        conexao.executar(QStringLiteral("insert into tbversao (idversao, datahora) values (:idversao, :datahora)"),
                         {{QStringLiteral("idversao"), VersaoEsquema},
                          {QStringLiteral("datahora"), QDateTime::currentDateTime()}});
        if (!conexao.autoCommit())
            conexao.commit();
        ultima = VersaoEsquema;
    }

    if (ultima == VersaoEsquema)
        permitirRejeicaoSap(conexao);
    if (ultima != VersaoEsquema)
        throw Erro(QStringLiteral("Versão do banco de dados é diferente da versão da aplicação. Favor entrar em contato "
                                  "com nosso suporte técnico para verificar. \rO sistema será finalizado"));
}

} // namespace quarvo
