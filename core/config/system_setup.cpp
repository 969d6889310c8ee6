/*
 * Takes configuration options from their check to a database ready for use. ConfigurarSistema
 * validates them, connects to the server without naming a database, creates the database if
 * needed, connects again into it and lets completarEsquema add what the creation script still
 * lacks there. The INI file is written and the rest of the session filled only after those server
 * steps have succeeded.
 */
#include "core/config/system_setup.h"
#include "core/schema/schema_statements.h"

#include "core/base/errors.h"
#include "core/base/text/numbers.h"
#include "core/config/system_ini.h"
#include "core/db/connection.h"
#include "core/db/placeholders.h"
#include "core/schema/creation_scripts.h"
#include "core/session.h"

namespace quarvo {

namespace {

// Stands in for a port text that is not a whole number, which problemaNasOpcoes lets through only
// when the server is not MySQL.
constexpr int PortaPadrao = 3309;

// Lower case here and in tabelaDoComando, so that names compare equal whatever case the server
// reports.
QStringList tabelasExistentes(Conexao& conexao)
{
    QStringList nomes;
    QSqlQuery q = conexao.executar(conexao.dialeto().consultaTabelas());
    while (q.next())
        nomes.append(q.value(0).toString().toLower());
    return nomes;
}

// The name goes into the SQL as it is, so pass only names from the script or literals. The table
// must exist.
int contarLinhas(Conexao& conexao, const QString& tabela)
{
    QSqlQuery q = conexao.executar(QStringLiteral("select count(*) from ") + tabela);
    return q.next() ? q.value(0).toInt() : 0;
}

// The table a script statement creates or fills ("CREATE TABLE x (", "insert into x (").
QString tabelaDoComando(const QString& comando)
{
    // Takes the third word and cuts it at the parenthesis: "insert into TbUsuario(id)" gives
    // "TbUsuario(id)" and then "tbusuario". Repeated spaces count as one.
    return comando.section(QLatin1Char(' '), 2, 2, QString::SectionSkipEmpty).section(QLatin1Char('('), 0, 0).toLower();
}

bool criaTabela(const QString& comando)
{
    // Letter case matters: a script statement starting with "create table" would be handled as an
    // insert by completarEsquema.
    return comando.startsWith(QLatin1String("CREATE TABLE"));
}

} // namespace

void completarEsquema(Conexao& conexao, const QString& senhaInicial)
{
    const QStringList comandos = dividirScript(scriptCriacao(conexao.parametros().tipo));
    const QStringList existentes = tabelasExistentes(conexao);
    // Existence is tested first, because counting the rows of a missing table would fail.
    bool completo = existentes.contains(QStringLiteral("tbusuario")) && contarLinhas(conexao, QStringLiteral("tbusuario")) > 0;
    for (const QString& comando : comandos)
        if (criaTabela(comando) && !existentes.contains(tabelaDoComando(comando)))
            completo = false;
    if (completo)
        return;

    // Script order; what an interrupted earlier run already did is skipped:
    // existing tables, and the initial row of a table that has any row.
    for (const QString& comando : comandos) {
        // existentes was read before the loop, but rows are counted when each insert's turn comes.
        // Once one insert has filled a table, a later insert into the same table is therefore
        // skipped.
        const QString tabela = tabelaDoComando(comando);
        if (criaTabela(comando)) {
            if (!existentes.contains(tabela))
                conexao.executarForaDeTransacao(comando);
        } else if (contarLinhas(conexao, tabela) == 0) {
            // The value is bound only where the statement has a placeholder, and the password goes
            // in as the dialect's digest, not as typed.
            conexao.executar(comando,
                             marcadoresNomeados(comando).isEmpty()
                                 ? QVariantMap()
                                 : QVariantMap{{QStringLiteral("senhainicial"), conexao.dialeto().digestDaSenha(senhaInicial)}});
        }
    }
}

std::optional<ProblemaDeConfiguracao> problemaNasOpcoes(const OpcoesConfiguracao& opcoes)
{
    using Campo = ProblemaDeConfiguracao::Campo;
    if (opcoes.tipo == TipoBanco::MySQL) {
        // Spaces around the number are accepted; 0, 65536 and "33a9" are refused.
        const std::optional<qint64> porta = inteiro(opcoes.porta.trimmed());
        if (!porta || *porta < 1 || *porta > 65535)
            return ProblemaDeConfiguracao{Campo::Porta, QStringLiteral("A porta deve ser um número inteiro de 1 a 65535.")};
    }
    // Trimmed for this test only; the account is later used exactly as typed.
    if (opcoes.usuario.trimmed().isEmpty())
        return ProblemaDeConfiguracao{Campo::Usuario, QStringLiteral("Informe a conta (usuário) e a senha do servidor de banco de dados.")};
    return std::nullopt;
}

void ConfigurarSistema(const OpcoesConfiguracao& opcoes, Conexao& conexao, ArquivoIni& sistemaIni, SessaoAtual& sessao)
{
    if (const auto problema = problemaNasOpcoes(opcoes))
        throw Erro(problema->mensagem);
    ConfiguracaoBanco configuracao;
    // SQL Server's port is not asked for: the field keeps what it had.
    configuracao.porta = int(inteiro(opcoes.porta.trimmed()).value_or(PortaPadrao));
    configuracao.tipo = opcoes.tipo;
    configuracao.host = opcoes.host;
    configuracao.banco = opcoes.banco;
    configuracao.usuario = opcoes.usuario;
    configuracao.senha = opcoes.senha;
    configuracao.mascarado = opcoes.mascarado;
    // Set before the server is contacted, so these two keep the new values even when a later step
    // throws.
    sessao.Porta = configuracao.porta;
    sessao.QualBanco = configuracao.tipo;

    const DialetoDoEsquema& esquema = DialetoDoEsquema::de(configuracao.tipo);
    const QString criarBanco = esquema.comandoCriarBanco(configuracao.banco); // refuses unsafe names first

    ParametrosConexao servidor = configuracao.parametros();
    // A connection that names a database not yet created would be refused, so the first one names
    // none.
    servidor.banco.clear();
    conexao.fechar();
    conexao.abrir(servidor);
    // A row counts as a match when its name is identical or when its second column is not zero.
    bool existe = false;
    QSqlQuery nomes = conexao.executar(esquema.consultaExistenciaBanco(), {{QStringLiteral("nome"), configuracao.banco}});
    while (nomes.next())
        existe = existe || nomes.value(0).toString() == configuracao.banco || nomes.value(1).toInt() != 0;
    if (!existe)
        conexao.executarForaDeTransacao(criarBanco);

    conexao.abrir(configuracao.parametros());
    completarEsquema(conexao, lerSenhaInicialAdministrador(sistemaIni));

    gravarConfiguracaoBanco(sistemaIni, configuracao);
    copiarParaSessao(configuracao, sessao);
}

} // namespace quarvo
