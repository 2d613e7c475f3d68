/*
 * Builds the averages dialog for one user: two date pickers select the period, ber computes the
 * averages of the active nutrients over it with a progress bar and lists them, and ExportClick
 * saves that list as a spreadsheet and opens it. setDatum can first set the pickers to the span of
 * the user's days. m_result keeps the last successful computation; a refused computation leaves
 * the earlier list and result in place.
 */
#include "day/ui/AveragesDialog.h"

#include "widgets/ListRoutines.h"
#include "db/Database.h"
#include "db/Platform.h"
#include "db/Values.h"
#include "food/Nutrients.h"
#include "food/ui/FoodUiServices.h"
#include "reports/ui/ReportOutput.h"
#include "widgets/TOstListview.h"

#include <QDateEdit>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Pickers start at today, so without setDatum the period is one day.
QDateEdit* datePicker(QWidget* parent, const char* name)
{
    auto* edit = new QDateEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    edit->setCalendarPopup(true);
    edit->setDate(QDate::currentDate());
    return edit;
}

// The number is formatted by numberText and followed by the unit, e.g. "<number> mg".
QString withUnit(double value, const QString& unit) { return numberText(value) + QLatin1Char(' ') + unit; }
}  // namespace

AveragesDialog::AveragesDialog(const QString& userId, const QString& userName, QWidget* parent)
    : QDialog(parent), m_userId(userId), m_userName(userName)
{
    setObjectName(QStringLiteral("TForm25"));
    setWindowTitle(QStringLiteral("Durschnittswerte"));
    resize(620, 600);
    auto* layout = new QVBoxLayout(this);

    layout->addWidget(new QLabel(QStringLiteral("Bitten geben Sie hier den Berechnungszeitraum an:"), this));
    auto* period = new QHBoxLayout;
    DateTimePicker1 = datePicker(this, "DateTimePicker1");
    DateTimePicker2 = datePicker(this, "DateTimePicker2");
    period->addWidget(new QLabel(QStringLiteral("von"), this));
    period->addWidget(DateTimePicker1);
    period->addWidget(new QLabel(QStringLiteral("bis"), this));
    period->addWidget(DateTimePicker2);
    period->addStretch();
    layout->addLayout(period);

    ListView1 = new TOstListview(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setHeaderLabels({QStringLiteral("Nährstoff"), QStringLiteral("Ø pro Tag"),
                                QStringLiteral("Ø pro protokolliertem Tag")});
    ListView1->setToolTip(QStringLiteral("Ø pro Tag: Tage ohne Protokoll zählen als Tage ohne Nahrung.\n"
                                         "Ø pro protokolliertem Tag: nur die Tage mit Protokoll."));
    ListView1->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    layout->addWidget(ListView1, 1);

    auto* facts = new QGridLayout;
    Label_zeitraum = new QLabel(this);
    Label_zeitraum->setObjectName(QStringLiteral("Label_zeitraum"));
    Label_tage = new QLabel(this);
    Label_tage->setObjectName(QStringLiteral("Label_tage"));
    Label_protokolliert = new QLabel(this);
    Label_protokolliert->setObjectName(QStringLiteral("Label_protokolliert"));
    facts->addWidget(new QLabel(QStringLiteral("Zeitraum :"), this), 0, 0);
    facts->addWidget(Label_zeitraum, 0, 1);
    facts->addWidget(new QLabel(QStringLiteral("Tage im Zeitraum:"), this), 1, 0);
    facts->addWidget(Label_tage, 1, 1);
    facts->addWidget(new QLabel(QStringLiteral("Protokollierte Tage:"), this), 2, 0);
    facts->addWidget(Label_protokolliert, 2, 1);
    facts->setColumnStretch(1, 1);
    layout->addLayout(facts);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    layout->addWidget(ProgressBar1);

    auto* buttons = new QHBoxLayout;
    Berechnen = new QPushButton(QStringLiteral("Berechnen"), this);
    Berechnen->setObjectName(QStringLiteral("Berechnen"));
    Export = new QPushButton(QStringLiteral("Export->Excel"), this);
    Export->setObjectName(QStringLiteral("Export"));
    Schliessen = new QPushButton(QStringLiteral("Schließen"), this);
    Schliessen->setObjectName(QStringLiteral("Schliessen"));
    buttons->addWidget(Berechnen);
    buttons->addWidget(Export);
    buttons->addStretch();
    buttons->addWidget(Schliessen);
    layout->addLayout(buttons);

    connect(Berechnen, &QPushButton::clicked, this, &AveragesDialog::ber);
    connect(Export, &QPushButton::clicked, this, &AveragesDialog::ExportClick);
    connect(Schliessen, &QPushButton::clicked, this, &QDialog::accept);
}

void AveragesDialog::setDatum()
{
    const DayPeriod p = userDayPeriod(mainDatabase(), m_userId);
    // A user without days gives an invalid period and leaves the pickers as they were.
    if (!p.isValid()) return;
    DateTimePicker1->setDate(p.first);
    DateTimePicker2->setDate(p.last);
}

void AveragesDialog::setButtonsEnabled(bool on)
{
    // All three buttons are disabled during a computation so no second run, export or close starts
    // in between.
    for (QPushButton* b : {Berechnen, Export, Schliessen}) b->setEnabled(on);
}

bool AveragesDialog::ber()
{
    setButtonsEnabled(false);
    // The progress object drives ProgressBar1 while computeDayAverages runs.
    BarProgress progress(ProgressBar1);
    DayAverages a;
    try {
        a = computeDayAverages(mainDatabase(), m_userId, DateTimePicker1->date(), DateTimePicker2->date(),
                               nutrients().ActiveNutrients, &progress);
    } catch (...) {
        // An exception still re-enables the buttons before it is passed on, so the dialog does not
        // stay locked.
        setButtonsEnabled(true);
        throw;
    }
    setButtonsEnabled(true);
    // A refused period shows its message and keeps the previous list and result.
    if (!a.ok) {
        messages().error(a.error);
        return false;
    }
    m_result = a;
    ListView1->clear();
    for (const DayAverageRow& r : a.rows)
        ListView1->addRow(r.name, {withUnit(r.perDay, r.unit), withUnit(r.perProtocolledDay, r.unit)});
    ListView1->fitColumns();
    // After the columns are fitted to their contents the name column is set to stretch again so it
    // takes the remaining width.
    ListView1->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    Label_zeitraum->setText(a.periodText());
    Label_tage->setText(QString::number(a.calendarDays));
    Label_protokolliert->setText(QString::number(a.protocolledDays));
    return true;
}

bool AveragesDialog::ExportClick()
{
    // The suggested file name is made from the user's name; an empty result means the save was
    // cancelled.
    const QString file = chooseSaveTarget(this, QStringLiteral("Export->Excel"),
                                          averagesFileName(m_userName),
                                          QStringLiteral(".xls"), QStringLiteral("Excel-Dateien (*.xls)"));
    if (file.isEmpty()) return false;
    QString error, written;
    // The list is written as it is shown; written receives the path actually used, which is the
    // one opened and named in the message.
    if (!saveListAsSpreadsheet(ListView1, file, &error, &written)) {
        messages().error(error);
        return false;
    }
    // Opening failure is reported separately because the file has already been saved.
    if (!documentOpener().open(QFileInfo(written).absoluteFilePath())) {
        messages().error(QStringLiteral("Die Datei „%1“ wurde gespeichert, konnte aber nicht geöffnet werden. "
                                        "Ist ein Tabellenprogramm installiert?")
                             .arg(written));
        return false;
    }
    return true;
}
