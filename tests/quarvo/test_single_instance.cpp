// A second start of the program brings the first one's window forward.
#include "tests/quarvo/gui_script.h"

#include "quarvo/app/single_instance.h"

#include <QUuid>

namespace {

TEST(InstanciaUnica, SegundaInstanciaChamaAPrimeiraETermina)
{
    const QString nome = QUuid::createUuid().toString();
    quarvo::InstanciaUnica primeira(nome);
    ASSERT_TRUE(primeira.primeira());
    QWidget janela;
    primeira.definirJanela(&janela);
    EXPECT_FALSE(janela.isVisible());

    quarvo::InstanciaUnica segunda(nome);
    EXPECT_FALSE(segunda.primeira());
    esperar(300);
    EXPECT_TRUE(janela.isVisible()) << "the running window was asked to show itself";

    quarvo::InstanciaUnica outroPrograma(QUuid::createUuid().toString());
    EXPECT_TRUE(outroPrograma.primeira());
}

} // namespace
