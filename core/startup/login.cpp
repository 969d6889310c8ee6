#include "login.h"

#include "../config/system_ini.h"
#include "../db/connection.h"
#include "../session.h"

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

} // namespace

void abrirConexaoDeTrabalho(Conexao& conexao, SessaoAtual& sessao, const ArquivoIni& sistemaIni)
{
    // Account and database as the file has them now; server as the session holds it.
    ConfiguracaoBanco configuracao = lerConfiguracaoBanco(sistemaIni);
    configuracao.tipo = sessao.QualBanco;
    configuracao.host = sessao.Host;
    configuracao.porta = sessao.Porta;
    sessao.HintNolock = Dialeto::de(sessao.QualBanco).hintNolock();
    conexao.abrir(configuracao.parametros());
}

bool senhaConfere(Conexao& conexao, const SessaoAtual& sessao, const QString& login, const QString& senha)
{
    QSqlQuery usuario = conexao.executar(
        QStringLiteral("select * from tbusuario %1 where login =:Plogin").arg(sessao.HintNolock), {{QStringLiteral("Plogin"), login}});
    if (!usuario.next())
        return false;
    const QByteArray guardada = comoTexto(usuario.value(QStringLiteral("senha")));
    QSqlQuery digest = conexao.executar(conexao.dialeto().consultaDigestSenha(), {{QStringLiteral("senha"), senha}});
    return digest.next() && comoTexto(digest.value(0)) == guardada;
}

} // namespace quarvo
