#pragma once

// The private MariaDB server the benchmarks run against, from the variables
// scripts/db-start prints.
#include "core/db/connection.h"

#include <cstdio>
#include <optional>

inline std::optional<quarvo::ParametrosConexao> servidorPrivado()
{
    if (qEnvironmentVariableIsEmpty("QUARVO_TEST_DB_HOST")) {
        std::fprintf(stderr, "start the private server first: eval \"$(scripts/db-start | sed 's/^/export /')\"\n");
        return std::nullopt;
    }
    quarvo::ParametrosConexao p;
    p.host = qEnvironmentVariable("QUARVO_TEST_DB_HOST");
    p.porta = qEnvironmentVariableIntValue("QUARVO_TEST_DB_PORT");
    p.usuario = qEnvironmentVariable("QUARVO_TEST_DB_USER");
    p.senha = qEnvironmentVariable("QUARVO_TEST_DB_PASSWORD");
    return p;
}
