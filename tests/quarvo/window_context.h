#pragma once

// The program's context on a fresh database, as after the administrator's
// login into company 1, unit 1: configured, upgraded, auto-commit off, the
// windows opening one another as in the program.
#include "tests/core/test_database.h"

#include "quarvo/app/context.h"
#include "quarvo/data/window_openers.h"

class ComContextoAposLogin : public ::testing::Test {
protected:
    void SetUp() override
    {
        quarvo::ConfigurarSistema(opcoesDeTeste(banco.nome()), contexto.conexao, contexto.ini, contexto.sessao);
        EXPECT_EQ(quarvo::AtualizarVersaoBanco(contexto.conexao), QStringList());
        contexto.conexao.definirAutoCommit(false);
        contexto.sessao.Login = QStringLiteral("ADMINISTRADOR");
        contexto.sessao.IdEmpresa = 1;
        contexto.sessao.IdUnidade = 1;
        quarvo::ligarAberturas(contexto);
    }

    BancoDeTeste banco;
    QTemporaryDir pasta;
    quarvo::Contexto contexto{pasta.path() + QLatin1Char('/')};
};
