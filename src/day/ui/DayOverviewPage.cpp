/*
 * Shows one row per logged day of the current user in a read-only table over DayOverviewModel,
 * with a day count below it, a context menu that resizes the columns, and a spreadsheet export
 * button. setNutrientColumns gives the model an overview with only the active nutrient columns and
 * no rows; loadTagesProtokolle reads the user's days from the main database through the userId
 * callback. Both exports go through exportSheet: it asks for a target file, writes whatever
 * overview the model currently holds in one of two sheet layouts, then opens the file. Each load
 * refits the columns to their headers.
 */
#include "day/ui/DayOverviewPage.h"

#include "core/Spreadsheet.h"
#include "day/DayOverviewModel.h"
#include "db/Database.h"
#include "db/Platform.h"
#include "food/Nutrients.h"
#include "reports/ui/ReportOutput.h"
#include "widgets/TOstListview.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// File type filter shown in the save dialog of both exports.
const QString kSheetFilter = QStringLiteral("Excel-Dateien (*.xls)");

// A user id counts only when it is not blank after trimming and is not "0". For example, " 0 "
// trims to "0" and gives false, while "12" gives true.
bool hasUser(const QString& uid) { return !uid.trimmed().isEmpty() && uid.trimmed() != QLatin1String("0"); }
}  // namespace

DayOverviewPage::DayOverviewPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DayOverviewPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);

    // Parented to the page, so the page owns the model. setNutrientColumns or loadTagesProtokolle
    // fill it later.
    m_model = new DayOverviewModel(this);
    lv = new QTableView(this);
    lv->setObjectName(QStringLiteral("lv"));
    lv->setModel(m_model);
    lv->setShowGrid(true);
    lv->setSelectionBehavior(QAbstractItemView::SelectRows);
    lv->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lv->setWordWrap(false);
    lv->verticalHeader()->setVisible(false);
    lv->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Every row has the same fixed height, the font height plus 6 pixels. The view therefore never
    // sizes rows by their content.
    lv->verticalHeader()->setDefaultSectionSize(lv->fontMetrics().height() + 6);
    lv->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    lv->horizontalHeader()->setHighlightSections(false);
    // Without CustomContextMenu, the view would not emit customContextMenuRequested, and the popup
    // connected below would never appear.
    lv->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(lv, 1);

    lvPopup = new QMenu(this);
    lvPopup->setObjectName(QStringLiteral("lvPopup"));
    TabelleKopf = lvPopup->addAction(QStringLiteral("Tabelle ausrichten (Tabellenkopf)"));
    TabelleKopf->setObjectName(QStringLiteral("TabelleausrichtenTabellenkopf1"));
    TabelleInhalt = lvPopup->addAction(QStringLiteral("Tabelle ausrichten (Inhalt)"));
    TabelleInhalt->setObjectName(QStringLiteral("TabelleausrichtenInhalt1"));

    auto* bottom = new QHBoxLayout;
    Label_count = new QLabel(this);
    Label_count->setObjectName(QStringLiteral("Label_count"));
    bottom->addWidget(Label_count);
    bottom->addStretch();
    Office97Button54 = new QPushButton(QStringLiteral("Export nach Excel"), this);
    Office97Button54->setObjectName(QStringLiteral("Office97Button54"));
    Office97Button54->setToolTip(QStringLiteral("Die Übersicht als Tabelle speichern und mit dem Tabellenprogramm öffnen"));
    bottom->addWidget(Office97Button54);
    layout->addLayout(bottom);

    // For a scroll area the position arrives in viewport coordinates, so it is mapped from the
    // viewport and not from lv.
    connect(lv, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { lvPopup->popup(lv->viewport()->mapToGlobal(pos)); });
    connect(TabelleKopf, &QAction::triggered, this, &DayOverviewPage::fitColumnsToHeaders);
    connect(TabelleInhalt, &QAction::triggered, this, &DayOverviewPage::fitColumnsToContent);
    connect(Office97Button54, &QPushButton::clicked, this, &DayOverviewPage::Office97Button54Click);
}

