#pragma once

#include "core/db/connection_parameters.h"
#include "core/db/dialect.h"
#include "core/db/read_rows.h"
#include "core/db/server_engine.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace quarvo {

inline const QString MensagemConexaoNaoCifrada =
    QStringLiteral("A conexão com o banco de dados não está cifrada, embora SISTEMA.INI peça SSL (seção BANCO, chaves SSL_CA, "
                   "SSL_CERT e SSL_KEY). Verifique a configuração SSL do servidor.");

inline QString mensagemCertificadoDeOutroServidor(const QString& host)
{
    return QStringLiteral("O certificado do servidor de banco de dados não traz o endereço %1, configurado em SISTEMA.INI: a conexão foi "
                          "recusada. Configure o endereço com o nome que o certificado traz, ou peça ao administrador do servidor um "
                          "certificado com esse endereço.")
        .arg(host);
}

// The program's one database connection. With auto-commit off it is always
// inside a transaction: commit and rollback start the next one at once, so
// every change stays pending until a window commits it.
class Conexao {
public:
    explicit Conexao(const QString& nome = QStringLiteral("quarvo"));
    ~Conexao();
    Conexao(const Conexao&) = delete;
    Conexao& operator=(const Conexao&) = delete;

    // Throws ErroBanco with the driver's text when the server refuses.
    void abrir(const ParametrosConexao& parametros);
    void fechar();
    bool aberta() const;
    const ParametrosConexao& parametros() const { return parametros_; }
    const Dialeto& dialeto() const { return Dialeto::de(parametros_.tipo); }

    void definirAutoCommit(bool ligado);
    bool autoCommit() const { return autoCommit_; }
    bool emTransacao() const { return emTransacao_; }
    // Starts a transaction unless one is open on the server (with auto-commit
    // off one always is, unless a statement ended it implicitly).
    void iniciarTransacao();
    // End the connection's transaction. Refused with Erro while a
    // transaction guard is open: only the outermost guard (Transacao) ends
    // the work it holds.
    void commit();
    void rollback();
    // Transaction guards open on the connection, the outermost counted first.
    int guardasAbertas() const { return guardas_; }

    // Prepares sql, binds every ":name" it holds from parametros (names
    // matched without regard to case) and executes it. Throws ErroBanco, and
    // Erro naming the placeholder when one has no value or a value has no
    // placeholder: a forgotten value is never bound as NULL. Give a null
    // QVariant for a NULL on purpose.
    QSqlQuery executar(const QString& sql, const QVariantMap& parametros = {});
    // Bulk statements with "?" placeholders: prepared once, then run with
    // values bound in order as many times as needed; exactly one value per
    // placeholder (Erro otherwise).
    QSqlQuery preparar(const QString& sql);
    void executarPreparada(QSqlQuery& consulta, const QVariantList& valores);
    // Runs a select and hands each row to cadaLinha.
    void percorrer(const QString& sql, const QVariantMap& parametros, const std::function<void(QSqlQuery&)>& cadaLinha);
    // Runs a select whose "?" take valores in order and hands each row to
    // cadaLinha. Where the engine can (MariaDB), the rows stream from the
    // client library without a QVariant per value, and the columns must be
    // integers or texts. For reads of many rows.
    void lerLinhas(const QString& sql, const QVariantList& valores, const CadaLinhaLida& cadaLinha);
    // lerLinhas once per part of at most 1000 values, prefixo bound before
    // each part, as executarEmPartes.
    void lerLinhasEmPartes(const QString& modelo, const QVariantList& valores, const QVariantList& prefixo, const CadaLinhaLida& cadaLinha);
    // Runs modelo, whose "%1" stands for a list of "?", once per part of at
    // most 1000 values, with prefixo bound before each part; each row of a
    // select goes to cadaLinha. Returns the rows a modifying statement changed.
    qsizetype executarEmPartes(const QString& modelo, const QVariantList& valores, const QVariantList& prefixo = {},
                               const std::function<void(QSqlQuery&)>& cadaLinha = {});
    // The bulk paths (batches, streamed reads, local loads), chosen as the
    // connection opens. Rows for many-row inserts go through GravadorEmLotes.
    MotorDoBanco& motor() { return *motor_; }
    // Turned off, the plain engine serves MariaDB too: the SQL Server path,
    // multi-row statements, runs there (tests and benchmarks use it).
    void permitirEnvioEmMassa(bool permitido);
    // Runs a statement without parameters as plain text.
    void executarDireto(const QString& sql);
    // Runs a statement that commits implicitly on the server (DDL, account
    // statements): refused with Erro while a transaction guard is open,
    // whose pending work it would commit. These run at start-up, when a
    // database is created, and after the users window has committed a user.
    void executarForaDeTransacao(const QString& sql);

    QSqlDatabase banco() const;
    // Refuses while a long run lends the connection to its window: what
    // works on the connection checks it first.
    void exigirLivre() const;

private:
    friend class Transacao;
    friend class ExecucaoExclusiva;

    void iniciar();
    // Commits or rolls back; with auto-commit off the next transaction starts at once.
    void encerrarTransacao(bool confirmar);

    QString nome_;
    ParametrosConexao parametros_;
    bool autoCommit_ = true;
    bool emTransacao_ = false;
    bool envioEmMassaPermitido_ = true;
    std::unique_ptr<MotorDoBanco> motor_;
    int guardas_ = 0;
    // An inner guard found its savepoint gone: the server dropped the whole
    // transaction, and the outermost guard must not commit.
    bool transacaoPerdida_ = false;
    // The long run that owns the connection (empty: none), and whether it
    // is calling out to its window now (ExecucaoExclusiva).
    QString execucao_;
    bool emPausa_ = false;
};

// ODBC connection string for the FreeTDS driver, each value braced so that
// nothing in it can add attributes.
QString textoConexaoOdbc(const ParametrosConexao& parametros);

} // namespace quarvo
