#include "core/schema/schema_version.h"

#include "core/base/errors.h"
#include "core/db/connection.h"
#include "core/db/transaction.h"
#include "core/schema/creation_scripts.h"
#include "core/schema/schema_statements.h"

#include <QDateTime>
#include <QScopeGuard>
#include <QSqlQuery>

#include <algorithm>

namespace quarvo {

namespace {

// The SAP side writes "E" (rejected) into the status columns; databases
// created with enum('S','N') refuse it on MySQL. Checked on every start and
// widened where needed, a failure skipped like the version-1 statements.
void permitirRejeicaoSap(Conexao& conexao)
{
    const DialetoDoEsquema& esquema = DialetoDoEsquema::de(conexao.parametros().tipo);
    for (const QString& coluna : esquema.colunasStatusSapRestritas()) {
        try {
            QSqlQuery tipo = conexao.executar(esquema.consultaTipoColuna(),
                                              {{QStringLiteral("tabela"), coluna.section(QLatin1Char('.'), 0, 0)},
                                               {QStringLiteral("coluna"), coluna.section(QLatin1Char('.'), 1)}});
            if (tipo.next() && !tipo.value(0).toString().contains(QLatin1String("'E'")))
                conexao.executarForaDeTransacao(esquema.comandoPermitirRejeicaoSap(coluna));
        } catch (const ErroBanco&) {
        }
    }
}

QString mensagemDoServidor(const ErroBanco& erro)
{
    return QStringLiteral("Mensagem do sistema: ") + erro.mensagem();
}

// The unique key that lets a file be imported only once per unit. Rows an
// older program stored twice are removed first, the earliest of each kept;
// a program of that kind importing meanwhile can add one again, so the
// key is tried a few times.
bool indiceExiste(Conexao& conexao, const QString& tabela, const QString& indice)
{
    return conexao.executar(conexao.dialeto().consultaIndiceExiste(), {{QStringLiteral("tabela"), tabela}, {QStringLiteral("indice"), indice}})
        .next();
}

bool chaveDosArquivosExiste(Conexao& conexao)
{
    return indiceExiste(conexao, QStringLiteral("tbcoletaarquivo"), ChaveDosArquivos);
}

void criarChaveDosArquivos(Conexao& conexao, QStringList& avisos)
{
    const Dialeto& dialeto = conexao.dialeto();
    if (chaveDosArquivosExiste(conexao))
        return;
    // The key waits for the transactions of other programs that read the
    // table: briefly, so that a start-up never hangs on one left open.
    conexao.executarDireto(dialeto.comandoEsperaPorTravas(10));
    const auto esperaPadrao = qScopeGuard([&] {
        try {
            conexao.executarDireto(dialeto.comandoEsperaPadraoPorTravas());
        } catch (const ErroBanco&) {
        }
    });
    qsizetype removidos = 0;
    for (int tentativa = 1;; ++tentativa) {
        try {
            {
                Transacao transacao(conexao);
                QSqlQuery q = conexao.executar(QStringLiteral("delete a from tbcoletaarquivo a join tbcoletaarquivo b "
                                                              "on b.idunidade = a.idunidade and b.digest = a.digest and b.idarquivo < a.idarquivo"));
                removidos += std::max(0, q.numRowsAffected());
                transacao.confirmar();
            }
            conexao.executarForaDeTransacao(QStringLiteral("create unique index %1 on tbcoletaarquivo (idunidade, digest)").arg(ChaveDosArquivos));
            break;
        } catch (const ErroBanco& erro) {
            if (tentativa < 3 && dialeto.chaveDuplicada(erro.codigo()))
                continue;
            // Another program starting at the same time may have created it.
            if (chaveDosArquivosExiste(conexao))
                return;
            if (dialeto.esperaPorTravaEsgotada(erro.codigo()))
                avisos << QStringLiteral("A chave %1 da tabela tbcoletaarquivo não pôde ser criada agora: outro programa mantém uma "
                                         "transação aberta sobre a tabela. Ela será criada no próximo início; até lá nenhuma coleta será "
                                         "importada e nenhum coletor será apagado.")
                              .arg(ChaveDosArquivos);
            else
                avisos << mensagemSemGuardaDosArquivos(conexao) + QStringLiteral("\n") + mensagemDoServidor(erro);
            return;
        }
    }
    if (removidos > 0)
        avisos << QStringLiteral("A tabela tbcoletaarquivo tinha %1 registro(s) repetido(s): o mesmo arquivo importado mais de uma vez na "
                                 "mesma unidade, por uma versão anterior do programa. Foi mantido o registro mais antigo de cada arquivo "
                                 "e criada a chave %2, que impede novas repetições.")
                      .arg(removidos)
                      .arg(ChaveDosArquivos);
}

// Objects of our own that older programs neither read nor need: the history
// of record corrections, the imported files with their unique key and the
// indexes the review list, the consistency check, the vehicles' shift
// history and the collection reports search by. Created when missing. The imported files are what every
// import needs: not being able to create them is said; the rest is skipped
// quietly (no right to create, say).
void criarObjetosAdicionais(Conexao& conexao, QStringList& avisos, QStringList& criadas)
{
    const Dialeto& dialeto = conexao.dialeto();
    const auto existe = [&](const QString& tabela) {
        return conexao.executar(dialeto.consultaTabelaExiste(), {{QStringLiteral("tabela"), tabela}}).next();
    };
    try {
        if (!existe(QStringLiteral("tbcoletaalteracao"))) {
            conexao.executarForaDeTransacao(DialetoDoEsquema::de(conexao.parametros().tipo).comandoCriarTabelaAlteracoes());
            criadas << QStringLiteral("tbcoletaalteracao");
        }
    } catch (const ErroBanco&) {
    }
    try {
        if (!existe(QStringLiteral("tbcoletaarquivo"))) {
            conexao.executarForaDeTransacao(DialetoDoEsquema::de(conexao.parametros().tipo).comandoCriarTabelaArquivos());
            criadas << QStringLiteral("tbcoletaarquivo");
        }
        criarChaveDosArquivos(conexao, avisos);
    } catch (const ErroBanco& erro) {
        avisos << mensagemSemGuardaDosArquivos(conexao) + QStringLiteral("\n") + mensagemDoServidor(erro);
    }
    for (const IndiceAdicional& antigo : indicesSubstituidos()) {
        try {
            if (indiceExiste(conexao, antigo.tabela, antigo.nome))
                conexao.executarForaDeTransacao(QStringLiteral("drop index %1 on %2").arg(antigo.nome, antigo.tabela));
        } catch (const ErroBanco&) {
        }
    }
    for (const IndiceAdicional& indice : indicesAdicionais()) {
        try {
            if (!indiceExiste(conexao, indice.tabela, indice.nome))
                conexao.executarForaDeTransacao(QStringLiteral("create index %1 on %2 (%3)").arg(indice.nome, indice.tabela, indice.colunas));
        } catch (const ErroBanco&) {
        }
    }
    if (!conexao.autoCommit())
        conexao.commit();
}

} // namespace

const QList<IndiceAdicional>& indicesSubstituidos()
{
    // (idveiculo, datahora) gained idmapa: a vehicle's shift records are
    // then found in the index before any row is read.
    static const QList<IndiceAdicional> indices = {
        {QStringLiteral("ix_tbcoleta_veiculo_datahora"), QStringLiteral("tbcoleta"), QStringLiteral("idveiculo, datahora")},
    };
    return indices;
}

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
        {QStringLiteral("ix_tbcoleta_veiculo_datahora_mapa"), QStringLiteral("tbcoleta"), QStringLiteral("idveiculo, datahora, idmapa")},
        {QStringLiteral("ix_tbcoletaarquivo_digest"), QStringLiteral("tbcoletaarquivo"), QStringLiteral("digest")},
    };
    return indices;
}

