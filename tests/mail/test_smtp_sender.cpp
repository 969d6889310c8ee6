// The SMTP sender and the sender settings against a real SMTP server on
// loopback.
#include "tests/mail/smtp_server.h"

#include "core/base/errors.h"
#include "core/base/ini_file.h"
#include "core/mail/mail_settings.h"
#include "core/mail/smtp_sender.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDevice>
#include <QRandomGenerator>

#include <functional>

using namespace quarvo;

namespace {

// The baseline the tests start from: a valid message with no login set and no attachment, which
// each test then changes in the one respect it checks. The accents in the name, subject and body
// are deliberate data, since they arrive intact only if headers and text are encoded properly.
MensagemEmail mensagemPara(const ServidorSmtp& servidor)
{
    MensagemEmail m;
    m.servidor = servidor.endereco();
    m.nomeRemetente = QStringLiteral("Escritório Fazenda");
    m.emailRemetente = QStringLiteral("escritorio@fazenda.com.br");
    m.destinatarios = QStringLiteral("gerente@fazenda.com.br");
    m.assunto = QStringLiteral("Enviando relatório Veículos");
    m.corpo = {QStringLiteral("Segue o relatório."), QStringLiteral("Atenção: três anexos não.")};
    m.tempoLimite = 5;
    return m;
}

// Writes the attachment and also hands its content back through bytes, so the caller can compare
// it with what the server stored. The file is closed when f leaves scope, so everything is on disk
// before the send opens it.
QString anexoAleatorio(const QTemporaryDir& pasta, QByteArray& bytes)
{
    bytes.resize(300000);
    // Random content covers NUL, line breaks and bytes above 127, so a transfer that treats the
    // attachment as text would change it and be noticed.
    for (char& b : bytes)
        b = char(QRandomGenerator::global()->bounded(256));
    const QString caminho = QDir(pasta.path()).filePath(QStringLiteral("relatorio.pdf"));
    QFile f(caminho);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return caminho;
}

// Collects each progress report during one send with a large attachment, then checks the last
// report and the order of the whole series.
TEST(EnvioDeEmail, ProgressoContaOEnvioInteiro)
{
    ServidorSmtp servidor;
    QTemporaryDir pasta;
    QByteArray bytes;
    MensagemEmail m = mensagemPara(servidor);
    m.anexos = {anexoAleatorio(pasta, bytes)};
    QList<QPair<qint64, qint64>> avisos;
    m.progresso = [&](qint64 enviados, qint64 total) { avisos.append({enviados, total}); };
    EnviarEmail(m);

    ASSERT_FALSE(avisos.isEmpty());
    const auto [enviados, total] = avisos.last();
    // Base64 turns 3 bytes into 4 characters, so 300000 bytes become 400000. The count must exceed
    // that, because headers, body text and the line breaks of the encoding are uploaded too.
    EXPECT_GT(enviados, bytes.size() * 4 / 3) << "the last report counts the whole Base64 upload";
    // A total of 0 stands for an unknown size, so a receiver of these reports must not divide by
    // it unchecked.
    EXPECT_TRUE(total == 0 || total == enviados) << "the size is either unknown or the whole upload";
    // Repeated values are accepted; a count that goes back is not.
    for (qsizetype i = 1; i < avisos.size(); ++i)
        EXPECT_GE(avisos[i].first, avisos[i - 1].first);
}

// The complete path in one delivery: login over TLS, two recipients, encoded headers, body and
// attachment, each compared with what the server decoded.
TEST(EnvioDeEmail, ComLoginEntregaATodosComAssuntoCorpoEAnexoIntactos)
{
    // The login goes only over STARTTLS; the server's certificate is self-signed.
    ServidorSmtp servidor({QStringLiteral("usuario1"), QStringLiteral("s3nh@"), {}, true});
    QTemporaryDir pasta;
    QByteArray bytes;
    MensagemEmail m = mensagemPara(servidor);
    m.autenticar = true;
    m.verificarCertificado = false;
    m.usuario = QStringLiteral("usuario1");
    m.senha = QStringLiteral("s3nh@");
    // The double space and the trailing newline are part of the test: splitting must trim the
    // entries and drop the empty one, leaving exactly two recipients.
    m.destinatarios = QStringLiteral("gerente@fazenda.com.br,  contador@escritorio.com\n");
    m.anexos = {anexoAleatorio(pasta, bytes)};
    EnviarEmail(m);

    ASSERT_EQ(servidor.mensagens(), 1);
    const QJsonObject recebida = servidor.mensagem(1);
    EXPECT_EQ(textos(recebida[QStringLiteral("para")]),
              (QStringList{QStringLiteral("gerente@fazenda.com.br"), QStringLiteral("contador@escritorio.com")}));
    // The bare address is expected here, while "remetente" below must carry the display name
    // together with the address, accents decoded.
    EXPECT_EQ(recebida[QStringLiteral("de")].toString(), QStringLiteral("escritorio@fazenda.com.br"));
    EXPECT_EQ(recebida[QStringLiteral("assunto")].toString(), m.assunto);
    EXPECT_EQ(recebida[QStringLiteral("remetente")].toString(), QStringLiteral("Escritório Fazenda <escritorio@fazenda.com.br>"));
    EXPECT_EQ(textos(recebida[QStringLiteral("corpo")]), m.corpo);
    EXPECT_FALSE(recebida[QStringLiteral("data")].toString().isEmpty());
    // The message id has to end in the domain of the sender's address, fazenda.com.br here.
    EXPECT_TRUE(recebida[QStringLiteral("id")].toString().endsWith(QStringLiteral("@fazenda.com.br>")));
    EXPECT_EQ(textos(recebida[QStringLiteral("anexos")]), QStringList{QStringLiteral("relatorio.pdf")});
    // Compared inside EXPECT_TRUE so that a mismatch does not print 300000 bytes of binary data.
    EXPECT_TRUE(servidor.anexo(1, QStringLiteral("relatorio.pdf")) == bytes) << "the attachment's bytes arrive unchanged";
    EXPECT_EQ(servidor.logins(), QStringList{QStringLiteral("LOGIN usuario1")});
}

// The autenticar flag alone decides whether to log in; filled-in credentials are not enough. The
// server requires no login here, so the message must still be delivered.
TEST(EnvioDeEmail, SemAutenticacaoNaoTentaLoginMesmoComUsuarioESenha)
{
    ServidorSmtp servidor;
    MensagemEmail m = mensagemPara(servidor);
    m.autenticar = false;
    m.usuario = QStringLiteral("usuario1");
    m.senha = QStringLiteral("s3nh@");
    EnviarEmail(m);
    EXPECT_EQ(servidor.mensagens(), 1);
    EXPECT_TRUE(servidor.logins().isEmpty());
}

// What EnviarEmail says, or empty when it sent.
QString falhaDoEnvio(const MensagemEmail& m)
{
    // An Erro with no text is replaced by a placeholder, because an empty result means success to
    // the callers. Exceptions of other types pass through and fail the test.
    try {
        EnviarEmail(m);
        return {};
    } catch (const Erro& erro) {
        return erro.mensagem().isEmpty() ? QStringLiteral("(sem mensagem)") : erro.mensagem();
    }
}

// Against a server that offers no encryption, the credentials may leave the machine only when
// permitirSemTls is set. The raw bytes the server read are checked as well as the outcome, since a
// send could fail after having already leaked the password.
TEST(EnvioDeEmail, ServidorSemStarttlsSoRecebeOLoginQuandoPermitido)
{
    const struct {
        const char* caso;
        bool permitirSemTls;
        bool enviado;
    } casos[] = {
        {"sem permissao", false, false},
        {"PERMITIRSEMTLS ligado", true, true},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        // The options leave out starttls, which stays false. A new server for each case makes the
        // received bytes, message count and login list start empty.
        ServidorSmtp servidor({QStringLiteral("usuario1"), QStringLiteral("s3nh@"), {}});
        MensagemEmail m = mensagemPara(servidor);
        m.autenticar = true;
        m.usuario = QStringLiteral("usuario1");
        m.senha = QStringLiteral("s3nh@");
        m.permitirSemTls = caso.permitirSemTls;
        const QString falha = falhaDoEnvio(m);

        const QByteArray recebido = servidor.recebido();
        // Proves that the conversation began; without this, a connection that was never made would
        // also satisfy the checks that no AUTH was sent.
        EXPECT_TRUE(recebido.startsWith("EHLO ")) << recebido.toStdString();
        EXPECT_EQ(recebido.contains("AUTH"), caso.enviado) << recebido.toStdString();
        // LOGIN sends each of them Base64-encoded on a line of its own.
        EXPECT_EQ(recebido.contains(QByteArray("usuario1").toBase64()), caso.enviado);
        // The plain text would not be found even in a leak, so the search is for the encoded form.
        EXPECT_EQ(recebido.contains(QByteArray("s3nh@").toBase64()), caso.enviado);
        if (caso.enviado) {
            EXPECT_EQ(falha, QString());
            ASSERT_EQ(servidor.mensagens(), 1);
            // The server's own record confirms that the permitted delivery really went
            // unencrypted.
            EXPECT_FALSE(servidor.mensagem(1)[QStringLiteral("tls")].toBool());
            EXPECT_EQ(servidor.logins(), QStringList{QStringLiteral("LOGIN usuario1")});
        } else {
            // The full text is compared because it tells the user which setting to change, and it
            // must name the server with its port as configured.
            EXPECT_EQ(falha,
                      QStringLiteral("O servidor de email %1 não oferece conexão segura (STARTTLS): o usuário e a "
                                     "senha não foram enviados. Se esse servidor só aceita conexão sem "
                                     "criptografia, marque \"Permitir autenticação sem criptografia\" "
                                     "(PERMITIRSEMTLS) na configuração de email.")
                          .arg(servidor.endereco()));
            EXPECT_EQ(servidor.mensagens(), 0);
            EXPECT_TRUE(servidor.logins().isEmpty());
        }
    }
}

// When STARTTLS is offered it must be used before any login, even with permitirSemTls on: that
// flag permits a fallback and does not turn encryption off. A certificate that fails verification
// must stop the send before the credentials go out.
TEST(EnvioDeEmail, ServidorComStarttlsRecebeOLoginSoDentroDaConexaoSegura)
{
    // The server's certificate is self-signed: checking it refuses it.
    const struct {
        const char* caso;
        bool verificarCertificado;
        bool permitirSemTls;
        bool enviado;
    } casos[] = {
        {"certificado aceito", false, false, true},
        {"PERMITIRSEMTLS ligado ainda usa STARTTLS", false, true, true},
        {"certificado verificado e recusado", true, false, false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        ServidorSmtp servidor({QStringLiteral("usuario1"), QStringLiteral("s3nh@"), {}, true});
        MensagemEmail m = mensagemPara(servidor);
        m.autenticar = true;
        m.usuario = QStringLiteral("usuario1");
        m.senha = QStringLiteral("s3nh@");
        m.verificarCertificado = caso.verificarCertificado;
        m.permitirSemTls = caso.permitirSemTls;
        const QString falha = falhaDoEnvio(m);

        const QByteArray recebido = servidor.recebido();
        EXPECT_TRUE(recebido.startsWith("EHLO ")) << recebido.toStdString();
        // The greeting occupies the start of the stream, so a position above 0 means the command
        // was found after it; -1 would mean it was never sent.
        const qsizetype starttls = recebido.indexOf("STARTTLS");
        EXPECT_GT(starttls, 0) << recebido.toStdString();
        // When the certificate is refused there is no AUTH, so indexOf gives -1, which is not
        // greater than the STARTTLS position and matches enviado = false. In the accepted cases
        // the first AUTH must come later than STARTTLS, which rules out an earlier attempt in
        // clear text.
        EXPECT_EQ(recebido.indexOf("AUTH") > starttls, caso.enviado) << recebido.toStdString();
        // At most one AUTH: the two searches agree when there is a single occurrence, and also
        // when both give -1.
        EXPECT_EQ(recebido.indexOf("AUTH"), recebido.lastIndexOf("AUTH"));
        if (caso.enviado) {
            EXPECT_EQ(falha, QString());
            ASSERT_EQ(servidor.mensagens(), 1);
            EXPECT_TRUE(servidor.mensagem(1)[QStringLiteral("tls")].toBool());
            EXPECT_EQ(servidor.logins(), QStringList{QStringLiteral("LOGIN usuario1")});
        } else {
            EXPECT_FALSE(falha.isEmpty());
            // The server does offer STARTTLS here, so advising the user to allow unencrypted login
            // would point at the wrong setting.
            EXPECT_FALSE(falha.contains(QStringLiteral("PERMITIRSEMTLS"))) << falha.toStdString();
            EXPECT_EQ(servidor.mensagens(), 0);
            EXPECT_TRUE(servidor.logins().isEmpty());
        }
    }
}

// A refusal from the server must surface as an Erro as soon as the reply arrives, whether it
// concerns the password or a recipient.
TEST(EnvioDeEmail, RecusasDoServidorViramErroSemEsperarOTempoLimite)
{
    // Both cases share this server, so the totals checked after the loop add up over the two
    // sends.
    ServidorSmtp servidor({QStringLiteral("usuario1"), QStringLiteral("certa"), {QStringLiteral("ninguem@fazenda.com.br")}, true});
    const struct {
        const char* caso;
        QString senha;
        QString destinatarios;
    } casos[] = {
        {"login recusado", QStringLiteral("errada"), QStringLiteral("gerente@fazenda.com.br")},
        {"destinatario recusado", QStringLiteral("certa"), QStringLiteral("ninguem@fazenda.com.br")},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        MensagemEmail m = mensagemPara(servidor);
        // Set far above the 10 seconds allowed below: an error that came only from the timeout
        // would take about 30 seconds and fail the elapsed-time check.
        m.tempoLimite = 30;
        m.autenticar = true;
        m.verificarCertificado = false;
        m.usuario = QStringLiteral("usuario1");
        m.senha = caso.senha;
        m.destinatarios = caso.destinatarios;
        QElapsedTimer t;
        t.start();
        EXPECT_THROW(EnviarEmail(m), Erro);
        EXPECT_LT(t.elapsed(), 10000);
    }
    EXPECT_EQ(servidor.mensagens(), 0);
    // The list includes the attempt with the wrong password, so one entry per case shows that the
    // second case got past the login and was refused at the recipient.
    EXPECT_EQ(servidor.logins().size(), 2) << "both refusals came after the login";
}

// A server that accepts the connection and stays silent must not hang the sender: the time limit
// has to cover the wait for the greeting too.
TEST(EnvioDeEmail, ServidorMudoTerminaNoTempoLimite)
{
    // Listening is enough for the connection to be made; nothing ever answers.
    QTcpServer mudo;
    ASSERT_TRUE(mudo.listen(QHostAddress::LocalHost, 0));
    MensagemEmail m;
    m.servidor = QStringLiteral("127.0.0.1:%1").arg(mudo.serverPort());
    m.emailRemetente = QStringLiteral("escritorio@fazenda.com.br");
    m.destinatarios = QStringLiteral("gerente@fazenda.com.br");
    // The limit is 2 seconds and the check allows 8, which leaves room for a slow machine but
    // still catches a limit that is ignored.
    m.tempoLimite = 2;
    QElapsedTimer t;
    t.start();
    EXPECT_THROW(EnviarEmail(m), Erro);
    EXPECT_LT(t.elapsed(), 8000);
}

// User text must not be able to add header lines or recipients. Each case has to be refused with
// its own message, and the shared server must end with no mail.
TEST(EnvioDeEmail, QuebraDeLinhaNuncaChegaAUmCabecalho)
{
    ServidorSmtp servidor;
    // A newline separates recipients, so in the first case the text after it becomes an entry of
    // its own and is refused by name, "Bcc:" included. A subject has no such separator and is
    // refused whole. One bad address refuses the entire send, valid recipients included, and a
    // list of nothing but separators and blanks counts as no recipient.
    const struct {
        const char* caso;
        QString destinatarios;
        QString assunto;
        QString mensagem;
    } casos[] = {
        {"destinatario com cabecalho", QStringLiteral("gerente@fazenda.com.br\r\nBcc: espiao@fora.com"), QStringLiteral("Oi"),
         QStringLiteral("Endereço de email inválido: Bcc: espiao@fora.com")},
        {"assunto com cabecalho", QStringLiteral("gerente@fazenda.com.br"), QStringLiteral("Oi\r\nBcc: espiao@fora.com"),
         QStringLiteral("O assunto não pode ter quebras de linha.")},
        {"endereco invalido", QStringLiteral("gerente@fazenda.com.br, sem-arroba"), QStringLiteral("Oi"),
         QStringLiteral("Endereço de email inválido: sem-arroba")},
        {"nenhum destinatario", QStringLiteral(" , \n"), QStringLiteral("Oi"), QStringLiteral("Informe ao menos um destinatário.")},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        MensagemEmail m = mensagemPara(servidor);
        m.destinatarios = caso.destinatarios;
        m.assunto = caso.assunto;
        try {
            EnviarEmail(m);
            ADD_FAILURE() << "sent";
        } catch (const Erro& erro) {
            EXPECT_EQ(erro.mensagem(), caso.mensagem);
        }
    }
    EXPECT_EQ(servidor.mensagens(), 0);
}

// An attachment that cannot be read stops the send; the message must not be delivered without it.
TEST(EnvioDeEmail, AnexoQueNaoExisteRecusaOEnvio)
{
    ServidorSmtp servidor;
    MensagemEmail m = mensagemPara(servidor);
    m.anexos = {QStringLiteral("/nao/existe/relatorio.pdf")};
    EXPECT_THROW(EnviarEmail(m), Erro);
    EXPECT_EQ(servidor.mensagens(), 0);
}

// Saves the settings, reads them back, and then inspects the file itself, because a round trip
// alone would not show how the values are stored or who can read them.
TEST(ConfiguracaoDeEmail, CfgMailIdaEVoltaEmBase64SoParaODono)
{
    QTemporaryDir pasta;
    EXPECT_FALSE(existeCfgMail(pasta.path()));
    // Reading before anything was saved gives empty settings, not an exception.
    EXPECT_TRUE(lerCfgMail(pasta.path()).servidor.isEmpty());
    ConfiguracaoEmail c{QStringLiteral("Escritório"),
                        QStringLiteral("e@f.com"),
                        QStringLiteral("smtp.f.com:587"),
                        QStringLiteral("u"),
                        QStringLiteral("p@ss"),
                        true,
                        true};
    gravarCfgMail(pasta.path(), c);
    ASSERT_TRUE(existeCfgMail(pasta.path()));
    const ConfiguracaoEmail lida = lerCfgMail(pasta.path());
    EXPECT_EQ(lida.nomeAmigavel, c.nomeAmigavel);
    EXPECT_EQ(lida.servidor, c.servidor);
    EXPECT_EQ(lida.senha, c.senha);
    EXPECT_TRUE(lida.autenticar);
    EXPECT_TRUE(lida.verificarCertificado) << "VERIFICARCERT defaults to on";
    const QString arquivo = QDir(pasta.path()).filePath(ArquivoCfgMail);
    ArquivoIni ini(arquivo);
    // The four bytes of "p@ss" encode to this text. Base64 hides nothing from someone who can read
    // the file, hence the permission check below.
    EXPECT_EQ(ini.lerTexto(QStringLiteral("CONFIG"), QStringLiteral("PASSWORD")), QStringLiteral("cEBzcw=="));
    EXPECT_EQ(ini.lerTexto(QStringLiteral("CONFIG"), QStringLiteral("AUTH")), QStringLiteral("1"));
    // The mask keeps just the read bits of group and others, and both must be off.
    EXPECT_EQ(QFile::permissions(arquivo) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions{});

    // Three ways to be invalid: a length that is not a multiple of 4, a character outside the
    // alphabet, and padding in the middle. Each must read as an empty user, neither an error nor a
    // partly decoded value.
    for (const char* invalido : {"abc", "ab$d", "Zm9=v==="}) {
        ini.gravarTexto(QStringLiteral("CONFIG"), QStringLiteral("USER"), QString::fromLatin1(invalido));
        EXPECT_EQ(lerCfgMail(pasta.path()).usuario, QString()) << invalido;
    }
    // Unlike the texts, the switches are stored as plain 0 or 1.
    ini.gravarTexto(QStringLiteral("CONFIG"), QStringLiteral("VERIFICARCERT"), QStringLiteral("0"));
    EXPECT_FALSE(lerCfgMail(pasta.path()).verificarCertificado);
}

// The kernel lets nobody create entries under /proc, so the write fails even for root. The sender
// address is valid, which keeps the address check from being the cause of the error.
TEST(ConfiguracaoDeEmail, GravacaoQueFalhaDizPorque)
{
    ConfiguracaoEmail c;
    c.email = QStringLiteral("e@f.com");
    EXPECT_THROW(gravarCfgMail(QStringLiteral("/proc/sem-permissao"), c), Erro);
}

// The sender's address is validated before anything is written: each refused value must leave the
// folder without a settings file.
TEST(ConfiguracaoDeEmail, RemetenteInvalidoNaoEGravado)
{
    QTemporaryDir pasta;
    // In order: empty, no at sign, no domain, a space inside, and a line break that would start
    // another header.
    for (const char* endereco : {"", "escritorio", "escritorio@", "a b@f.com", "e@f.com\r\nBcc: x@y.z"}) {
        ConfiguracaoEmail c;
        c.email = QString::fromLatin1(endereco);
        try {
            gravarCfgMail(pasta.path(), c);
            ADD_FAILURE() << endereco << ": saved";
        } catch (const Erro& e) {
            EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Endereço de email do remetente inválido"))) << e.mensagem().toStdString();
        }
        EXPECT_FALSE(existeCfgMail(pasta.path())) << endereco;
    }
}

// The two TLS switches live in two different files with separate read and write functions. One
// table of cases runs against both, so their defaults and stored values cannot drift apart.
TEST(ConfiguracaoDeEmail, CertificadoESemTlsNosDoisArquivos)
{
    QTemporaryDir pasta;
    // Gives the two files a common shape: where the keys are, and how to write and read the pair
    // of switches. In the returned pair, verificar comes first and permitir second.
    struct Arquivo {
        const char* nome;
        QString caminho;
        QString secao;
        std::function<void(bool verificar, bool permitir)> gravar;
        std::function<QPair<bool, bool>()> ler;
    };
    const QString sistemaIni = QDir(pasta.path()).filePath(QStringLiteral("sistema.ini"));
    const Arquivo arquivos[] = {
        {"cfgmail.cfg", QDir(pasta.path()).filePath(ArquivoCfgMail), QStringLiteral("CONFIG"),
         [&](bool verificar, bool permitir) {
             ConfiguracaoEmail c;
             c.email = QStringLiteral("escritorio@fazenda.com.br");
             c.verificarCertificado = verificar;
             c.permitirSemTls = permitir;
             gravarCfgMail(pasta.path(), c);
         },
         [&] {
             const ConfiguracaoEmail c = lerCfgMail(pasta.path());
             const MensagemEmail m = mensagemDaConfiguracao(c);
             // Also checks the step from stored settings to message, since a switch that is read
             // correctly but not copied would have no effect on a send.
             EXPECT_EQ(m.verificarCertificado, c.verificarCertificado);
             EXPECT_EQ(m.permitirSemTls, c.permitirSemTls);
             return QPair<bool, bool>{c.verificarCertificado, c.permitirSemTls};
         }},
        {"secao MAIL", sistemaIni, QStringLiteral("MAIL"),
         [&](bool verificar, bool permitir) {
             ArquivoIni ini(sistemaIni, true);
             ConfiguracaoEmailCampo c;
             c.verificarCertificado = verificar;
             c.permitirSemTls = permitir;
             gravarMailDoCampo(ini, c);
         },
         [&] {
             const ConfiguracaoEmailCampo c = lerMailDoCampo(ArquivoIni(sistemaIni, true));
             return QPair<bool, bool>{c.verificarCertificado, c.permitirSemTls};
         }},
    };
    // Empty texts stand for keys missing from the file.
    const struct {
        const char* caso;
        QString verificarNoArquivo;
        QString permitirNoArquivo;
        bool verificar;
        bool permitir;
    } casos[] = {
        {"ausentes", {}, {}, true, false},
        {"fora do padrao", QStringLiteral("0"), QStringLiteral("1"), false, true},
        {"padrao", QStringLiteral("1"), QStringLiteral("0"), true, false},
    };
    for (const Arquivo& arquivo : arquivos) {
        for (const auto& caso : casos) {
            SCOPED_TRACE(std::string(arquivo.nome) + ": " + caso.caso);
            // Keys left by the previous case would otherwise hide what happens when they are
            // absent.
            QFile::remove(arquivo.caminho);
            if (caso.verificarNoArquivo.isEmpty()) {
                // Writing AUTH alone creates the file and its section without the two keys; the
                // normal save function is not used because the other cases expect it to write
                // both.
                ArquivoIni(arquivo.caminho, true).gravarTexto(arquivo.secao, QStringLiteral("AUTH"), QStringLiteral("1"));
            } else {
                arquivo.gravar(caso.verificar, caso.permitir);
                const ArquivoIni ini(arquivo.caminho);
                // The stored text is checked apart from the round trip, because a writer and a
                // reader that both inverted a switch would still agree with each other.
                EXPECT_EQ(ini.lerTexto(arquivo.secao, QStringLiteral("VERIFICARCERT")), caso.verificarNoArquivo);
                EXPECT_EQ(ini.lerTexto(arquivo.secao, QStringLiteral("PERMITIRSEMTLS")), caso.permitirNoArquivo);
            }
            EXPECT_EQ(arquivo.ler(), (QPair<bool, bool>{caso.verificar, caso.permitir}));
        }
    }
}

// Round trip of the MAIL section, whose recipient list may span several lines. An INI entry
// occupies one line, so a raw newline in the value would cut it short.
TEST(ConfiguracaoDeEmail, SecaoMailDoProgramaDeCampo)
{
    QTemporaryDir pasta;
    ArquivoIni ini(QDir(pasta.path()).filePath(QStringLiteral("sistema.ini")), true);
    ConfiguracaoEmailCampo c{QStringLiteral("smtp.f.com"),
                             QStringLiteral("u"),
                             QStringLiteral("p"),
                             QStringLiteral("campo@f.com"),
                             QStringLiteral("Campo"),
                             QStringLiteral("a@f.com\nb@f.com"),
                             true};
    gravarMailDoCampo(ini, c);
    const ConfiguracaoEmailCampo lida = lerMailDoCampo(ini);
    EXPECT_EQ(lida.para, c.para) << "several lines survive";
    EXPECT_EQ(lida.servidor, c.servidor);
    EXPECT_TRUE(lida.autenticar);
    // The host name is stored in Base64 as well: this is "smtp.f.com".
    EXPECT_EQ(ini.lerTexto(QStringLiteral("MAIL"), QStringLiteral("HOST")), QStringLiteral("c210cC5mLmNvbQ=="));
}

} // namespace

int main(int argc, char** argv)
{
    // The application object must exist before the tests run, since the server helper's QProcess
    // and the sockets rely on Qt's event handling. This is why the program has its own main.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
