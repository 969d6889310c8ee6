#pragma once

// What the quarvo-cli commands share: output, the password on standard
// input, the global options and signing in.
#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>
#include <utility>

namespace quarvo {

class Conexao;
struct SessaoAtual;

// Exit codes of quarvo-cli.
enum CodigoSaida {
    Sucesso = 0,
    Falha = 1,
    UsoIncorreto = 2,
    SemRegistros = 3,
    GravadoComAvisos = 4,
    ImportouPendente = 5,
    JaImportado = 6,
    // coletar
    SemResposta = 7,
    PortaNaoAbriu = 8,
    ErroRecepcao = 9,
    ColetorNaoCadastrado = 10,
    ImportadaSemApagar = 11,
    FalhaImportacao = 12,
    // importar and coletar
    OriginalMantido = 13,
    ImportacaoIndisponivel = 14,
    // the signed-in user lacks the right the command needs
    SemPermissao = 15
};

struct OpcoesGlobais {
    QString pasta;
    QString login;
    std::optional<int> empresa, unidade;
};

// A line to standard output or error, flushed.
void escrever(FILE* saida, const QString& texto);
// A status line to standard output, buffered: they come by the hundred thousand.
void escreverStatus(const QString& texto);
// The next line of standard input (the first holds the signed-in password).
QString proximaLinhaDaEntrada();

struct AcaoDoComando;
// Signs in as --login with the password on standard input, fixes company and
// unit, and refuses (SemDireito) a user who may not use the command's action.
void entrar(const OpcoesGlobais& g, Conexao& conexao, SessaoAtual& sessao, const AcaoDoComando& acao);

// "--porta N", when given; Erro when N is not a port number.
std::optional<int> portaInformada(const QStringList& argumentos);
// "--de dd/mm/aaaa --ate dd/mm/aaaa", both required.
std::pair<QDate, QDate> periodoInformado(const QStringList& argumentos);

struct Comando {
    const char* nome;
    const char* uso; // nullptr: usoLongo gives it
    int (*executar)(const OpcoesGlobais& g, const QString& nome, const QStringList& argumentos);
    QString (*usoLongo)() = nullptr;
};

int configurar(const OpcoesGlobais& g, const QString& nome, const QStringList& argumentos);
int comColeta(const OpcoesGlobais& g, const QString& nome, const QStringList& argumentos);
int consistir(const OpcoesGlobais& g, const QString& nome, const QStringList& argumentos);
int exportarSap(const OpcoesGlobais& g, const QString& nome, const QStringList& argumentos);
int planilha(const OpcoesGlobais& g, const QString& nome, const QStringList& argumentos);
int relatorio(const OpcoesGlobais& g, const QString& nome, const QStringList& argumentos);
// The usage lines of relatorio, with the names of the reports.
QString usoDoRelatorio();
int usuario(const OpcoesGlobais& g, const QString& nome, const QStringList& argumentos);
int enviarConfiguracao(const OpcoesGlobais& g, const QString& nome, const QStringList& argumentos);
int formatar(const OpcoesGlobais& g, const QString& nome, const QStringList& argumentos);
QString usoDoUsuario();

} // namespace quarvo
