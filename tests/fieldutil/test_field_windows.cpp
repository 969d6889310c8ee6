// The field program's windows: collecting from the main window with
// vantilo-sim behind the port, and mailing kept collections to a loopback
// SMTP server.
#include "tests/devicelink/simulator.h"
#include "tests/mail/smtp_server.h"
#include "tests/quarvo/gui_script.h"
#include "tests/test_files.h"

#include "core/base/ini_file.h"
#include "core/base/text/dates.h"
#include "core/link/terminal_link.h"
#include "core/mail/mail_settings.h"
#include "fieldutil/backup_files.h"
#include "fieldutil/main_window.h"
#include "fieldutil/send_window.h"
#include "widgets/date_field.h"
#include "widgets/field_mail_dialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>
#include <vector>

using namespace fieldcol;

namespace {

// Must equal the PORTA value written in the collecting test's sistema.ini, where it is a literal.
constexpr int Porta = 13;

// Builds a new link for each window, since the window's constructor takes ownership of the
// unique_ptr.
std::unique_ptr<quarvo::Terminal> terminalDoLink()
{
    return std::make_unique<quarvo::TerminalVantilink>(nullptr);
}

TEST(JanelaPrincipalDoCampo, ColetaComBotoesTravadosAteSalvar)
{
    // One folder holds the settings and BACKUP/, the other the copy the user saves, so the two
    // results of a collection can be compared.
    QTemporaryDir pasta, destino;
    gravarArquivo(pasta.path(), QStringLiteral("sistema.ini"), "[CONFIG]\r\nPORTA=13\r\nLISTASERIAIS=0\r\nQTDEPORTAS=2\r\n");
    // The first line sets the terminal's code, which later begins the backup's name. The two
    // records after it are the ones the simulator reports as erased.
    const QString registros =
        gravarArquivo(destino.path(), QStringLiteral("registros.txt"), "terminal 000321\n05/03/2026 06:30 A 00000003\n05/03/2026 06:31 B 00012000\n");
    Simulador sim({QStringLiteral("--registros"), registros});
    // Directs port 13 to the simulator's device. It has to happen before the collection opens the
    // port.
    mapearPorta(Porta, sim.dispositivo());

    TfmMain janela(pasta.path(), terminalDoLink());
    janela.show();
    EXPECT_EQ(janela.windowTitle(), TituloPrograma);
    EXPECT_EQ(janela.cbPortaSerial->count(), 2);
    // Port 13 is kept from the file although the fixed list ends at COM2, so the combo box shows
    // no choice while PortaSelecionada is still 13.
    EXPECT_EQ(janela.cbPortaSerial->currentIndex(), -1);
    EXPECT_EQ(janela.PortaSelecionada, Porta);

    // Starts false and is set inside the dialog's step, so the check after the run also fails if
    // the save dialog never opens.
    bool travados = false;
    const QString salvo = QDir(destino.path()).filePath(QStringLiteral("coleta-do-dia"));
    // The steps are queued before the action is triggered, because the dialogs they answer open as
    // a result of it. They capture locals by reference, so these must live until esperarFim
    // returns.
    Roteiro roteiro;
    roteiro.quando<QFileDialog>([&](QFileDialog* d) {
        // The controls have to be read here, with the save dialog open: by the time the run ends
        // they are enabled again.
        travados = !janela.actColetar->isEnabled() && !janela.actDataHora->isEnabled() && !janela.actEnviarEmail->isEnabled()
            && !janela.actFechar->isEnabled() && !janela.cbPortaSerial->isEnabled();
        EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
        capturarTela(QStringLiteral("fieldcol.png"), {&janela});
        // Typed into the name field, as a user does: selectFile fills that
        // field only once the dialog's file model has read the folder, and
        // accepting an empty field just opens the folder.
        auto* nome = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // A failed ASSERT inside the lambda leaves the lambda and not the test, so the test goes
        // on to wait for the script.
        ASSERT_NE(nome, nullptr);
        d->setDirectory(destino.path());
        // The bare name is resolved against the directory set just before. It has no extension, so
        // the expected ".apo" further down has to be added by the program.
        nome->setText(QFileInfo(salvo).fileName());
        // QFileDialog declares accept as protected while QDialog has it public, hence the cast.
        // The call is virtual, so QFileDialog's own version still runs and checks the name.
        static_cast<QDialog*>(d)->accept();
        EXPECT_FALSE(d->isVisible());
    });
    roteiro.mensagem(ColetaDeCampo::MensagemSalvo);
    janela.actColetar->trigger();
    roteiro.esperarFim(30000);

    EXPECT_TRUE(travados) << "every control is disabled while the collection runs";
    EXPECT_TRUE(janela.actColetar->isEnabled() && janela.cbPortaSerial->isEnabled());
    // The order of the status lines matters at both ends: success of the collection comes first
    // and the saved path comes last, with the clearing of the terminal somewhere among them.
    const QStringList linhas = janela.mmStatus->toPlainText().split(QLatin1Char('\n'));
    EXPECT_EQ(linhas.value(0), QStringLiteral("Dados coletados com sucesso!"));
    EXPECT_TRUE(linhas.contains(QStringLiteral("Coletor limpo")));
    EXPECT_EQ(linhas.last(), QStringLiteral("Arquivo salvo com sucesso: ") + QDir::toNativeSeparators(salvo + QStringLiteral(".apo")));
    const QStringList backup = QDir(pastaDeBackup(pasta.path())).entryList(QDir::Files);
    ASSERT_EQ(backup.size(), 1);
    EXPECT_TRUE(backup[0].startsWith(QStringLiteral("000321_")));
    // The automatic backup and the copy the user saved must be the same byte for byte.
    EXPECT_EQ(lerArquivo(QDir(pastaDeBackup(pasta.path())).filePath(backup[0])), lerArquivo(salvo + QStringLiteral(".apo")));
    EXPECT_TRUE(sim.eventos().contains(QStringLiteral("RST 2 registros apagados")));
}

TEST(JanelasDoCampo, CadaAtalhoComAltLevaAUmSoLugar)
{
    QTemporaryDir pasta;
    // Declared before the windows, so it is destroyed after those that were given it.
    quarvo::ArquivoIni ini(QDir(pasta.path()).filePath(QStringLiteral("sistema.ini")), true);
    std::vector<std::pair<const char*, std::unique_ptr<QDialog>>> janelas;
    janelas.emplace_back("principal", std::make_unique<TfmMain>(pasta.path(), terminalDoLink()));
    janelas.emplace_back("envio", std::make_unique<TfEnviaColetas>(pasta.path(), ini));
    janelas.emplace_back("email", std::make_unique<quarvo::TfConfigEmail>(ini, QStringLiteral("Coleta de campo")));
    // Each window is shown, checked and closed before the next one, and the trace adds its short
    // name to any failure.
    for (auto& [nome, janela] : janelas) {
        SCOPED_TRACE(nome);
        janela->show();
        conferirAtalhosUnicos(janela.get());
        janela->close();
    }
}

TEST(JanelaPrincipalDoCampo, EscolherAPortaGravaNoSistemaIni)
{
    QTemporaryDir pasta;
    gravarArquivo(pasta.path(), QStringLiteral("sistema.ini"), "[CONFIG]\r\nLISTASERIAIS=0\r\nQTDEPORTAS=3\r\n");
    TfmMain janela(pasta.path(), terminalDoLink());
    janela.show();
    // With no PORTA key the selected port is 1.
    EXPECT_EQ(janela.PortaSelecionada, 1);
    janela.cbPortaSerial->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, which Qt sends for a choice made by the user, so
    // the test emits it. Row 2 is COM3, and the port stored is 3.
    Q_EMIT janela.cbPortaSerial->activated(2);
    EXPECT_EQ(janela.PortaSelecionada, 3);
    // A second ArquivoIni reads the file from disk. The default of 0 would show that the key was
    // never written.
    EXPECT_EQ(quarvo::ArquivoIni(QDir(pasta.path()).filePath(QStringLiteral("sistema.ini")))
                  .lerInteiro(QStringLiteral("CONFIG"), QStringLiteral("PORTA"), 0),
              3);
}

class EnvioDeColetas : public ::testing::Test {
protected:
    // Must stay the first member: ini and backup are initialised from its path, and members are
    // initialised in the order of their declaration.
    QTemporaryDir pasta;
    quarvo::ArquivoIni ini{QDir(pasta.path()).filePath(QStringLiteral("sistema.ini")), true};
    QString backup = pastaDeBackup(pasta.path());
    // File names carry today's date because the window's starting period is counted back from the
    // current day; fixed dates would drop out of it as time passes.
    QString hoje = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));

    void SetUp() override
    {
        QDir().mkpath(backup);
        gravarArquivo(backup, QStringLiteral("000123_") + hoje + QStringLiteral("063000.APO"), " 20260305063000 31 A0000000000003 000123\r\n");
        // The last second of today, usually still in the future when the test runs. It must be
        // listed all the same, since the end day counts as a whole.
        gravarArquivo(backup, QStringLiteral("000123_") + hoje + QStringLiteral("235959.apo"), " 20260305235959 31 A0000000000004 000123\r\n");
        gravarArquivo(backup, QStringLiteral("000456_") + hoje + QStringLiteral("120000.APO"), " 20260305120000 31 A0000000000005 000456\r\n");
        // One day before the starting period of 30 days, so this fourth file must stay out of the
        // list until the period is changed.
        const QString antigo = QDate::currentDate().addDays(-31).toString(QStringLiteral("yyyyMMdd"));
        gravarArquivo(backup, QStringLiteral("000123_") + antigo + QStringLiteral("120000.APO"), "antigo");
    }
};

