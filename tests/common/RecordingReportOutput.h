#pragma once
// A report output for page tests: prints into a record instead of opening the print dialog,
// so that a page's "Drucken" can be followed into the preview without a modal box.
#include "reports/ui/ReportOutput.h"

#include <QDialog>
#include <QStringList>
#include <QTextDocument>

class RecordingReportOutput final : public IReportOutput {
public:
    RecordingReportOutput() { setReportOutput(this); }
    ~RecordingReportOutput() override { setReportOutput(nullptr); }
    bool print(QTextDocument& document, QWidget*) override
    {
        printed << document.toPlainText();
        return true;
    }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return QString(); }
    int runDialog(QDialog&) override { return QDialog::Rejected; }
    QStringList printed;
};
