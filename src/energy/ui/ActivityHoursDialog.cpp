/*
 * Builds the modal hours dialog: a slider over the allowed activity minutes with two labels,
 * refreshed by TrackBar1Change, showing the minutes and their hoursText. minutes() and hours()
 * read the slider after the dialog closes; "Weiter" accepts and "Abbrechen" rejects. Each showing
 * resets the slider to the minimum, so an earlier choice is not carried over.
 */
#include "energy/ui/ActivityHoursDialog.h"

#include "energy/Expenditure.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

ActivityHoursDialog::ActivityHoursDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("TForm14"));
    setWindowTitle(QStringLiteral(" Stundeneingabe"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Bitte geben Sie hier die Anzahl der Stunden ein :"), this);
    auto* inner = new QVBoxLayout(group);
    TrackBar1 = new QSlider(Qt::Horizontal, group);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    // The same bounds addActivity checks, so any slider value is a duration it accepts.
    TrackBar1->setRange(kMinActivityMinutes, kMaxActivityMinutes);
    TrackBar1->setTickPosition(QSlider::TicksBelow);
    // Ticks and the page step (clicks beside the handle, Page Up/Down) both move in steps of 10
    // minutes.
    TrackBar1->setTickInterval(10);
    TrackBar1->setPageStep(10);
    TrackBar1->setMinimumWidth(360);
    inner->addWidget(TrackBar1);
    auto* values = new QHBoxLayout;
    minutesLabel = new QLabel(group);
    minutesLabel->setObjectName(QStringLiteral("minutesLabel"));
    hoursLabel = new QLabel(group);
    hoursLabel->setObjectName(QStringLiteral("hoursLabel"));
    values->addWidget(minutesLabel);
    values->addStretch();
    values->addWidget(hoursLabel);
    inner->addLayout(values);
    layout->addWidget(group);

    auto* buttons = new QHBoxLayout;
    weiter = new QPushButton(QStringLiteral("Weiter"), this);
    weiter->setObjectName(QStringLiteral("weiter"));
    weiter->setDefault(true);
    abbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    abbrechen->setObjectName(QStringLiteral("abbrechen"));
    for (QPushButton* b : {weiter, abbrechen}) {
        b->setFlat(true);
        b->setCursor(Qt::PointingHandCursor);
    }
    buttons->addStretch();
    buttons->addWidget(weiter);
    buttons->addWidget(abbrechen);
    layout->addLayout(buttons);

    connect(TrackBar1, &QSlider::valueChanged, this, &ActivityHoursDialog::TrackBar1Change);
    connect(weiter, &QPushButton::clicked, this, &QDialog::accept);
    connect(abbrechen, &QPushButton::clicked, this, &QDialog::reject);
    // Fills the labels once for the starting value, since no valueChanged has been emitted yet.
    TrackBar1Change(TrackBar1->value());
}

int ActivityHoursDialog::minutes() const { return TrackBar1->value(); }

QString ActivityHoursDialog::hours() const { return hoursText(minutes()); }

void ActivityHoursDialog::TrackBar1Change(int position)
{
    minutesLabel->setText(QString::number(position) + QStringLiteral(" Minuten"));
    hoursLabel->setText(hoursText(position) + QStringLiteral(" Stunden"));
}

void ActivityHoursDialog::showEvent(QShowEvent* event)
{
    // setValue emits valueChanged only when the value actually changes, so the labels are
    // refreshed explicitly when the slider already stood at the minimum.
    TrackBar1->setValue(kMinActivityMinutes);
    TrackBar1Change(TrackBar1->value());
    QDialog::showEvent(event);
}
