/*
 * Builds a modal date picker whose calendar starts the week on Monday and is preset to the
 * application clock's today. Taking the date, by button or by activating a date in the calendar,
 * stores it as "dd.MM.yyyy" text and accepts; cancelling clears the text and rejects. chooseDate
 * runs the dialog through runDayDialog and hands back the stored text only when the dialog was
 * accepted.
 */
#include "day/ui/CalendarDialog.h"

#include "app/ui/MainWindow.h"
#include "widgets/ModalRunner.h"
#include "db/Platform.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

CalendarDialog::CalendarDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm23"));
    setWindowTitle(QStringLiteral("Kalendar"));
    auto* layout = new QVBoxLayout(this);
    MonthCalendar1 = new QCalendarWidget(this);
    MonthCalendar1->setObjectName(QStringLiteral("MonthCalendar1"));
    MonthCalendar1->setFirstDayOfWeek(Qt::Monday);
    // Today comes from appClock(), not from the system date directly.
    MonthCalendar1->setSelectedDate(appClock().today());
    layout->addWidget(MonthCalendar1);
    auto* buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Datum übernehmen"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Abbrechen"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    layout->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &CalendarDialog::Button1Click);
    // Activating a date (double click or Enter) takes the same path as the button.
    connect(MonthCalendar1, &QCalendarWidget::activated, this, &CalendarDialog::Button1Click);
    connect(Button2, &QPushButton::clicked, this, [this] {
        // Cleared so that chosenDate() reads empty after a cancel.
        m_date.clear();
        reject();
    });
}

void CalendarDialog::Button1Click()
{
    // Day and month are always two digits, so the text is always ten characters long.
    m_date = MonthCalendar1->selectedDate().toString(QStringLiteral("dd.MM.yyyy"));
    accept();
}

QString CalendarDialog::chooseDate(QWidget* parent)
{
    // Without a parent the main window becomes the parent.
    CalendarDialog dialog(parent ? parent : MainWindow::instance());
    // Any result other than Accepted gives an empty string.
    if (runDayDialog(dialog) != QDialog::Accepted) return {};
    return dialog.chosenDate();
}
