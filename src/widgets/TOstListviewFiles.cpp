/*
 * Writes and reads the list view's content in four forms: a caption file with one header per line,
 * an HTML table with row icons saved as bitmaps beside it, a worksheet built by sheetRows and
 * passed to the spreadsheet writer, and a JSON record of columns, rows, ids, check states and
 * images. Every file written here goes through writeFileAtomically, whose QSaveFile replaces an
 * existing file only when all bytes have been written. Write and read failures are reported
 * through messages() and return false. Opening a saved worksheet goes through documentOpener,
 * which gives the desktop opener unless setDocumentOpener has installed another.
 */
#include "widgets/TOstListview.h"

#include "core/Spreadsheet.h"
#include "db/DatabaseFiles.h"
#include "db/Platform.h"
#include "db/Values.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProgressBar>
#include <QSaveFile>
#include <QSet>
#include <QUrl>

#include <algorithm>

// What the list views write and read: column captions, HTML tables, spreadsheets and the
// whole content of a list, and the opener of written documents.

namespace {

class DesktopOpener final : public IDocumentOpener {
public:
    // openUrl starts the desktop's handler for the file's type and returns false when none starts.
    bool open(const QString& fileName) override { return QDesktopServices::openUrl(QUrl::fromLocalFile(fileName)); }
};

// This is a raw pointer, not owned, so an installed opener must outlive its use; null selects the
// desktop opener.
IDocumentOpener* g_opener = nullptr;

QString replaceExtension(const QString& fileName, const QString& extension)
{
    const QFileInfo fi(fileName);
    const QString name = fi.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString base = dot > 0 ? name.left(dot) : name;
    // Examples: "/x/liste.xls" gives "/x/liste.col", "daten" gives "daten.col", ".hidden" (dot at
    // 0) gives ".hidden.col", and "a.b.c" gives "a.b.col". The directory part is kept as written.
    return fileName.left(fileName.size() - name.size()) + base + extension;
}

// The lists hold customer data: what they write is readable by its owner only.
bool writeFileAtomically(const QString& fileName, const QByteArray& bytes, QString* error)
{
    QSaveFile f(fileName);
    // The permissions are set before any byte is written. A failure at any step leaves an existing
    // file untouched, because QSaveFile only renames its temporary file in commit.
    if (!f.open(QIODevice::WriteOnly) || !f.setPermissions(ownerOnlyPermissions()) || f.write(bytes) != bytes.size() ||
        !f.commit()) {
        if (error)
            *error = QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden: %2").arg(fileName, f.errorString());
        return false;
    }
    // After the commit the final path is passed to restrictToOwner.
    restrictToOwner(fileName);
    return true;
}

}  // namespace

IDocumentOpener& documentOpener()
{
    // The desktop opener is created on first use.
    static DesktopOpener desktop;
    return g_opener ? *g_opener : desktop;
}

void setDocumentOpener(IDocumentOpener* opener) { g_opener = opener; }

// --- column captions file ---------------------------------------------------------------

bool TOstListview::saveColCaptions(const QString& fileName) const
{
    QByteArray bytes;
    // Each caption is written as UTF-8 and ended by '\n', so the file ends with a line break.
    for (const QString& h : headers()) bytes += h.toUtf8() + '\n';
    QString error;
    if (!writeFileAtomically(replaceExtension(fileName, QStringLiteral(".col")), bytes, &error)) {
        messages().error(error);
        return false;
    }
    return true;
}

void TOstListview::loadColCaptions(const QString& fileName)
{
    QFile f(replaceExtension(fileName, QStringLiteral(".col")));
    if (!f.open(QIODevice::ReadOnly)) return;
    QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    // The final line break leaves an empty last entry, which is dropped here; the '\r' removal
    // below makes CRLF files read the same.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();  // after the last line break
    // Only existing columns are renamed: extra lines are ignored, and missing lines leave the
    // headers as they are.
    for (int i = 0; i < columnCount() && i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(u'\r')) line.chop(1);
        headerItem()->setText(i, line);
    }
}

