#pragma once

// A disk that fills up, for the calling process: while this object lives,
// no file may grow past the given size. A write that crosses the limit is
// taken in part and the next one fails with EFBIG ("File too large"), as a
// full disk takes a write in part and then fails with ENOSPC.
#include <sys/resource.h>

#include <csignal>

class LimiteDeTamanho {
public:
    explicit LimiteDeTamanho(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &anterior_);
        sinalAnterior_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limite = anterior_;
        limite.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limite);
    }
    ~LimiteDeTamanho()
    {
        setrlimit(RLIMIT_FSIZE, &anterior_);
        std::signal(SIGXFSZ, sinalAnterior_);
    }
    LimiteDeTamanho(const LimiteDeTamanho&) = delete;
    LimiteDeTamanho& operator=(const LimiteDeTamanho&) = delete;

private:
    rlimit anterior_{};
    void (*sinalAnterior_)(int) = nullptr;
};
