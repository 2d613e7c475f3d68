#pragma once
// Where reports leave the program: the print dialog and printer, the save dialog for
// pictures, pages and PDF files, and the modal preview dialog. Everything goes through one
// replaceable interface, so that tests print into a record instead of a dialog.
#include <QString>

class QDialog;
class QTextDocument;
class QUrl;
class QWidget;

class IReportOutput {
public:
    virtual ~IReportOutput() = default;
    // Opens the print dialog for the document and prints it; false when cancelled.
    virtual bool print(QTextDocument& document, QWidget* parent) = 0;
    // A save dialog proposing the file; empty when cancelled. It does not ask about an
    // existing file itself (chooseSaveTarget does).
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& proposed,
                                 const QString& filter) = 0;
    // Shows a dialog modally (centred over the main window); its result.
    virtual int runDialog(QDialog& dialog) = 0;
};
IReportOutput& reportOutput();
void setReportOutput(IReportOutput* output);  // nullptr: the dialogs and printers again

// The save dialog of pictures, pages and PDF files: proposes the name (in the program
// folder unless it names a folder), gives the chosen name the extension (".jpg", ".html",
// ".pdf") and asks before an existing file is replaced. Empty: cancelled.
QString chooseSaveTarget(QWidget* parent, const QString& caption, const QString& proposed, const QString& extension,
                         const QString& filter);

// Lays the page out on A4 and writes it as PDF (QPrinter::PdfFormat). Pictures with
// relative links are found against base. False with a German error text.
bool writePdf(const QString& html, const QUrl& base, const QString& pdfFile, QString* error);
