/*
 * Builds a data-entry window from a declaration. The constructor turns each declared field into a
 * widget, binds it to its dataset column and keeps it in campos_, where later steps find it by
 * column name. Lookup lists are filled when the window is shown, and registroMudou keeps the city
 * boxes and the two picker buttons in step with the current record and the editing state. Before a
 * save verificarAntesDeGravar can refuse it; localizar turns a search choice into the key of the
 * record to open.
 */
#include "quarvo/masterdata/registration_window.h"

#include "core/data/dataset.h"
#include "core/sapexport/unit_records.h"
#include "core/terminal/ibutton.h"
#include "quarvo/app/context.h"
#include "quarvo/app/search_dialog.h"
#include "widgets/field_filters.h"
#include "widgets/messages.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

namespace quarvo {

using namespace Qt::StringLiterals;
using Tipo = CampoCadastro::Tipo;

namespace {

// Our masks in Qt's terms: "9" a required digit stays "9", "#" an optional
// digit is Qt's "0"; punctuation is literal.
QString mascaraQt(const QString& mascara)
{
    // Each other character gets a backslash, since letters such as A or N would otherwise be read
    // by Qt as mask codes. "99/##" becomes "99\/00;_", where the part after the semicolon makes
    // the underscore the sign for an empty position.
    QString qt;
    for (QChar c : mascara) {
        if (c == u'#')
            qt += u'0';
        else if (c == u'9')
            qt += u'9';
        else
            qt += QStringView(u"\\") + c;
    }
    return qt + u";_"_s;
}

} // namespace

// The declaration is kept by reference, not copied, so it must outlive the window. Its field order
// is the order of the form's rows.
TfCadastro::TfCadastro(Contexto& contexto, const DefinicaoCadastro& definicao, QWidget* pai)
    : T_FPaiDB(contexto, contexto.dados->dataset(definicao.dataset), pai), definicao_(definicao)
{
    setObjectName(definicao.classe);
    definirTitulo(definicao.titulo);
    auto* form = new QFormLayout;
    for (const CampoCadastro& c : definicao.campos) {
        QWidget* w = criarCampo(c);
        campos_.insert(c.coluna, w);
        vincular(w, c.coluna);
        if (c.leitorIButton) {
            btIButton = new QToolButton(this);
            btIButton->setObjectName(u"btIButton"_s);
            btIButton->setText(u"..."_s);
            btIButton->setToolTip(u"Ler o identificador no leitor de ibutton"_s);
            auto* linha = new QHBoxLayout;
            linha->addWidget(w);
            linha->addWidget(btIButton);
            linha->addStretch();
            form->addRow(c.rotulo, linha);
            connect(btIButton, &QToolButton::clicked, this, &TfCadastro::lerIButton);
        } else {
            form->addRow(c.rotulo, w);
        }
        // The city row is tied to the address column: without "endereco" there is no city picker
        // and btCidade stays null.
        if (c.coluna == u"endereco"_s)
            criarCidade(form);
    }
    conteudo()->addLayout(form);
    if (!definicao.nota.isEmpty()) {
        auto* nota = new QLabel(definicao.nota, this);
        nota->setObjectName(u"lbNota"_s);
        nota->setWordWrap(true);
        conteudo()->addWidget(nota);
    }
    conteudo()->addStretch();
    resize(660, definicao.campos.size() > 5 ? 560 : 292);
}

QWidget* TfCadastro::criarCampo(const CampoCadastro& c)
{
    if (c.tipo == Tipo::Lista || c.tipo == Tipo::Consulta) {
        auto* lista = new QComboBox(this);
        lista->setObjectName(u"cb"_s + c.coluna);
        lista->setMinimumWidth(220);
        for (const auto& [mostrado, gravado] : c.itens)
            lista->addItem(mostrado, gravado);
        // Adding the first item to an empty combo box selects it, so the choice is cleared;
        // otherwise a new window would show a value nobody picked.
        lista->setCurrentIndex(-1);
        return lista;
    }
    auto* e = new QLineEdit(this);
    e->setObjectName(u"ed"_s + c.coluna);
    if (c.tamanho > 0 && c.mascara.isEmpty())
        e->setMaxLength(c.tamanho);
    switch (c.tipo) {
    case Tipo::Inteiro:
        // Nine digits at most keep the number within a 32-bit int: 999999999 fits, while ten
        // digits could pass 2147483647. An empty text is accepted too.
        aceitarSomente(e, u"-?[0-9]{0,9}"_s);
        break;
    case Tipo::Digitos:
        aceitarSomente(e, u"[0-9]{0,9}"_s);
        break;
    case Tipo::Hexadecimal:
        aceitarSomente(e, u"[0-9A-F]*"_s, true);
        break;
    default:
        if (c.maiusculas)
            emMaiusculas(e);
        else if (c.minusculas)
            emMinusculas(e);
        break;
    }
    if (c.tipo == Tipo::Inteiro || c.tipo == Tipo::Digitos || c.tipo == Tipo::Hexadecimal || !c.mascara.isEmpty())
        e->setMaximumWidth(200);
    if (!c.mascara.isEmpty()) {
        e->setInputMask(mascaraQt(c.mascara));
        e->setProperty("semPontuacao", true);
    }
    if (c.aparar)
        e->setProperty("aparar", true);
    return e;
}

// The company's city: picked with "...", shown with its state and country,
// never typed.
void TfCadastro::criarCidade(QFormLayout* form)
{
    // These four boxes are neither in campos_ nor bound to the dataset, so registroMudou and
    // escolherCidade have to fill them by hand.
    edCidade = new QLineEdit(this);
    edCidade->setObjectName(u"edCidade"_s);
    edNumeroCidade = new QLineEdit(this);
    edNumeroCidade->setObjectName(u"edNumeroCidade"_s);
    edNumeroCidade->setMaximumWidth(70);
    edUF = new QLineEdit(this);
    edUF->setObjectName(u"edUF"_s);
    edUF->setMaximumWidth(50);
    edPais = new QLineEdit(this);
    edPais->setObjectName(u"edPais"_s);
    edPais->setMaximumWidth(60);
    for (QLineEdit* e : {edCidade, edNumeroCidade, edUF, edPais}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    btCidade = new QToolButton(this);
    btCidade->setObjectName(u"btCidade"_s);
    btCidade->setText(u"..."_s);
    btCidade->setToolTip(u"Escolher a cidade"_s);
    auto* linha = new QHBoxLayout;
    linha->addWidget(edCidade, 1);
    linha->addWidget(btCidade);
    linha->addWidget(edNumeroCidade);
    // Labels whose boxes are read-only lead to the city button.
    const auto rotulo = [this](const QString& texto) {
        auto* r = new QLabel(texto, this);
        r->setBuddy(btCidade);
        return r;
    };
    linha->addWidget(rotulo(u"&UF"_s));
    linha->addWidget(edUF);
    linha->addWidget(rotulo(u"País"_s));
    linha->addWidget(edPais);
    form->addRow(rotulo(u"Ci&dade"_s), linha);
    connect(btCidade, &QToolButton::clicked, this, &TfCadastro::escolherCidade);
}

// The lists are read again each time the window is shown, so rows added to the looked-up tables
// meanwhile appear. The base handler then runs with the lists already filled.
void TfCadastro::showEvent(QShowEvent* evento)
{
    carregarConsultas();
    T_FPaiDB::showEvent(evento);
}

void TfCadastro::carregarConsultas()
{
    for (const CampoCadastro& c : definicao_.campos) {
        if (c.tipo != Tipo::Consulta)
            continue;
        // The cast holds because criarCampo makes a combo box for this type. Clearing first keeps
        // a second showing from doubling the rows, and after a failed query no old rows remain.
        auto* lista = static_cast<QComboBox*>(campos_.value(c.coluna));
        lista->clear();
        tentar(u"Não foi possível ler a lista de %1."_s.arg(c.rotulo), [&] {
            QSqlQuery q = contexto_.conexao.executar(c.consulta, {{u"pidunidade"_s, contexto_.sessao.IdUnidade}});
            // The query must give the stored value in column 0 and the shown text in column 1.
            while (q.next())
                lista->addItem(q.value(1).toString(), q.value(0));
        });
    }
}

void TfCadastro::registroMudou()
{
    if (btIButton)
        btIButton->setEnabled(editando());
    if (!btCidade)
        return;
    btCidade->setEnabled(editando());
    // While editing, the boxes are left as they are: escolherCidade puts only idcidade in the
    // dataset and writes the name, state and country of the new city straight to the boxes.
    if (editando())
        return;
    const bool temRegistro = dataset().aberto() && !dataset().vazio();
    edCidade->setText(temRegistro ? dataset().valor(u"nomecidade"_s).toString() : QString());
    edNumeroCidade->setText(temRegistro ? dataset().valor(u"idcidade"_s).toString() : QString());
    edUF->setText(temRegistro ? dataset().valor(u"idestado"_s).toString() : QString());
    edPais->setText(temRegistro ? dataset().valor(u"idpais"_s).toString() : QString());
}

// A typed code that changes while collected records or other registrations
// hold the old one: they keep it, so the user is asked first.
bool TfCadastro::verificarAntesDeGravar()
{
    // Saved all the same: the register allows the longer name.
    if (auto* e = qobject_cast<QLineEdit*>(campos_.value(definicao_.colunaDoEquipamentoSap))) {
        // This check only warns. If the lookup fails, aviso stays empty and the save goes on to
        // the next checks.
        QString aviso;
        tentar(u"Não foi possível conferir o nome com as tabelas do SAP."_s,
               [&] { aviso = avisoNomeDoVeiculoParaOSap(contexto_.conexao, e->text()); });
        if (!aviso.isEmpty())
            alertar(this, aviso);
    }
    // A masked value is all or nothing: "12.345.678/____-__" would be stored as 12345678.
    for (const CampoCadastro& c : definicao_.campos) {
        // Lists, fields without a mask and finished values pass, and so does a masked field left
        // wholly blank: only a half-filled one stops the save.
        auto* e = qobject_cast<QLineEdit*>(campos_.value(c.coluna));
        if (!e || c.mascara.isEmpty() || e->hasAcceptableInput() || semPontuacao(e->text(), e->inputMask()).trimmed().isEmpty())
            continue;
        alertar(this, u"O campo %1 está incompleto."_s.arg(QString(c.rotulo).remove(u'&').remove(u':')));
        e->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // Only a change to the key of an existing record needs the count of uses. Blanks at the ends
    // are no change: "12 " read and "12" typed are the same code.
    const QVariant lida = dataset().valorLido(definicao_.chave);
    if (dataset().estado() != Dataset::Estado::Editando || definicao_.usos.isEmpty() || lida.isNull())
        return true;
    const QVariant nova = dataset().valor(definicao_.chave);
    if (nova.toString().trimmed() == lida.toString().trimmed())
        return true;
    int usos = 0;
    // Without the count the user can't be warned, so a failed query refuses the save.
    if (!tentar(u"Não foi possível verificar onde o código é usado."_s,
                [&] { usos = usosDoCodigo(contexto_.conexao, definicao_, lida, contexto_.sessao.IdUnidade); }))
        return false;
    return usos == 0
        || perguntar(this,
                     u"O código %1 é usado em %2 registro(s) (apontamentos coletados ou outros cadastros), que continuarão com o código %1. "
                     "Deseja alterar o código para %3?"_s.arg(lida.toString().trimmed())
                         .arg(usos)
                         .arg(nova.toString().trimmed()),
                     true);
}

// Needs editing mode and a reader hook in the context; a reading that ends without a result
// changes nothing. The short form goes to the visible field, the complete one straight to the
// dataset column ibutton12.
void TfCadastro::lerIButton()
{
    if (!editando())
        return;
    if (!contexto_.aberturas.leituraIButton)
        return;
    const auto id = contexto_.aberturas.leituraIButton(this);
    if (!id)
        return;
    for (const CampoCadastro& c : definicao_.campos)
        if (c.leitorIButton)
            static_cast<QLineEdit*>(campos_.value(c.coluna))->setText(id->curto);
    dataset().definirValor(u"ibutton12"_s, id->completo);
}

void TfCadastro::escolherCidade()
{
    if (!editando())
        return;
    PedidoPesquisa pedido;
    pedido.titulos = {u"Cidade"_s, u"Estado"_s, u"País"_s};
    // Values come back in the order of campos, so v[3] is the city's number. It has no heading
    // among the three titles, yet it is the one value put in the dataset.
    pedido.campos = {u"nomecidade"_s, u"idestado"_s, u"idpais"_s, u"idcidade"_s};
    pedido.tabela = u"tbcidade"_s;
    pedido.cabecalho = u"Pesquisa de Cidades"_s;
    pedido.limitePadrao = u"30"_s;
    const auto v = Pesquisar(contexto_, pedido, this);
    if (v[0].isNull() || v[0].toString().isEmpty())
        return;
    edCidade->setText(v[0].toString());
    edUF->setText(v[1].toString());
    edPais->setText(v[2].toString());
    edNumeroCidade->setText(v[3].toString());
    dataset().definirValor(u"idcidade"_s, v[3]);
}

void TfCadastro::localizar(bool pelaCaixa)
{
    PedidoPesquisa pedido;
    pedido.titulos = definicao_.titulosPesquisa;
    pedido.campos = definicao_.colunasPesquisa;
    pedido.tabela = definicao_.tabela;
    pedido.cabecalho = definicao_.titulo;
    pedido.limitePadrao = u"100"_s;
    if (definicao_.filtroEmpresa)
        pedido.filtroExtra = u"idempresa = %1"_s.arg(contexto_.sessao.IdEmpresa);
    if (pelaCaixa)
        pedido.textoInicial = edPesquisa()->text();
    const auto v = Pesquisar(contexto_, pedido, this);
    // The declaration says at which positions of the result the key and the name stand, since the
    // search columns are declared too.
    const QVariant chave = v[definicao_.valorDaChave];
    if (v[0].isNull() || v[0].toString().trimmed().isEmpty() || v[definicao_.valorDoNome].toString().trimmed().isEmpty())
        return;
    // The parameter is the key's column with "p" before it, as idcidade would give pidcidade. A
    // text key stays text, so "007" keeps its zeros; a number key would arrive as 7.
    abrirRegistro(u"p"_s + definicao_.chave, definicao_.chaveTexto ? QVariant(chave.toString()) : QVariant(chave.toInt()));
}

} // namespace quarvo