// --- HTML -------------------------------------------------------------------------------

QString TOstListview::getAsHTML(const QString& fileName, int firstColumn, bool header, int columnCount) const
{
    const int f = std::max(0, firstColumn);
    // Column numbers are view columns: the caption is column 0 and sub-item j is column j + 1.
    // Example: firstColumn 2 with columnCount 4 gives header cells 2 and 3, no caption, and j =
    // 1..2, which are columns 2 and 3.
    const int n = columnCount < 0 ? this->columnCount() : columnCount;
    QStringList lines;
    lines << QStringLiteral(R"(<table border="1" cellspacing="1" style="border-collapse: collapse" width="99%">)");
    if (header) {
        lines << QStringLiteral(R"(<tr class="header">)");
        for (int i = f; i < n && i < this->columnCount(); ++i)
            lines << QStringLiteral("<td>") + headerItem()->text(i).toHtmlEscaped() + QStringLiteral("</td>");
        lines << QStringLiteral("</tr>");
    }
    // Each image index is saved once per call. For "bericht.htm", index 3 becomes
    // "bericht_img3.bmp" in the same directory; an empty fileName writes no images.
    QSet<int> savedImages;
    const QFileInfo target(fileName);
    for (int r = 0; r < count(); ++r) {
        const QTreeWidgetItem* it = topLevelItem(r);
        lines << QStringLiteral("<tr>");
        if (f == 0) {
            QString img;
            const QVariant imageIndex = it->data(0, ListRole::ImageIndex);
            if (!m_smallImages.isEmpty() && imageIndex.isValid() && !fileName.isEmpty()) {
                const int k = imageIndex.toInt();
                if (k >= 0 && k < m_smallImages.size()) {
                    const QString picture =
                        target.absolutePath() + u'/' + target.completeBaseName() + QStringLiteral("_img%1.bmp").arg(k);
                    if (!savedImages.contains(k)) {
                        // A 16×16 pixmap is written as BMP, replacing a file of that name.
                        m_smallImages.at(k).pixmap(16, 16).save(picture, "BMP");
                        savedImages.insert(k);
                    }
                    // The src is a file URL, escaped so it fits inside the attribute quotes.
                    img = QStringLiteral("<img src=\"") + QUrl::fromLocalFile(picture).toString().toHtmlEscaped() +
                          QStringLiteral("\" border=\"0\">");
                }
            }
            lines << QStringLiteral("<td>") + img + it->text(0).toHtmlEscaped() + QStringLiteral("</td>");
        }
        // Sub-item j sits in column j + 1.
        for (int j = std::max(f - 1, 0); j <= n - 2 && j + 1 < it->columnCount(); ++j)
            lines << QStringLiteral("<td>") + it->text(j + 1).toHtmlEscaped() + QStringLiteral("</td>");
        lines << QStringLiteral("</tr>");
    }
    lines << QStringLiteral("</table>");
    return lines.join(u'\n');
}

bool TOstListview::saveToHTML(const QString& fileName, int firstColumn, int columnCount) const
{
    // The target is computed once, so the images are named after the .htm file actually written.
    const QString target = replaceExtension(fileName, QStringLiteral(".htm"));
    QString error;
    if (!writeFileAtomically(target, getAsHTML(target, firstColumn, true, columnCount).toUtf8(), &error)) {
        messages().error(error);
        return false;
    }
    return true;
}

// --- spreadsheets -----------------------------------------------------------------------

