#pragma once
// The list views all pages are built from: a report-style list (caption in column 0,
// sub-items in columns 1..n) with sorting, counting, check-box helpers, row ids and
// exports to HTML and spreadsheet files, and the same list for rows that carry database ids.
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTreeWidget>

class QAbstractButton;
class QLabel;
class QProgressBar;

// Item data roles used on column 0 of every row.
namespace ListRole {
inline constexpr int Id = Qt::UserRole;          // row id (first text of the row-id record)
inline constexpr int Id2 = Qt::UserRole + 1;     // second text of the row-id record
inline constexpr int ImageIndex = Qt::UserRole + 2;  // index into the view's small images
}  // namespace ListRole

// Opens a written document with the desktop's application for it (spreadsheets, pages).
// Tests install a double so that nothing is started.
class IDocumentOpener {
public:
    virtual ~IDocumentOpener() = default;
    virtual bool open(const QString& fileName) = 0;
};
IDocumentOpener& documentOpener();
void setDocumentOpener(IDocumentOpener* opener);  // nullptr: the desktop's default again

class TOstListview : public QTreeWidget {
    Q_OBJECT
    Q_PROPERTY(QString Filename READ Filename WRITE setFilename)
    Q_PROPERTY(bool Checkboxes READ Checkboxes WRITE setCheckboxes)

public:
    explicit TOstListview(QWidget* parent = nullptr);
    ~TOstListview() override;

    // Properties.
    QString Filename() const { return m_fileName; }
    void setFilename(const QString& fileName) { m_fileName = fileName; }
    QLabel* CountLabel() const;
    void setCountLabel(QLabel* label);
    // Rows get a check box (column 0) when they are added.
    bool Checkboxes() const { return m_checkboxes; }
    void setCheckboxes(bool on);
    // The small image list: a row's image index points into it.
    void setSmallImages(const QList<QIcon>& images) { m_smallImages = images; }
    const QList<QIcon>& smallImages() const { return m_smallImages; }

    // The sort direction shared by all list views (true: ascending); reset to ascending
    // whenever a list view is created.
    static bool sortAscending();
    static void setSortAscending(bool ascending);
    int sortColumn() const { return m_sortColumn; }
    // The column the rows are sorted by (-1: none); a header click on it inverts the direction.
    void setSortColumn(int column) { m_sortColumn = column; }

    // Rows.
    int count() const { return topLevelItemCount(); }
    bool isEmpty() const { return topLevelItemCount() == 0; }
    QTreeWidgetItem* row(int index) const { return topLevelItem(index); }
    // Adds a row (caption, then sub-items) at the end; returns it.
    QTreeWidgetItem* addRow(const QString& caption, const QStringList& subItems = {});
    QString getCaptionOfItemindex(int index) const;
    QString getCaptionOfSubItemindex(int index, int subItem) const;  // "" when absent

    // Columns.
    void fitColumns();       // width fitted to the content
    void fitColumnsTitle();  // width of the header text
    // The column (usually the name) that takes the list's free width: the other columns keep
    // their widths, so that their values stay visible, and this one is narrowed (its texts
    // cut, the whole text as a tool tip) or widened to the list's width. Not below its
    // header's width or 120 pixels; then the list scrolls. -1 (the default): none.
    void setFitColumn(int column);
    int fitColumn() const { return m_fitColumn; }
    void addColumn(const QString& header);
    int getColumnIndex(const QString& header) const;  // trimmed, case ignored; -1 when none
    void delAllColumns();                             // all rows and all columns
    void delColumn(int column);
    void delColumnByName(const QString& header);
    QStringList headers() const;

    // Sorting. sortByColumn is what a header click does: the same column again inverts the
    // shared direction. Cells that are all numbers compare as numbers, others as text
    // ignoring case; empty cells first, then numbers, then texts.
    using QTreeWidget::sortByColumn;
    void sortByColumn(int column);
    // Sorts by the column in the given direction without touching the sort state.
    void sortRows(int column, bool ascending);
    // Integer values of sub-item subItem (negative: the caption), largest first.
    // A cell that is not an integer raises ConversionError; the order is then unchanged.
    void sortByColumnNumeric(int subItem);

