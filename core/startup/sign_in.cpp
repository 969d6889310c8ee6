#include "core/startup/sign_in.h"

#include "core/config/system_ini.h"
#include "core/db/connection.h"
#include "core/errors.h"
#include "core/session.h"

#include <QSqlQuery>

namespace quarvo {

namespace {

// Digests are compared as the 8-bit characters they are stored as: SHA1's
// hexadecimal text on MySQL, HashBytes' 16 bytes on SQL Server.
QByteArray comoTexto(const QVariant& valor)
{
    if (valor.typeId() == QMetaType::QByteArray)
        return valor.toByteArray();
    return valor.toString().toLatin1();
}

// Account and database as the file has them now; server as the session holds it.
void abrirConexaoDeTrabalho(Conexao& conexao, SessaoAtual& sessao, const ArquivoIni& sistemaIni)
{
    ConfiguracaoBanco configuracao = lerConfiguracaoBanco(sistemaIni);
    configuracao.tipo = sessao.QualBanco;
    configuracao.host = sessao.Host;
    configuracao.porta = sessao.Porta;
    // Without a user the client library would sign in as the system's user.
    if (configuracao.usuario.isEmpty())
        throw Erro(QStringLiteral("O usuário do banco de dados está vazio ou ilegível em SISTEMA.INI (seção BANCO, chave user). "
                                  "Configure o sistema novamente."));
    sessao.HintNolock = Dialeto::de(sessao.QualBanco).hintNolock();
    conexao.abrir(configuracao.parametros());
}

// Whether the login exists and the digest of senha equals its stored one
// exactly. An unknown login is simply "no".
bool senhaConfere(Conexao& conexao, const SessaoAtual& sessao, const QString& login, const QString& senha)
{
    QSqlQuery usuario = conexao.executar(
        QStringLiteral("select * from tbusuario %1 where login =:Plogin").arg(sessao.HintNolock), {{QStringLiteral("Plogin"), login}});
    if (!usuario.next())
        return false;
    const QByteArray guardada = comoTexto(usuario.value(QStringLiteral("senha")));
    return digestSenha(conexao, senha) == guardada;
}

} // namespace

QByteArray digestSenha(Conexao& conexao, const QString& senha)
{
    return comoTexto(conexao.dialeto().digestDaSenha(senha));
}

DesfechoLogin EfetuarLogin(Conexao& conexao, SessaoAtual& sessao, const ArquivoIni& sistemaIni, PedidoDeLogin& pedido)
{
    for (int tentativas = 0;;) {
        const std::optional<Credenciais> credenciais = pedido.pedir();
        if (!credenciais)
            return DesfechoLogin::Desistiu;
        sessao.Login = credenciais->login;
        abrirConexaoDeTrabalho(conexao, sessao, sistemaIni);
        if (senhaConfere(conexao, sessao, credenciais->login, credenciais->senha))
            return DesfechoLogin::Entrou;
        pedido.senhaInvalida();
        if (++tentativas >= TentativasDeLogin) {
            conexao.fechar();
            return DesfechoLogin::TentativasExcedidas;
        }
    }
}

} // namespace quarvo
