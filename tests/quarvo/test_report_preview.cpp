// The report preview and the mail windows on real windows, with a real SMTP
// server on loopback.
#include "tests/core/query_rows.h"
#include "tests/mail/smtp_server.h"
#include "tests/quarvo/gui_script.h"
#include "tests/quarvo/window_context.h"

#include "core/base/ini_file.h"
#include "core/mail/mail_settings.h"
#include "core/report/registration_reports.h"
#include "quarvo/mail/mail_config_dialog.h"
#include "quarvo/mail/report_email_dialog.h"
#include "quarvo/report/page_view.h"
#include "quarvo/report/preview_window.h"
#include "widgets/field_mail_dialog.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>

#include <functional>
#include <memory>

using namespace quarvo;

namespace {

// The fixture adds 130 operations to the logged-in context, enough to spread the operations report
// over several pages, which the navigation test needs. The mail tests share the session's
// PastaSistema: what gravarCfgMail writes there is what the windows load and what lerCfgMail reads
// back.
class PreviaDeRelatorio : public ComContextoAposLogin {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the session and the connection used below belong to
        // the context it prepares.
        ComContextoAposLogin::SetUp();
        contexto.sessao.VersaoPrograma = QStringLiteral("1.2.3");
        QStringList valores;
        // The rows go out in one insert. For i = 7 the tuple is (7, 'OPERACAO 007', 1); padding
        // the number to three digits makes the order by description the same as the order by id.
        for (int i = 1; i <= 130; ++i)
            valores << QStringLiteral("(%1, 'OPERACAO %2', 1)").arg(i).arg(i, 3, 10, QLatin1Char('0'));
        contexto.conexao.executarDireto(QStringLiteral("insert into tboperacao (idoperacao, descricao, idunidade) values ")
                                        + valores.join(QLatin1Char(',')));
    }

    // Control comes back only once the preview is closed, so a test queues its Roteiro steps
    // first, with one that closes the window, and checks terminado() right after. The report found
    // for nome is dereferenced at once, so nome must be one that relatorioDeCadastro knows.
    void abrir(const char* nome) { visualizarRelatorioDeCadastro(contexto, *relatorioDeCadastro(QString::fromLatin1(nome)), nullptr); }

    // Points the stored mail settings at the loopback server. It has to run before the email
    // action is triggered, because without stored settings that action opens the settings window
    // instead of the message window. Fields not set here keep the defaults of ConfiguracaoEmail.
    void configurarEnvio(const ServidorSmtp& servidor)
    {
        ConfiguracaoEmail c;
        c.servidor = servidor.endereco();
        c.email = QStringLiteral("escritorio@fazenda.com.br");
        c.nomeAmigavel = QStringLiteral("Escritório");
        gravarCfgMail(contexto.sessao.PastaSistema, c);
    }
};

TEST_F(PreviaDeRelatorio, AbreAjustadaAPaginaENavega)
{
    Roteiro roteiro;
    int paginas = 0;
    roteiro.quando<TfVisualizaRelatorio>([&](TfVisualizaRelatorio* p) {
        // The fitted zoom depends on the size of the viewport, so the window gets a moment to
        // settle before anything is measured.
        esperar(50);
        paginas = p->relatorio().paginas();
        // Two ways of counting meet here: edPagina counts pages from 1 and visao()->pagina() from
        // 0. After one step forward they read 2 and 1, and on the last page the view reads paginas
        // - 1.
        EXPECT_EQ(p->edPagina->maximum(), paginas);
        const QSize area = p->findChild<QScrollArea*>()->viewport()->size();
        EXPECT_LE(p->visao()->height(), area.height()) << "the whole page is seen at once";
        EXPECT_FALSE(p->actAnterior->isEnabled());
        p->grab().save(QDir(pastaDeCapturas()).filePath(QStringLiteral("previa-do-relatorio.png")));
        p->actProxima->trigger();
        EXPECT_EQ(p->visao()->pagina(), 1);
        EXPECT_EQ(p->edPagina->value(), 2);
        p->actUltima->trigger();
        EXPECT_EQ(p->visao()->pagina(), paginas - 1);
        EXPECT_FALSE(p->actProxima->isEnabled());
        // Moving between pages has not touched the zoom, so this is still the fitted value. After
        // one enlargement, actAjustar has to come back to exactly this number.
        const double zoom = p->visao()->zoom();
        p->actAumentar->trigger();
        EXPECT_GT(p->visao()->zoom(), zoom);
        p->actAjustar->trigger();
        EXPECT_DOUBLE_EQ(p->visao()->zoom(), zoom);
        p->reject();
    });
    abrir("operacoes");
    EXPECT_TRUE(roteiro.terminado());
    // Three pages are the least that keep "next" and "last" apart: with two, the first step
    // forward would already reach the end.
    EXPECT_GE(paginas, 3);
}

