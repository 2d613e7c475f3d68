#include "reports/ui/ReportPreview.h"

#include "core/Paths.h"
#include "widgets/MessageBoxes.h"
#include "db/Platform.h"
#include "reports/ReportFiles.h"
#include "reports/ui/ReportOutput.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

QString emptyPreviewMessage() { return QStringLiteral("Die Druckvorschau ist leer."); }

ReportPreview::ReportPreview(const QString& browserName, QWidget* parent) : QWidget(parent)
{
    setObjectName(browserName + QStringLiteral("_preview"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    browser = new QTextBrowser(this);
    browser->setObjectName(browserName);
    browser->setOpenLinks(false);
    browser->setContextMenuPolicy(Qt::NoContextMenu);
    layout->addWidget(browser, 1);
    buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    pdfButton = new QPushButton(QStringLiteral("Als PDF speichern"), this);
    pdfButton->setObjectName(browserName + QStringLiteral("_pdf"));
    printButton = new QPushButton(QStringLiteral("Drucken"), this);
    printButton->setObjectName(browserName + QStringLiteral("_drucken"));
    buttonRow->addWidget(pdfButton);
    buttonRow->addWidget(printButton);
    layout->addLayout(buttonRow);
    connect(printButton, &QPushButton::clicked, this, &ReportPreview::printReport);
    connect(pdfButton, &QPushButton::clicked, this, &ReportPreview::saveAsPdf);
}

QString ReportPreview::showReport(const QString& html, const QString& fileName)
{
    QString error;
    const QString name = fileName.isEmpty() ? previewFileName(appClock().now()) : fileName;
    const QString file = writeReportPage(tempDir(), name, html, &error);
    if (file.isEmpty()) {
        showError(error);
        return QString();
    }
    m_file = file;
    m_html = html;
    // The same file name again (two previews within a second) loads anew, and pictures
    // written again under their old names are read again.
    const QUrl url = QUrl::fromLocalFile(file);
    browser->clear();
    if (browser->source() == url)
        browser->reload();
    else
        browser->setSource(url, QTextDocument::HtmlResource);
    return file;
}

bool ReportPreview::printReport()
{
    if (m_file.isEmpty() || browser->document()->isEmpty()) {
        showError(emptyPreviewMessage());
        return false;
    }
    return reportOutput().print(*browser->document(), window());
}

bool ReportPreview::saveAsPdf()
{
    if (m_file.isEmpty()) {
        showError(emptyPreviewMessage());
        return false;
    }
    const QString target = chooseSaveTarget(window(), QStringLiteral("Als PDF speichern"), proposedPdfName(m_file),
                                            QStringLiteral(".pdf"), QStringLiteral("PDF-Dokumente (*.pdf)"));
    if (target.isEmpty()) return false;
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = writePdf(m_html, QUrl::fromLocalFile(m_file), target, &error);
    QApplication::restoreOverrideCursor();
    if (!ok) showError(error);
    return ok;
}