TEST_F(EnvioDeColetas, FiltrarEMoverEntreAsListasSemRepetir)
{
    TfEnviaColetas janela(pasta.path(), ini);
    janela.show();
    EXPECT_EQ(janela.windowTitle(), TituloPrograma);
    EXPECT_EQ(janela.edIni->data(), QDate::currentDate().addDays(-30));
    EXPECT_EQ(janela.edFim->data(), QDate::currentDate());
    EXPECT_EQ(janela.lvArqDisp->topLevelItemCount(), 3) << "the last 30 days on showing";

    janela.edColetor->setText(QStringLiteral("123"));
    // setText does not emit editingFinished, and the code is padded on that signal: 123 becomes
    // 000123, the form the filter needs to find the files.
    Q_EMIT janela.edColetor->editingFinished();
    EXPECT_EQ(janela.edColetor->text(), QStringLiteral("000123"));
    janela.btFiltrar->click();
    ASSERT_EQ(janela.lvArqDisp->topLevelItemCount(), 2);
    EXPECT_EQ(janela.lvArqDisp->topLevelItem(0)->text(0), QStringLiteral("000123"));
    // The second column shows the stamp from the file's name in words. Within one collector the
    // later time comes second, so 23:59:59 is in row 1.
    EXPECT_EQ(janela.lvArqDisp->topLevelItem(1)->text(1), quarvo::DataPorExtensoHora(QDateTime(QDate::currentDate(), QTime(23, 59, 59))));

    // Three ways of adding are tried over the same two rows: the selected row gives one path,
    // adding all brings in the other, and Return on row 0 adds nothing. The total stays at 2.
    janela.lvArqDisp->topLevelItem(1)->setSelected(true);
    janela.btAdicionar->click();
    janela.btAdicionarTodos->click();
    janela.lvArqDisp->setCurrentItem(janela.lvArqDisp->topLevelItem(0));
    QTest::keyClick(janela.lvArqDisp, Qt::Key_Return); // as a double click
    EXPECT_EQ(janela.escolhidos().size(), 2) << "no path twice";
    EXPECT_EQ(janela.lvArqAEnviar->topLevelItemCount(), 2);

    // An empty collector removes that condition, so the three files of the period are back.
    janela.edColetor->clear();
    janela.btFiltrar->click();
    EXPECT_EQ(janela.lvArqDisp->topLevelItemCount(), 3);
    EXPECT_EQ(janela.lvArqAEnviar->topLevelItemCount(), 2) << "the chosen list is not filtered";
    capturarTela(QStringLiteral("fieldcol-enviar-coletas.png"), {&janela});

    // Removing the selected row leaves one of the two, and removing all leaves none. The empty
    // list is then what the send action below is tried with.
    janela.lvArqAEnviar->topLevelItem(0)->setSelected(true);
    janela.btRemover->click();
    EXPECT_EQ(janela.lvArqAEnviar->topLevelItemCount(), 1);
    janela.btRemoverTodos->click();
    EXPECT_EQ(janela.lvArqAEnviar->topLevelItemCount(), 0);
    EXPECT_TRUE(janela.escolhidos().isEmpty());

    Roteiro roteiro;
    // With nothing chosen, sending ends in this message. No server or mail settings are set up in
    // this test.
    roteiro.mensagem(QStringLiteral("Selecione pelo menos um arquivo para enviar!"));
    janela.actEnviar->trigger();
    roteiro.esperarFim();
}

