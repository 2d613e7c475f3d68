#pragma once
// A report preview: the browser showing a report page written to the temporary folder,
// with "Drucken" and "Als PDF speichern" below it. The day and plan pages' "Druck-Vorschau"
// and the preview dialog Tdruck_vorschau are made of it.
#include <QWidget>

class QHBoxLayout;
class QPushButton;
class QTextBrowser;

class ReportPreview : public QWidget {
    Q_OBJECT
public:
    // browserName: object name of the browser ("eplanweb" on the plan page).
    explicit ReportPreview(const QString& browserName, QWidget* parent = nullptr);

    // Writes the page into TempDir under fileName (empty: prn_<date>_<time>.htm) and shows
    // it. Returns the file, or the empty text after showing the error.
    QString showReport(const QString& html, const QString& fileName = QString());
    // The file shown (empty before the first report).
    QString currentFile() const { return m_file; }
    QString currentHtml() const { return m_html; }
    bool isEmpty() const { return m_file.isEmpty(); }

    QTextBrowser* browser = nullptr;
    QPushButton* printButton = nullptr;  // "Drucken"
    QPushButton* pdfButton = nullptr;    // "Als PDF speichern"
    QHBoxLayout* buttonRow = nullptr;    // pages add their own buttons here

public Q_SLOTS:
    // Prints the shown page through the print dialog; "Die Druckvorschau ist leer." when
    // nothing is shown. False when nothing was printed.
    bool printReport();
    // Saves the shown page as PDF under a chosen name. False when nothing was saved.
    bool saveAsPdf();

private:
    QString m_file;
    QString m_html;
};

// The message of an empty preview.
QString emptyPreviewMessage();  // "Die Druckvorschau ist leer."
