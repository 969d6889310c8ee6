/*
 * Takes a named lock on the server and holds it for the object's lifetime. The constructor calls
 * obter, which opens a transaction and repeats tentar until the lock is granted or the wait runs
 * out. The dialect supplies the SQL, and an empty release statement marks a lock that ends with
 * its transaction; both the destructor and retomarAposDesfazer go by that.
 */
#include "core/db/server_lock.h"

#include "core/base/errors.h"
#include "core/db/connection.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QSqlQuery>

#include <algorithm>

namespace quarvo {

QString nomeDaTravaDoServidor(const QString& banco, const QString& trabalho, int idUnidade)
{
    const QString nome = QStringLiteral("quarvo.%1.%2.%3").arg(banco, trabalho).arg(idUnidade);
    if (nome.size() <= 64)
        return nome;
    // The digest covers the whole name, unit included, and gives 7 + 40 = 47 characters.
    return QStringLiteral("quarvo.") + QString::fromLatin1(QCryptographicHash::hash(nome.toUtf8(), QCryptographicHash::Sha1).toHex());
}

namespace {

// Seconds one query may wait for the lock: a longer wait without a word
// from the server would pass the connection's read time-out and drop it.
constexpr int EsperaPorConsulta = 10;

} // namespace

TravaDoServidor::TravaDoServidor(Conexao& conexao, const QString& trabalho, int idUnidade, int esperaSegundos, const QString& ocupado,
                                 const std::function<void()>& aoEsperar)
    : conexao_(conexao), nome_(nomeDaTravaDoServidor(conexao.parametros().banco, trabalho, idUnidade)), espera_(esperaSegundos), ocupado_(ocupado)
{
    obter(aoEsperar);
}

void TravaDoServidor::retomarAposDesfazer()
{
    if (conexao_.dialeto().consultaLiberarTrava().isEmpty())
        obter();
}

void TravaDoServidor::obter(const std::function<void()>& aoEsperar)
{
    conexao_.iniciarTransacao();
    // A first try without waiting, so aoEsperar is called just when the lock is really taken by
    // another.
    if (aoEsperar && espera_ > 0) {
        if (tentar(0))
            return;
        aoEsperar();
    }
    QElapsedTimer relogio;
    relogio.start();
    for (;;) {
        // With espera_ at 25 and the lock never freed, the tries wait 10, 10 and 5 seconds. With 0
        // there is one immediate try.
        const int resta = espera_ - int(relogio.elapsed() / 1000);
        if (tentar(std::clamp(resta, 0, EsperaPorConsulta)))
            return;
        // resta dates from before the try, so at 10 or less that try already used up the remaining
        // time.
        if (resta <= EsperaPorConsulta)
            throw Recusa(ocupado_);
    }
}

bool TravaDoServidor::tentar(int espera)
{
    QSqlQuery q = conexao_.executar(conexao_.dialeto().consultaObterTrava(), {{QStringLiteral("nome"), nome_}, {QStringLiteral("espera"), espera}});
    // Null means the server failed to handle the request, unlike a lock that is merely busy, which
    // returns false below.
    if (!q.next() || q.value(0).isNull())
        throw Erro(QStringLiteral("O servidor recusou a trava %1.").arg(nome_));
    return q.value(0).toInt() == 1;
}

TravaDoServidor::~TravaDoServidor()
{
    const QString liberar = conexao_.dialeto().consultaLiberarTrava();
    if (liberar.isEmpty())
        return;
    try {
        conexao_.executar(liberar, {{QStringLiteral("nome"), nome_}});
    } catch (...) {
        // A lost connection has freed its locks with it.
    }
}

} // namespace quarvo