TEST_F(EnvioDeColetas, ConfigurarGravaOServidorQueOEnvioUsa)
{
    TfEnviaColetas janela(pasta.path(), ini);
    janela.show();
    Roteiro roteiro;
    // The dialog is filled in from this step, while the action that opened it is still being
    // handled.
    roteiro.quando<quarvo::TfConfigEmail>([](quarvo::TfConfigEmail* config) {
        EXPECT_EQ(config->windowTitle(), TituloPrograma);
        config->edServidor->setText(QStringLiteral("smtp.fazenda.example"));
        config->edEmail->setText(QStringLiteral("campo@fazenda.example"));
        config->mmPara->setPlainText(QStringLiteral("escritorio@fazenda.example"));
        config->ckAutenticar->setChecked(true);
        EXPECT_TRUE(config->ckVerificarCertificado->isChecked()) << "on when the file does not say";
        EXPECT_FALSE(config->ckPermitirSemTls->isChecked()) << "off when the file does not say";
        // Both boxes are turned away from their defaults, so the values read back below cannot be
        // defaults and must have been saved.
        config->ckVerificarCertificado->setChecked(false);
        config->ckPermitirSemTls->setChecked(true);
        config->actGravar->trigger();
    });
    janela.actConfigurar->trigger();
    roteiro.esperarFim();

    // Read through the fixture's own ini object, which must show what the dialog saved without
    // being opened again.
    const quarvo::ConfiguracaoEmailCampo lida = quarvo::lerMailDoCampo(ini);
    EXPECT_EQ(lida.servidor, QStringLiteral("smtp.fazenda.example"));
    EXPECT_EQ(lida.para, QStringLiteral("escritorio@fazenda.example"));
    EXPECT_TRUE(lida.autenticar);
    EXPECT_FALSE(lida.verificarCertificado);
    EXPECT_TRUE(lida.permitirSemTls);
    // Reads the key directly, without the decoding that lerMailDoCampo does for servidor, to fix
    // the form in which the text is stored.
    EXPECT_EQ(ini.lerTexto(QStringLiteral("MAIL"), QStringLiteral("HOST")), QStringLiteral("c210cC5mYXplbmRhLmV4YW1wbGU="))
        << "texts are kept Base64-encoded";
}