QStringList AtualizarVersaoBanco(Conexao& conexao, QStringList* tabelasCriadas)
{
    QStringList avisos;
    QStringList criadas;
    // Limited to the connection's own database: a tbversao elsewhere on the
    // same server says nothing about this one.
    if (!conexao.executar(conexao.dialeto().consultaTabelaExiste(), {{QStringLiteral("tabela"), QStringLiteral("tbversao")}}).next()) {
        conexao.executarForaDeTransacao(QString::fromLatin1(ComandoCriarTbversao));
        criadas << QStringLiteral("tbversao");
    }

    int ultima = 0;
    QSqlQuery versoes = conexao.executar(QStringLiteral("select * from tbversao order by idversao"));
    while (versoes.next())
        ultima = versoes.value(QStringLiteral("idversao")).toInt();

    if (ultima == 0) {
        for (const QString& comando : comandosVersao1()) {
            try {
                conexao.executarForaDeTransacao(comando);
            } catch (const ErroBanco&) {
                // Already applied by hand or by an earlier run: the column is there.
            }
        }
        conexao.executar(QStringLiteral("insert into tbversao (idversao, datahora) values (:idversao, :datahora)"),
                         {{QStringLiteral("idversao"), VersaoEsquema}, {QStringLiteral("datahora"), QDateTime::currentDateTime()}});
        if (!conexao.autoCommit())
            conexao.commit();
        ultima = VersaoEsquema;
    }

    if (ultima == VersaoEsquema) {
        permitirRejeicaoSap(conexao);
        criarObjetosAdicionais(conexao, avisos, criadas);
    }
    if (ultima != VersaoEsquema)
        throw Erro(QStringLiteral("Versão do banco de dados é diferente da versão da aplicação. Favor entrar em contato "
                                  "com nosso suporte técnico para verificar. \rO sistema será finalizado"));
    if (tabelasCriadas)
        *tabelasCriadas = criadas;
    return avisos;
}

QString mensagemSemGuardaDosArquivos(Conexao& conexao)
{
    const ParametrosConexao& p = conexao.parametros();
    return QStringLiteral("O banco de dados não tem a tabela tbcoletaarquivo com a chave %1, que impede que um arquivo de coleta seja "
                          "importado duas vezes, e o usuário %2 não conseguiu criá-la. Enquanto ela faltar nenhuma coleta será "
                          "importada e nenhum coletor será apagado.\nInicie o programa uma vez com um usuário do banco de dados que "
                          "possa criá-la, ou peça ao administrador do banco de dados que conceda: %3")
        .arg(ChaveDosArquivos, p.usuario, DialetoDoEsquema::de(p.tipo).concessaoParaCriarTabelas(p.banco, p.usuario));
}

} // namespace quarvo
