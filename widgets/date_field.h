#pragma once

#include <QDate>
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace quarvo {

// A day typed as "dd/mm/aaaa" (the separators may be typed or skipped) with
// a calendar pop-up beside it. The text is kept as typed; data() reads it.
class CampoData : public QWidget {
    Q_OBJECT
public:
    explicit CampoData(const QDate& inicial, QWidget* pai = nullptr);

    QString texto() const;
    // The typed day; throws Erro naming the text when it is no real day.
    QDate data() const;
    void definirData(const QDate& data);
    // The calendar pop-up's title, also the hint of its button.
    void definirTituloDoCalendario(const QString& titulo);

    QLineEdit* campo() const { return campo_; }
    QToolButton* botaoCalendario() const { return calendario_; }

private:
    void abrirCalendario();

    QLineEdit* campo_;
    QToolButton* calendario_;
};

} // namespace quarvo
