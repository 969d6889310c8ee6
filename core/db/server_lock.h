#pragma once

#include <QString>

namespace quarvo {

class Conexao;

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
    TravaDoServidor(Conexao& conexao, const QString& trabalho, int idUnidade, int esperaSegundos, const QString& ocupado);
    ~TravaDoServidor();
    TravaDoServidor(const TravaDoServidor&) = delete;
    TravaDoServidor& operator=(const TravaDoServidor&) = delete;

private:
    Conexao& conexao_;
    QString nome_;
};

} // namespace quarvo
