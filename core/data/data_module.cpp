#include "data_module.h"

#include "../db/connection.h"
#include "../errors.h"
#include "../session.h"

#include <QDateTime>

namespace quarvo {

namespace {

// A unit-scoped table read by its own code and the session's unit.
DefinicaoDataset porCodigo(const char* nome, const char* tabela, const char* coluna)
{
    DefinicaoDataset d;
    d.nome = QString::fromLatin1(nome);
    d.tabela = QString::fromLatin1(tabela);
    d.select = QStringLiteral("select * from %1 with (nolock) where %2 = :p%2 and idunidade = :pidunidade")
                   .arg(d.tabela, QString::fromLatin1(coluna));
    d.chave = {QString::fromLatin1(coluna)};
    d.porUnidade = true;
    d.verificaCampos = true;
    return d;
}

QString t(const char* texto)
{
    return QString::fromUtf8(texto);
}

} // namespace

Dados::Dados(Conexao& conexao, SessaoAtual& sessao) : conexao_(conexao), sessao_(sessao)
{
    {
        auto d = porCodigo("tbColetor", "tbcoletor", "idcoletor");
        d.select = t("select * from tbcoletor with (nolock) where idcoletor = :pidcoletor and idunidade =:pidunidade");
        d.excluidos = {t("idcentro")};
        d.obrigatorios = {{t("idcoletor"), t("Nº Coletor")}, {t("descricao"), t("Descrição")}, {t("idunidade"), {}}};
        adicionar(d);
    }
    {
        auto d = porCodigo("tbApontador", "tbapontador", "idapontador");
        d.obrigatorios = {{t("idapontador"), t("Identificador")}, {t("nome"), t("Nome")}, {t("tipo"), t("Tipo de apontador")}};
        adicionar(d);
    }
    {
        auto d = porCodigo("tbOperacao", "tboperacao", "idoperacao");
        d.obrigatorios = {{t("descricao"), t("Descrição")}};
        adicionar(d);
    }
    {
        auto d = porCodigo("tbTipoAbastece", "tbtipoabastece", "idabastece");
        d.obrigatorios = {{t("descricao"), t("Descrição")}};
        adicionar(d);
    }
    {
        DefinicaoDataset d;
        d.nome = t("tbResponsavel");
        d.tabela = t("tbresponsavel");
        d.select = t("select * from tbresponsavel with (nolock) where idcoletor = :pidcoletor and idapontador = :pidapontador");
        d.chave = {t("idcoletor"), t("idapontador")};
        d.chaveNula = {t("idapontador")};
        d.verificaCampos = true;
        d.obrigatorios = {{t("idcoletor"), {}}, {t("idapontador"), {}}};
        adicionar(d);
    }
    {
        auto d = porCodigo("tbCompartimento", "tbcompartimento", "idcompartimento");
        d.obrigatorios = {{t("nomecompartimento"), t("Nome do compartimento")}};
        adicionar(d);
    }
    adicionar(porCodigo("tbTipoMaterial", "tbtipomaterial", "idtipomaterial"));
    {
        auto d = porCodigo("tbDiagrama", "tbdiagrama", "codarg");
        d.obrigatorios = {{t("codarg"), t("Código ARG")}};
        adicionar(d);
    }
    adicionar(porCodigo("tbLocalOperacao", "tblocaloperacao", "idlocal"));
    {
        auto d = porCodigo("tbVeiculo", "tbveiculo", "idveiculo");
        d.obrigatorios = {{t("idveiculo"), t("Código veículo")}, {t("formapropriedade"), t("Propriedade")}};
        adicionar(d);
    }
    {
        auto d = porCodigo("tbTipoVeiculo", "tbtipoveiculo", "idtipoveiculo");
        d.select = t("select idtipoveiculo, descricao, idunidade from tbtipoveiculo with (nolock) "
                     "where idtipoveiculo = :pidtipoveiculo and idunidade = :pidunidade");
        d.gravaveis = {t("idtipoveiculo"), t("descricao"), t("idunidade")};
        d.chaveNula = d.chave;
        d.verificaCampos = false;
        adicionar(d);
    }
    {
        auto d = porCodigo("tbMapa", "tbmapa", "idmapa");
        d.verificaCampos = false;
        adicionar(d);
    }
    {
        auto d = porCodigo("tbGrupomapa", "tbgrupomapa", "idgrupomapa");
        d.chaveNula = d.chave;
        d.chaveAutomatica = t("idgrupomapa");
        d.verificaCampos = false;
        adicionar(d);
    }
    {
        auto d = porCodigo("tbTipoOleo", "tbtipooleo", "idtipooleo");
        d.chave = {t("idtipooleo"), t("idunidade")};
        d.chaveNula = d.chave;
        d.obrigatorios = {{t("idtipooleo"), {}}};
        adicionar(d);
    }
    {
        auto d = porCodigo("tbOcorrencia", "tbocorrencia", "idocorrencia");
        d.chave = {t("idocorrencia"), t("idunidade")};
        d.chaveNula = d.chave;
        d.obrigatorios = {{t("idocorrencia"), {}}};
        adicionar(d);
    }
    {
        DefinicaoDataset d;
        d.nome = t("tbColeta");
        d.tabela = t("tbcoleta");
        d.select = t("select * from tbcoleta with (nolock) where idcoleta = :pidcoleta");
        d.excluidos = {t("consistenciaok"), t("idoperador"), t("idlubrificador"), t("idcarreteiro"), t("idmecanico"),
                       t("idit"), t("idft")};
        d.chave = {t("idcoleta")};
        d.chaveNula = d.chave;
        d.chaveAutomatica = t("idcoleta");
        adicionar(d);
    }
    {
        DefinicaoDataset d;
        d.nome = t("tbMenu");
        d.tabela = t("tbmenu");
        d.select = t("select * from tbmenu with (nolock) where login = :Plogin and idempresa = :pidempresa");
        d.chave = {t("login"), t("nomemenu"), t("idempresa")};
        d.verificaCampos = true;
        d.obrigatorios = {{t("nomemenu"), t("Nome do Menu")}, {t("idempresa"), t("Empresa")}, {t("Datalib"), t("Data da Liberação")},
                          {t("login"), t("Login")}, {t("Usuarioliberacao"), t("Usuário liberação")}};
        adicionar(d);
    }
    {
        DefinicaoDataset d;
        d.nome = t("tbUsuario");
        d.tabela = t("tbusuario");
        d.select = t("select * from tbusuario with (nolock) where login = :Plogin");
        d.chave = {t("login"), t("idempresa")};
        d.obrigatorios = {{t("login"), {}}, {t("idempresa"), {}}, {t("nomeusuario"), {}}, {t("logincriacao"), {}},
                          {t("senha"), {}}, {t("exportaabastecimento"), {}}, {t("exportahoramecanica"), {}},
                          {t("exportaproducao"), {}}};
        adicionar(d);
    }
    {
        DefinicaoDataset d;
        d.nome = t("tbUsuarioEmpresa");
        d.tabela = t("tbusuarioempresa");
        d.select = t("select u.*, d.nomeunidade, e.nome from tbusuarioempresa u with (nolock) inner join tbempresa e with (nolock)  "
                     "on e.idempresa = u.idempresa inner join tbunidade d  with (nolock) on d.idunidade = u.idunidade and "
                     "d.idempresa = u.idempresa where u.login = :Plogin");
        d.chave = {t("idunidade"), t("idempresa"), t("login")};
        d.gravaveis = d.chave;
        d.obrigatorios = {{t("idempresa"), t("Nº Empresa")}, {t("idunidade"), t("Nº Unidade")}, {t("login"), {}}};
        adicionar(d);
    }
    {
        DefinicaoDataset d;
        d.nome = t("tbEmpresa");
        d.tabela = t("tbempresa");
        d.select = t("Select e.*, c.nomecidade, c.idestado, c.idpais from tbempresa e  with (nolock) left join tbcidade c  "
                     "with (nolock) on c.idcidade = e.idcidade where e.idempresa = :pidempresa");
        d.gravaveis = {t("nome"), t("endereco"), t("bairro"), t("cep"), t("ie"), t("telefone1"), t("cnpj"), t("telefone2"),
                       t("idcidade"), t("homepage"), t("email")};
        d.chave = {t("idempresa")};
        d.chaveNula = d.chave;
        d.chaveAutomatica = t("idempresa");
        d.verificaCampos = true;
        d.obrigatorios = {{t("ie"), t("Inscrição Estadual")}, {t("cnpj"), t("CNPJ")}, {t("idcidade"), t("Cidade")}};
        adicionar(d);
    }
    {
        DefinicaoDataset d;
        d.nome = t("tbPais");
        d.tabela = t("tbpais");
        d.select = t("select * from tbpais with (nolock) order by nome");
        d.chave = {t("Idpais")};
        d.verificaCampos = true;
        d.obrigatorios = {{t("Idpais"), t("País")}, {t("nome"), t("Nome do País")}};
        adicionar(d);
    }
    {
        DefinicaoDataset d;
        d.nome = t("tbEstado");
        d.tabela = t("tbestado");
        d.select = t("select * from tbestado with (nolock) order by nome");
        d.chave = {t("idestado")};
        d.verificaCampos = true;
        d.obrigatorios = {{t("Idpais"), t("País")}, {t("idestado"), t("Estado")}, {t("nome"), t("Nome do Estado")}};
        adicionar(d);
    }
    {
        DefinicaoDataset d;
        d.nome = t("tbCidade");
        d.tabela = t("tbcidade");
        d.select = t("select * from tbcidade with (nolock) where idestado = :idestado order by nomecidade");
        d.chave = {t("idcidade")};
        d.chaveNula = d.chave;
        d.chaveAutomatica = t("idcidade");
        d.verificaCampos = true;
        d.obrigatorios = {{t("idestado"), t("Estado")}, {t("Idpais"), t("País")}, {t("nomecidade"), t("Nome da Cidade")}};
        adicionar(d);
    }
    {
        DefinicaoDataset d;
        d.nome = t("tbUnidade");
        d.tabela = t("tbunidade");
        d.select = t("select * from tbunidade with (nolock) where idunidade = :pidunidade");
        d.chave = {t("idempresa"), t("idunidade")};
        d.chaveNula = d.chave;
        d.chaveAutomatica = t("idunidade");
        d.obrigatorios = {{t("idempresa"), {}}, {t("nomeunidade"), t("Descrição")}};
        adicionar(d);
    }
    {
        DefinicaoDataset d;
        d.nome = t("tbTrocaKMHora");
        d.tabela = t("tbtrocakmhora");
        d.select = t("select * from tbtrocakmhora with (nolock) where idtrocakmhora = :pidtrocakmhora");
        d.chave = {t("idtrocakmhora")};
        d.chaveNula = d.chave;
        d.chaveAutomatica = t("idtrocakmhora");
        adicionar(d);
    }
    {
        DefinicaoDataset d;
        d.nome = t("tbVersao");
        d.tabela = t("tbversao");
        d.select = t("select * from tbversao with (nolock)");
        d.chave = {t("idversao")};
        d.obrigatorios = {{t("idversao"), {}}};
        adicionar(d);
    }

    consultas_ = {
        {t("qyCripSenhaMySQL"), t("select SHA1(:senha) as senha")},
        {t("qyCripSenhaMSSQL"), Dialeto::de(TipoBanco::SqlServer).consultaDigestSenha()},
        {t("qyRevokeDrop"), t("drop user :PUser@'%';")},
        {t("tbVerUsuario"), t("select * from tbusuario where login =:Plogin")},
        {t("tbVerEmpresa"), t("Select u.idunidade,  d.nomeunidade, e.*, c.nomecidade, c.idestado, c.idpais from tbempresa e "
                              "with (nolock) inner join tbcidade c  with (nolock) on c.idcidade = e.idcidade inner join "
                              "tbusuarioempresa u  with (nolock) on u.idempresa = e.idempresa inner join tbunidade d  with "
                              "(nolock) on d.idunidade = u.idunidade and d.idempresa = e.idempresa where u.login = :plogin "
                              "order by e.nome, d.nomeunidade")},
        {t("TbVerUnidade"), t("Select count(*) as TotalUnidade from tbunidade with (nolock) ")},
    };
    instalarRegras();
}

Dados::~Dados() = default;

Dataset& Dados::adicionar(DefinicaoDataset definicao)
{
    datasets_.push_back(std::make_unique<Dataset>(std::move(definicao), conexao_));
    return *datasets_.back();
}

Dataset& Dados::dataset(const QString& nome)
{
    for (auto& d : datasets_)
        if (d->nome() == nome)
            return *d;
    throw Erro(QStringLiteral("Dataset desconhecido: %1").arg(nome));
}

void Dados::SetarIdUnidade(Dataset& dataset)
{
    dataset.definirParametro(QStringLiteral("pidunidade"), sessao_.IdUnidade);
}

void Dados::IniciarTransacao()
{
    conexao_.iniciarTransacao();
}

void Dados::instalarRegras()
{
    for (auto& d : datasets_) {
        if (d->definicao().porUnidade) {
            d->antesDeAbrir = [this](Dataset& ds) { SetarIdUnidade(ds); };
            d->aoNovoRegistro = [this](Dataset& ds) { ds.definirValor(QStringLiteral("idunidade"), sessao_.IdUnidade); };
        }
    }
    dataset(QStringLiteral("tbColeta")).aoNovoRegistro = [this](Dataset& ds) {
        ds.definirValor(QStringLiteral("idunidade"), sessao_.IdUnidade);
    };

    auto contar = [this](const QString& tabela, const QString& coluna, const QVariant& valor) {
        QSqlQuery q = conexao_.executar(QStringLiteral("select count(*) as total from %1 %2 where %3 = :identificador")
                                            .arg(tabela, sessao_.HintNolock, coluna),
                                        {{QStringLiteral("identificador"), valor}});
        return q.next() ? q.value(0).toInt() : 0;
    };
    const QString jaApontador = QStringLiteral("Já existe apontador cadastrado com esse identificador. Operação cancelada.");
    const QString jaVeiculo = QStringLiteral("Já existe veículo cadastrado com esse identificador. Operação cancelada.");

    Dataset& apontador = dataset(QStringLiteral("tbApontador"));
    apontador.antesDeEditar = [this](Dataset& ds) { apontadorLembrado_ = ds.valor(QStringLiteral("idapontador")); };
    apontador.antesDeGravar = [=, this](Dataset& ds) {
        const QVariant id = ds.valor(QStringLiteral("idapontador"));
        if (ds.estado() == Dataset::Estado::Editando && id == apontadorLembrado_)
            return;
        if (contar(QStringLiteral("tbapontador"), QStringLiteral("idapontador"), id) > 0)
            throw Recusa(jaApontador);
        if (contar(QStringLiteral("tbveiculo"), QStringLiteral("idveiculo"), id) > 0)
            throw Recusa(jaVeiculo);
    };

    Dataset& veiculo = dataset(QStringLiteral("tbVeiculo"));
    veiculo.antesDeEditar = [this](Dataset& ds) { veiculoLembrado_ = ds.valor(QStringLiteral("idveiculo")); };
    veiculo.antesDeGravar = [=, this](Dataset& ds) {
        const QVariant id = ds.valor(QStringLiteral("idveiculo"));
        if (ds.estado() == Dataset::Estado::Editando && id == veiculoLembrado_)
            return;
        if (contar(QStringLiteral("tbapontador"), QStringLiteral("idapontador"), id) > 0)
            throw Recusa(jaApontador);
    };

    dataset(QStringLiteral("tbMapa")).antesDeExcluir = [this](Dataset& ds) {
        conexao_.executar(QStringLiteral("delete from tbmapaaponta where idmapa = :idmapa"),
                          {{QStringLiteral("idmapa"), ds.valor(QStringLiteral("idmapa"))}});
    };

    Dataset& grupo = dataset(QStringLiteral("tbGrupomapa"));
    grupo.antesDeGravar = [this](Dataset& ds) { grupoNovo_ = ds.estado() == Dataset::Estado::Inserindo; };
    grupo.depoisDeGravar = [this](Dataset& ds) {
        if (!grupoNovo_)
            return;
        grupoNovo_ = false;
        QSqlQuery q = conexao_.executar(
            QStringLiteral("select max(idgrupomapa) as maximo from tbgrupomapa %1").arg(sessao_.HintNolock));
        const QVariant maximo = q.next() ? q.value(0) : QVariant();
        ds.fechar();
        ds.definirParametro(QStringLiteral("pidgrupomapa"), maximo);
        ds.abrir();
    };

    dataset(QStringLiteral("tbMenu")).aoNovoRegistro = [this](Dataset& ds) {
        ds.definirValor(QStringLiteral("Datalib"), QDateTime::currentDateTime());
        ds.definirValor(QStringLiteral("Usuarioliberacao"), sessao_.Login);
        ds.definirValor(QStringLiteral("idempresa"), sessao_.IdEmpresa);
    };
    dataset(QStringLiteral("tbUsuario")).aoNovoRegistro = [this](Dataset& ds) {
        ds.definirValor(QStringLiteral("idempresa"), sessao_.IdEmpresa);
        ds.definirValor(QStringLiteral("logincriacao"), sessao_.Login);
        ds.definirValor(QStringLiteral("datacriacao"), QDateTime::currentDateTime());
        for (const char* flag : {"todosmenus", "todasoperacoes", "criarusuario", "opalterar", "opincluir", "opexcluir",
                                 "opimprimir", "acessointegral"})
            ds.definirValor(QString::fromLatin1(flag), QStringLiteral("N"));
        ds.definirValor(QStringLiteral("ativo"), QStringLiteral("S"));
    };
    dataset(QStringLiteral("tbUnidade")).aoNovoRegistro = [this](Dataset& ds) {
        ds.definirValor(QStringLiteral("idempresa"), sessao_.IdEmpresa);
    };
    dataset(QStringLiteral("tbEstado")).aoNovoRegistro = [this](Dataset& ds) {
        ds.definirValor(QStringLiteral("Idpais"), dataset(QStringLiteral("tbPais")).valor(QStringLiteral("Idpais")));
    };
    dataset(QStringLiteral("tbCidade")).aoNovoRegistro = [this](Dataset& ds) {
        Dataset& estado = dataset(QStringLiteral("tbEstado"));
        ds.definirValor(QStringLiteral("Idpais"), estado.valor(QStringLiteral("Idpais")));
        ds.definirValor(QStringLiteral("idestado"), estado.valor(QStringLiteral("idestado")));
    };
    // The cities follow the current state.
    dataset(QStringLiteral("tbEstado")).aoMudarLinha = [this](Dataset& estado) {
        Dataset& cidades = dataset(QStringLiteral("tbCidade"));
        cidades.definirParametro(QStringLiteral("idestado"), estado.valor(QStringLiteral("idestado")));
        if (cidades.aberto())
            cidades.reabrir();
    };
    dataset(QStringLiteral("tbVersao")).antesDeGravar = [](Dataset& ds) {
        ds.definirValor(QStringLiteral("datahora"), QDateTime::currentDateTime());
    };
}

void Dados::prepararComandos()
{
    for (auto& d : datasets_)
        d->prepararComandos();
}

void Dados::AjustarNolock()
{
    const Dialeto& dialeto = conexao_.dialeto();
    for (auto& d : datasets_)
        d->comandos().select = dialeto.ajustarNolock(d->comandos().select);
    for (auto it = consultas_.begin(); it != consultas_.end(); ++it)
        it.value() = dialeto.ajustarNolock(it.value());
}

void Dados::ConverterSQLMinusculas()
{
    const Dialeto& dialeto = conexao_.dialeto();
    for (auto& d : datasets_) {
        Dataset::Comandos& c = d->comandos();
        for (QString* sql : {&c.select, &c.insercao, &c.alteracao, &c.exclusao})
            *sql = dialeto.converterMinusculas(*sql);
    }
    for (auto it = consultas_.begin(); it != consultas_.end(); ++it)
        it.value() = dialeto.converterMinusculas(it.value());
}

QStringList Dados::todosOsComandos() const
{
    QStringList todos;
    for (const auto& d : datasets_) {
        const Dataset::Comandos& c = d->comandos();
        todos << c.select << c.insercao << c.alteracao << c.exclusao;
    }
    for (const QString& sql : consultas_)
        todos << sql;
    return todos;
}

} // namespace quarvo
