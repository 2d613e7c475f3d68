#include "reports/ui/ReportOutput.h"

#include "core/Paths.h"
#include "core/Startup.h"
#include "widgets/MessageBoxes.h"
#include "reports/ReportFiles.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>
#include <QUrl>

namespace {
class DialogOutput final : public IReportOutput {
public:
    bool print(QTextDocument& document, QWidget* parent) override
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageSize(QPageSize(QPageSize::A4));
        QPrintDialog dialog(&printer, parent);
        dialog.setWindowTitle(QStringLiteral("Drucken"));
        if (dialog.exec() != QDialog::Accepted) return false;
        document.print(&printer);
        return true;
    }
    QString saveFileName(QWidget* parent, const QString& caption, const QString& proposed,
                         const QString& filter) override
    {
        return QFileDialog::getSaveFileName(parent, caption, proposed, filter, nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    }
    int runDialog(QDialog& dialog) override
    {
        if (isHeadless()) return QDialog::Rejected;
        centerOverMain(&dialog);
        return dialog.exec();
    }
};

IReportOutput* g_output = nullptr;
}  // namespace

IReportOutput& reportOutput()
{
    static DialogOutput dialogs;
    return g_output ? *g_output : dialogs;
}

void setReportOutput(IReportOutput* output) { g_output = output; }

QString chooseSaveTarget(QWidget* parent, const QString& caption, const QString& proposed, const QString& extension,
                         const QString& filter)
{
    const QString start = QFileInfo(proposed).isAbsolute() ? proposed : programDir() + proposed;
    const QString chosen = reportOutput().saveFileName(parent, caption, start, filter);
    if (chosen.isEmpty()) return QString();
    const QString target = withExtension(chosen, extension);
    if (QFileInfo::exists(target) && !askYesNo(overwriteQuestion(target))) return QString();
    return target;
}

bool writePdf(const QString& html, const QUrl& base, const QString& pdfFile, QString* error)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfFile);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    printer.setCreator(QStringLiteral("Kalvera Vital"));
    QTextDocument document;
    document.setBaseUrl(base);
    document.setHtml(html);
    document.print(&printer);
    if (printer.printerState() == QPrinter::Error || !QFileInfo(pdfFile).isFile()) {
        if (error) *error = QStringLiteral("Die PDF-Datei \"%1\" konnte nicht geschrieben werden.").arg(pdfFile);
        return false;
    }
    return true;
}
