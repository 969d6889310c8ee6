/*
 * Corrects or inserts one collected record, and registers a meter change for its vehicle.
 * editarApontamento builds the window, loads the record or an empty one, and runs it. The working
 * values are in valores_: a search or the Delete key changes them at once, while date/time,
 * quantity and odometer stay in their widgets until editados merges them. Gravar hands the record
 * as loaded and the merged values to gravarRegistroColeta and closes the window only when that
 * succeeds. The meter change has its own button and dialog and does not wait for OK.
 */
#include "quarvo/review/editing_window.h"

#include "core/base/errors.h"
#include "quarvo/app/context.h"
#include "quarvo/app/search_dialog.h"
#include "widgets/button_bar.h"
#include "widgets/date_field.h"
#include "widgets/messages.h"

#include <QAction>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QTreeWidget>

namespace quarvo {

namespace {

// Tab leaves the field, as from every other; the date's parts are moved
// through with the arrows or by typing on.
class CampoDataHora : public QDateTimeEdit {
public:
    using QDateTimeEdit::QDateTimeEdit;

protected:
    // Naming QWidget's version skips the one in QDateTimeEdit, which would step from day to month
    // to year first.
    bool focusNextPrevChild(bool proximo) override { return QWidget::focusNextPrevChild(proximo); }
};

// Nine digits keep the number inside a 32-bit int: the largest, 999999999, is below 2147483647. An
// empty text also passes, so a required value must be checked elsewhere. Validators act on typing;
// a text put in with setText is not checked.
QValidator* soDigitos(QObject* dono)
{
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), dono);
}

} // namespace

TfTrocakmHora::TfTrocakmHora(Contexto& contexto, const QString& nomeVeiculo, const QString& valorAtual, QWidget* pai) : T_FPai(contexto.sessao, pai)
{
    setObjectName(QStringLiteral("TfTrocakmHora"));
    definirTitulo(QStringLiteral("Troca de horímetro/hodômetro"));
    auto* formulario = new QFormLayout;
    lbVeiculo = new QLabel(nomeVeiculo, this);
    edDataTroca = new CampoData(QDate::currentDate(), this);
    edMotivo = new QLineEdit(this);
    edMotivo->setMaxLength(200);
    edValorAnterior = new QLineEdit(QStringLiteral("0"), this);
    edValorAnterior->setValidator(soDigitos(edValorAnterior));
    edValorAtual = new QLineEdit(valorAtual, this);
    edValorAtual->setValidator(soDigitos(edValorAtual));
    formulario->addRow(QStringLiteral("Veículo:"), lbVeiculo);
    formulario->addRow(QStringLiteral("Data da troca:"), edDataTroca);
    formulario->addRow(QStringLiteral("Motivo da troca:"), edMotivo);
    formulario->addRow(QStringLiteral("Valor anterior:"), edValorAnterior);
    formulario->addRow(QStringLiteral("Valor atual:"), edValorAtual);
    conteudo()->addLayout(formulario);
    actOk()->setText(QStringLiteral("&OK"));
    actCancelar()->setText(QStringLiteral("&Cancelar"));
    barraDeFerramentas()->addAction(actOk());
    barraDeFerramentas()->addAction(actCancelar());
    // accept is virtual, so this connection reaches the override below and its checks, not the
    // plain QDialog one.
    connect(actOk(), &QAction::triggered, this, &QDialog::accept);
    connect(actCancelar(), &QAction::triggered, this, &QDialog::reject);
    fixarTamanho(QSize(640, 260));
}

// The vehicle's id comes from the caller because the dialog is given only its name. The other
// values go out as the texts on screen.
TrocaHodometro TfTrocakmHora::troca(const QString& idveiculo) const
{
    return {idveiculo, edDataTroca->texto(), edMotivo->text(), edValorAnterior->text(), edValorAtual->text()};
}

void TfTrocakmHora::accept()
{
    // The id is empty here since the dialog does not have it. Only a refusal that names one of the
    // three fields below stops the OK; with another value in campo, foco stays null and the date
    // is checked next.
    const RecusaTroca recusa = validarTroca(troca(QString()));
    QWidget* foco = recusa.campo == RecusaTroca::Campo::ValorAnterior ? edValorAnterior
        : recusa.campo == RecusaTroca::Campo::ValorAtual              ? edValorAtual
        : recusa.campo == RecusaTroca::Campo::Motivo                  ? static_cast<QWidget*>(edMotivo)
                                                                      : nullptr;
    if (foco) {
        informar(this, recusa.mensagem);
        foco->setFocus();
        return;
    }
    try {
        // Called for its exception alone: the parsed date is dropped, because troca passes the
        // text on.
        edDataTroca->data();
    } catch (const Erro& erro) {
        informar(this, erro.mensagem());
        edDataTroca->setFocus();
        return;
    }
    T_FPai::accept();
}

