/*
 * Keeps the registered datasets and named queries in one place, ties the datasets to the session
 * and rewrites their SQL for the connected server. Registration in adicionar installs the hooks
 * through which a dataset later asks for permission and receives the session's unit. The
 * adaptations overwrite the stored text, so they reach only what is registered by then. Since
 * prepararComandos builds the write statements anew, it has to run before ConverterSQLMinusculas
 * for those to be lower-cased.
 */
#include "core/data/data_module.h"

#include "core/data/record_actions.h"

#include "core/base/errors.h"
#include "core/db/connection.h"
#include "core/session.h"

namespace quarvo {

DefinicaoDataset porCodigoNaUnidade(const QString& nome, const QString& tabela, const QString& coluna)
{
    DefinicaoDataset d;
    d.nome = nome;
    d.tabela = tabela;
    // With tbmapa and idmapa the condition reads "idmapa = :pidmapa and idunidade = :pidunidade";
    // the last name must stay the one SetarIdUnidade fills.
    d.select = QStringLiteral("select * from %1 with (nolock) where %2 = :p%2 and idunidade = :pidunidade").arg(tabela, coluna);
    d.chave = {coluna};
    d.porUnidade = true;
    d.verificaCampos = true;
    return d;
}

// Only valor is bound; tabela and coluna enter the text as they are, so they must be plain
// identifiers.
int contarPorIdentificador(Dados& dados, const QString& tabela, const QString& coluna, const QVariant& valor)
{
    QSqlQuery q = dados.conexao().executar(
        QStringLiteral("select count(*) as total from %1 %2 where %3 = :identificador").arg(tabela, dados.sessao().HintNolock, coluna),
        {{QStringLiteral("identificador"), valor}});
    return q.next() ? q.value(0).toInt() : 0;
}

Dados::Dados(Conexao& conexao, SessaoAtual& sessao) : conexao_(conexao), sessao_(sessao) {}

Dados::~Dados() = default;

Dataset& Dados::adicionar(DefinicaoDataset definicao)
{
    // Held by pointer, so the reference returned here stays valid when the vector grows.
    datasets_.push_back(std::make_unique<Dataset>(std::move(definicao), conexao_));
    Dataset& d = *datasets_.back();
    // The signed-in user's flags, read as each change starts and is written.
    d.autorizar = [this](OperacaoRegistro operacao) {
        exigirOperacao(lerPermissoes(conexao_, sessao_.Login, sessao_.IdEmpresa), operacao, sessao_.Login);
    };
    if (d.definicao().porUnidade) {
        d.antesDeAbrir = [this](Dataset& ds) { SetarIdUnidade(ds); };
        // inserir is already in its inserting state when it calls this, so definirValor fills the
        // new row instead of starting an edit.
        d.aoNovoRegistro = [this](Dataset& ds) { ds.definirValor(QStringLiteral("idunidade"), sessao_.IdUnidade); };
    }
    return d;
}

Dataset& Dados::dataset(const QString& nome)
{
    for (auto& d : datasets_)
        if (d->nome() == nome)
            return *d;
    // An unregistered name throws, so callers never have to test for a missing dataset. The match
    // is case-sensitive.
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

void Dados::prepararComandos()
{
    for (auto& d : datasets_)
        d->prepararComandos();
}

void Dados::AjustarNolock()
{
    const Dialeto& dialeto = conexao_.dialeto();
    // Only selects are adapted here, as the generated write statements carry no hint.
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
        // Pointers, so that the assignment changes the stored statements and not copies.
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
