// A second start of the program in the same folder brings the first one's
// window forward; another folder is another program.
#include "tests/quarvo/gui_script.h"

#include "quarvo/app/single_instance.h"

#include <QTemporaryDir>
#include <QUuid>

namespace {

TEST(InstanciaUnica, SegundaInstanciaNaMesmaPastaChamaAPrimeiraETermina)
{
    QTemporaryDir pasta, outraPasta;
    const QString nome = QUuid::createUuid().toString();
    quarvo::InstanciaUnica primeira(nome, pasta.path());
    ASSERT_TRUE(primeira.primeira());
    QWidget janela;
    primeira.definirJanela(&janela);
    EXPECT_FALSE(janela.isVisible());

    // The folder as another spelling of the same path.
    quarvo::InstanciaUnica segunda(nome, pasta.path() + QStringLiteral("/./"));
    EXPECT_FALSE(segunda.primeira());
    EXPECT_TRUE(segunda.chamouAPrimeira());
    esperar(300);
    EXPECT_TRUE(janela.isVisible()) << "the running window was asked to show itself";

    quarvo::InstanciaUnica outraPastaMesmoPrograma(nome, outraPasta.path());
    EXPECT_TRUE(outraPastaMesmoPrograma.primeira());
    quarvo::InstanciaUnica outroPrograma(QUuid::createUuid().toString(), pasta.path());
    EXPECT_TRUE(outroPrograma.primeira());
}

TEST(InstanciaUnica, ContaPeloUsuarioDoSistemaNaoPelaVariavelUSER)
{
    QTemporaryDir pasta;
    const QString nome = QUuid::createUuid().toString();
    const QByteArray usuario = qgetenv("USER");
    qunsetenv("USER");
    quarvo::InstanciaUnica primeira(nome, pasta.path());
    ASSERT_TRUE(primeira.primeira());
    qputenv("USER", "outro-nome");
    quarvo::InstanciaUnica segunda(nome, pasta.path());
    EXPECT_FALSE(segunda.primeira());
    qputenv("USER", usuario);
}

} // namespace
