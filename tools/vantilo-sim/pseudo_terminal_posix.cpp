/*
 * Opens a pty pair in raw mode, moves bytes through its non-blocking master, and turns SIGTERM and
 * SIGINT into a flag for the caller's loop to test.
 */
#include "tools/vantilo-sim/pseudo_terminal.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t parar = 0;

void aoSinal(int)
{
    parar = 1;
}

} // namespace

PseudoTerminal::PseudoTerminal()
{
    char nome[256] = {};
    if (::openpty(&mestre_, &escravo_, nome, nullptr, nullptr) != 0)
        throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
    // Raw mode turns off echo, line buffering and the translation of bytes such as 0x0D; with echo
    // on, the terminal's own answers would come back as input from the computer.
    termios modo{};
    ::tcgetattr(escravo_, &modo);
    ::cfmakeraw(&modo);
    ::tcsetattr(escravo_, TCSANOW, &modo);
    ::fcntl(mestre_, F_SETFL, ::fcntl(mestre_, F_GETFL) | O_NONBLOCK);
    caminho_ = QString::fromLocal8Bit(nome);
}

PseudoTerminal::~PseudoTerminal()
{
    ::close(escravo_);
    ::close(mestre_);
}

bool PseudoTerminal::aguardar(int timeoutMs, bool querEscrever, bool& podeLer, bool& podeEscrever)
{
    pollfd p{mestre_, short(POLLIN | (querEscrever ? POLLOUT : 0)), 0};
    const int n = ::poll(&p, 1, timeoutMs);
    podeLer = n > 0 && (p.revents & POLLIN);
    podeEscrever = n > 0 && (p.revents & POLLOUT);
    // A timeout, or an error other than EINTR, returns true and leaves both flags false.
    return n >= 0 || errno != EINTR;
}

QByteArray PseudoTerminal::ler()
{
    QByteArray dados(4096, Qt::Uninitialized);
    // Takes at most 4096 bytes; the rest stays for the next call, and nothing to read gives an
    // empty array.
    const ssize_t n = ::read(mestre_, dados.data(), dados.size());
    dados.resize(n > 0 ? n : 0);
    return dados;
}

qsizetype PseudoTerminal::escrever(const char* dados, qsizetype tamanho)
{
    const ssize_t n = ::write(mestre_, dados, size_t(tamanho));
    return n > 0 ? n : 0;
}

void instalarParadaPorSinal()
{
    struct sigaction acao {};
    acao.sa_handler = aoSinal;
    ::sigaction(SIGTERM, &acao, nullptr);
    ::sigaction(SIGINT, &acao, nullptr);
}

bool paradaPedida()
{
    return parar != 0;
}
