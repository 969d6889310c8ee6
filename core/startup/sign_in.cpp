#include "core/startup/sign_in.h"

#include "core/base/errors.h"
#include "core/config/system_ini.h"
#include "core/db/connection.h"
#include "core/schema/schema_version.h"
#include "core/session.h"
#include "core/users/user_management.h"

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

// The companies whose row of the login stores exactly the digest of senha:
// a login in two companies with two passwords enters each with its own.
// An unknown login gives none. guardado: the login as those rows spell it
// (the comparison ignores case and trailing spaces; the rights, the
// accounts and the records go by the stored spelling).
QList<int> empresasQueAceitam(Conexao& conexao, const SessaoAtual& sessao, const QString& login, const QString& senha, QString& guardado)
{
    QSqlQuery usuario =
        conexao.executar(QStringLiteral("select idempresa, senha, login from tbusuario %1 where login =:Plogin").arg(sessao.HintNolock),
                         {{QStringLiteral("Plogin"), login}});
    const QByteArray digest = digestSenha(conexao, senha);
    QList<int> empresas;
    while (usuario.next())
        if (comoTexto(usuario.value(1)) == digest) {
            empresas << usuario.value(0).toInt();
            guardado = usuario.value(2).toString();
        }
    return empresas;
}

} // namespace

QStringList PrepararBancoNoInicio(Conexao& conexao, const SessaoAtual& sessao)
{
    QStringList criadas;
    const QStringList avisos = AtualizarVersaoBanco(conexao, &criadas);
    return avisos + AjustarContasNoInicio(conexao, sessao, criadas);
}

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
        QString guardado;
        sessao.EmpresasDoLogin = empresasQueAceitam(conexao, sessao, credenciais->login, credenciais->senha, guardado);
        if (!sessao.EmpresasDoLogin.isEmpty()) {
            sessao.Login = guardado;
            return DesfechoLogin::Entrou;
        }
        pedido.senhaInvalida();
        if (++tentativas >= TentativasDeLogin) {
            conexao.fechar();
            return DesfechoLogin::TentativasExcedidas;
        }
    }
}

} // namespace quarvo