void DayOverviewPage::setNutrientColumns()
{
    // Only numbers and captions are set, so the table shows its headers and no rows.
    DayOverview empty;
    empty.numbers = nutrients().ActiveNutrients.numbers;
    empty.captions = nutrients().ActiveNutrients.captions();
    m_model->setOverview(std::move(empty));
    // No days are shown, so the count text is removed rather than set to 0.
    Label_count->clear();
    fitColumnsToHeaders();
}

void DayOverviewPage::loadTagesProtokolle()
{
    // If no callback is set, uid stays empty and hasUser treats it as no user.
    const QString uid = userId ? userId() : QString();
    // The catch restores the cursor before rethrowing. Without it, a failed load would leave the
    // wait cursor showing for good.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // With no user, an overview with the active columns and empty remaining members is set.
        // The table then shows headers only and the count becomes 0.
        m_model->setOverview(hasUser(uid) ? loadDayOverview(mainDatabase(), uid, nutrients().ActiveNutrients)
                                          : DayOverview{nutrients().ActiveNutrients.numbers,
                                                        nutrients().ActiveNutrients.captions(), {}, {}, {}});
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    // The count is taken from the model after loading, so it matches the rows actually shown.
    Label_count->setText(QStringLiteral("Protokollierte Tage: %1").arg(m_model->rowCount()));
    fitColumnsToHeaders();
}

void DayOverviewPage::fitColumnsToHeaders()
{
    QHeaderView* header = lv->horizontalHeader();
    const QFontMetrics fm(header->font());
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const QString text = m_model->headerData(c, Qt::Horizontal).toString();
        // The date column is at least as wide as a date.
        const QString widest = c == 0 ? QStringLiteral("00.00.0000") : text;
        // The width is the wider of the header text and the sample, plus 16 pixels of padding. For
        // column 0 a short caption still gets at least the width of "00.00.0000". For other
        // columns the sample is the caption itself.
        header->resizeSection(c, std::max(fm.horizontalAdvance(text), fm.horizontalAdvance(widest)) + 16);
    }
}

// Measures the content of every row, unlike fitColumnsToHeaders, which only looks at the captions.
void DayOverviewPage::fitColumnsToContent() { lv->resizeColumnsToContents(); }

// proposed is the file name offered in the save dialog. listWriter selects the list writer's sheet
// instead of the list view's sheet.
bool DayOverviewPage::exportSheet(const QString& proposed, bool listWriter)
{
    const QString file = chooseSaveTarget(this, QStringLiteral("Export nach Excel"), proposed, QStringLiteral(".xls"), kSheetFilter);
    // An empty name means the dialog was cancelled; nothing is written and false is returned.
    if (file.isEmpty()) return false;
    // Exports the overview the model holds now, not a fresh read. That is why the menu export
    // reloads first.
    const DayOverview& o = m_model->overview();
    QString error;
    // The list writer layout gets headers, rows and the running program's file name, and writes
    // any number. The other layout writes whole numbers. Either way, a failure text goes into
    // error.
    const bool written =
        listWriter ? writeWorksheet(file,
                                    signedListSheet(o.headers(), overviewRows(o),
                                                    QFileInfo(QCoreApplication::applicationFilePath()).fileName()),
                                    SheetNumbers::AnyNumber, &error)
                   : writeWorksheet(file, overviewListViewSheet(o), SheetNumbers::WholeNumbers, &error);
    if (!written) {
        messages().error(error);
        return false;
    }
    // The file stays saved even when opening fails, yet the result is still false.
    if (!documentOpener().open(QFileInfo(file).absoluteFilePath())) {
        messages().error(QStringLiteral("Die Datei „%1“ wurde gespeichert, konnte aber nicht geöffnet werden. "
                                        "Ist ein Tabellenprogramm installiert?")
                             .arg(file));
        return false;
    }
    return true;
}

bool DayOverviewPage::Office97Button54Click() { return exportSheet(QStringLiteral("Ernährungsübersicht.xls"), false); }

bool DayOverviewPage::agesprotokollenachExcel1Click()
{
    // Reloading also updates the count and refits the columns before the sheet is written.
    loadTagesProtokolle();
    return exportSheet(QStringLiteral("Ernaehrungsbuch.xls"), true);
}
