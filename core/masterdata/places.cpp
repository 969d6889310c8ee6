/*
 * Reads and maintains the country, state and city tables. A save checks the user's right, then the
 * required texts, and then writes inside a Transacao that it confirms at the end; a deletion
 * checks the right, counts the dependent rows and deletes in a transaction of its own. States and
 * cities carry copies of the codes above them, which is why changing a code also updates those
 * tables. No list is kept between calls, so each reading goes to the database.
 */
#include "core/masterdata/places.h"

#include "core/users/rights.h"

#include "core/base/errors.h"
#include "core/db/connection.h"
#include "core/db/transaction.h"

#include <QSqlQuery>

namespace quarvo {

using namespace Qt::StringLiterals;

const QString CadastroDeLugares::SiglaDoPais = u"Informe a sigla do PAÍS"_s;
const QString CadastroDeLugares::NomeDoPais = u"Informe o nome do PAÍS"_s;
const QString CadastroDeLugares::SiglaDoEstado = u"Informe a sigla do ESTADO"_s;
const QString CadastroDeLugares::NomeDoEstado = u"Informe o nome do ESTADO"_s;
const QString CadastroDeLugares::NomeDaCidade = u"Informe o nome da Cidade"_s;

namespace {

// Text made of spaces counts as missing, in step with the saves, which trim before they write:
// without the trim here, two spaces would pass and be stored as an empty code.
void exigir(const QString& valor, const QString& mensagem)
{
    if (valor.trimmed().isEmpty())
        throw Recusa(mensagem);
}

} // namespace

QList<Pais> CadastroDeLugares::paises() const
{
    // The code breaks ties between equal names, so such rows keep the same order from one reading
    // to the next.
    QSqlQuery q = conexao_.executar(u"select idpais, nome from tbpais order by nome, idpais"_s);
    QList<Pais> lista;
    // Columns are read by position and fill the struct in field order, so the select list and the
    // struct must change together; swapping two text columns would still compile.
    while (q.next())
        lista.append({q.value(0).toString(), q.value(1).toString()});
    return lista;
}

QList<Estado> CadastroDeLugares::estados() const
{
    QSqlQuery q = conexao_.executar(u"select idestado, idpais, nome from tbestado order by nome, idestado"_s);
    QList<Estado> lista;
    while (q.next())
        lista.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
    return lista;
}

QList<Cidade> CadastroDeLugares::cidades() const
{
    QSqlQuery q = conexao_.executar(u"select idcidade, idestado, idpais, nomecidade from tbcidade order by nomecidade, idcidade"_s);
    QList<Cidade> lista;
    while (q.next())
        lista.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    return lista;
}

// The statement must name its one placeholder :valor and return the count in the first column. No
// row at all reads as 0, which the deletions take as "nothing depends on it".
int CadastroDeLugares::contar(const QString& sql, const QString& valor) const
{
    QSqlQuery q = conexao_.executar(sql, {{u"valor"_s, valor}});
    return q.next() ? q.value(0).toInt() : 0;
}

// Called first in each save and deletion, so the right is settled before texts are checked or
// dependent rows are counted.
void CadastroDeLugares::exigirDireito(OperacaoRegistro operacao) const
{
    exigirOperacao(conexao_, sessao_, operacao);
}

// codigoAnterior is matched exactly as passed, so it has to be the code as stored; the new code
// and the name are trimmed.
void CadastroDeLugares::gravarPais(const QString& codigoAnterior, const Pais& pais)
{
    exigirDireito(codigoAnterior.isEmpty() ? OperacaoRegistro::Incluir : OperacaoRegistro::Alterar);
    exigir(pais.idpais, SiglaDoPais);
    exigir(pais.nome, NomeDoPais);
    Transacao transacao(conexao_);
    const QString codigo = pais.idpais.trimmed();
    if (codigoAnterior.isEmpty()) {
        conexao_.executar(u"insert into tbpais (idpais, nome) values (:idpais, :nome)"_s, {{u"idpais"_s, codigo}, {u"nome"_s, pais.nome.trimmed()}});
    } else {
        conexao_.executar(u"update tbpais set idpais = :idpais, nome = :nome where idpais = :anterior"_s,
                          {{u"idpais"_s, codigo}, {u"nome"_s, pais.nome.trimmed()}, {u"anterior"_s, codigoAnterior}});
        // Changing "BR" to "BRA" moves the states and cities that hold "BR" to "BRA" as well. With
        // an unchanged code the same statements write back the value already there.
        const QVariantMap troca = {{u"idpais"_s, codigo}, {u"anterior"_s, codigoAnterior}};
        conexao_.executar(u"update tbestado set idpais = :idpais where idpais = :anterior"_s, troca);
        conexao_.executar(u"update tbcidade set idpais = :idpais where idpais = :anterior"_s, troca);
    }
    // Confirmed once, after the last table, so that the country and the rows that refer to it
    // change together.
    transacao.confirmar();
}

void CadastroDeLugares::gravarEstado(const QString& codigoAnterior, const Estado& estado)
{
    exigirDireito(codigoAnterior.isEmpty() ? OperacaoRegistro::Incluir : OperacaoRegistro::Alterar);
    exigir(estado.idestado, SiglaDoEstado);
    exigir(estado.nome, NomeDoEstado);
    Transacao transacao(conexao_);
    const QString codigo = estado.idestado.trimmed();
    if (codigoAnterior.isEmpty()) {
        conexao_.executar(u"insert into tbestado (idpais, idestado, nome) values (:idpais, :idestado, :nome)"_s,
                          {{u"idpais"_s, estado.idpais}, {u"idestado"_s, codigo}, {u"nome"_s, estado.nome.trimmed()}});
    } else {
        // An edit does not write the country: estado.idpais counts for a new state alone, and a
        // state stays under the country it was created in.
        conexao_.executar(u"update tbestado set idestado = :idestado, nome = :nome where idestado = :anterior"_s,
                          {{u"idestado"_s, codigo}, {u"nome"_s, estado.nome.trimmed()}, {u"anterior"_s, codigoAnterior}});
        conexao_.executar(u"update tbcidade set idestado = :idestado where idestado = :anterior"_s,
                          {{u"idestado"_s, codigo}, {u"anterior"_s, codigoAnterior}});
    }
    transacao.confirmar();
}

// An idcidade of 0 means a new city. An edit changes the name and nothing else; the state and
// country passed in are used for an insert alone.
int CadastroDeLugares::gravarCidade(const Cidade& cidade)
{
    exigirDireito(cidade.idcidade == 0 ? OperacaoRegistro::Incluir : OperacaoRegistro::Alterar);
    exigir(cidade.nomecidade, NomeDaCidade);
    Transacao transacao(conexao_);
    int id = cidade.idcidade;
    if (id == 0) {
        QSqlQuery q =
            conexao_.executar(u"insert into tbcidade (idestado, idpais, nomecidade) values (:idestado, :idpais, :nomecidade)"_s,
                              {{u"idestado"_s, cidade.idestado}, {u"idpais"_s, cidade.idpais}, {u"nomecidade"_s, cidade.nomecidade.trimmed()}});
        // Read from the insert's own query, before other statements run. If the driver reports no
        // generated key, the conversion gives 0.
        id = q.lastInsertId().toInt();
    } else {
        conexao_.executar(u"update tbcidade set nomecidade = :nomecidade where idcidade = :idcidade"_s,
                          {{u"nomecidade"_s, cidade.nomecidade.trimmed()}, {u"idcidade"_s, id}});
    }
    transacao.confirmar();
    return id;
}

void CadastroDeLugares::excluirPais(const QString& idpais)
{
    exigirDireito(OperacaoRegistro::Excluir);
    // One remaining state is enough to refuse. Cities need no count here, because a state that has
    // cities cannot be deleted through excluirEstado either.
    if (contar(u"select count(*) from tbestado where idpais = :valor"_s, idpais) > 0)
        throw Recusa(u"O país tem estados cadastrados: exclua os estados antes do país."_s);
    Transacao transacao(conexao_);
    conexao_.executar(u"delete from tbpais where idpais = :idpais"_s, {{u"idpais"_s, idpais}});
    transacao.confirmar();
}

void CadastroDeLugares::excluirEstado(const QString& idestado)
{
    exigirDireito(OperacaoRegistro::Excluir);
    if (contar(u"select count(*) from tbcidade where idestado = :valor"_s, idestado) > 0)
        throw Recusa(u"O estado tem cidades cadastradas: exclua as cidades antes do estado."_s);
    Transacao transacao(conexao_);
    conexao_.executar(u"delete from tbestado where idestado = :idestado"_s, {{u"idestado"_s, idestado}});
    transacao.confirmar();
}

void CadastroDeLugares::excluirCidade(int idcidade)
{
    exigirDireito(OperacaoRegistro::Excluir);
    // contar takes text, so city 42 is bound as "42". Companies are the dependents checked for a
    // city.
    if (contar(u"select count(*) from tbempresa where idcidade = :valor"_s, QString::number(idcidade)) > 0)
        throw Recusa(u"A cidade é a de uma empresa cadastrada e não pode ser excluída."_s);
    Transacao transacao(conexao_);
    conexao_.executar(u"delete from tbcidade where idcidade = :idcidade"_s, {{u"idcidade"_s, idcidade}});
    transacao.confirmar();
}

} // namespace quarvo
