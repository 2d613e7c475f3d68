#pragma once
// The calendar dialog "Kalendar" (object name TForm23): a month calendar preset to today; "Datum übernehmen" or a
// double click takes the date, "Abbrechen" gives nothing.
#include <QDialog>

class QCalendarWidget;
class QPushButton;

class CalendarDialog : public QDialog {
    Q_OBJECT
public:
    explicit CalendarDialog(QWidget* parent = nullptr);

    // The chosen date "dd.mm.yyyy"; empty when cancelled.
    QString chosenDate() const { return m_date; }
    // Shows the dialog (through the day pages' dialog runner) preset to today and returns
    // the chosen date, empty when cancelled.
    static QString chooseDate(QWidget* parent = nullptr);

    QCalendarWidget* MonthCalendar1 = nullptr;
    QPushButton* Button1 = nullptr;  // "Datum übernehmen"
    QPushButton* Button2 = nullptr;  // "Abbrechen"

public Q_SLOTS:
    void Button1Click();

private:
    QString m_date;
};
