/*
 * Fills list widgets, tree views and combo boxes from string lists or table rows, and moves the
 * rows of a tree view to and from a worksheet file. Export collects the header texts and each
 * item's column texts in tree order and hands them to the worksheet writer. Import reads a
 * worksheet and appends one tree item per row. Failures go through report, which either fills the
 * caller's error string or shows the text through messages().
 */
#include "widgets/ListRoutines.h"

#include "core/Spreadsheet.h"
#include "db/DataRoutines.h"
#include "db/Platform.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QListWidget>
#include <QProgressBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {
// Always returns false, so callers can use return report(...) as their failure exit. The text is
// stored when error is given and shown when it is null.
bool report(const QString& text, QString* error)
{
    if (error)
        *error = text;
    else
        messages().error(text);
    return false;
}
}  // namespace

void selectNodeByCaption(const QString& caption, QTreeWidget* tree)
{
    if (!tree) return;
    // QTreeWidgetItemIterator walks depth first, so nested items are searched too, and the first
    // match in that order wins.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->text(0) == caption) {
            tree->setCurrentItem(*it);
            tree->scrollToItem(*it);
            return;
        }
    }
}

void fillListBox(const QStringList& texts, QListWidget* box)
{
    if (!box) return;
    box->clear();
    box->addItems(texts);
}

void fillComboBox(const QStringList& texts, QComboBox* box)
{
    if (!box) return;
    box->clear();
    box->addItems(texts);
    // Index 0 becomes current even if the box had no selection before it was cleared.
    if (box->count() > 0) box->setCurrentIndex(0);
}

void fillIdCombo(const DbTable& table, QComboBox* box, bool clear)
{
    if (!box) return;
    if (clear) box->clear();
    for (int r = 0; r < table.rowCount(); ++r) {
        // A missing column gives an empty string instead of a read past the table, so a one-column
        // table yields entries with an empty id.
        const QString shown = table.columnCount() > 0 ? table.plainText(r, 0) : QString();
        const QString id = table.columnCount() > 1 ? table.plainText(r, 1) : QString();
        box->addItem(shown, id);
    }
    if (box->count() > 0) box->setCurrentIndex(0);
}

QString selectedComboId(const QComboBox* box)
{
    // currentIndex is -1 for an empty box or when nothing is selected; the empty string then
    // stands for "no id".
    if (!box || box->currentIndex() < 0) return {};
    return box->itemData(box->currentIndex()).toString();
}

bool saveListAsSpreadsheet(QTreeWidget* list, const QString& fileName, QString* error, QString* writtenFile)
{
    if (!list) return report(QStringLiteral("Keine Liste zum Speichern."), error);
    const int n = list->columnCount();
    QStringList headers;
    for (int c = 0; c < n; ++c) headers << list->headerItem()->text(c);
    SheetRows rows;
    // The depth-first walk flattens the tree: child items become plain rows right after their
    // parent, with no indentation.
    for (QTreeWidgetItemIterator it(list); *it; ++it) {
        QStringList row;
        for (int c = 0; c < n; ++c) row << (*it)->text(c);
        rows << row;
    }
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // spreadsheetFileName may change the given name; the changed name is what gets written and
    // reported through writtenFile.
    const QString target = spreadsheetFileName(fileName);
    QString why;
    if (!writeWorksheet(target, signedListSheet(headers, rows, program), SheetNumbers::AnyNumber, &why))
        return report(why, error);
    if (writtenFile) *writtenFile = target;
    return true;
}

bool readSpreadsheet(QTreeWidget* list, const QString& fileName, QProgressBar* progress, int counterStart, QString* error)
{
    if (!list) return report(QStringLiteral("Keine Liste zum Einlesen."), error);
    SheetRows rows;
    QString why;
    if (!readWorksheet(fileName, rows, &why)) return report(why, error);

    if (progress) progress->setMaximum(int(rows.size()));
    int counter = counterStart;
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList& cells = rows.at(r);
        auto* item = new QTreeWidgetItem(list);
        // Sheet cell c-1 goes to list column c, so column 0 (the caption) stays empty. For
        // example, a row of three cells fills columns 1 to 3, and a narrower list grows to four
        // columns.
        for (int c = 1; c <= cells.size(); ++c) {
            if (list->columnCount() < c + 1) {
                list->setColumnCount(c + 1);
                list->headerItem()->setText(c, QString());
            }
            item->setText(c, cells.at(c - 1));
            // The counter counts cells, not rows. With counterStart 0 the first update comes after
            // 100 cells and then every 100 after that. The bar shows the row reached, and
            // processEvents keeps the window responsive during long imports.
            if (++counter > 99) {
                if (progress) progress->setValue(r + 1);
                QCoreApplication::processEvents();
                counter = 0;
            }
        }
    }
    // Clears the bar once every row has been added.
    if (progress) progress->reset();
    return true;
}
