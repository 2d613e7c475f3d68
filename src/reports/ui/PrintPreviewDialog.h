#pragma once
// The print preview dialog (object name Tdruck_vorschau): a report page filling the window,
// with "Schließen", "Als PDF speichern" and "Drucken". The body check and the template
// preview are shown in it.
#include <QDialog>

class QPushButton;
class ReportPreview;

class PrintPreviewDialog : public QDialog {
    Q_OBJECT
public:
    explicit PrintPreviewDialog(QWidget* parent = nullptr);

    ReportPreview* preview = nullptr;
    QPushButton* closeButton = nullptr;  // "Schließen"

    // Writes the page to TempDir under fileName and shows the dialog modally (through
    // reportOutput()). False when the page could not be written.
    static bool showReport(const QString& html, const QString& fileName, QWidget* parent = nullptr);

    // Large enough for an A4 page's width; the placement over the main window keeps it.
    QSize sizeHint() const override { return {820, 680}; }
};