TEST_F(EnvioDeColetas, EnviaOsEscolhidosComoAnexos)
{
    ServidorSmtp servidor;
    quarvo::ConfiguracaoEmailCampo mail;
    mail.servidor = servidor.endereco();
    mail.email = QStringLiteral("campo@fazenda.example");
    mail.nome = QStringLiteral("Frente 3");
    // One address per line: the two lines must arrive as two separate recipients.
    mail.para = QStringLiteral("escritorio@fazenda.example\nsupervisor@fazenda.example");
    // The server's address is known only once it is running, so the settings are written here,
    // before the window that sends with them is opened.
    quarvo::gravarMailDoCampo(ini, mail);
    // Large enough for the progress window.
    const QByteArray grande(700 * 1024, 'x');
    // 700 * 1024 = 716800 bytes. Today's date in the name puts the file in the window's starting
    // list, which makes four with the three from SetUp.
    const QString arquivoGrande = gravarArquivo(backup, QStringLiteral("000789_") + hoje + QStringLiteral("070000.APO"), grande);

    TfEnviaColetas janela(pasta.path(), ini);
    janela.show();
    janela.btAdicionarTodos->click();
    // Four chosen files are needed for the attachment counts below to mean anything, so the test
    // stops here otherwise.
    ASSERT_EQ(janela.escolhidos().size(), 4);
    Roteiro roteiro;
    roteiro.mensagem(QStringLiteral("Email enviado com sucesso!"));
    janela.actEnviar->trigger();
    roteiro.esperarFim(30000);

    ASSERT_EQ(servidor.mensagens(), 1);
    // Messages are numbered from 1, so this is the first and, by the check above, the sole one.
    const QJsonObject m = servidor.mensagem(1);
    EXPECT_EQ(m[QStringLiteral("assunto")].toString(), QStringLiteral("Arquivos de coleta de apontamento"));
    EXPECT_EQ(textos(m[QStringLiteral("corpo")]), QStringList{QStringLiteral("Enviando arquivos de coleta do sistema de apontamento")});
    EXPECT_EQ(textos(m[QStringLiteral("para")]),
              (QStringList{QStringLiteral("escritorio@fazenda.example"), QStringLiteral("supervisor@fazenda.example")}));
    const QStringList anexos = textos(m[QStringLiteral("anexos")]);
    ASSERT_EQ(anexos.size(), 4);
    // With the count already fixed at four, finding each chosen name leaves no room for extra
    // attachments. The contents are compared with the files still on disk.
    for (const QString& caminho : janela.escolhidos()) {
        const QString nome = QFileInfo(caminho).fileName();
        EXPECT_TRUE(anexos.contains(nome)) << nome.toStdString();
        EXPECT_EQ(servidor.anexo(1, nome), lerArquivo(caminho)) << nome.toStdString();
    }
    EXPECT_EQ(janela.lvArqAEnviar->topLevelItemCount(), 4) << "the lists keep their rows";
    EXPECT_TRUE(QFile::exists(arquivoGrande)) << "sent files stay in BACKUP";
}