QList<QStringList> TOstListview::sheetRows() const
{
    // Example with headers [Name, Menge] and one row: [Name, Menge, ""], then the row's 2 texts,
    // then ["", "", ""]. Data rows hold columnCount texts; the first and last rows hold one more.
    const int n = columnCount();
    QList<QStringList> rows;
    rows.reserve(count() + 2);
    QStringList head = headers();
    head << QString();  // the appended empty column
    rows << head;
    for (int r = 0; r < count(); ++r) {
        const QTreeWidgetItem* it = topLevelItem(r);
        QStringList cells;
        cells.reserve(n);
        for (int c = 0; c < n; ++c) cells << it->text(c);
        rows << cells;
    }
    // The appended empty row: a caption and one sub-item for every column.
    QStringList last;
    for (int c = 0; c <= n; ++c) last << QString();
    rows << last;
    return rows;
}

bool TOstListview::SaveToXLS(const QString& fileName)
{
    QString error;
    // WholeNumbers is passed to the writer, which decides the cell types.
    if (!writeWorksheet(fileName, sheetRows(), SheetNumbers::WholeNumbers, &error)) {
        messages().error(error);
        return false;
    }
    return true;
}

bool TOstListview::SaveToXLSandExec(const QString& fileName)
{
    if (!SaveToXLS(fileName)) return false;
    // An absolute path gives a complete file URL. Failing to open still returns false, though the
    // file has been saved.
    if (!documentOpener().open(QFileInfo(fileName).absoluteFilePath())) {
        messages().error(QStringLiteral("Die Datei „%1“ wurde gespeichert, konnte aber nicht geöffnet werden. "
                                        "Ist ein Tabellenprogramm installiert?")
                             .arg(fileName));
        return false;
    }
    return true;
}

bool TOstListview::LoadXLS(const QString& fileName, QProgressBar* progress)
{
    SheetRows rows;
    QString error;
    // Rows are appended; existing rows and columns stay.
    if (!readWorksheet(fileName, rows, &error)) {
        messages().error(error);
        return false;
    }
    if (progress) progress->setMaximum(int(rows.size()));
    int cells = 0;
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList& sheetRow = rows.at(r);
        while (columnCount() < sheetRow.size() + 1) addColumn(QString());
        QStringList texts;
        texts.reserve(sheetRow.size() + 1);
        texts << QString();
        for (const QString& cell : sheetRow) {
            texts << cell.trimmed();
            // The counter runs across rows. Every 100 cells the bar shows the current row and
            // pending events are processed without user input, so the window repaints while no
            // clicks or keys arrive during loading.
            if (++cells > 99) {
                cells = 0;
                if (progress) progress->setValue(r + 1);
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            }
        }
        auto* it = new QTreeWidgetItem(texts);
        // The box is set before insertion, so onRowsInserted leaves it.
        if (m_checkboxes) it->setCheckState(0, Qt::Unchecked);
        addTopLevelItem(it);
    }
    if (progress) progress->reset();
    refreshCountLabel();
    return true;
}

// --- whole content ----------------------------------------------------------------------

bool TOstListview::save() { return SaveListViewToFile(m_fileName); }
// Both use the Filename property. An empty name is reported by SaveListViewToFile, and the load
// fails to open it.
bool TOstListview::load() { return LoadListViewToFile(m_fileName); }