TEST_F(PreviaDeRelatorio, CodigoEDescricaoVazioSoAvisa)
{
    // No occurrence is inserted for this test, so the report has no records and the message is the
    // only window the script has to answer.
    Roteiro roteiro;
    roteiro.mensagem(QStringLiteral("Não existem registros para serem exibidos"));
    abrir("ocorrencias");
    EXPECT_TRUE(roteiro.terminado());
}

// The check boxes of a mail settings window show what the file says and
// write back what they show: every box is read and written both on and off.
template <typename Janela>
void conferirCaixasDeSeguranca(const std::function<void(bool verificar, bool permitir)>& gravarArquivo,
                               const std::function<std::unique_ptr<Janela>()>& abrir, const std::function<void(Janela&)>& gravarJanela,
                               const std::function<QPair<bool, bool>()>& lerArquivo)
{
    // Within each pair the two values differ, so boxes wired to each other's setting would fail.
    // With {true, false} the file is written as true/false, the window must show that, both boxes
    // are flipped, and the file must then read false/true.
    for (const auto& [verificar, permitir] : {QPair<bool, bool>{true, false}, QPair<bool, bool>{false, true}}) {
        SCOPED_TRACE(::testing::Message() << "VERIFICARCERT=" << verificar << " PERMITIRSEMTLS=" << permitir);
        gravarArquivo(verificar, permitir);
        // The file is written before the window is created, and each round uses a new window, so
        // the boxes show what was loaded and not what the previous round left in them.
        const std::unique_ptr<Janela> janela = abrir();
        janela->show();
        EXPECT_EQ(janela->ckVerificarCertificado->isChecked(), verificar);
        EXPECT_EQ(janela->ckPermitirSemTls->isChecked(), permitir);
        janela->ckVerificarCertificado->setChecked(!verificar);
        janela->ckPermitirSemTls->setChecked(!permitir);
        gravarJanela(*janela);
        EXPECT_EQ(janela->result(), QDialog::Accepted);
        EXPECT_EQ(lerArquivo(), (QPair<bool, bool>{!verificar, !permitir}));
    }
}

TEST_F(PreviaDeRelatorio, EnviarEmailSemConfiguracaoAbreAConfiguracaoENaoEnvia)
{
    Roteiro roteiro;
    // The trigger is put off until this step has returned. The action opens another modal window,
    // and triggering it directly would keep the step running underneath while the next steps wait
    // for their turn.
    roteiro.quando<TfVisualizaRelatorio>([](TfVisualizaRelatorio* p) { QTimer::singleShot(0, p->btEnviaEmail, &QAction::trigger); });
    roteiro.quando<TfConfigMail>([](TfConfigMail* d) {
        esperar(50);
        // This test stores no mail settings beforehand, which is why the action leads here and the
        // server field starts empty.
        EXPECT_TRUE(d->edSmtp->text().isEmpty());
        d->edNome->setText(QStringLiteral("Escritório"));
        d->edEmail->setText(QStringLiteral("escritorio@fazenda.com.br"));
        d->edSmtp->setText(QStringLiteral("smtp.fazenda.com.br"));
        d->edUsuario->setText(QStringLiteral("escritorio"));
        d->edSenha->setText(QStringLiteral("segredo"));
        d->ckAutenticacao->setChecked(true);
        d->grab().save(QDir(pastaDeCapturas()).filePath(QStringLiteral("configuracao-de-email.png")));
        d->actOk()->trigger();
    });
    // After the message the script expects the preview again and closes it. No step exists for the
    // message window, since saving the settings does not go on to send the report.
    roteiro.mensagem(QStringLiteral("Configurações efetuadas com sucesso!"));
    roteiro.quando<TfVisualizaRelatorio>([](TfVisualizaRelatorio* p) { p->reject(); });
    abrir("operacoes");
    EXPECT_TRUE(roteiro.terminado());
    const ConfiguracaoEmail c = lerCfgMail(contexto.sessao.PastaSistema);
    EXPECT_EQ(c.servidor, QStringLiteral("smtp.fazenda.com.br"));
    EXPECT_EQ(c.senha, QStringLiteral("segredo"));
    EXPECT_TRUE(c.autenticar);
}

