#pragma once

#include <QString>

#include <functional>

namespace quarvo {

class Conexao;

// The server-wide name of the lock of one kind of work of one unit: the
// database's name keeps two databases apart. MySQL takes names of up to 64
// characters; a longer one goes by its digest.
QString nomeDaTravaDoServidor(const QString& banco, const QString& trabalho, int idUnidade);

// How long a run waits for another run of the same work to end.
inline constexpr int EsperaPorOutroTrabalho = 30;

// Serialises one kind of work of one unit across every program on the
// server: taken on construction (waiting up to esperaSegundos, then Recusa
// with ocupado as its message), freed on destruction. Construct it before
// the work's transaction guard: on MySQL/MariaDB the lock belongs to the
// connection and is freed only after the transaction has ended; on SQL
// Server it belongs to the connection's open transaction and ends with it.
class TravaDoServidor {
public:
    // aoEsperar, when given, is called once before a wait for the lock.
    TravaDoServidor(Conexao& conexao, const QString& trabalho, int idUnidade, int esperaSegundos, const QString& ocupado,
                    const std::function<void()>& aoEsperar = {});
    ~TravaDoServidor();
    TravaDoServidor(const TravaDoServidor&) = delete;
    TravaDoServidor& operator=(const TravaDoServidor&) = delete;

    // After the work rolled back and went on in a new transaction: a lock
    // that ended with the old transaction (SQL Server) is taken again.
    void retomarAposDesfazer();

private:
    void obter(const std::function<void()>& aoEsperar = {});
    bool tentar(int espera);

    Conexao& conexao_;
    QString nome_;
    int espera_;
    QString ocupado_;
};

} // namespace quarvo
