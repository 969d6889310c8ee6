/*
 * Registers with the data module the datasets and queries over users, their menus and their
 * companies and units. Each definition gives the table, the select, the key columns and the
 * required fields, some with a label. The menu and user datasets also attach a handler that fills
 * in a new record from the current session and clock.
 */
#include "core/users/datasets.h"

#include "core/data/data_module.h"
#include "core/session.h"

#include <QDateTime>

namespace quarvo {

using namespace Qt::StringLiterals;

void declararDatasetsUsuarios(Dados& dados)
{
    // The handlers below capture this reference and read it when a record is created, not now.
    // They thus see whoever is logged in at that moment, and the session has to outlive them.
    SessaoAtual& sessao = dados.sessao();
    {
        DefinicaoDataset d;
        d.nome = u"tbMenu"_s;
        d.tabela = u"tbmenu"_s;
        d.select = u"select * from tbmenu with (nolock) where login = :Plogin and idempresa = :pidempresa"_s;
        // The select already fixes login and company, so within one result nomemenu is what tells
        // the rows apart.
        d.chave = {u"login"_s, u"nomemenu"_s, u"idempresa"_s};
        d.verificaCampos = true;
        d.obrigatorios = {{u"nomemenu"_s, u"Nome do Menu"_s},
                          {u"idempresa"_s, u"Empresa"_s},
                          {u"Datalib"_s, u"Data da Liberação"_s},
                          {u"login"_s, u"Login"_s},
                          {u"Usuarioliberacao"_s, u"Usuário liberação"_s}};
        dados.adicionar(d).aoNovoRegistro = [&sessao](Dataset& ds) {
            ds.definirValor(u"Datalib"_s, QDateTime::currentDateTime());
            ds.definirValor(u"Usuarioliberacao"_s, sessao.Login);
            ds.definirValor(u"idempresa"_s, sessao.IdEmpresa);
        };
    }
    {
        DefinicaoDataset d;
        d.nome = u"tbUsuario"_s;
        d.tabela = u"tbusuario"_s;
        d.select = u"select * from tbusuario with (nolock) where login = :Plogin"_s;
        d.chave = {u"login"_s, u"idempresa"_s};
        d.obrigatorios = {{u"login"_s, {}},
                          {u"idempresa"_s, {}},
                          {u"nomeusuario"_s, {}},
                          {u"logincriacao"_s, {}},
                          {u"senha"_s, {}},
                          {u"exportaabastecimento"_s, {}},
                          {u"exportahoramecanica"_s, {}},
                          {u"exportaproducao"_s, {}}};
        dados.adicionar(d).aoNovoRegistro = [&sessao](Dataset& ds) {
            ds.definirValor(u"idempresa"_s, sessao.IdEmpresa);
            ds.definirValor(u"logincriacao"_s, sessao.Login.left(10)); // a varchar(10)
            ds.definirValor(u"datacriacao"_s, QDateTime::currentDateTime());
            // Each permission starts at "N", so a new user can do nothing until someone turns a
            // flag on; only ativo starts at "S".
            for (const char* flag :
                 {"todosmenus", "todasoperacoes", "criarusuario", "opalterar", "opincluir", "opexcluir", "opimprimir", "acessointegral"})
                ds.definirValor(QString::fromLatin1(flag), u"N"_s);
            ds.definirValor(u"ativo"_s, u"S"_s);
        };
    }
    {
        DefinicaoDataset d;
        d.nome = u"tbUsuarioEmpresa"_s;
        d.tabela = u"tbusuarioempresa"_s;
        // The inner joins drop a row whose company or unit no longer exists. The unit is matched
        // by company as well as by number, so the same idunidade in another company does not add a
        // row.
        d.select = u"select u.*, d.nomeunidade, e.nome from tbusuarioempresa u with (nolock) inner join tbempresa e with (nolock)  "
                   "on e.idempresa = u.idempresa inner join tbunidade d  with (nolock) on d.idunidade = u.idunidade and "
                   "d.idempresa = u.idempresa where u.login = :Plogin"_s;
        d.chave = {u"idunidade"_s, u"idempresa"_s, u"login"_s};
        // nomeunidade and nome come from the joined tables and are not columns of
        // tbusuarioempresa, so the writable fields are limited to the key.
        d.gravaveis = d.chave;
        d.obrigatorios = {{u"idempresa"_s, u"Nº Empresa"_s}, {u"idunidade"_s, u"Nº Unidade"_s}, {u"login"_s, {}}};
        dados.adicionar(d);
    }
    dados.adicionarConsulta(u"qyRevokeDrop"_s, u"drop user :PUser@'%';"_s);
    // Added as a plain query: it has no key, required fields or new-record defaults, unlike
    // tbUsuario, which reads the same table.
    dados.adicionarConsulta(u"tbVerUsuario"_s, u"select * from tbusuario where login =:Plogin"_s);
}

} // namespace quarvo