TEST_F(PreviaDeRelatorio, ConfiguracaoQueNaoGravaNaoDizSucesso)
{
    // Nothing can be created under /proc on Linux, not even by root, so the save fails whatever
    // account runs the test. The folder is changed before the window receives the session.
    contexto.sessao.PastaSistema = QStringLiteral("/proc/sem-permissao/");
    TfConfigMail d(contexto.sessao);
    d.show();
    Roteiro roteiro;
    QString texto;
    // The step accepts a message box with whatever text it has and keeps that text, because only
    // its beginning is fixed and is checked below.
    roteiro.quando<QMessageBox>([&](QMessageBox* caixa) {
        texto = caixa->text();
        caixa->accept();
    });
    d.actOk()->trigger();
    roteiro.esperarFim();
    EXPECT_TRUE(texto.startsWith(QStringLiteral("Não foi possível gravar as configurações de email."))) << texto.toStdString();
    EXPECT_TRUE(d.isVisible()) << "stays open";
    EXPECT_NE(d.result(), QDialog::Accepted);
}

TEST_F(PreviaDeRelatorio, ConfiguracaoDeEmailLeEGravaCertificadoESemTls)
{
    const QString sistema = contexto.sessao.PastaSistema;
    conferirCaixasDeSeguranca<TfConfigMail>(
        [&](bool verificar, bool permitir) {
            ConfiguracaoEmail c;
            c.servidor = QStringLiteral("smtp.fazenda.com.br");
            c.email = QStringLiteral("escritorio@fazenda.com.br");
            c.verificarCertificado = verificar;
            c.permitirSemTls = permitir;
            gravarCfgMail(sistema, c);
        },
        [&] { return std::make_unique<TfConfigMail>(contexto.sessao); }, [](TfConfigMail& d) { d.actOk()->trigger(); },
        [&] {
            const ConfiguracaoEmail c = lerCfgMail(sistema);
            // The server is compared as well, so that saving the two boxes cannot lose the
            // settings the user did not touch.
            EXPECT_EQ(c.servidor, QStringLiteral("smtp.fazenda.com.br"));
            return QPair<bool, bool>{c.verificarCertificado, c.permitirSemTls};
        });
}

TEST_F(PreviaDeRelatorio, EnviarEmailAnexaOPdfDaPreviaEEnvia)
{
    // The server comes first because configurarEnvio stores its address in the settings.
    ServidorSmtp servidor;
    configurarEnvio(servidor);
    Roteiro roteiro;
    roteiro.quando<TfVisualizaRelatorio>([](TfVisualizaRelatorio* p) { QTimer::singleShot(0, p->btEnviaEmail, &QAction::trigger); });
    roteiro.quando<TfEnviaEmailRelatorio>([](TfEnviaEmailRelatorio* d) {
        esperar(50);
        EXPECT_EQ(d->edAssunto->text(), QStringLiteral("Enviando relatório Operação"));
        ASSERT_EQ(d->lbAnexos->count(), 1);
        EXPECT_EQ(d->lbAnexos->item(0)->text(), QStringLiteral("relatorio.pdf"));
        // One bad address among good ones refuses the whole message: the box names only "errado",
        // and the count of one message at the end shows that nothing went to the valid recipient
        // on this first try.
        d->edDestinatarios->setText(QStringLiteral("errado, gerente@fazenda.com.br"));
        QTimer::singleShot(0, d->actEnviar, &QAction::trigger);
    });
    roteiro.mensagem(QStringLiteral("Endereço de email inválido: errado"));
    // The same window is in front again once the refusal is closed, so a second step of the same
    // type carries on with it.
    roteiro.quando<TfEnviaEmailRelatorio>([](TfEnviaEmailRelatorio* d) {
        EXPECT_TRUE(d->actEnviar->isEnabled()) << "the buttons come back after a refusal";
        d->edDestinatarios->setText(QStringLiteral("gerente@fazenda.com.br, dono@fazenda.com.br"));
        d->mmMensagem->setPlainText(QStringLiteral("Segue.\nAtt."));
        d->grab().save(QDir(pastaDeCapturas()).filePath(QStringLiteral("enviar-email.png")));
        QTimer::singleShot(0, d->actEnviar, &QAction::trigger);
    });
    roteiro.mensagem(QStringLiteral("Email enviado com sucesso!"));
    // A successful send leaves the window open, so it is closed here before the preview under it
    // can be.
    roteiro.quando<TfEnviaEmailRelatorio>([](TfEnviaEmailRelatorio* d) { d->reject(); });
    roteiro.quando<TfVisualizaRelatorio>([](TfVisualizaRelatorio* p) { p->reject(); });
    abrir("operacoes");
    EXPECT_TRUE(roteiro.terminado());
    // Messages are numbered from 1. The count must hold before message 1 is read, hence an
    // assertion that stops the test.
    ASSERT_EQ(servidor.mensagens(), 1);
    const QJsonObject m = servidor.mensagem(1);
    // Two recipients typed with a comma between them travel in a single message, not in one
    // message each.
    EXPECT_EQ(textos(m[QStringLiteral("para")]).size(), 2);
    EXPECT_EQ(textos(m[QStringLiteral("corpo")]), (QStringList{QStringLiteral("Segue."), QStringLiteral("Att.")}));
    EXPECT_TRUE(servidor.anexo(1, QStringLiteral("relatorio.pdf")).startsWith("%PDF"));
    // The attachment was received under this name, yet no copy of the PDF may stay behind in the
    // system folder.
    EXPECT_FALSE(QFile::exists(contexto.sessao.PastaSistema + QStringLiteral("relatorio.pdf")));
}

