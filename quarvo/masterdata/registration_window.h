#pragma once

#include "core/masterdata/registration_forms.h"
#include "quarvo/app/record_window.h"

#include <QMap>

class QFormLayout;
class QLineEdit;
class QToolButton;

namespace quarvo {

// A registration window built from its declaration: the fields with their
// masks, lists and lookups, the search and how its choice gives the key,
// the iButton reader of people and vehicles, the company's city picker.
class TfCadastro : public T_FPaiDB {
    Q_OBJECT
public:
    TfCadastro(Contexto& contexto, const DefinicaoCadastro& definicao, QWidget* pai = nullptr);

    // The field bound to a column.
    QWidget* campo(const QString& coluna) const { return campos_.value(coluna); }
    QToolButton* btIButton = nullptr;
    QToolButton* btCidade = nullptr;
    QLineEdit* edCidade = nullptr;
    QLineEdit* edNumeroCidade = nullptr;
    QLineEdit* edUF = nullptr;
    QLineEdit* edPais = nullptr;

protected:
    void localizar(bool pelaCaixa) override;
    void registroMudou() override;
    bool verificarAntesDeGravar() override;
    void showEvent(QShowEvent* evento) override;

private:
    QWidget* criarCampo(const CampoCadastro& c);
    void criarCidade(QFormLayout* form);
    void carregarConsultas();
    void lerIButton();
    void escolherCidade();

    const DefinicaoCadastro& definicao_;
    QMap<QString, QWidget*> campos_;
};

} // namespace quarvo
