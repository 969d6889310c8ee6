// quarvo-cli: the core operations of quarvo for scripts and servers.
//   quarvo-cli [--pasta DIR] [--login LOGIN] [--empresa N] [--unidade N] COMANDO [ARGUMENTOS]
// Secrets are read from the first line of standard input, never from the
// command line. Prints the status lines the windows show, then the closing
// message. Exit codes: 0 done, 1 the operation failed (message on standard
// error), 2 wrong usage, 3 a report without rows (nothing written or sent),
// 4 a user saved whose database account did not follow (warnings on error),
// 5 a pending collection imported instead of the given file or of collecting
// (run the command again),
// 6 the file was imported before (nothing stored; importar --forcar stores it),
// coletar: 7 no answer, 8 port not opened, 9 reception error (the records stay
// on the terminal), 10 collector not of the unit, 11 imported but not erased,
// 12 import failure (the terminal was erased; the backup copy holds the
// records, or the pending collection the message names when it could not be made);
// importar and coletar: 13 stored, but the file changed while it was imported
// and was kept (import it again for the rest), 14 the database cannot take
// imports (nothing stored or erased; the message says what to ask for);
// every command: 15 the signed-in user lacks the right it needs (the menu
// action of the window doing the same work, see command_rights.cpp; or the
// right to manage users, insert, change or delete).
// enviar-configuracao and formatar: 1 the terminal refused, 7 no answer,
// 8 port not opened; formatar: 2 without --confirmar, 3 the terminal was
// empty (nothing erased or sent), 9 reception error (nothing erased).
#include "cli/command_line.h"
#include "cli/command_rights.h"

#include "core/base/errors.h"
#include "core/base/server_errors.h"
#include "core/base/version.h"

#include <vantilink/ports.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocale>

#include <QDir>
#include <memory>

using namespace quarvo;

namespace {

const Comando Comandos[] = {
    {"configurar", "configurar --host H --porta P --banco NOME --tipo mysql|sqlserver --usuario U [--mascarado]", configurar},
    {"importar", "importar ARQUIVO [--forcar]", comColeta},
    {"coletar", "coletar [--porta N]", comColeta},
    {"datahora", "datahora [--porta N]", comColeta},
    {"enviar-configuracao", "enviar-configuracao --coletor N [--porta P]", enviarConfiguracao},
    {"formatar", "formatar --confirmar [--porta P]", formatar},
    {"consistir", "consistir --de dd/mm/aaaa --ate dd/mm/aaaa", consistir},
    {"exportar-sap", "exportar-sap --de dd/mm/aaaa --ate dd/mm/aaaa", exportarSap},
    {"planilha", "planilha --de dd/mm/aaaa --ate dd/mm/aaaa --saida ARQUIVO.xlsx", planilha},
    {"relatorio", nullptr, relatorio, usoDoRelatorio},
    {"usuario", nullptr, usuario, usoDoUsuario},
};

QString uso()
{
    QString texto = QStringLiteral("uso: quarvo-cli [--versao] [--pasta DIR] [--login LOGIN] [--empresa N] [--unidade N] COMANDO\n");
    for (const Comando& c : Comandos)
        texto += QStringLiteral("  ") + (c.uso ? QString::fromLatin1(c.uso) : c.usoLongo()) + QLatin1Char('\n');
    return texto
        + QStringLiteral("A senha (do banco em configurar, do usuário nos demais) vem na primeira linha da entrada.\n"
                         "Saída: 0 concluído, 1 falha (mensagem na saída de erro), 2 uso incorreto, "
                         "3 relatório sem registros (nada gravado nem enviado), "
                         "4 usuário gravado, mas a conta do banco de dados não acompanhou (avisos na saída de erro), "
                         "5 importada uma coleta pendente em lugar do arquivo dado ou da coleta (execute o comando de novo), "
                         "6 arquivo já importado antes (nada gravado; importar --forcar grava mesmo assim); "
                         "coletar: 7 relógio sem resposta, 8 porta não abriu, 9 erro na recepção (os registros ficam no relógio), "
                         "10 coletor não pertence à unidade, 11 importado mas não apagado, "
                         "12 falha na importação (o relógio foi apagado; os registros estão na cópia de segurança ou, quando ela não pôde ser "
                         "feita, na coleta pendente que a mensagem indica); "
                         "importar e coletar: 13 gravado, mas o arquivo mudou durante a importação e foi mantido "
                         "(importe-o de novo para o restante), 14 o banco de dados não aceita importações "
                         "(nada gravado nem apagado; a mensagem diz o que pedir ao administrador); "
                         "enviar-configuracao e formatar: 1 o coletor recusou, 7 sem resposta, 8 porta não abriu; "
                         "formatar: 2 sem --confirmar, 3 coletor vazio (nada apagado nem enviado), "
                         "9 erro na recepção (nada apagado); "
                         "todos: 15 o usuário não tem o direito que o comando exige (a mensagem diz qual; nada foi lido nem alterado).\n"
                         "Cada comando exige do usuário, na empresa escolhida, o menu da janela que faz o mesmo trabalho:\n")
        + textoDasAcoes();
}

// Reports are drawn with Qt Gui's painter, which needs a platform: the
// offscreen one, so that no display is needed.
std::unique_ptr<QCoreApplication> aplicacao(int& argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "relatorio") == 0) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            return std::make_unique<QGuiApplication>(argc, argv);
        }
    return std::make_unique<QCoreApplication>(argc, argv);
}

} // namespace