TEST_F(EnvioDeColetas, EnvioComLoginSegueVERIFICARCERTEPERMITIRSEMTLS)
{
    // The STARTTLS server's certificate is self-signed: only VERIFICARCERT=0
    // lets the login through it.
    const struct {
        const char* caso;
        bool starttls;
        bool verificarCertificado;
        bool permitirSemTls;
        bool enviado;
    } casos[] = {
        {"sem STARTTLS", false, true, false, false},
        {"sem STARTTLS com PERMITIRSEMTLS", false, true, true, true},
        {"STARTTLS com VERIFICARCERT=0", true, false, false, true},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        // A new server for each case, so its counts of messages and logins start from zero. The
        // user and password given here must match those in the mail settings below.
        ServidorSmtp servidor({QStringLiteral("campo"), QStringLiteral("s3nh@"), {}, caso.starttls});
        quarvo::ConfiguracaoEmailCampo mail;
        mail.servidor = servidor.endereco();
        mail.usuario = QStringLiteral("campo");
        mail.senha = QStringLiteral("s3nh@");
        mail.autenticar = true;
        mail.verificarCertificado = caso.verificarCertificado;
        mail.permitirSemTls = caso.permitirSemTls;
        mail.email = QStringLiteral("campo@fazenda.example");
        mail.para = QStringLiteral("escritorio@fazenda.example");
        // The three cases share the fixture's ini, so the settings are written again in each
        // round, before the window is created.
        quarvo::gravarMailDoCampo(ini, mail);

        TfEnviaColetas janela(pasta.path(), ini);
        janela.show();
        janela.btAdicionarTodos->click();
        Roteiro roteiro;
        QString detalhes;
        // Success is a message with a fixed text. A refusal is caught by the box's type, because
        // its explanation is in the detailed text.
        if (caso.enviado)
            roteiro.mensagem(QStringLiteral("Email enviado com sucesso!"));
        else
            roteiro.quando<QMessageBox>([&](QMessageBox* caixa) {
                // Copied before accept closes the box; the text is checked after the run has
                // ended.
                detalhes = caixa->detailedText();
                caixa->accept();
            });
        janela.actEnviar->trigger();
        roteiro.esperarFim(30000);
        // Tells a script whose steps all ran from a wait that ended by time.
        EXPECT_TRUE(roteiro.terminado());

        EXPECT_EQ(servidor.mensagens(), caso.enviado ? 1 : 0);
        // The refused case must show no login at all: the program has to give up before the
        // password goes over an unencrypted connection.
        EXPECT_EQ(servidor.logins().size(), caso.enviado ? 1 : 0);
        // A sent message must have used TLS exactly when the server offered it. A refused one must
        // name the setting that would allow it, so the user can find it in the details.
        if (caso.enviado)
            EXPECT_EQ(servidor.mensagem(1)[QStringLiteral("tls")].toBool(), caso.starttls);
        else
            EXPECT_TRUE(detalhes.contains(QStringLiteral("(PERMITIRSEMTLS)"))) << detalhes.toStdString();
    }
}

} // namespace
