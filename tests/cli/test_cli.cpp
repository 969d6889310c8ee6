// quarvo-cli as a script runs it: arguments, the secret on standard input,
// the exit code and the messages.
#include "test_database.h"

#include "core/config/system_ini.h"

#include <QProcess>
#include <QTemporaryDir>

using namespace quarvo;

namespace {

struct Execucao {
    int codigo;
    QString saida;
    QString erros;
};

Execucao executar(const QStringList& argumentos, const QByteArray& entrada)
{
    QProcess cli;
    cli.start(QStringLiteral(QUARVO_CLI), argumentos);
    cli.write(entrada);
    cli.closeWriteChannel();
    if (!cli.waitForFinished(60000))
        ADD_FAILURE() << "quarvo-cli did not finish";
    return {cli.exitCode(), QString::fromLocal8Bit(cli.readAllStandardOutput()), QString::fromLocal8Bit(cli.readAllStandardError())};
}

QStringList configurar(const QString& pasta, const QString& banco)
{
    const ParametrosConexao s = servidorDeTeste();
    return {QStringLiteral("--pasta"), pasta, QStringLiteral("configurar"), QStringLiteral("--host"), s.host,
            QStringLiteral("--porta"), QString::number(s.porta), QStringLiteral("--banco"), banco,
            QStringLiteral("--tipo"), QStringLiteral("mysql"), QStringLiteral("--usuario"), s.usuario};
}

TEST(QuarvoCli, ConfigurarCriaOBancoEGravaAsChaves)
{
    BancoDeTeste banco;
    QTemporaryDir pasta;
    const Execucao r = executar(configurar(pasta.path(), banco.nome()), servidorDeTeste().senha.toUtf8() + "\n");
    EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
    EXPECT_TRUE(r.saida.contains(banco.nome()));
    const ConfiguracaoBanco lida = lerConfiguracaoBanco(abrirSistemaIni(pasta.path()));
    EXPECT_EQ(lida.banco, banco.nome());
    EXPECT_EQ(lida.senha, servidorDeTeste().senha);
    Conexao conexao(QStringLiteral("verificar"));
    conexao.abrir(banco.parametros());
    QSqlQuery q = conexao.executar(QStringLiteral("select idversao from tbversao"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
}

TEST(QuarvoCli, FalhaDizPorQueENaoGravaNada)
{
    BancoDeTeste banco;
    QTemporaryDir pasta;
    const Execucao r = executar(configurar(pasta.path(), banco.nome()), "senha-errada\n");
    EXPECT_NE(r.codigo, 0);
    EXPECT_TRUE(r.erros.contains(QStringLiteral("Access denied"))) << r.erros.toStdString();
    EXPECT_FALSE(QFile::exists(abrirSistemaIni(pasta.path()).caminho()));

    const Execucao desconhecido = executar({QStringLiteral("voar")}, {});
    EXPECT_EQ(desconhecido.codigo, 2);
    EXPECT_TRUE(desconhecido.erros.contains(QStringLiteral("Comando desconhecido: voar")));
}

} // namespace
