#pragma once

// The private MariaDB server started by scripts/test: settings from the
// environment the test scripts set, one database per test, dropped after it.
#include "core/config/system_ini.h"
#include "core/config/system_setup.h"
#include "core/db/connection.h"
#include "core/schema/schema_version.h"
#include "core/session.h"
#include "tests/core/query_rows.h"
#include "tests/qt_printers.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

inline quarvo::ParametrosConexao servidorDeTeste()
{
    const QByteArray host = qgetenv("QUARVO_TEST_DB_HOST");
    if (host.isEmpty())
        ADD_FAILURE() << "QUARVO_TEST_DB_* not set: run the tests through scripts/test (it starts the database)";
    quarvo::ParametrosConexao p;
    p.tipo = quarvo::TipoBanco::MySQL;
    p.host = QString::fromLocal8Bit(host);
    p.porta = qEnvironmentVariableIntValue("QUARVO_TEST_DB_PORT");
    p.usuario = qEnvironmentVariable("QUARVO_TEST_DB_USER");
    p.senha = qEnvironmentVariable("QUARVO_TEST_DB_PASSWORD");
    return p;
}

// The batch path the writing engines take: MariaDB's array binding, or
// with QUARVO_TEST_ENVIO=multilinha the multi-row statements SQL Server
// uses, so that path runs here too (ctest runs the engines' tests both ways).
inline void aplicarEnvioDeTeste(quarvo::Conexao& conexao)
{
    conexao.permitirEnvioEmMassa(qgetenv("QUARVO_TEST_ENVIO") != "multilinha");
}

// A unique database name for one test; dropped (if it was created) on destruction.
class BancoDeTeste {
public:
    BancoDeTeste() : nome_(QStringLiteral("qt_") + QUuid::createUuid().toString(QUuid::Id128).left(12)), admin_(QStringLiteral("admin_") + nome_)
    {
        admin_.abrir(servidorDeTeste());
    }
    ~BancoDeTeste()
    {
        try {
            admin_.executarDireto(QStringLiteral("drop database if exists `%1`").arg(nome_));
        } catch (...) {
        }
    }
    const QString& nome() const { return nome_; }
    quarvo::ParametrosConexao parametros() const
    {
        quarvo::ParametrosConexao p = servidorDeTeste();
        p.banco = nome_;
        return p;
    }
    // A connection to the server as the test's administrator (no database).
    quarvo::Conexao& admin() { return admin_; }

private:
    QString nome_;
    quarvo::Conexao admin_;
};

// The server refuses local loads while this lives, so the engines take
// their other path. Tests running alongside meanwhile take it too, which is
// sound.
struct SemCargaLocal {
    quarvo::Conexao& admin;
    explicit SemCargaLocal(quarvo::Conexao& a) : admin(a) { admin.executarDireto(QStringLiteral("set global local_infile = 0")); }
    ~SemCargaLocal() { admin.executarDireto(QStringLiteral("set global local_infile = 1")); }
};

// What the configuration dialog would collect for the test server and database.
inline quarvo::OpcoesConfiguracao opcoesDeTeste(const QString& banco)
{
    const quarvo::ParametrosConexao s = servidorDeTeste();
    quarvo::OpcoesConfiguracao o;
    o.host = s.host;
    o.porta = QString::number(s.porta);
    o.banco = banco;
    o.tipo = quarvo::TipoBanco::MySQL;
    o.usuario = s.usuario;
    o.senha = s.senha;
    return o;
}

// A fixture on a freshly configured and upgraded database: its settings
// file, the session and the program's connection (auto-commit still on).
class ComBancoConfigurado : public ::testing::Test {
protected:
    void SetUp() override
    {
        aplicarEnvioDeTeste(conexao);
        quarvo::ConfigurarSistema(opcoesDeTeste(banco.nome()), conexao, ini, sessao);
        EXPECT_EQ(quarvo::AtualizarVersaoBanco(conexao), QStringList());
    }

    BancoDeTeste banco;
    QTemporaryDir pasta;
    quarvo::ArquivoIni ini = quarvo::abrirSistemaIni(pasta.path());
    quarvo::SessaoAtual sessao;
    quarvo::Conexao conexao{QStringLiteral("teste")};
};