TfModificaColeta::TfModificaColeta(Contexto& contexto, QWidget* pai) : T_FPai(contexto.sessao, pai), contexto_(contexto)
{
    setObjectName(QStringLiteral("TfModificaColeta"));
    titulo_ = QStringLiteral("Corrigir apontamento");
    definirTitulo(titulo_);

    auto* campos = new QHBoxLayout;
    auto* esquerda = new QFormLayout;
    auto* direita = new QFormLayout;
    campos->addLayout(esquerda);
    campos->addSpacing(12);
    campos->addLayout(direita);
    lbIdColeta = new QLabel(this);
    lbColetor = new QLabel(this);
    auto* rotuloId = new QLabel(QStringLiteral("Identificador da coleta:"), this);
    auto* rotuloColetor = new QLabel(QStringLiteral("Coletor:"), this);
    esquerda->addRow(rotuloId, lbIdColeta);
    esquerda->addRow(rotuloColetor, lbColetor);
    // The labels are listed with their values because a form row keeps its space while either of
    // the two is visible. The history group joins this list further down, and prepararInsercao
    // hides them all.
    soNaCorrecao_ = {rotuloId, lbIdColeta, rotuloColetor, lbColetor};

    edDataHora = new CampoDataHora(this);
    edDataHora->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    edDataHora->setCalendarPopup(true);
    edQuantidade = new QLineEdit(this);
    edQuantidade->setValidator(soDigitos(edQuantidade));
    edHodometro = new QLineEdit(this);
    edHodometro->setValidator(soDigitos(edHodometro));

    int linha = 0;
    // The first six rows added through here go to the left column and the rest to the right. The
    // three reading rows count too; the id and collector rows above do not.
    const auto adicionar = [&](const QString& rotulo, QWidget* campo) { (linha++ < 6 ? esquerda : direita)->addRow(rotulo, campo); };
    for (const CampoPesquisado& c : camposPesquisados()) {
        auto* caixa = new QWidget(this);
        auto* layout = new QHBoxLayout(caixa);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* texto = new QLineEdit(caixa);
        texto->setObjectName(QStringLiteral("ed_") + c.coluna);
        // Typing is blocked so that the name shown and the key in valores_ change together,
        // through pesquisar or the Delete key.
        texto->setReadOnly(true);
        texto->setMinimumWidth(200);
        texto->setToolTip(QStringLiteral("Delete limpa o campo"));
        // Sends the field's key presses to eventFilter first, where Delete is handled.
        texto->installEventFilter(this);
        auto* botao = new QToolButton(caixa);
        botao->setText(QStringLiteral("..."));
        botao->setToolTip(c.pedido.cabecalho.isEmpty() ? c.rotulo : c.pedido.cabecalho);
        layout->addWidget(texto, 1);
        layout->addWidget(botao);
        campos_.insert(c.coluna, texto);
        // The click comes long after the loop, so the lambda keeps its own copy of the column name
        // instead of a reference to c.
        const QString coluna = c.coluna;
        connect(botao, &QToolButton::clicked, this, [this, coluna] { pesquisar(coluna); });
        adicionar(c.rotulo, caixa);
        // The readings take their place right after the driver. Their widgets enter the layout
        // nowhere else, so this column must stay in camposPesquisados.
        if (c.coluna == QLatin1String("idmotorista")) {
            adicionar(QStringLiteral("Data/hora:"), edDataHora);
            adicionar(QStringLiteral("Quantidade:"), edQuantidade);
            adicionar(QStringLiteral("Hodômetro:"), edHodometro);
        }
    }
    conteudo()->addLayout(campos);

    btTrocarHodometro = new QPushButton(QStringLiteral("Trocar hodômetro"), this);
    auto* linhaTroca = new QHBoxLayout;
    linhaTroca->addStretch();
    linhaTroca->addWidget(btTrocarHodometro);
    conteudo()->addLayout(linhaTroca);
    connect(btTrocarHodometro, &QPushButton::clicked, this, &TfModificaColeta::TrocarHodometro);

    auto* grupoHistorico = new QGroupBox(QStringLiteral("Histórico de alterações"), this);
    auto* layoutHistorico = new QVBoxLayout(grupoHistorico);
    historico = new QTreeWidget(grupoHistorico);
    historico->setRootIsDecorated(false);
    historico->setHeaderLabels({QStringLiteral("Data/hora"), QStringLiteral("Usuário"), QStringLiteral("Campo"), QStringLiteral("Valor anterior"),
                                QStringLiteral("Valor novo")});
    historico->header()->resizeSection(0, 130);
    historico->setMaximumHeight(120);
    layoutHistorico->addWidget(historico);
    conteudo()->addWidget(grupoHistorico);
    soNaCorrecao_.append(grupoHistorico);

    actOk()->setText(QStringLiteral("&OK"));
    actCancelar()->setText(QStringLiteral("&Cancelar"));
    barraDeFerramentas()->addAction(actOk());
    barraDeFerramentas()->addAction(actCancelar());
    // OK goes to Gravar and not to accept, which keeps the window open when saving is refused or
    // fails.
    connect(actOk(), &QAction::triggered, this, &TfModificaColeta::Gravar);
    connect(actCancelar(), &QAction::triggered, this, &QDialog::reject);

    executarTroca = [](TfTrocakmHora& dialogo) { return dialogo.exec() == QDialog::Accepted; };
    fixarTamanho(QSize(900, 560));
}