    // Row ids.
    QString get_IDSTR(int index) const;
    QString get_IDSTR_From_Selected() const;  // "" when no row is selected
    QString get_IDSTR2(int index) const;
    QString get_IDSTR2_From_Selected() const;
    void setRowIds(int index, const QString& id, const QString& id2 = {});

    // Check boxes.
    void SelectAllRows();
    void DeSelectAllRows();
    int countSelectedRows() const;
    void swapSelection();
    // Ticks all rows, or unticks them when the first is ticked, and captions the button
    // accordingly ("ger": German captions). Nothing on an empty list.
    void swapAll(QAbstractButton* button, const QString& language);
    void deleteCheckedRows();

    // Finding rows.
    int findInCaption(const QString& text) const;  // case ignored; -1 when none
    int existsInListView(const QString& text) const { return findInCaption(text); }
    void delItemWhereCaption(const QString& text);
    int findInSubitems(const QString& text) const;  // -1 when none or text empty
    QString getCaptionWhereSubitem(const QString& text) const;

    double sumCol(int subItem) const;  // empty cells count 0; raises ConversionError
    void setItemImageIndex(int imageIndex);
    void setRowImage(int index, int imageIndex);
    void refreshCountLabel();

    // Column headers as a ".col" file beside the given name.
    bool saveColCaptions(const QString& fileName) const;
    void loadColCaptions(const QString& fileName);

    // HTML table of the columns firstColumn..columnCount-1 (columnCount < 0: all columns);
    // every text escaped. Row images are saved as bitmaps beside fileName.
    QString getAsHTML(const QString& fileName, int firstColumn = 0, bool header = true, int columnCount = -1) const;
    // Writes getAsHTML with the header row to the file name with the extension ".htm".
    bool saveToHTML(const QString& fileName, int firstColumn = 0, int columnCount = -1) const;

    // The worksheet of the list: headers in row 0, the rows below, one extra empty column
    // and one extra empty row; whole numbers as NUMBER cells, everything else as LABEL.
    QList<QStringList> sheetRows() const;
    bool SaveToXLS(const QString& fileName);
    bool SaveToXLSandExec(const QString& fileName);
    // Appends one row per sheet row of the first worksheet, the cells as sub-items
    // (caption empty); columns are added as needed.
    bool LoadXLS(const QString& fileName, QProgressBar* progress = nullptr);

    // Whole content (columns, rows, ids, check states, images) to a file and back.
    bool save();
    bool load();
    bool SaveListViewToFile(const QString& fileName) const;
    bool LoadListViewToFile(const QString& fileName);

    void jumbToBottom();
    void jumbToTop();

signals:
    void OnBeginColumnResize(QObject* sender, int column, int width);
    void OnColumnResize(QObject* sender, int column, int width);
    void OnEndColumnResize(QObject* sender, int column, int width);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void onRowsInserted(const QModelIndex& parent, int first, int last);
    void onSectionResized(int column, int oldSize, int newSize);
    void toggleColumnWidths();
    void setSortIndicatorFor(int column, bool ascending);
    void replaceRows(const QList<QTreeWidgetItem*>& rows);
    void applyFitColumn();

    QString m_fileName;
    QPointer<QLabel> m_countLabel;
    bool m_checkboxes = false;
    QList<QIcon> m_smallImages;
    int m_sortColumn = -1;
    bool m_fitToTitle = false;  // the next right click fits to the header texts when false
    bool m_mouseResizing = false;
    int m_resizeColumn = -1;
    int m_resizeWidth = 0;
    int m_fitColumn = -1;
    bool m_fitting = false;
};

// A list whose rows carry database ids.
class TListviewDB : public TOstListview {
    Q_OBJECT
public:
    explicit TListviewDB(QWidget* parent = nullptr);

    void addDBid(int index, const QString& id);
    QString getDBid(int index) const;
    QString getDBidFromFocusedItem() const;  // "0" when no row has the focus
    void hideColumns();                       // every header emptied
};