TEST_F(PreviaDeRelatorio, FalhaDoEnvioMostraACaixaComOMotivo)
{
    // The address handed to the server is the one typed as recipient below, and it is what makes
    // the send fail.
    ServidorSmtp servidor({{}, {}, {QStringLiteral("ninguem@fazenda.com.br")}});
    configurarEnvio(servidor);
    TfEnviaEmailRelatorio d(contexto.sessao, QStringLiteral("Assunto"), {});
    d.show();
    d.edDestinatarios->setText(QStringLiteral("ninguem@fazenda.com.br"));
    Roteiro roteiro;
    QString texto, detalhes;
    // The visible text is general; the reason of the failure goes to the detailed text, so both
    // are kept before the box closes.
    roteiro.quando<QMessageBox>([&](QMessageBox* caixa) {
        texto = caixa->text();
        detalhes = caixa->detailedText();
        caixa->accept();
    });
    d.actEnviar->trigger();
    roteiro.esperarFim();
    EXPECT_EQ(texto, QStringLiteral("Não foi possível enviar o email! Verifique as configurações com o Administrador"));
    EXPECT_FALSE(detalhes.isEmpty());
    // The user can correct the address and try again in the same window.
    EXPECT_TRUE(d.actEnviar->isEnabled());
}

// "Configurações efetuadas com sucesso!" only for a sender that can send.
TEST_F(PreviaDeRelatorio, RemetenteInvalidoNaoEGravadoEAJanelaFica)
{
    // The server field stays empty throughout. Between the refused save and the accepted one only
    // the sender address changes, so the address alone decides the result.
    TfConfigMail d(contexto.sessao);
    d.show();
    d.edEmail->setText(QStringLiteral("escritorio"));
    Roteiro roteiro;
    roteiro.mensagem(QStringLiteral("Não foi possível gravar as configurações de email.\n\nEndereço de email do remetente inválido: escritorio"));
    d.actOk()->trigger();
    roteiro.esperarFim();
    EXPECT_TRUE(d.isVisible());
    // The address is checked before anything is written: a refusal leaves no settings file at all.
    EXPECT_FALSE(existeCfgMail(contexto.sessao.PastaSistema));
    d.edEmail->setText(QStringLiteral("escritorio@fazenda.com.br"));
    d.actOk()->trigger();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(lerCfgMail(contexto.sessao.PastaSistema).email, QStringLiteral("escritorio@fazenda.com.br"));
}

