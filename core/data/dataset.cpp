/*
 * Holds the rows of a select in memory and writes them back one at a time. An insert or edit works
 * on a separate record, edicao_, which gravar sends to the database and then stores among the
 * rows, so cancelling needs no undo. estado_ decides whether values are read from that record or
 * from the current row, atual_. The write statements are built from the table's columns, at the
 * latest on the first write. Hooks run at fixed points, and one that throws before a statement
 * stops the operation there.
 */
#include "core/data/dataset.h"

#include "core/base/errors.h"
#include "core/db/connection.h"
#include "core/db/placeholders.h"

#include <QSqlField>

namespace quarvo {

namespace {

bool contem(const QStringList& lista, const QString& nome)
{
    return lista.contains(nome, Qt::CaseInsensitive);
}

// Zero, false and a text of spaces count as filled; only null and the empty string do not.
bool vazioOuNulo(const QVariant& valor)
{
    return valor.isNull() || (valor.typeId() == QMetaType::QString && valor.toString().isEmpty());
}

} // namespace

Dataset::Dataset(DefinicaoDataset definicao, Conexao& conexao) : definicao_(std::move(definicao)), conexao_(conexao)
{
    comandos_.select = definicao_.select;
}

void Dataset::prepararComandos()
{
    // An explicit list of writable columns wins. Without one, the table's own columns are taken,
    // less the automatic key, which the server generates, and the excluded ones.
    colunasGravadas_ = definicao_.gravaveis;
    if (colunasGravadas_.isEmpty()) {
        const QSqlRecord tabela = conexao_.banco().record(definicao_.tabela);
        for (int i = 0; i < tabela.count(); ++i) {
            const QString coluna = tabela.fieldName(i);
            if (coluna.compare(definicao_.chaveAutomatica, Qt::CaseInsensitive) != 0 && !contem(definicao_.excluidos, coluna))
                colunasGravadas_.append(coluna);
        }
    }

    const QString& t = definicao_.tabela;
    QStringList marcadores, atribuicoes, condicoes;
    for (const QString& c : colunasGravadas_) {
        marcadores.append(QLatin1Char(':') + c);
        atribuicoes.append(QStringLiteral("%1 = :%1").arg(c));
    }
    for (const QString& c : definicao_.chave) {
        // In SQL "= NULL" is never true, so a key column that may be null needs the IS NULL pair,
        // or a row with a null key would never be found.
        if (contem(definicao_.chaveNula, c))
            condicoes.append(QStringLiteral("((%1.%2 IS NULL AND :OLD_%2 IS NULL) OR (%1.%2 = :OLD_%2))").arg(t, c));
        else
            condicoes.append(QStringLiteral("%1 = :OLD_%1").arg(c));
    }
    const QString onde = condicoes.join(QStringLiteral(" AND "));
    comandos_.insercao =
        QStringLiteral("insert into %1 (%2) values (%3)").arg(t, colunasGravadas_.join(QStringLiteral(", ")), marcadores.join(QStringLiteral(", ")));
    // For table t with columns a and b and key a this gives "update t set a = :a, b = :b where a =
    // :OLD_a". New and old values have separate names, so the key itself can be changed.
    comandos_.alteracao = QStringLiteral("update %1 set %2 where %3").arg(t, atribuicoes.join(QStringLiteral(", ")), onde);
    comandos_.exclusao = QStringLiteral("delete from %1 where %2").arg(t, onde);
    comandos_.existe = QStringLiteral("select count(*) from %1 where %2").arg(t, onde);
}

// Looks the current row up by its key as last read. An update or delete that matches no row is no
// error to the server, so without this the loss would go unnoticed. Needs a valid atual_.
void Dataset::verificarQueExiste() const
{
    QSqlQuery q = conexao_.executar(comandos_.existe, parametrosDeEscrita(nullptr, &linhas_[atual_]));
    if (!q.next() || q.value(0).toInt() == 0)
        throw Erro(QStringLiteral("O registro não está mais no banco de dados: outro usuário o alterou ou excluiu. "
                                  "Nada foi gravado; localize o registro de novo."));
}

void Dataset::definirParametro(const QString& nome, const QVariant& valor)
{
    // The map's keys are case-sensitive, so the existing entry is sought by hand; otherwise two
    // spellings of one parameter would both be kept and sent.
    for (auto it = parametros_.begin(); it != parametros_.end(); ++it)
        if (it.key().compare(nome, Qt::CaseInsensitive) == 0) {
            it.value() = valor;
            return;
        }
    parametros_.insert(nome, valor);
}

QVariantMap::const_iterator Dataset::acharParametro(const QString& nome) const
{
    auto it = parametros_.cbegin();
    while (it != parametros_.cend() && it.key().compare(nome, Qt::CaseInsensitive) != 0)
        ++it;
    return it;
}

QVariant Dataset::parametro(const QString& nome) const
{
    const auto it = acharParametro(nome);
    return it == parametros_.cend() ? QVariant() : it.value();
}

// Every parameter the select declares, null until the caller gives it a
// value (as a row-set's parameters are); a value for a parameter the select
// does not have is an error of the caller, reported by the connection.
QVariantMap Dataset::parametrosDoSelect() const
{
    QVariantMap p = parametros_;
    for (const QString& nome : marcadoresNomeados(comandos_.select))
        if (acharParametro(nome) == parametros_.cend())
            p.insert(nome, QVariant());
    return p;
}

QSqlRecord Dataset::filtrar(QSqlRecord registro) const
{
    for (const QString& excluido : definicao_.excluidos) {
        // The index is looked up afresh for each name because every removal shifts the fields
        // after it.
        const int i = registro.indexOf(excluido);
        if (i >= 0)
            registro.remove(i);
    }
    return registro;
}

void Dataset::abrir()
{
    // Runs before the parameters are collected, so the hook can still set them, as the unit-scoped
    // datasets do.
    if (antesDeAbrir)
        antesDeAbrir(*this);
    QSqlQuery consulta = conexao_.executar(comandos_.select, parametrosDoSelect());
    // Taken from the query and not from a row, so the field names are known even when the result
    // is empty.
    modelo_ = filtrar(consulta.record());
    linhas_.clear();
    while (consulta.next())
        linhas_.append(filtrar(consulta.record()));
    estado_ = Estado::Navegando;
    // -1 stands for no current row; the other methods test for it before they index linhas_.
    atual_ = linhas_.isEmpty() ? -1 : 0;
    if (aoMudarLinha)
        aoMudarLinha(*this);
}

// Parameters and modelo_ survive, which lets reabrir run the same select again. The position does
// not: after reopening the first row is current.
void Dataset::fechar()
{
    linhas_.clear();
    atual_ = -1;
    estado_ = Estado::Fechado;
}

void Dataset::reabrir()
{
    fechar();
    abrir();
}

void Dataset::irPara(int linha)
{
    if (linha < 0 || linha >= linhas_.size() || linha == atual_)
        return;
    atual_ = linha;
    if (aoMudarLinha)
        aoMudarLinha(*this);
}

QStringList Dataset::campos() const
{
    QStringList nomes;
    const QSqlRecord& r = (estado_ == Estado::Inserindo || estado_ == Estado::Editando) ? edicao_ : modelo_;
    for (int i = 0; i < r.count(); ++i)
        nomes.append(r.fieldName(i));
    return nomes;
}

// The value before the edit began, null for an insert. It still holds the old value in
// depoisDeGravar, since lido_ changes only when the next insert or edit starts.
QVariant Dataset::valorLido(const QString& campo) const
{
    return lido_.isEmpty() ? QVariant() : lido_.value(campo);
}

QVariant Dataset::valor(const QString& campo) const
{
    if (estado_ == Estado::Inserindo || estado_ == Estado::Editando)
        return edicao_.value(campo);
    if (atual_ < 0)
        return {};
    return linhas_[atual_].value(campo);
}

QVariant Dataset::valor(int linha, int campo) const
{
    const bool editando = estado_ == Estado::Inserindo || estado_ == Estado::Editando;
    // A row being inserted is addressed one past the last: with 3 rows loaded, row 3 reads from
    // edicao_.
    if (editando && (linha == atual_ || (estado_ == Estado::Inserindo && linha == linhas_.size())))
        return edicao_.value(campo);
    if (linha < 0 || linha >= linhas_.size())
        return {};
    return linhas_[linha].value(campo);
}

void Dataset::definirValor(const QString& campo, const QVariant& valor)
{
    // Setting a value while browsing opens the edit by itself, so permission and antesDeEditar are
    // not bypassed.
    if (estado_ != Estado::Inserindo && estado_ != Estado::Editando)
        editar();
    const int i = edicao_.indexOf(campo);
    if (i < 0)
        throw Erro(QStringLiteral("Campo %1 não encontrado em %2").arg(campo, definicao_.nome));
    edicao_.setValue(i, valor);
}

void Dataset::inserir()
{
    if (autorizar)
        autorizar(OperacaoRegistro::Incluir);
    // Without a select having been run there is no model yet, so the fields come from the table's
    // definition.
    if (modelo_.isEmpty())
        modelo_ = filtrar(conexao_.banco().record(definicao_.tabela));
    edicao_ = modelo_;
    // Keeps the fields and sets their values to null.
    edicao_.clearValues();
    lido_ = QSqlRecord();
    // Must precede the hook: in any other state definirValor would try to edit the current row.
    // atual_ is left alone, so cancelling returns to the row that was current.
    estado_ = Estado::Inserindo;
    if (aoNovoRegistro)
        aoNovoRegistro(*this);
}

void Dataset::editar()
{
    if (estado_ == Estado::Inserindo || estado_ == Estado::Editando)
        return;
    if (atual_ < 0)
        throw Erro(QStringLiteral("Não há registro para alterar."));
    if (autorizar)
        autorizar(OperacaoRegistro::Alterar);
    // The permission check and this hook come before the copy and the state change; if either
    // throws, the dataset is still browsing.
    if (antesDeEditar)
        antesDeEditar(*this);
    edicao_ = linhas_[atual_];
    lido_ = edicao_;
    estado_ = Estado::Editando;
}

QString Dataset::rotulo(const QString& campo) const
{
    for (const auto& [nome, rotulo] : definicao_.obrigatorios)
        if (nome.compare(campo, Qt::CaseInsensitive) == 0 && !rotulo.isEmpty())
            return rotulo;
    return campo;
}

void Dataset::verificarCampos() const
{
    for (int i = 0; i < edicao_.count(); ++i) {
        const QString campo = edicao_.fieldName(i);
        const bool obrigatorio = std::any_of(definicao_.obrigatorios.cbegin(), definicao_.obrigatorios.cend(),
                                             [&](const auto& o) { return o.first.compare(campo, Qt::CaseInsensitive) == 0; });
        // Stops at the first empty required field, in the order of the record's fields.
        if (obrigatorio && vazioOuNulo(edicao_.value(i)))
            throw Recusa(QStringLiteral("O campo \"%1\" precisa ser preenchido!").arg(rotulo(campo)));
    }
}

// New values go under the column name and old key values under OLD_ plus the name, as in idmapa
// and OLD_idmapa. A null pointer leaves its group out: an insert has no old row, a delete no new
// one.
QVariantMap Dataset::parametrosDeEscrita(const QSqlRecord* novo, const QSqlRecord* antigo) const
{
    QVariantMap p;
    if (novo)
        for (const QString& c : colunasGravadas_)
            p.insert(c, novo->value(c));
    if (antigo)
        for (const QString& c : definicao_.chave)
            p.insert(QStringLiteral("OLD_") + c, antigo->value(c));
    return p;
}

void Dataset::gravar()
{
    if (estado_ != Estado::Inserindo && estado_ != Estado::Editando)
        return;
    if (colunasGravadas_.isEmpty())
        prepararComandos();
    // Asked again although the edit was authorised when it began, since the permissions may have
    // changed while the user typed.
    if (autorizar)
        autorizar(estado_ == Estado::Inserindo ? OperacaoRegistro::Incluir : OperacaoRegistro::Alterar);
    // Before the required-field check, so that the hook can still fill fields in.
    if (antesDeGravar)
        antesDeGravar(*this);
    if (definicao_.verificaCampos)
        verificarCampos();

    if (estado_ == Estado::Inserindo) {
        QSqlQuery q = conexao_.executar(comandos_.insercao, parametrosDeEscrita(&edicao_, nullptr));
        if (!definicao_.chaveAutomatica.isEmpty()) {
            const int i = edicao_.indexOf(definicao_.chaveAutomatica);
            // The generated key goes into the stored row, where a later update or delete takes its
            // OLD_ value from.
            if (i >= 0)
                edicao_.setValue(i, q.lastInsertId());
        }
        linhas_.append(edicao_);
        atual_ = int(linhas_.size()) - 1;
    } else {
        verificarQueExiste();
        // The old row supplies the key for the condition, so it is replaced only after the update.
        // If the statement throws, the edit stays open with the typed values.
        conexao_.executar(comandos_.alteracao, parametrosDeEscrita(&edicao_, &linhas_[atual_]));
        linhas_[atual_] = edicao_;
    }
    // Set before the hook, so that valor reads the saved row there and the hook may start another
    // edit.
    estado_ = Estado::Navegando;
    if (depoisDeGravar)
        depoisDeGravar(*this);
}

void Dataset::cancelar()
{
    if (estado_ == Estado::Inserindo || estado_ == Estado::Editando)
        estado_ = Estado::Navegando;
}

void Dataset::excluir()
{
    // A row not yet written has nothing to delete in the database, so this only drops it and asks
    // for no permission.
    if (estado_ == Estado::Inserindo) {
        cancelar();
        return;
    }
    // Asked before cancelling, so a refusal leaves an open edit as it was.
    if (atual_ >= 0 && autorizar)
        autorizar(OperacaoRegistro::Excluir);
    cancelar();
    if (atual_ < 0)
        throw Erro(QStringLiteral("Não há registro para excluir."));
    if (colunasGravadas_.isEmpty())
        prepararComandos();
    verificarQueExiste();
    if (antesDeExcluir)
        antesDeExcluir(*this);
    conexao_.executar(comandos_.exclusao, parametrosDeEscrita(nullptr, &linhas_[atual_]));
    linhas_.removeAt(atual_);
    // Removing the middle of 3 rows keeps index 1, now the following row; removing the last moves
    // from 2 to 1, and removing the only row gives -1.
    if (atual_ >= linhas_.size())
        atual_ = int(linhas_.size()) - 1;
    // Called even when the index is unchanged, because a different row now stands there.
    if (aoMudarLinha)
        aoMudarLinha(*this);
}

} // namespace quarvo
