#include "core/users/user_management.h"

#include "core/db/connection.h"
#include "core/db/transaction.h"
#include "core/errors.h"
#include "core/session.h"
#include "core/users/database_accounts.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>

namespace quarvo {

namespace {

QString sn(bool valor)
{
    return valor ? QStringLiteral("S") : QStringLiteral("N");
}

QVariant snOuNulo(const std::optional<bool>& valor)
{
    return valor ? QVariant(sn(*valor)) : QVariant();
}

std::optional<bool> lerSn(const QVariant& valor)
{
    if (valor.isNull() || valor.toString().isEmpty())
        return std::nullopt;
    return valor.toString() == QLatin1String("S");
}

Usuario lido(const QSqlQuery& q)
{
    const auto v = [&q](const char* campo) { return q.value(QString::fromLatin1(campo)); };
    const auto flag = [&v](const char* campo) { return v(campo).toString() == QLatin1String("S"); };
    Usuario u;
    u.login = v("login").toString();
    u.idempresa = v("idempresa").toInt();
    u.nome = v("nomeusuario").toString();
    u.email = v("email").toString();
    u.telefone = v("telefone").toString();
    u.ramal = v("ramal").toString();
    u.celular = v("celular").toString();
    u.ativo = v("ativo").toString() != QLatin1String("N");
    u.acessoIntegral = flag("acessointegral");
    u.todasOperacoes = flag("todasoperacoes");
    u.todosMenus = flag("todosmenus");
    u.criarUsuario = flag("criarusuario");
    u.incluir = flag("opincluir");
    u.alterar = flag("opalterar");
    u.excluir = flag("opexcluir");
    u.imprimir = flag("opimprimir");
    u.exportaProducao = lerSn(v("exportaproducao"));
    u.exportaAbastecimento = lerSn(v("exportaabastecimento"));
    u.exportaHoraMecanica = lerSn(v("exportahoramecanica"));
    return u;
}

// The typed fields against their columns' widths.
void exigirLarguras(const Usuario& u)
{
    const struct {
        const QString& valor;
        int largura;
        const char* campo;
    } campos[] = {{u.login, 20, "Login"}, {u.nome, 45, "Nome"}, {u.email, 100, "E-mail"},
                  {u.telefone, 10, "Telefone"}, {u.ramal, 7, "Ramal"}, {u.celular, 10, "Celular"}};
    for (const auto& c : campos)
        if (c.valor.size() > c.largura)
            throw Recusa(QStringLiteral("O campo %1 aceita até %2 caracteres.").arg(QString::fromUtf8(c.campo)).arg(c.largura));
}

void exigirLinhaValida(Conexao& conexao, const Usuario& u, bool novo)
{
    if (u.login.trimmed().isEmpty())
        throw Recusa(QStringLiteral("Campo obrigatório não preenchido: Login"));
    if (u.nome.trimmed().isEmpty())
        throw Recusa(QStringLiteral("Campo obrigatório não preenchido: Nome"));
    if (!u.exportaProducao || !u.exportaAbastecimento || !u.exportaHoraMecanica)
        throw Recusa(QStringLiteral("Marque ou desmarque cada mapeamento permitido para exportação (Produção, Abastecimento e Hora mecânica)."));
    exigirLarguras(u);
    if (novo && !Dialeto::loginDeContaValido(u.login))
        throw Recusa(QStringLiteral("Login inválido: \"%1\". Use de 1 a 20 letras sem acento, números, \".\", \"-\" ou \"_\".").arg(u.login));
    if (novo && LerUsuario(conexao, u.login, u.idempresa))
        throw Recusa(QStringLiteral("Já existe o usuário %1 nesta empresa.").arg(u.login));
}

bool mesmosDireitos(const Usuario& a, const Usuario& b)
{
    return a.acessoIntegral == b.acessoIntegral && a.todasOperacoes == b.todasOperacoes && a.todosMenus == b.todosMenus
        && a.criarUsuario == b.criarUsuario && a.incluir == b.incluir && a.alterar == b.alterar && a.excluir == b.excluir
        && a.imprimir == b.imprimir && a.exportaProducao == b.exportaProducao && a.exportaAbastecimento == b.exportaAbastecimento
        && a.exportaHoraMecanica == b.exportaHoraMecanica;
}

QVariantMap valores(const Usuario& u)
{
    return {
        {QStringLiteral("login"), u.login},
        {QStringLiteral("idempresa"), u.idempresa},
        {QStringLiteral("nomeusuario"), u.nome},
        {QStringLiteral("email"), u.email.toLower()},
        {QStringLiteral("telefone"), u.telefone},
        {QStringLiteral("ramal"), u.ramal},
        {QStringLiteral("celular"), u.celular},
        {QStringLiteral("ativo"), sn(u.ativo)},
        {QStringLiteral("acessointegral"), sn(u.acessoIntegral)},
        {QStringLiteral("todasoperacoes"), sn(u.todasOperacoes)},
        {QStringLiteral("todosmenus"), sn(u.todosMenus)},
        {QStringLiteral("criarusuario"), sn(u.criarUsuario)},
        {QStringLiteral("opincluir"), sn(u.incluir)},
        {QStringLiteral("opalterar"), sn(u.alterar)},
        {QStringLiteral("opexcluir"), sn(u.excluir)},
        {QStringLiteral("opimprimir"), sn(u.imprimir)},
        {QStringLiteral("exportaproducao"), snOuNulo(u.exportaProducao)},
        {QStringLiteral("exportaabastecimento"), snOuNulo(u.exportaAbastecimento)},
        {QStringLiteral("exportahoramecanica"), snOuNulo(u.exportaHoraMecanica)},
    };
}

// An account statement's failure, as the warning the window shows after the save.
QString aviso(const char* proposito, const Erro& erro)
{
    return QStringLiteral("%1: %2").arg(QString::fromUtf8(proposito), erro.mensagem());
}

bool temContas(const SessaoAtual& sessao)
{
    return !sessao.ConexaoMascarada;
}

} // namespace

std::optional<Usuario> LerUsuario(Conexao& conexao, const QString& login, int idempresa)
{
    QSqlQuery q = conexao.executar(QStringLiteral("select * from tbusuario where login = :login and idempresa = :idempresa"),
                                   {{QStringLiteral("login"), login}, {QStringLiteral("idempresa"), idempresa}});
    if (!q.next())
        return std::nullopt;
    return lido(q);
}

QList<Usuario> ListarUsuarios(Conexao& conexao)
{
    QSqlQuery q = conexao.executar(QStringLiteral("select * from tbusuario order by idempresa, login"));
    QList<Usuario> usuarios;
    while (q.next())
        usuarios << lido(q);
    return usuarios;
}

bool podeCriarUsuarios(Conexao& conexao, const SessaoAtual& sessao)
{
    QSqlQuery q = conexao.executar(QStringLiteral("select count(*) from tbusuario where login = :login and criarusuario = 'S'"),
                                   {{QStringLiteral("login"), sessao.Login}});
    return q.next() && q.value(0).toInt() > 0;
}

void exigirQuemCriaUsuarios(Conexao& conexao, const SessaoAtual& sessao)
{
    if (!podeCriarUsuarios(conexao, sessao))
        throw Recusa(QStringLiteral("O usuário %1 não tem permissão para criar usuários.").arg(sessao.Login));
}

void ValidarUsuario(Conexao& conexao, const SessaoAtual& sessao, const Usuario& usuario, bool novo)
{
    exigirLinhaValida(conexao, usuario, novo);
    if (!podeCriarUsuarios(conexao, sessao)) {
        if (novo)
            exigirQuemCriaUsuarios(conexao, sessao);
        // No one gives himself rights he was not given.
        const std::optional<Usuario> atual = LerUsuario(conexao, usuario.login, usuario.idempresa);
        if (atual && !mesmosDireitos(*atual, usuario))
            throw Recusa(QStringLiteral("Somente um usuário com permissão para criar usuários altera direitos."));
    }
}

QStringList GravarUsuario(Conexao& conexao, const SessaoAtual& sessao, const Usuario& usuario, bool novo, const QString& senha)
{
    ValidarUsuario(conexao, sessao, usuario, novo);
    if (novo && senha.isEmpty())
        throw Recusa(QStringLiteral("É preciso informar uma senha para esse usuário!"));

    QVariantMap v = valores(usuario);
    {
        Transacao transacao(conexao);
        if (novo) {
            v.insert(QStringLiteral("senha"), conexao.dialeto().digestDaSenha(senha));
            v.insert(QStringLiteral("datacriacao"), QDateTime::currentDateTime());
            // The column holds ten characters; "ADMINISTRADOR" has thirteen.
            v.insert(QStringLiteral("logincriacao"), sessao.Login.left(10));
            conexao.executar(QStringLiteral("insert into tbusuario (login, idempresa, senha, nomeusuario, email, telefone, ramal, celular, "
                                            "ativo, acessointegral, todasoperacoes, todosmenus, criarusuario, opincluir, opalterar, "
                                            "opexcluir, opimprimir, exportaproducao, exportaabastecimento, exportahoramecanica, "
                                            "datacriacao, logincriacao) values (:login, :idempresa, :senha, :nomeusuario, :email, "
                                            ":telefone, :ramal, :celular, :ativo, :acessointegral, :todasoperacoes, :todosmenus, "
                                            ":criarusuario, :opincluir, :opalterar, :opexcluir, :opimprimir, :exportaproducao, "
                                            ":exportaabastecimento, :exportahoramecanica, :datacriacao, :logincriacao)"),
                             v);
        } else {
            QSqlQuery q = conexao.executar(QStringLiteral("update tbusuario set nomeusuario = :nomeusuario, email = :email, "
                                                          "telefone = :telefone, ramal = :ramal, celular = :celular, ativo = :ativo, "
                                                          "acessointegral = :acessointegral, todasoperacoes = :todasoperacoes, "
                                                          "todosmenus = :todosmenus, criarusuario = :criarusuario, opincluir = :opincluir, "
                                                          "opalterar = :opalterar, opexcluir = :opexcluir, opimprimir = :opimprimir, "
                                                          "exportaproducao = :exportaproducao, exportaabastecimento = :exportaabastecimento, "
                                                          "exportahoramecanica = :exportahoramecanica "
                                                          "where login = :login and idempresa = :idempresa"),
                                           v);
            if (q.numRowsAffected() == 0 && !LerUsuario(conexao, usuario.login, usuario.idempresa))
                throw Recusa(QStringLiteral("O usuário %1 não existe mais nesta empresa.").arg(usuario.login));
        }
        transacao.confirmar();
    }

    QStringList avisos;
    if (!temContas(sessao))
        return avisos;
    if (!Dialeto::loginDeContaValido(usuario.login)) {
        avisos << QStringLiteral("O login %1 não serve para uma conta do banco de dados: os direitos da conta não foram ajustados.")
                      .arg(usuario.login);
        return avisos;
    }
    if (novo) {
        try {
            CriarContaBanco(conexao, usuario.login, senha);
        } catch (const Erro& erro) {
            avisos << aviso("A conta do banco de dados não foi criada", erro);
            return avisos;
        }
    }
    try {
        ConcederDireitosBanco(conexao, conexao.parametros().banco, usuario.login, usuario.criarUsuario, usuario.incluir,
                              usuario.alterar, usuario.excluir);
    } catch (const Erro& erro) {
        avisos << aviso("Os direitos da conta do banco de dados não foram ajustados", erro);
    }
    return avisos;
}

QStringList AlterarSenhaUsuario(Conexao& conexao, const SessaoAtual& sessao, const QString& login, int idempresa, const QString& senha)
{
    if (senha.isEmpty())
        throw Recusa(QStringLiteral("É preciso informar uma senha para esse usuário!"));
    {
        Transacao transacao(conexao);
        QSqlQuery q = conexao.executar(QStringLiteral("update tbusuario set senha = :senha where login = :login and idempresa = :idempresa"),
                                       {{QStringLiteral("senha"), conexao.dialeto().digestDaSenha(senha)}, {QStringLiteral("login"), login}, {QStringLiteral("idempresa"), idempresa}});
        if (q.numRowsAffected() == 0)
            throw Recusa(QStringLiteral("O usuário %1 não existe nesta empresa.").arg(login));
        transacao.confirmar();
    }
    QStringList avisos;
    if (!temContas(sessao) || !Dialeto::loginDeContaValido(login))
        return avisos;
    try {
        // Creating gives an account lost earlier its password back as well.
        CriarContaBanco(conexao, login, senha);
    } catch (const Erro& erro) {
        avisos << aviso("A senha da conta do banco de dados não foi alterada", erro);
    }
    return avisos;
}

QStringList ExcluirUsuario(Conexao& conexao, const SessaoAtual& sessao, const QString& login, int idempresa)
{
    if (login.compare(sessao.Login, Qt::CaseInsensitive) == 0)
        throw Recusa(QStringLiteral("O usuário conectado não pode excluir a si mesmo."));
    const QVariantMap chave = {{QStringLiteral("login"), login}, {QStringLiteral("idempresa"), idempresa}};
    bool restamOutrasLinhas = false;
    {
        Transacao transacao(conexao);
        QSqlQuery q = conexao.executar(QStringLiteral("delete from tbusuario where login = :login and idempresa = :idempresa"), chave);
        if (q.numRowsAffected() == 0)
            throw Recusa(QStringLiteral("O usuário %1 não existe nesta empresa.").arg(login));
        conexao.executar(QStringLiteral("delete from tbmenu where login = :login and idempresa = :idempresa"), chave);
        QSqlQuery outras = conexao.executar(QStringLiteral("select count(*) from tbusuario where login = :login"), {{QStringLiteral("login"), login}});
        restamOutrasLinhas = outras.next() && outras.value(0).toInt() > 0;
        if (!restamOutrasLinhas)
            conexao.executar(QStringLiteral("delete from tbusuarioempresa where login = :login"), {{QStringLiteral("login"), login}});
        transacao.confirmar();
    }
    QStringList avisos;
    // The account belongs to the login, which another company's row may still use.
    if (!temContas(sessao) || restamOutrasLinhas || !Dialeto::loginDeContaValido(login))
        return avisos;
    try {
        RemoverContaBanco(conexao, login);
    } catch (const Erro& erro) {
        avisos << aviso("A conta do banco de dados não foi removida", erro);
    }
    return avisos;
}

void LiberarUnidade(Conexao& conexao, const QString& login, int idempresa, int idunidade)
{
    const QVariantMap par = {{QStringLiteral("login"), login}, {QStringLiteral("idempresa"), idempresa}, {QStringLiteral("idunidade"), idunidade}};
    Transacao transacao(conexao);
    QSqlQuery existe = conexao.executar(QStringLiteral("select count(*) from tbusuarioempresa where login = :login and idempresa = :idempresa "
                                                       "and idunidade = :idunidade"),
                                        par);
    if (existe.next() && existe.value(0).toInt() == 0)
        conexao.executar(QStringLiteral("insert into tbusuarioempresa (idunidade, idempresa, login) values (:idunidade, :idempresa, :login)"), par);
    transacao.confirmar();
}

void RetirarUnidade(Conexao& conexao, const QString& login, int idempresa, int idunidade)
{
    Transacao transacao(conexao);
    conexao.executar(QStringLiteral("delete from tbusuarioempresa where login = :login and idempresa = :idempresa and idunidade = :idunidade"),
                     {{QStringLiteral("login"), login}, {QStringLiteral("idempresa"), idempresa}, {QStringLiteral("idunidade"), idunidade}});
    transacao.confirmar();
}

QStringList MenusDoUsuario(Conexao& conexao, const QString& login, int idempresa)
{
    QSqlQuery q = conexao.executar(QStringLiteral("select nomemenu from tbmenu where login = :login and idempresa = :idempresa order by nomemenu"),
                                   {{QStringLiteral("login"), login}, {QStringLiteral("idempresa"), idempresa}});
    QStringList nomes;
    while (q.next())
        nomes << q.value(0).toString();
    return nomes;
}

bool AlternarMenu(Conexao& conexao, const SessaoAtual& sessao, const QString& login, int idempresa, const QString& nomeMenu,
                  const QString& descricao)
{
    const std::optional<Usuario> usuario = LerUsuario(conexao, login, idempresa);
    if (!usuario)
        throw Recusa(QStringLiteral("Grave o usuário antes de liberar os menus."));
    if (usuario->todosMenus)
        throw Recusa(MensagemTodosOsMenus);
    const QVariantMap chave = {{QStringLiteral("login"), login}, {QStringLiteral("idempresa"), idempresa}, {QStringLiteral("nomemenu"), nomeMenu}};
    Transacao transacao(conexao);
    QSqlQuery removida = conexao.executar(QStringLiteral("delete from tbmenu where login = :login and idempresa = :idempresa and nomemenu = :nomemenu"),
                                          chave);
    const bool concedido = removida.numRowsAffected() == 0;
    if (concedido) {
        QVariantMap linha = chave;
        linha.insert(QStringLiteral("descricao"), descricao);
        linha.insert(QStringLiteral("opincluir"), sn(usuario->incluir));
        linha.insert(QStringLiteral("opalterar"), sn(usuario->alterar));
        linha.insert(QStringLiteral("opexcluir"), sn(usuario->excluir));
        linha.insert(QStringLiteral("opimprimir"), sn(usuario->imprimir));
        linha.insert(QStringLiteral("Usuarioliberacao"), sessao.Login);
        linha.insert(QStringLiteral("Datalib"), QDateTime::currentDateTime());
        conexao.executar(QStringLiteral("insert into tbmenu (login, nomemenu, descricao, Itemacesso, opincluir, opalterar, opexcluir, "
                                        "opimprimir, Usuarioliberacao, Datalib, idempresa) values (:login, :nomemenu, :descricao, 'S', "
                                        ":opincluir, :opalterar, :opexcluir, :opimprimir, :Usuarioliberacao, :Datalib, :idempresa)"),
                         linha);
    }
    transacao.confirmar();
    return concedido;
}

} // namespace quarvo