int main(int argc, char** argv)
{
    const auto app = aplicacao(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QStringList argumentos = QCoreApplication::arguments().mid(1);
    OpcoesGlobais g;
    // Beside the program when it may write there, else the data folder
    // that quarvo uses too (the same SISTEMA.INI and pending collection).
    g.pasta = QDir(vantilink::pastaPadraoDoPrograma(QCoreApplication::applicationDirPath())).absolutePath();
    try {
        while (!argumentos.isEmpty() && argumentos.first().startsWith(QLatin1String("--"))) {
            const QString opcao = argumentos.takeFirst();
            if (opcao == QLatin1String("--help") || opcao == QLatin1String("--ajuda")) {
                escrever(stdout, uso());
                return Sucesso;
            }
            if (opcao == QLatin1String("--version") || opcao == QLatin1String("--versao")) {
                escrever(stdout, QStringLiteral("quarvo-cli ") + versaoDoPrograma());
                return Sucesso;
            }
            const QString valor = argumentos.isEmpty() ? QString() : argumentos.takeFirst();
            bool ok = true;
            if (opcao == QLatin1String("--pasta"))
                g.pasta = QDir(valor).absolutePath();
            else if (opcao == QLatin1String("--login"))
                g.login = valor;
            else if (opcao == QLatin1String("--empresa"))
                g.empresa = valor.toInt(&ok);
            else if (opcao == QLatin1String("--unidade"))
                g.unidade = valor.toInt(&ok);
            else
                throw Erro(QStringLiteral("Opção desconhecida: %1").arg(opcao));
            if (!ok)
                throw Erro(QStringLiteral("%1 precisa de um número: %2").arg(opcao, valor));
        }
        // The link library looks up vantilink.ini in the same folder.
        vantilink::definirPastaDoPrograma(g.pasta);
        if (argumentos.isEmpty()) {
            escrever(stderr, uso());
            return UsoIncorreto;
        }
        const QString nome = argumentos.takeFirst();
        for (const Comando& c : Comandos)
            if (nome == QLatin1String(c.nome))
                return c.executar(g, nome, argumentos);
        escrever(stderr, QStringLiteral("Comando desconhecido: %1").arg(nome));
        return UsoIncorreto;
    } catch (const SemDireito& semDireito) {
        escrever(stderr, semDireito.mensagem());
        return SemPermissao;
    } catch (const ErroBanco& erro) {
        // As the windows say it: the sentence first, the server's text as detail.
        const QString explicacao = explicacaoDoErro(erro);
        escrever(stderr, explicacao.isEmpty() ? erro.mensagem() : explicacao + QStringLiteral("\nDetalhes: ") + erro.mensagem());
        return Falha;
    } catch (const Erro& erro) {
        escrever(stderr, erro.mensagem());
        return Falha;
    }
}