bool TOstListview::SaveListViewToFile(const QString& fileName) const
{
    if (fileName.isEmpty()) {
        messages().error(QStringLiteral("Für die Liste ist kein Dateiname angegeben."));
        return false;
    }
    // The JSON holds a format tag, the columns with header and width, and one object per row whose
    // optional keys appear only when the data is set.
    QJsonArray columns;
    for (int i = 0; i < columnCount(); ++i)
        columns.append(QJsonObject{{QStringLiteral("header"), headerItem()->text(i)},
                                   {QStringLiteral("width"), columnWidth(i)}});
    QJsonArray rows;
    for (int r = 0; r < count(); ++r) {
        const QTreeWidgetItem* it = topLevelItem(r);
        QJsonArray cells;
        // The larger of the view's and the item's column count is used, so texts beyond the last
        // header are kept.
        for (int c = 0; c < std::max(columnCount(), it->columnCount()); ++c) cells.append(it->text(c));
        QJsonObject row{{QStringLiteral("cells"), cells}};
        if (it->data(0, ListRole::Id).isValid()) row.insert(QStringLiteral("id"), it->data(0, ListRole::Id).toString());
        if (it->data(0, ListRole::Id2).isValid()) row.insert(QStringLiteral("id2"), it->data(0, ListRole::Id2).toString());
        // The state is stored as the Qt::CheckState number.
        if (it->data(0, Qt::CheckStateRole).isValid()) row.insert(QStringLiteral("check"), int(it->checkState(0)));
        if (it->data(0, ListRole::ImageIndex).isValid())
            row.insert(QStringLiteral("image"), it->data(0, ListRole::ImageIndex).toInt());
        rows.append(row);
    }
    // The format tag is what LoadListViewToFile checks before it accepts a file.
    const QJsonObject doc{{QStringLiteral("format"), QStringLiteral("kalvera-list-1")},
                          {QStringLiteral("columns"), columns},
                          {QStringLiteral("rows"), rows}};
    QString error;
    if (!writeFileAtomically(fileName, QJsonDocument(doc).toJson(QJsonDocument::Compact), &error)) {
        messages().error(error);
        return false;
    }
    return true;
}

bool TOstListview::LoadListViewToFile(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        messages().error(QStringLiteral("Die Datei „%1“ kann nicht gelesen werden.").arg(fileName));
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &parseError);
    const QJsonObject o = doc.object();
    // A parse error or a wrong or missing format tag is rejected before anything is cleared, so
    // the list keeps its content.
    if (parseError.error != QJsonParseError::NoError || o.value(QStringLiteral("format")).toString() != u"kalvera-list-1") {
        messages().error(QStringLiteral("Die Datei „%1“ enthält keine gespeicherte Liste.").arg(fileName));
        return false;
    }
    // Existing columns and rows are replaced, not merged.
    delAllColumns();
    const QJsonArray columns = o.value(QStringLiteral("columns")).toArray();
    for (const QJsonValue& c : columns) addColumn(c.toObject().value(QStringLiteral("header")).toString());
    QList<QTreeWidgetItem*> items;
    for (const QJsonValue& v : o.value(QStringLiteral("rows")).toArray()) {
        const QJsonObject row = v.toObject();
        QStringList texts;
        for (const QJsonValue& c : row.value(QStringLiteral("cells")).toArray()) texts << c.toString();
        auto* it = new QTreeWidgetItem(texts);
        if (row.contains(QStringLiteral("id"))) it->setData(0, ListRole::Id, row.value(QStringLiteral("id")).toString());
        if (row.contains(QStringLiteral("id2"))) it->setData(0, ListRole::Id2, row.value(QStringLiteral("id2")).toString());
        // A stored state wins; otherwise the Checkboxes setting decides whether the row gets an
        // unchecked box.
        if (row.contains(QStringLiteral("check")))
            it->setCheckState(0, Qt::CheckState(row.value(QStringLiteral("check")).toInt()));
        else if (m_checkboxes)
            it->setCheckState(0, Qt::Unchecked);
        // A missing image reads as -1. An index outside the current small images is ignored, so
        // the images must be set before loading.
        const int image = row.value(QStringLiteral("image")).toInt(-1);
        if (image >= 0 && image < m_smallImages.size()) {
            it->setData(0, ListRole::ImageIndex, image);
            it->setIcon(0, m_smallImages.at(image));
        }
        items << it;
    }
    // All rows are added in one call; onRowsInserted then finds their check states already set.
    addTopLevelItems(items);
    // Widths are applied after the rows are added; a missing or non-positive width keeps the
    // current one.
    for (int i = 0; i < columns.size() && i < columnCount(); ++i) {
        const int w = columns.at(i).toObject().value(QStringLiteral("width")).toInt(-1);
        if (w > 0) setColumnWidth(i, w);
    }
    refreshCountLabel();
    return true;
}
