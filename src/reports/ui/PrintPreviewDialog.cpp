#include "reports/ui/PrintPreviewDialog.h"

#include "reports/ui/ReportOutput.h"
#include "reports/ui/ReportPreview.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

PrintPreviewDialog::PrintPreviewDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tdruck_vorschau"));
    setWindowTitle(QStringLiteral("Druckvorschau"));
    setMinimumSize(760, 560);
    resize(sizeHint());
    auto* layout = new QVBoxLayout(this);
    preview = new ReportPreview(QStringLiteral("WebBrowser1"), this);
    layout->addWidget(preview, 1);
    closeButton = new QPushButton(QStringLiteral("Schließen"), this);
    closeButton->setObjectName(QStringLiteral("Button_schliessen"));
    preview->buttonRow->insertWidget(0, closeButton);
    preview->buttonRow->insertStretch(1);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
}

bool PrintPreviewDialog::showReport(const QString& html, const QString& fileName, QWidget* parent)
{
    PrintPreviewDialog dialog(parent);
    if (dialog.preview->showReport(html, fileName).isEmpty()) return false;
    reportOutput().runDialog(dialog);
    return true;
}
