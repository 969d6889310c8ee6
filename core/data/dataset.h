#pragma once

#include <QHash>
#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

namespace quarvo {

class Conexao;

// What a change to a record is, as the user's rights name it.
enum class OperacaoRegistro { Incluir, Alterar, Excluir };

// What a dataset is: its select, the columns its insert and modify write,
// the key its modify and delete compare with the values as read, and its
// field rules.
struct DefinicaoDataset {
    QString nome; // "tbColetor"
    QString tabela; // "tbcoletor"
    QString select;
    QStringList chave; // update key columns
    QStringList chaveNula; // key columns compared null-safe
    QStringList gravaveis; // written columns; empty: every table column but the automatic and excluded ones
    QStringList excluidos; // table columns that are not fields at all
    QString chaveAutomatica; // server-generated key, never written
    bool porUnidade = false; // opens filtered by the session's unit; new rows take it
    bool verificaCampos = false;
    QList<QPair<QString, QString>> obrigatorios; // required field and its display label ("" = column name)
};

// A parameterised select paired with insert, modify and delete statements,
// over rows read into memory: the single-row maintenance every registration
// window works through. Failures of the rules throw Recusa and database
// failures ErroBanco; either way a row being edited stays in edit.
class Dataset {
public:
    enum class Estado { Fechado, Navegando, Inserindo, Editando };

    struct Comandos {
        QString select, insercao, alteracao, exclusao;
        QString existe; // counts the row by its key as read
    };

    Dataset(DefinicaoDataset definicao, Conexao& conexao);

    const DefinicaoDataset& definicao() const { return definicao_; }
    const QString& nome() const { return definicao_.nome; }

    // Builds the insert, modify and delete statements from the table's columns.
    void prepararComandos();
    Comandos& comandos() { return comandos_; }
    const Comandos& comandos() const { return comandos_; }

    void definirParametro(const QString& nome, const QVariant& valor);
    QVariant parametro(const QString& nome) const;

    void abrir();
    void fechar();
    void reabrir();
    Estado estado() const { return estado_; }
    bool aberto() const { return estado_ != Estado::Fechado; }

    int quantidade() const { return int(linhas_.size()); }
    bool vazio() const { return linhas_.isEmpty(); }
    int linhaAtual() const { return atual_; }
    void irPara(int linha);
    QStringList campos() const;
    QVariant valor(const QString& campo) const;
    // A field of a row as read (the row being edited shows its edit values).
    QVariant valor(int linha, int campo) const;
    // The field's display label: the required-field label, or its name.
    QString rotulo(const QString& campo) const;
    void definirValor(const QString& campo, const QVariant& valor);
    // A field as the row was read when the current edit began, kept through
    // the write for the rules that follow it; null for a new row.
    QVariant valorLido(const QString& campo) const;

    void inserir();
    void editar();
    void gravar();
    void cancelar();
    void excluir();

    // The required-field check: Recusa with the field's label at the first
    // required field that is empty.
    void verificarCampos() const;

    // Asked before each insert, change and delete and again before the
    // write: throws Recusa when the signed-in user may not.
    std::function<void(OperacaoRegistro)> autorizar;

    // Rules of the data module, run around each step.
    std::function<void(Dataset&)> antesDeAbrir;
    std::function<void(Dataset&)> aoNovoRegistro;
    std::function<void(Dataset&)> antesDeEditar;
    std::function<void(Dataset&)> antesDeGravar;
    std::function<void(Dataset&)> depoisDeGravar;
    std::function<void(Dataset&)> antesDeExcluir;
    std::function<void(Dataset&)> aoMudarLinha;

private:
    QSqlRecord filtrar(QSqlRecord registro) const;
    // The new values of the written columns and/or the key as it was read.
    QVariantMap parametrosDeEscrita(const QSqlRecord* novo, const QSqlRecord* antigo) const;
    QVariantMap parametrosDoSelect() const;
    // Erro when the row as read is no longer in the table (another user
    // changed its key or deleted it): nothing would be written.
    void verificarQueExiste() const;
    QVariantMap::const_iterator acharParametro(const QString& nome) const;

    DefinicaoDataset definicao_;
    Conexao& conexao_;
    Comandos comandos_;
    QStringList colunasGravadas_;
    QVariantMap parametros_;
    QSqlRecord modelo_;
    QList<QSqlRecord> linhas_;
    int atual_ = -1;
    Estado estado_ = Estado::Fechado;
    QSqlRecord edicao_;
    QSqlRecord lido_;
};

} // namespace quarvo