// Gives null for a column that has no field, and adds no entry to the hash.
QLineEdit* TfModificaColeta::campo(const QString& coluna) const
{
    return campos_.value(coluna);
}

void TfModificaColeta::carregar(int idcoleta)
{
    // original_ stays as read, the base that gravarRegistroColeta gets beside the edited values;
    // valores_ is the copy that the fields change. A failed read throws before either is touched.
    original_ = lerRegistroColeta(contexto_.conexao, contexto_.sessao, idcoleta);
    valores_ = original_.valores;
    insercao_ = false;
    mostrar();
    mostrarHistorico();
}

void TfModificaColeta::prepararInsercao()
{
    // Same split as in carregar, but from an empty record. The history is not read, since its
    // group is hidden.
    original_ = novoRegistroColeta();
    valores_ = original_.valores;
    insercao_ = true;
    titulo_ = QStringLiteral("Inserindo apontamento");
    definirTitulo(titulo_);
    for (QWidget* w : std::as_const(soNaCorrecao_))
        w->hide();
    mostrar();
}

// Meant to run right after loading. The names come from original_, so a later call would put the
// loaded names back over choices made since, while valores_ kept the new keys.
void TfModificaColeta::mostrar()
{
    lbIdColeta->setText(QString::number(original_.idcoleta));
    lbColetor->setText(original_.coletor);
    for (const CampoPesquisado& c : camposPesquisados())
        campos_[c.coluna]->setText(original_.nomes.value(c.coluna));
    // QDateTimeEdit ignores an invalid value, so a record without a date/time leaves the field as
    // it was.
    edDataHora->setDateTime(valores_.value(QStringLiteral("datahora")).toDateTime());
    edQuantidade->setText(valores_.value(QStringLiteral("quantidade")).toString().trimmed());
    edHodometro->setText(valores_.value(QStringLiteral("hodometro")).toString().trimmed());
}

