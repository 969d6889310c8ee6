#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace quarvo {

// One field of a registration window: what it shows, where it stores, and
// what may be typed into it.
struct CampoCadastro {
    enum class Tipo {
        Texto,
        Inteiro, // digits and a sign
        Digitos, // digits only
        Hexadecimal, // 0-9 and A-F, upper case (iButton codes)
        Lista, // fixed items: shown text, stored value
        Consulta, // a lookup of the unit's rows: value, shown text
    };
    QString rotulo;
    QString coluna;
    Tipo tipo = Tipo::Texto;
    bool maiusculas = false;
    bool minusculas = false;
    int tamanho = 0;
    // Input mask in the stored digits' terms: "9" a required digit, "#" an
    // optional one; anything else is punctuation, shown and never stored.
    QString mascara;
    QList<QPair<QString, QString>> itens;
    QString consulta; // for Consulta: select value, shown text ... where idunidade = :pidunidade
    bool aparar = false; // the column pads with blanks: shown and compared trimmed
    bool leitorIButton = false; // a reader button fills this field and ibutton12
};

// A place where a window's key is written too.
struct UsoDoCodigo {
    QString tabela;
    QString coluna;
    bool porUnidade = true; // counted in the session's unit only
};

// One registration window: the dataset it edits, its fields, its search and
// how the chosen row gives the key.
struct DefinicaoCadastro {
    QString classe; // "TfApontador"
    QString titulo;
    QString acao; // the main window's action
    QString dataset;
    QString tabela;
    QString chave;
    bool chaveTexto = false;
    bool chaveGerada = false;
    QList<CampoCadastro> campos;
    QStringList titulosPesquisa;
    QStringList colunasPesquisa;
    int valorDaChave = 0; // which search value is the key (0 = first)
    int valorDoNome = 1; // the value that must not be empty for a choice to count
    bool filtroEmpresa = false; // the search lists the current company's rows only
    QString nota;
    // Where else the key is written: collected records and other
    // registrations, which keep a code when it changes here.
    QList<UsoDoCodigo> usos;
    // The column whose value the SAP export writes as idequipamento (the
    // vehicle's name): a longer value than that column is warned of.
    QString colunaDoEquipamentoSap;
};

// The registration windows but the company's, which has a city picker of
// its own and is declared apart.
const QList<DefinicaoCadastro>& cadastros();
const DefinicaoCadastro& cadastroEmpresa();
// All thirteen declarations, the company's included.
QList<const DefinicaoCadastro*> todosOsCadastros();

class Conexao;

// How many rows of the unit (collected records, other registrations) hold
// this code of the window's key.
int usosDoCodigo(Conexao& conexao, const DefinicaoCadastro& definicao, const QVariant& codigo, int idunidade);

// The stored digits of a masked text: the mask's punctuation removed.
QString semPontuacao(const QString& texto, const QString& mascara);

} // namespace quarvo