// A long PDF is written off the window's thread: the box follows the pages
// and its Cancelar stops the writing and removes the file.
TEST_F(PreviaDeRelatorio, PdfLongoGravadoForaDaTelaECancelavel)
{
    DefinicaoRelatorio definicao;
    definicao.titulo = QStringLiteral("Longo");
    definicao.colunas = {{QStringLiteral("Número"), QStringLiteral("n"), 40}, {QStringLiteral("Texto"), QStringLiteral("t"), 120}};
    Relatorio relatorio(definicao, QStringLiteral("1.2.3"), QDateTime::currentDateTime());
    // The number of rows makes the writing last well beyond the 200 ms the step below waits, so
    // the cancel arrives while pages are still being written.
    for (int i = 0; i < 80000; ++i)
        relatorio.adicionarDetalhe({QString::number(i), QStringLiteral("LINHA DE TEXTO %1").arg(i)});
    // The report is completed after its last detail line and before the preview takes it over;
    // relatorio is moved from and not used again.
    relatorio.concluir();
    TfVisualizaRelatorio previa(contexto, std::move(relatorio));
    const QString caminho = pasta.filePath(QStringLiteral("longo.pdf"));
    Roteiro roteiro;
    int paginaAoCancelar = -1;
    roteiro.quando<QProgressDialog>([&](QProgressDialog* caixa) {
        esperar(200);
        paginaAoCancelar = caixa->value();
        // A QProgressDialog has a single button of its own, the cancel button, so the first one
        // found is the right one.
        caixa->findChild<QPushButton*>()->click();
    });
    // The call returns false for a cancelled file, and by then the partial PDF has already been
    // removed.
    EXPECT_FALSE(previa.gravarPdf(caminho));
    EXPECT_TRUE(roteiro.terminado());
    EXPECT_GT(paginaAoCancelar, 0) << "the box followed the pages while the window kept running";
    EXPECT_FALSE(QFile::exists(caminho));
}

TEST_F(PreviaDeRelatorio, MenuDaJanelaPrincipalAbreOsRelatorios)
{
    // Each report in the list needs a non-empty acao. Adding or dropping a report also changes the
    // count expected below.
    for (const RelatorioDeCadastro& r : relatoriosDeCadastro())
        EXPECT_FALSE(r.acao.isEmpty());
    EXPECT_EQ(relatoriosDeCadastro().size(), 13);
}

TEST(ConfiguracaoDeEmailDoCampo, LeEGravaASecaoMail)
{
    QTemporaryDir pasta;
    // The field settings live in an ini file, so a temporary folder is enough and neither the
    // database nor the login fixture is needed.
    ArquivoIni ini(QDir(pasta.path()).filePath(QStringLiteral("sistema.ini")), true);
    // The recipients are one text with a line for each address, and the window shows it unchanged,
    // line break included.
    gravarMailDoCampo(ini,
                      {QStringLiteral("smtp.f.com"), QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("campo@f.com"), QStringLiteral("Campo"),
                       QStringLiteral("a@f.com\nb@f.com"), false});
    TfConfigEmail d(ini, QStringLiteral("Coleta de campo"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Coleta de campo"));
    EXPECT_EQ(d.edServidor->text(), QStringLiteral("smtp.f.com"));
    EXPECT_EQ(d.mmPara->toPlainText(), QStringLiteral("a@f.com\nb@f.com"));
    d.show();
    d.edServidor->setText(QStringLiteral("smtp.novo.com"));
    d.ckAutenticar->setChecked(true);
    d.grab().save(QDir(pastaDeCapturas()).filePath(QStringLiteral("configurar-servidor-de-email.png")));
    d.actGravar->trigger();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // The values are read back through the same functions the settings use elsewhere, so the test
    // does not depend on key names.
    EXPECT_EQ(lerMailDoCampo(ini).servidor, QStringLiteral("smtp.novo.com"));
    EXPECT_TRUE(lerMailDoCampo(ini).autenticar);
}

TEST(ConfiguracaoDeEmailDoCampo, LeEGravaCertificadoESemTls)
{
    QTemporaryDir pasta;
    ArquivoIni ini(QDir(pasta.path()).filePath(QStringLiteral("sistema.ini")), true);
    // The boxes get the same check as in the other settings window; only the storage differs, an
    // ini file here and the session's folder there.
    conferirCaixasDeSeguranca<TfConfigEmail>(
        [&](bool verificar, bool permitir) {
            ConfiguracaoEmailCampo c;
            c.servidor = QStringLiteral("smtp.f.com");
            c.email = QStringLiteral("campo@f.com");
            c.verificarCertificado = verificar;
            c.permitirSemTls = permitir;
            gravarMailDoCampo(ini, c);
        },
        [&] { return std::make_unique<TfConfigEmail>(ini, QStringLiteral("Coleta de campo")); }, [](TfConfigEmail& d) { d.actGravar->trigger(); },
        [&] {
            const ConfiguracaoEmailCampo c = lerMailDoCampo(ini);
            EXPECT_EQ(c.servidor, QStringLiteral("smtp.f.com"));
            return QPair<bool, bool>{c.verificarCertificado, c.permitirSemTls};
        });
}

} // namespace