void TfModificaColeta::mostrarHistorico()
{
    historico->clear();
    try {
        for (const AlteracaoRegistro& a : historicoDoRegistro(contexto_.conexao, original_.idcoleta))
            new QTreeWidgetItem(historico, {a.momento.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")), a.login, a.coluna, a.anterior, a.novo});
    } catch (const Erro& erro) {
        // A history that cannot be read becomes a row with the message, and the record can still
        // be edited.
        new QTreeWidgetItem(historico, {QString(), QString(), erro.mensagem()});
    }
}

void TfModificaColeta::pesquisar(const QString& coluna)
{
    for (const CampoPesquisado& c : camposPesquisados()) {
        if (c.coluna != coluna)
            continue;
        // A copy, because an empty heading is filled with the window's title below.
        PedidoPesquisa pedido = c.pedido;
        if (pedido.cabecalho.isEmpty())
            pedido.cabecalho = titulo_;
        const std::array<QVariant, 6> escolha = Pesquisar(contexto_, pedido, this);
        // An empty first column means nothing was chosen: both the field and the stored key keep
        // their values.
        if (escolha[0].isNull() || escolha[0].toString().isEmpty())
            return;
        // One chosen row supplies both the text and the key. With indiceMostrado 1 and
        // indiceGuardado 0, the field shows the second column and valores_ gets the first. Both
        // indexes must lie between 0 and 5.
        campos_[coluna]->setText(escolha[std::size_t(c.indiceMostrado)].toString().trimmed());
        const QVariant guardado = escolha[std::size_t(c.indiceGuardado)];
        valores_.insert(coluna, c.inteiro ? QVariant(guardado.toInt()) : QVariant(guardado.toString().trimmed()));
        return;
    }
}

bool TfModificaColeta::eventFilter(QObject* alvo, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Delete) {
        for (auto it = campos_.cbegin(); it != campos_.cend(); ++it)
            if (it.value() == alvo) {
                it.value()->clear();
                // A cleared reference is stored as 0 or as an empty text, not as a null, so it has
                // the same type that pesquisar would store.
                valores_.insert(it.key(), referenciaInteira(it.key()) ? QVariant(0) : QVariant(QString()));
                // The key ends here; the read-only field does not see it.
                return true;
            }
    }
    return T_FPai::eventFilter(alvo, evento);
}

// Works on a copy, so typed readings do not reach valores_, and valores() does not show them
// either.
ValoresRegistro TfModificaColeta::editados() const
{
    ValoresRegistro v = valores_;
    v.insert(QStringLiteral("datahora"), edDataHora->dateTime());
    v.insert(QStringLiteral("quantidade"), edQuantidade->text());
    v.insert(QStringLiteral("hodometro"), edHodometro->text());
    return v;
}

void TfModificaColeta::Gravar()
{
    const ValoresRegistro valores = editados();
    // The question is for a partly filled new record. An entirely empty one skips it and goes
    // straight to gravarRegistroColeta.
    if (insercao_ && !nadaPreenchido(valores)) {
        const QStringList faltas = faltasDoNovoRegistro(valores);
        if (!faltas.isEmpty()
            && !perguntar(
                this, QStringLiteral("O novo apontamento está sem %1. Deseja gravá-lo assim mesmo?").arg(faltas.join(QStringLiteral(" e "))), true))
            return;
    }
    try {
        // The returned id is kept so that idcoleta() gives the saved record's number, also after
        // an insert. If saving throws, the old one stays.
        original_.idcoleta = gravarRegistroColeta(contexto_.conexao, contexto_.sessao, original_, valores, insercao_);
    } catch (const Recusa& recusa) {
        // A refusal is shown as information and another failure as an error; both leave the window
        // open with what was typed.
        informar(this, recusa.mensagem());
        return;
    } catch (const Erro& erro) {
        mostrarErro(this, MensagemFalhaGravacao, erro);
        return;
    }
    accept();
}

void TfModificaColeta::TrocarHodometro()
{
    // Taken from valores_, so a vehicle just chosen counts even before the record is saved.
    const QString idveiculo = valores_.value(QStringLiteral("idveiculo")).toString().trimmed();
    if (idveiculo.isEmpty()) {
        informar(this, MensagemTrocaSemVeiculo);
        return;
    }
    TfTrocakmHora dialogo(contexto_, campos_[QStringLiteral("idveiculo")]->text(), edHodometro->text(), this);
    if (!executarTroca(dialogo))
        return;
    try {
        // Registered at once: cancelling the editing window afterwards does not call anything that
        // takes it back.
        registrarTrocaHodometro(contexto_.conexao, contexto_.sessao, dialogo.troca(idveiculo));
    } catch (const Erro& erro) {
        informar(this, MensagemFalhaTroca + QStringLiteral("\rMensagem: ") + erro.mensagem());
    }
}

// With insercao true the idcoleta argument is not used. The result tells the caller whether to
// read its list again.
bool editarApontamento(Contexto& contexto, QWidget* pai, int idcoleta, bool insercao)
{
    TfModificaColeta janela(contexto, pai);
    try {
        if (insercao)
            janela.prepararInsercao();
        else
            janela.carregar(idcoleta);
    } catch (const Erro& erro) {
        // The message belongs to pai because janela has not been shown yet.
        mostrarErro(pai, QStringLiteral("Não foi possível abrir o apontamento."), erro);
        return false;
    }
    return janela.exec() == QDialog::Accepted;
}

} // namespace quarvo
