#include "system_setup.h"

#include "../db/connection.h"
#include "../errors.h"
#include "../schema/creation_scripts.h"
#include "../session.h"
#include "system_ini.h"

namespace quarvo {

namespace {

int portaInformada(const QString& texto)
{
    bool ok = false;
    const int porta = texto.trimmed().toInt(&ok);
    if (!ok)
        throw Erro(QStringLiteral("'%1' não é um valor inteiro válido").arg(texto));
    return porta;
}

QStringList tabelasExistentes(Conexao& conexao)
{
    const QString sql = conexao.parametros().tipo == TipoBanco::MySQL
        ? QStringLiteral("select table_name from information_schema.tables where table_schema = database()")
        : QStringLiteral("select TABLE_NAME from INFORMATION_SCHEMA.TABLES where TABLE_TYPE = 'BASE TABLE'");
    QStringList nomes;
    QSqlQuery q = conexao.executar(sql);
    while (q.next())
        nomes.append(q.value(0).toString().toLower());
    return nomes;
}

int contarLinhas(Conexao& conexao, const QString& tabela)
{
    QSqlQuery q = conexao.executar(QStringLiteral("select count(*) from ") + tabela);
    return q.next() ? q.value(0).toInt() : 0;
}

// The table a script statement creates or fills ("CREATE TABLE x (", "insert into x (").
QString tabelaDoComando(const QString& comando)
{
    return comando.section(QLatin1Char(' '), 2, 2, QString::SectionSkipEmpty).section(QLatin1Char('('), 0, 0).toLower();
}

bool criaTabela(const QString& comando)
{
    return comando.startsWith(QLatin1String("CREATE TABLE"));
}

} // namespace

void completarEsquema(Conexao& conexao, const QString& senhaInicial)
{
    const QStringList comandos = dividirScript(scriptCriacao(conexao.parametros().tipo));
    const QStringList existentes = tabelasExistentes(conexao);
    bool completo = existentes.contains(QStringLiteral("tbusuario")) && contarLinhas(conexao, QStringLiteral("tbusuario")) > 0;
    for (const QString& comando : comandos)
        if (criaTabela(comando) && !existentes.contains(tabelaDoComando(comando)))
            completo = false;
    if (completo)
        return;

    // Script order; what an interrupted earlier run already did is skipped:
    // existing tables, and the initial row of a table that has any row.
    for (const QString& comando : comandos) {
        const QString tabela = tabelaDoComando(comando);
        if (criaTabela(comando)) {
            if (!existentes.contains(tabela))
                conexao.executarDireto(comando);
        } else if (contarLinhas(conexao, tabela) == 0) {
            conexao.executar(comando, {{QStringLiteral("senhainicial"), senhaInicial}});
        }
    }
}

void ConfigurarSistema(const OpcoesConfiguracao& opcoes, Conexao& conexao, ArquivoIni& sistemaIni,
                       SessaoAtual& sessao)
{
    ConfiguracaoBanco configuracao;
    configuracao.porta = portaInformada(opcoes.porta);
    configuracao.tipo = opcoes.tipo;
    configuracao.host = opcoes.host;
    configuracao.banco = opcoes.banco;
    configuracao.usuario = opcoes.usuario;
    configuracao.senha = opcoes.senha;
    configuracao.mascarado = opcoes.mascarado;
    sessao.Porta = configuracao.porta;
    sessao.QualBanco = configuracao.tipo;

    const Dialeto& dialeto = Dialeto::de(configuracao.tipo);
    const QString criarBanco = dialeto.comandoCriarBanco(configuracao.banco); // refuses unsafe names first

    ParametrosConexao servidor = configuracao.parametros();
    servidor.banco.clear();
    conexao.fechar();
    conexao.abrir(servidor);
    const bool existe = conexao.executar(dialeto.consultaExistenciaBanco(),
                                         {{QStringLiteral("nome"), dialeto.padraoExistenciaBanco(configuracao.banco)}})
                            .next();
    if (!existe)
        conexao.executarDireto(criarBanco);

    conexao.abrir(configuracao.parametros());
    completarEsquema(conexao, lerSenhaInicialAdministrador(sistemaIni));

    gravarConfiguracaoBanco(sistemaIni, configuracao);
    copiarParaSessao(configuracao, sessao);
}

} // namespace quarvo
