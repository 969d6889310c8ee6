#include "core/schema/schema_version.h"

#include "core/db/connection.h"
#include "core/errors.h"
#include "core/schema/creation_scripts.h"

#include <QDateTime>

namespace quarvo {

namespace {

// The SAP side writes "E" (rejected) into the status columns; databases
// created with enum('S','N') refuse it on MySQL. Checked on every start and
// widened where needed, a failure skipped like the version-1 statements.
void permitirRejeicaoSap(Conexao& conexao)
{
    const Dialeto& dialeto = conexao.dialeto();
    for (const QString& coluna : dialeto.colunasStatusSapRestritas()) {
        try {
            QSqlQuery tipo = conexao.executar(dialeto.consultaTipoColuna(), {{QStringLiteral("tabela"), coluna.section(QLatin1Char('.'), 0, 0)},
                                                                          {QStringLiteral("coluna"), coluna.section(QLatin1Char('.'), 1)}});
            if (tipo.next() && !tipo.value(0).toString().contains(QLatin1String("'E'")))
                conexao.executarDireto(dialeto.comandoPermitirRejeicaoSap(coluna));
        } catch (const ErroBanco&) {
        }
    }
}

// Objects of our own that older programs neither read nor need: the history
// of record corrections, the imported files and the indexes the review list, the consistency
// check and the collection reports search by. Created when missing; a
// failure (no right to create, say) never stops the start-up.
void criarObjetosAdicionais(Conexao& conexao)
{
    const Dialeto& dialeto = conexao.dialeto();
    const std::pair<QString, QString> tabelas[] = {{QStringLiteral("tbcoletaalteracao"), dialeto.comandoCriarTabelaAlteracoes()},
                                                   {QStringLiteral("tbcoletaarquivo"), dialeto.comandoCriarTabelaArquivos()}};
    for (const auto& [tabela, comando] : tabelas) {
        try {
            if (!conexao.executar(dialeto.consultaTabelaExiste(), {{QStringLiteral("tabela"), tabela}}).next())
                conexao.executarDireto(comando);
        } catch (const ErroBanco&) {
        }
    }
    for (const IndiceAdicional& indice : indicesAdicionais()) {
        try {
            if (!conexao.executar(dialeto.consultaIndiceExiste(), {{QStringLiteral("tabela"), indice.tabela}, {QStringLiteral("indice"), indice.nome}})
                     .next())
                conexao.executarDireto(QStringLiteral("create index %1 on %2 (%3)").arg(indice.nome, indice.tabela, indice.colunas));
        } catch (const ErroBanco&) {
        }
    }
    if (!conexao.autoCommit())
        conexao.commit();
}

} // namespace

const QList<IndiceAdicional>& indicesAdicionais()
{
    static const QList<IndiceAdicional> indices = {
        {QStringLiteral("ix_tbcoleta_unidade_datahora"), QStringLiteral("tbcoleta"), QStringLiteral("idunidade, datahora")},
        {QStringLiteral("ix_tbcoleta_datahoracoleta"), QStringLiteral("tbcoleta"), QStringLiteral("datahoracoleta")},
        {QStringLiteral("ix_tbcoleta_idit"), QStringLiteral("tbcoleta"), QStringLiteral("idit")},
        {QStringLiteral("ix_tbconsistencia_idcoleta"), QStringLiteral("tbconsistencia"), QStringLiteral("idcoleta")},
        {QStringLiteral("ix_tbhproducao_idapontamento"), QStringLiteral("tbhproducao"), QStringLiteral("idapontamento")},
        {QStringLiteral("ix_tbccombustivel_idapontamento"), QStringLiteral("tbccombustivel"), QStringLiteral("idapontamento")},
        {QStringLiteral("ix_tbhmecanica_idapontamento"), QStringLiteral("tbhmecanica"), QStringLiteral("idapontamento")},
        {QStringLiteral("ix_tbcoletaalteracao_idcoleta"), QStringLiteral("tbcoletaalteracao"), QStringLiteral("idcoleta")},
        {QStringLiteral("ix_tbcoleta_unidade_coletor_datahora"), QStringLiteral("tbcoleta"), QStringLiteral("idunidade, idcoletor, datahora")},
        {QStringLiteral("ix_tbcoletaarquivo_digest"), QStringLiteral("tbcoletaarquivo"), QStringLiteral("digest")},
    };
    return indices;
}

void AtualizarVersaoBanco(Conexao& conexao)
{
    // Limited to the connection's own database: a tbversao elsewhere on the
    // same server says nothing about this one.
    if (!conexao.executar(conexao.dialeto().consultaTabelaExiste(), {{QStringLiteral("tabela"), QStringLiteral("tbversao")}}).next())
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

    if (ultima == VersaoEsquema) {
        permitirRejeicaoSap(conexao);
        criarObjetosAdicionais(conexao);
    }
    if (ultima != VersaoEsquema)
        throw Erro(QStringLiteral("Versão do banco de dados é diferente da versão da aplicação. Favor entrar em contato "
                                  "com nosso suporte técnico para verificar. \rO sistema será finalizado"));
}

} // namespace quarvo
