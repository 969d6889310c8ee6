/*
 * Pairs a masked line edit with a pop-up calendar and keeps no date of its own: the text in the
 * edit is the one state. Setting a date formats it into the edit, reading parses the edit again,
 * and a day picked in the calendar goes in by the same path as a date set by code.
 */
#include "widgets/date_field.h"

#include "core/base/text/dates.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace quarvo {

namespace {

const QString FormatoDia = QStringLiteral("dd/MM/yyyy");

} // namespace

CampoData::CampoData(const QDate& inicial, QWidget* pai) : QWidget(pai)
{
    auto* linha = new QHBoxLayout(this);
    linha->setContentsMargins(0, 0, 0, 0);
    linha->setSpacing(2);
    campo_ = new QLineEdit(this);
    // The mask supplies the slashes, so a field left blank reads "//" and not an empty string.
    campo_->setInputMask(QStringLiteral("99/99/9999"));
    campo_->setMaximumWidth(110);
    calendario_ = new QToolButton(this);
    calendario_->setArrowType(Qt::DownArrow);
    calendario_->setToolTip(QStringLiteral("Escolher no calendário"));
    calendario_->setFocusPolicy(Qt::ClickFocus);
    linha->addWidget(campo_);
    linha->addWidget(calendario_);
    setFocusProxy(campo_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    definirData(inicial);
    connect(calendario_, &QToolButton::clicked, this, &CampoData::abrirCalendario);
}

QString CampoData::texto() const
{
    return campo_->text();
}

QDate CampoData::data() const
{
    return TextoParaData(campo_->text());
}

void CampoData::definirData(const QDate& data)
{
    // An invalid QDate formats as an empty string, which leaves the field blank.
    campo_->setText(data.toString(FormatoDia));
}

void CampoData::definirTituloDoCalendario(const QString& titulo)
{
    calendario_->setToolTip(titulo);
}

void CampoData::abrirCalendario()
{
    auto* calendario = new QCalendarWidget(this);
    calendario->setWindowTitle(calendario_->toolTip());
    calendario->setWindowFlags(Qt::Popup);
    // Each opening builds a new calendar, so without this the closed ones would pile up as
    // children of the field.
    calendario->setAttribute(Qt::WA_DeleteOnClose);
    // Parsed here and not through data(), which throws: "31/02/2024" gives an invalid date and the
    // calendar opens on today.
    const QDate digitada = QDate::fromString(campo_->text(), FormatoDia);
    calendario->setSelectedDate(digitada.isValid() ? digitada : QDate::currentDate());
    const auto escolher = [this, calendario](const QDate& escolhida) {
        definirData(escolhida);
        calendario->close();
        campo_->setFocus();
    };
    // A mouse click emits clicked and Enter emits activated; both end in the same choice.
    connect(calendario, &QCalendarWidget::clicked, this, escolher);
    connect(calendario, &QCalendarWidget::activated, this, escolher);
    calendario->adjustSize();
    calendario->move(campo_->mapToGlobal(QPoint(0, campo_->height())));
    calendario->show();
}

} // namespace quarvo
