#pragma once

// The private MariaDB server the benchmarks run against, from the variables
// scripts/db-start prints.
#include "core/config/system_ini.h"
#include "core/config/system_setup.h"
#include "core/db/connection.h"
#include "core/schema/schema_version.h"
#include "core/session.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>

#include <cstdio>
#include <functional>
#include <malloc.h>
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

// A plain connection of its own to a database of the private server, for
// what a floor does the fastest way (LOAD DATA LOCAL, temporary tables).
inline QSqlDatabase conexaoDireta(const QString& nomeDaConexao, const QString& banco)
{
    const quarvo::ParametrosConexao s = *servidorPrivado();
    QSqlDatabase direta = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), nomeDaConexao);
    direta.setHostName(s.host);
    direta.setPort(s.porta);
    direta.setDatabaseName(banco);
    direta.setUserName(s.usuario);
    direta.setPassword(s.senha);
    if (!direta.open())
        std::fprintf(stderr, "could not connect for the floor: %s\n", qPrintable(banco));
    // The isolation level the program's connections use.
    QSqlQuery(direta).exec(QStringLiteral("set session transaction isolation level read committed"));
    return direta;
}

// The integer after option nome on the command line ("--registros 1000000"),
// or padrao when it is not given.
inline int opcaoInteira(const QString& nome, int padrao)
{
    const QStringList argumentos = QCoreApplication::arguments();
    const qsizetype i = argumentos.indexOf(nome);
    return i > 0 && i + 1 < argumentos.size() ? argumentos[i + 1].toInt() : padrao;
}

// The peak resident memory since the last zerarPicoDeMemoria, in MB: the
// engine's own, without what generating the data took.
inline void zerarPicoDeMemoria()
{
    // Heap the generator freed goes back to the system first: kept by the
    // allocator, it would stand in the peak as if the engine held it.
    malloc_trim(0);
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}
inline double picoDeMemoriaMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& linha : status.readAll().split('\n'))
        if (linha.startsWith("VmHWM:"))
            return linha.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

inline double mediana(QList<double> valores)
{
    std::sort(valores.begin(), valores.end());
    return valores[valores.size() / 2];
}

// A fresh database of the private server, created as the configuration
// dialog would and upgraded, with a session in company 1, unit 1, signed in
// as the administrator; filled by gerar and dropped at the end.
struct BancoDeBench {
    BancoDeBench(const QString& nome, const std::function<void(quarvo::Conexao&)>& gerar)
        : nome_(nome), ini(quarvo::abrirSistemaIni(pasta.path())), conexao(nome)
    {
        const quarvo::ParametrosConexao s = *servidorPrivado();
        quarvo::Conexao admin(QStringLiteral("admin_") + nome);
        admin.abrir(s);
        admin.executarDireto(QStringLiteral("drop database if exists ") + nome);
        quarvo::ConfigurarSistema({s.host, nome, quarvo::TipoBanco::MySQL, QString::number(s.porta), false, s.usuario, s.senha}, conexao, ini,
                                  sessao);
        for (const QString& aviso : quarvo::AtualizarVersaoBanco(conexao))
            std::fprintf(stderr, "%s\n", qPrintable(aviso));
        conexao.definirAutoCommit(false);
        sessao.IdEmpresa = 1;
        sessao.IdUnidade = 1;
        sessao.Login = QStringLiteral("ADMINISTRADOR");
        gerar(conexao);
    }
    ~BancoDeBench() { conexao.executarDireto(QStringLiteral("drop database ") + nome_); }

    QString nome_;
    QTemporaryDir pasta;
    quarvo::ArquivoIni ini;
    quarvo::SessaoAtual sessao;
    quarvo::Conexao conexao;
};
