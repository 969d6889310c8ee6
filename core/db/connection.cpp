/*
 * Owns the named Qt connection and runs the program's SQL on it. abrir configures and checks the
 * connection, picks the bulk engine and, with auto-commit off, starts the first transaction;
 * ending a transaction then starts the next. Statements go through Qt or, for streamed reads,
 * through the engine first. Driver failures become ErroBanco, and two shared states hold work
 * back: emPausa_ blocks statements and transaction calls, and open guards block commit and
 * rollback.
 */
#include "core/db/connection.h"

#include "core/base/errors.h"
#include "core/db/mariadb_bulk.h"
#include "core/db/placeholders.h"
#include "core/db/server_certificate.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QStringList>

namespace quarvo {

namespace {

// Prefers the server's own message; Qt's general text serves only when that is empty.
QString textoErro(const QSqlError& erro)
{
    QString texto = erro.databaseText().trimmed();
    if (texto.isEmpty())
        texto = erro.text().trimmed();
    return texto;
}

// A closing brace inside the value is doubled so that it does not end the value early: a}b becomes
// {a}}b}.
QString entreChaves(const QString& valor)
{
    return QLatin1Char('{') + QString(valor).replace(QLatin1Char('}'), QLatin1String("}}")) + QLatin1Char('}');
}

} // namespace

// An engine is chosen even before abrir, so that motor() has one to return.
Conexao::Conexao(const QString& nome) : nome_(nome), motor_(escolherMotor(*this, false)) {}

Conexao::~Conexao()
{
    fechar();
    QSqlDatabase::removeDatabase(nome_);
}

QSqlDatabase Conexao::banco() const
{
    // The false keeps Qt from opening the connection merely because it was looked up.
    return QSqlDatabase::database(nome_, false);
}

void Conexao::abrir(const ParametrosConexao& parametros)
{
    fechar();
    // The name must be free before addDatabase registers it again, perhaps with another driver.
    // Queries made on the earlier connection stop working here.
    QSqlDatabase::removeDatabase(nome_);
    // Must come before dialeto(), which chooses by the type in parametros_.
    parametros_ = parametros;
    const Dialeto& d = dialeto();
    QSqlDatabase db = QSqlDatabase::addDatabase(d.driverQt(), nome_);
    if (!db.isValid())
        throw ErroBanco(QStringLiteral("O driver %1 não está disponível.").arg(d.driverQt()), {});
    db.setUserName(parametros.usuario);
    db.setPassword(parametros.senha);
    d.configurar(db, parametros);
    if (!db.open())
        throw ErroBanco(textoErro(db.lastError()), {}, db.lastError().nativeErrorCode());
    protegerCargaLocal(db);
    if (parametros.cifrada()) {
        // The client library may fall back to plain text when the server
        // offers no TLS: asked for, it is required.
        QSqlQuery cifra(db);
        // A failed query, no row, an empty value or "FALSE" all count as not encrypted, so the
        // connection is kept only on a positive answer.
        const bool cifrada = cifra.exec(d.consultaCifraDaConexao()) && cifra.next() && !cifra.value(0).toString().isEmpty()
            && cifra.value(0).toString().compare(QLatin1String("FALSE"), Qt::CaseInsensitive) != 0;
        if (!cifrada) {
            db.close();
            throw Erro(MensagemConexaoNaoCifrada);
        }
        // The client library checks the certificate's chain against SSL_CA
        // but not that it names the server: checked here, before the
        // program uses the connection.
        if (!parametros.sslCa.isEmpty() && certificadoNomeiaOServidor(db, parametros.host) == false) {
            db.close();
            throw Erro(mensagemCertificadoDeOutroServidor(parametros.host));
        }
    }
    // Chosen again now that the connection is open; the isolation command then runs before the
    // first transaction starts.
    motor_ = escolherMotor(*this, envioEmMassaPermitido_);
    executarDireto(d.comandoIsolamento());
    emTransacao_ = false;
    if (!autoCommit_)
        iniciar();
}

void Conexao::fechar()
{
    QSqlDatabase db = banco();
    if (db.isOpen()) {
        // Work not yet committed is undone on closing, never committed.
        if (emTransacao_)
            db.rollback();
        db.close();
    }
    emTransacao_ = false;
    motor_ = escolherMotor(*this, false);
}

void Conexao::permitirEnvioEmMassa(bool permitido)
{
    // Remembered as well as applied, because abrir chooses the engine anew.
    envioEmMassaPermitido_ = permitido;
    motor_ = escolherMotor(*this, permitido);
}

bool Conexao::aberta() const
{
    return banco().isOpen();
}

void Conexao::definirAutoCommit(bool ligado)
{
    if (ligado == autoCommit_)
        return;
    // Set before commit(), because encerrarTransacao reads it: with the old value it would start
    // another transaction right after the commit.
    autoCommit_ = ligado;
    if (!aberta())
        return;
    if (ligado) {
        if (emTransacao_)
            commit();
    } else if (!emTransacao_) {
        iniciar();
    }
}

void Conexao::iniciar()
{
    QSqlDatabase db = banco();
    if (!db.transaction())
        throw ErroBanco(textoErro(db.lastError()), QStringLiteral("START TRANSACTION"), db.lastError().nativeErrorCode());
    // Set only after the driver accepted, so a failed start leaves the flag as it was.
    emTransacao_ = true;
}

void Conexao::iniciarTransacao()
{
    exigirLivre();
    // A statement that commits implicitly (DDL, account commands) ends the
    // server's transaction behind our back: what follows must not run in
    // auto-commit.
    if (!emTransacao_ || transacaoAbertaNoServidor(banco()) == false)
        iniciar();
}

void Conexao::exigirLivre() const
{
    if (emPausa_)
        throw Recusa(QStringLiteral("Aguarde: %1 está em andamento.").arg(execucao_));
}

namespace {

// Transaction ends asked for from outside stop here while a guard is open, since they would also
// end the work that guard holds.
void exigirSemGuardas(int guardas, const char* acao)
{
    if (guardas > 0)
        throw Erro(QStringLiteral("Não é possível %1 agora: uma operação em andamento tem uma transação aberta nesta conexão.")
                       .arg(QString::fromUtf8(acao)));
}

} // namespace

void Conexao::commit()
{
    exigirLivre();
    exigirSemGuardas(guardas_, "gravar");
    encerrarTransacao(true);
}

void Conexao::rollback()
{
    exigirLivre();
    exigirSemGuardas(guardas_, "desfazer as alterações");
    encerrarTransacao(false);
}

void Conexao::encerrarTransacao(bool confirmar)
{
    QSqlDatabase db = banco();
    if (emTransacao_) {
        // Cleared before the attempt: if the driver fails, the exception leaves no transaction
        // marked as open and skips the start of the next, and a later iniciarTransacao starts one.
        emTransacao_ = false;
        if (!(confirmar ? db.commit() : db.rollback()))
            throw ErroBanco(textoErro(db.lastError()), confirmar ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"),
                            db.lastError().nativeErrorCode());
    }
    // Runs even when nothing was open, so with auto-commit off a transaction follows either way.
    if (!autoCommit_)
        iniciar();
}

QSqlQuery Conexao::executar(const QString& sql, const QVariantMap& parametros)
{
    exigirLivre();
    QSqlQuery consulta(banco());
    // Rows can only be read onward, once; this has to be set before the statement runs.
    consulta.setForwardOnly(true);
    // Names are checked in both directions. Values without a placeholder are refused before the
    // statement is prepared: idempresa given to a select that holds only :login throws here.
    const QStringList nomes = marcadoresNomeados(sql);
    for (auto it = parametros.cbegin(); it != parametros.cend(); ++it)
        if (!nomes.contains(it.key(), Qt::CaseInsensitive))
            throw ErroBanco(QStringLiteral("Valor informado para o parâmetro :%1, que o comando não tem.").arg(it.key()), sql);
    if (!consulta.prepare(sql))
        throw ErroBanco(textoErro(consulta.lastError()), sql, consulta.lastError().nativeErrorCode());
    for (const QString& nome : nomes) {
        // The map's own lookup is case-sensitive, so the keys are walked one by one to let "login"
        // serve :Login.
        auto it = parametros.cbegin();
        while (it != parametros.cend() && it.key().compare(nome, Qt::CaseInsensitive) != 0)
            ++it;
        if (it == parametros.cend())
            throw ErroBanco(QStringLiteral("O parâmetro :%1 não recebeu valor.").arg(nome), sql);
        consulta.bindValue(QLatin1Char(':') + nome, it.value());
    }
    if (!consulta.exec())
        throw ErroBanco(textoErro(consulta.lastError()), sql, consulta.lastError().nativeErrorCode());
    return consulta;
}

QSqlQuery Conexao::preparar(const QString& sql)
{
    exigirLivre();
    QSqlQuery consulta(banco());
    consulta.setForwardOnly(true);
    if (!consulta.prepare(sql))
        throw ErroBanco(textoErro(consulta.lastError()), sql, consulta.lastError().nativeErrorCode());
    return consulta;
}

void Conexao::executarPreparada(QSqlQuery& consulta, const QVariantList& valores)
{
    exigirLivre();
    // The count is checked because a reused statement keeps earlier bindings: with one value too
    // few, the last placeholder would silently repeat the previous run's value.
    const qsizetype esperados = marcadoresPosicionais(consulta.lastQuery());
    if (valores.size() != esperados)
        throw ErroBanco(QStringLiteral("O comando espera %1 valores e recebeu %2.").arg(esperados).arg(valores.size()), consulta.lastQuery());
    for (qsizetype i = 0; i < valores.size(); ++i)
        consulta.bindValue(int(i), valores[i]);
    if (!consulta.exec())
        throw ErroBanco(textoErro(consulta.lastError()), consulta.lastQuery(), consulta.lastError().nativeErrorCode());
}

void Conexao::percorrer(const QString& sql, const QVariantMap& parametros, const std::function<void(QSqlQuery&)>& cadaLinha)
{
    QSqlQuery q = executar(sql, parametros);
    while (q.next())
        cadaLinha(q);
}

namespace {

// modelo with its "%1" standing for one "?" per value, once per part of at
// most 1000 values, and the values of that run: prefixo, then the part's.
void paraCadaParte(const QString& modelo, const QVariantList& valores, const QVariantList& prefixo,
                   const std::function<void(const QString& sql, const QVariantList& daParte)>& executar)
{
    constexpr qsizetype Parte = 1000;
    // 2500 values run as 1000, 1000 and 500. An empty list runs nothing, so an "in ()" is never
    // sent.
    for (qsizetype i = 0; i < valores.size(); i += Parte) {
        const QVariantList parte = valores.mid(i, Parte);
        executar(modelo.arg(QStringList(parte.size(), QStringLiteral("?")).join(QLatin1Char(','))), prefixo + parte);
    }
}

// One object serves all rows: it holds a reference and reads whatever row the query stands on. A
// callback must copy what it needs and not keep the object.
class LinhaDaConsulta final : public LinhaLida {
public:
    explicit LinhaDaConsulta(const QSqlQuery& q) : q_(q) {}
    bool nulo(int coluna) const override { return q_.isNull(coluna); }
    qint64 inteiro(int coluna) const override { return q_.value(coluna).toLongLong(); }
    QString texto(int coluna) const override { return q_.value(coluna).toString(); }

private:
    const QSqlQuery& q_;
};

} // namespace

void Conexao::lerLinhas(const QString& sql, const QVariantList& valores, const CadaLinhaLida& cadaLinha)
{
    exigirLivre();
    // True means the engine has delivered the rows. On false the select runs through Qt from the
    // start, so the engine must not have handed over any row by then.
    if (motor_->lerLinhas(sql, valores, cadaLinha))
        return;
    QSqlQuery q = preparar(sql);
    executarPreparada(q, valores);
    const LinhaDaConsulta linha(q);
    while (q.next())
        cadaLinha(linha);
}

void Conexao::lerLinhasEmPartes(const QString& modelo, const QVariantList& valores, const QVariantList& prefixo, const CadaLinhaLida& cadaLinha)
{
    // Each part is a select of its own: sorting and totals hold only within a part, and a value
    // repeated in two parts yields its rows twice.
    paraCadaParte(modelo, valores, prefixo, [&](const QString& sql, const QVariantList& daParte) { lerLinhas(sql, daParte, cadaLinha); });
}

qsizetype Conexao::executarEmPartes(const QString& modelo, const QVariantList& valores, const QVariantList& prefixo,
                                    const std::function<void(QSqlQuery&)>& cadaLinha)
{
    // Stays 0 when cadaLinha is given. Qt reports -1 when the number of rows is unknown, and the
    // maximum with 0 keeps that from lowering the sum.
    qsizetype alteradas = 0;
    paraCadaParte(modelo, valores, prefixo, [&](const QString& sql, const QVariantList& daParte) {
        QSqlQuery q = preparar(sql);
        executarPreparada(q, daParte);
        if (cadaLinha)
            while (q.next())
                cadaLinha(q);
        else
            alteradas += std::max(0, q.numRowsAffected());
    });
    return alteradas;
}

void Conexao::executarDireto(const QString& sql)
{
    exigirLivre();
    QSqlQuery consulta(banco());
    if (!consulta.exec(sql))
        throw ErroBanco(textoErro(consulta.lastError()), sql, consulta.lastError().nativeErrorCode());
}

void Conexao::executarForaDeTransacao(const QString& sql)
{
    // Only guards are checked: with auto-commit off, pending work outside a guard is committed by
    // the statement. emTransacao_ is not changed here, which is why iniciarTransacao also asks the
    // server.
    if (guardas_ > 0)
        throw Erro(QStringLiteral("Comando que confirma a transação sozinho não pode rodar dentro de uma transação aberta: %1").arg(sql));
    executarDireto(sql);
}

// Host db1 and database loja without encryption give
// DRIVER={FreeTDS};SERVER={db1};PORT=1433;DATABASE={loja};TDS_Version=7.4. User and password are
// not part of the text.
QString textoConexaoOdbc(const ParametrosConexao& p)
{
    QString texto = QStringLiteral("DRIVER={FreeTDS};SERVER=") + entreChaves(p.host) + QStringLiteral(";PORT=1433");
    if (!p.banco.isEmpty())
        texto += QStringLiteral(";DATABASE=") + entreChaves(p.banco);
    if (p.cifrada())
        texto += QStringLiteral(";Encrypt=yes");
    return texto + QStringLiteral(";TDS_Version=7.4");
}

} // namespace quarvo
