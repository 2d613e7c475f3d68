/*
 * Builds a dialog that shows one grouped overview in three tabs: boxes of values, a flat table and
 * an HTML summary page. The constructor lays out the widgets and calls rebuild, which asks
 * buildGroupedOverview for m_overview and refills the basis box, the category boxes and the table
 * from it. The zero button and the per-100 g box change m_request and then rebuild again. Opening
 * the summary tab runs buildSummary, which writes pictures and an HTML file into the temporary
 * folder and keeps the HTML in m_summaryHtml. Saving and printing reuse that HTML and build it
 * first when it is still empty.
 */
#include "food/ui/GroupedOverviewDialog.h"

#include "core/Paths.h"
#include "core/Settings.h"
#include "db/Database.h"
#include "db/Platform.h"
#include "food/Nutrients.h"
#include "food/ui/TNutDef.h"
#include "reports/ChartImages.h"
#include "reports/ReportData.h"
#include "reports/ReportFiles.h"
#include "reports/ui/ReportOutput.h"
#include "widgets/TOstListview.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {
// The button text names the action a click will take: while zeros are hidden the button offers to
// show them, and the other way round.
const QString kShowZeros = QStringLiteral("0 Werte einblenden");
const QString kHideZeros = QStringLiteral("0 Werte ausblenden");
// Boxes per grid row. The basis box takes cell 0, so category c lands in cell c + 1.
constexpr int kColumns = 3;

// The background for the stacked gauge and chart picture is read from the panel colour setting
// each time the summary is built.
QColor savedBackground() { return QColor(appSettings().colorpanel); }
}  // namespace

GroupedOverviewDialog::GroupedOverviewDialog(const GroupedOverviewRequest& request, const GroupedOverviewContext& context,
                                             QWidget* parent)
    : QDialog(parent), m_request(request), m_context(context)
{
    setObjectName(QStringLiteral("TForm30"));
    setWindowTitle(QStringLiteral("Gruppierte Übersicht"));
    resize(900, 640);
    auto* layout = new QVBoxLayout(this);

    auto* head = new QHBoxLayout;
    Label_titel = new QLabel(this);
    Label_titel->setObjectName(QStringLiteral("Label_titel"));
    Label_titel->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 11pt;"));
    Label_titel->setProperty("keepFormStyle", true);
    Label_titel->setTextFormat(Qt::PlainText);
    head->addWidget(Label_titel, 1);
    CheckBox1 = new QCheckBox(QStringLiteral("auf 100g umrechnen"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(m_request.per100g);
    // Only a food that is a dish can be converted to 100 g, so day and plan overviews never show
    // the box.
    CheckBox1->setVisible(m_request.mode == OverviewMode::Food && m_request.dish);
    CheckBox1->setToolTip(QStringLiteral("Angehakt: Werte je 100 g des Gerichts; sonst für das ganze Rezept"));
    head->addWidget(CheckBox1);
    nullWerte = new QPushButton(m_request.hideZeros ? kShowZeros : kHideZeros, this);
    nullWerte->setObjectName(QStringLiteral("nullWerte"));
    head->addWidget(nullWerte);
    layout->addLayout(head);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1, 1);

    // "Übersicht": the boxes, three in a row, scrolled when they do not fit.
    auto* scroll = new QScrollArea(PageControl1);
    scroll->setWidgetResizable(true);
    auto* boxesPage = new QWidget(scroll);
    m_grid = new QGridLayout(boxesPage);
    m_grid->setSpacing(8);
    basis = new TNutDef(boxesPage);
    basis->setObjectName(QStringLiteral("basis"));
    basis->setCaptionHeader(QStringLiteral("Basis Werte"));
    m_grid->addWidget(basis, 0, 0, Qt::AlignTop);
    for (int c = 0; c < nutrients().NutrientCategories.size(); ++c) {
        auto* box = new TNutDef(boxesPage);
        box->setObjectName(QStringLiteral("kategorie_%1").arg(c));
        box->HeaderColorBackgr = QColor(135, 144, 150);
        const int cell = c + 1;
        // With kColumns 3, category 0 goes to row 0, column 1, category 1 to row 0, column 2, and
        // category 2 to row 1, column 0.
        m_grid->addWidget(box, cell / kColumns, cell % kColumns, Qt::AlignTop);
        boxes << box;
    }
    for (int col = 0; col < kColumns; ++col) m_grid->setColumnStretch(col, 1);
    // An extra stretching row below the last one keeps the boxes packed at the top when the page
    // is taller than they need.
    m_grid->setRowStretch(m_grid->rowCount(), 1);
    scroll->setWidget(boxesPage);
    PageControl1->addTab(scroll, QStringLiteral("Übersicht"));

    // "Tabelle".
    werte = new TOstListview(PageControl1);
    werte->setObjectName(QStringLiteral("werte"));
    werte->setHeaderLabels({QStringLiteral("Nährstoff"), QStringLiteral("Wert")});
    PageControl1->addTab(werte, QStringLiteral("Tabelle"));

    // "Zusammenfassung".
    auto* summary = new QWidget(PageControl1);
    auto* summaryBox = new QVBoxLayout(summary);
    auto* summaryButtons = new QHBoxLayout;
    summaryButtons->addWidget(new QLabel(QStringLiteral("Breite:"), summary));
    Edit_breite = new QSpinBox(summary);
    Edit_breite->setObjectName(QStringLiteral("Edit_breite"));
    Edit_breite->setRange(300, 3000);
    Edit_breite->setValue(792);
    summaryButtons->addWidget(Edit_breite);
    Aktualisieren = new QPushButton(QStringLiteral("Aktualisieren"), summary);
    Aktualisieren->setObjectName(QStringLiteral("Aktualisieren"));
    SpeichernBMP = new QPushButton(QStringLiteral("Speichern BMP"), summary);
    SpeichernBMP->setObjectName(QStringLiteral("SpeichernBMP"));
    SpeichernJPG = new QPushButton(QStringLiteral("Speichern JPG"), summary);
    SpeichernJPG->setObjectName(QStringLiteral("SpeichernJPG"));
    Drucken = new QPushButton(QStringLiteral("Drucken"), summary);
    Drucken->setObjectName(QStringLiteral("Drucken"));
    for (QPushButton* b : {Aktualisieren, SpeichernBMP, SpeichernJPG, Drucken}) summaryButtons->addWidget(b);
    summaryButtons->addStretch();
    summaryBox->addLayout(summaryButtons);
    WebBrowser1 = new QTextBrowser(summary);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setOpenLinks(false);
    // The page is looked at, not edited, selected or right-clicked.
    WebBrowser1->setContextMenuPolicy(Qt::NoContextMenu);
    WebBrowser1->setTextInteractionFlags(Qt::NoTextInteraction);
    // The browser width follows the spin box only through AktualisierenClick; changing the value
    // alone does not resize it.
    WebBrowser1->setFixedWidth(Edit_breite->value());
    summaryBox->addWidget(WebBrowser1, 1, Qt::AlignLeft);
    PageControl1->addTab(summary, QStringLiteral("Zusammenfassung"));

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    Schliessen = new QPushButton(QStringLiteral("Schließen"), this);
    Schliessen->setObjectName(QStringLiteral("Schliessen"));
    bottom->addWidget(Schliessen);
    layout->addLayout(bottom);

    connect(nullWerte, &QPushButton::clicked, this, &GroupedOverviewDialog::nullWerteClick);
    // The box is connected to clicked, which fires only on user action, so the setChecked above
    // does not start a second rebuild.
    connect(CheckBox1, &QCheckBox::clicked, this, &GroupedOverviewDialog::CheckBox1Click);
    connect(Aktualisieren, &QPushButton::clicked, this, &GroupedOverviewDialog::AktualisierenClick);
    connect(SpeichernBMP, &QPushButton::clicked, this, &GroupedOverviewDialog::SpeichernBMPClick);
    connect(SpeichernJPG, &QPushButton::clicked, this, &GroupedOverviewDialog::SpeichernJPGClick);
    connect(Drucken, &QPushButton::clicked, this, &GroupedOverviewDialog::DruckenClick);
    connect(Schliessen, &QPushButton::clicked, this, &QDialog::accept);
    // The summary is written anew each time its tab becomes current, so it reflects the latest
    // rebuild.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this, summary](int index) {
        if (PageControl1->widget(index) == summary) buildSummary();
    });

    rebuild();
}

// Disables every push button of the dialog and the dish box while work runs, and shows the wait
// cursor. Calls must come in true/false pairs, because QApplication stacks override cursors.
void GroupedOverviewDialog::setBusyState(bool busy)
{
    for (QPushButton* b : findChildren<QPushButton*>()) b->setEnabled(!busy);
    CheckBox1->setEnabled(!busy);
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void GroupedOverviewDialog::rebuild()
{
    setBusyState(true);
    // If building throws, the busy state is undone before rethrowing, so buttons and cursor are
    // not left locked; the widgets keep their previous contents.
    try {
        m_overview = buildGroupedOverview(mainDatabase(), m_request, nutrients());
    } catch (...) {
        setBusyState(false);
        throw;
    }
    // The table is cleared once here and then filled with the basis rows and then each category
    // through loadCats, so its rows follow the box order.
    werte->clear();
    Label_titel->setText(m_overview.titleLine);
    basis->setCaptionInfo(m_overview.basisInfo());
    for (const OverviewValue& v : m_overview.basis) werte->addRow(v.name, {v.valueText() + QLatin1Char(' ') + v.unit});
    for (int c = 0; c < boxes.size(); ++c) loadCats(c, boxes.at(c));
    werte->fitColumns();
    werte->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    setBusyState(false);
}

void GroupedOverviewDialog::loadCats(int category, TNutDef* box)
{
    // value() yields a default OverviewBox when the overview holds fewer boxes than the dialog
    // created, so the index never goes out of range.
    const OverviewBox b = m_overview.boxes.value(category);
    box->setCaptionHeader(b.header);
    box->setCaptionInfo(b.captionInfo());
    // Besides setting the box captions, the category's values are appended to the shared table.
    for (const OverviewValue& v : b.values) werte->addRow(v.name, {v.valueText() + QLatin1Char(' ') + v.unit});
}

void GroupedOverviewDialog::nullWerteClick()
{
    m_request.hideZeros = !m_request.hideZeros;
    nullWerte->setText(m_request.hideZeros ? kShowZeros : kHideZeros);
    rebuild();
}

void GroupedOverviewDialog::CheckBox1Click()
{
    m_request.per100g = CheckBox1->isChecked();
    rebuild();
}

QString GroupedOverviewDialog::summaryHtml() const { return m_summaryHtml; }

bool GroupedOverviewDialog::buildSummary()
{
    setBusyState(true);
    const QString folder = tempDir();
    GroupedSummaryPage page;
    QString error;
    bool ok = true;
    // The pictures callback is optional. When the stacked result is null, no file is written and
    // page.stackedPicture stays empty.
    const QImage stacked = stackedPictures(m_context.pictures ? m_context.pictures() : QList<QImage>{}, savedBackground());
    if (!stacked.isNull()) {
        page.stackedPicture = folder + QStringLiteral("gu_grafik.bmp");
        ok = stacked.save(page.stackedPicture, "BMP");
    }
    page.basisPicture = folder + QStringLiteral("gu_basis.bmp");
    // The && skips writing the basis picture once the stacked picture has already failed.
    ok = ok && basis->savetoBMP(page.basisPicture);
    if (!ok) error = QStringLiteral("Die Bilder der Übersicht konnten nicht in \"%1\" gespeichert werden.").arg(folder);
    page.entries = m_context.entries;
    // The page is generated only after both pictures are on disk, since it is given their paths.
    if (ok) {
        m_summaryHtml = groupedSummaryHtml(page, currentReportFrame());
        m_summaryFile = writeReportPage(folder, QStringLiteral("gu_zusammenfassung.htm"), m_summaryHtml, &error);
        // writeReportPage reports failure by returning an empty file name, with the reason in
        // error.
        ok = !m_summaryFile.isEmpty();
    }
    if (ok) {
        WebBrowser1->clear();
        // The previous page is dropped before the new file is loaded and reloaded.
        WebBrowser1->document()->clear();
        WebBrowser1->setSource(QUrl::fromLocalFile(m_summaryFile), QTextDocument::HtmlResource);
        WebBrowser1->reload();
        AktualisierenClick();
    }
    setBusyState(false);
    // The error is shown only after the busy state ends, so the message does not appear under the
    // wait cursor.
    if (!ok) messages().error(error);
    return ok;
}

void GroupedOverviewDialog::AktualisierenClick() { WebBrowser1->setFixedWidth(Edit_breite->value()); }

// The stored HTML is laid out at the spin box width, with the summary file as base URL so relative
// picture paths resolve. It is then painted onto a white image as tall as the text plus 30 pixels:
// a width of 792 and a document height of 1000.4 give 792 × 1031.
QImage GroupedOverviewDialog::summaryPicture() const
{
    QTextDocument document;
    document.setBaseUrl(QUrl::fromLocalFile(m_summaryFile));
    document.setHtml(m_summaryHtml);
    document.setTextWidth(Edit_breite->value());
    const QSize size(Edit_breite->value(), int(std::ceil(document.size().height())) + 30);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    document.drawContents(&painter, QRectF(QPointF(0, 0), size));
    return image;
}

bool GroupedOverviewDialog::savePicture(const QString& extension, const QString& filter)
{
    // Builds the summary on demand when the tab was never opened. A failed build has already shown
    // its error.
    if (m_summaryHtml.isEmpty() && !buildSummary()) return false;
    const QString file = chooseSaveTarget(this, QStringLiteral("Übersicht speichern"),
                                          proposedSummaryPictureName(m_context.userName, m_overview.titleLine, extension),
                                          extension, filter);
    if (file.isEmpty()) return false;
    const QImage picture = summaryPicture();
    QString error;
    // JPEG goes through saveJpeg, which can supply its own error text. BMP uses QImage::save, and
    // its failure falls back to the generic message below.
    const bool saved = extension == QLatin1String(".jpg") ? saveJpeg(picture, file, &error) : picture.save(file, "BMP");
    if (!saved) {
        messages().error(error.isEmpty() ? QStringLiteral("Das Bild \"%1\" konnte nicht gespeichert werden.").arg(file) : error);
        return false;
    }
    messages().info(QStringLiteral("Übersicht gespeichert."));
    return true;
}

bool GroupedOverviewDialog::SpeichernBMPClick() { return savePicture(QStringLiteral(".bmp"), QStringLiteral("Bitmap (*.bmp)")); }

bool GroupedOverviewDialog::SpeichernJPGClick() { return savePicture(QStringLiteral(".jpg"), QStringLiteral("JPEG (*.jpg)")); }

bool GroupedOverviewDialog::DruckenClick()
{
    // Printing uses a fresh document made from the stored HTML, with the base URL set so the
    // pictures resolve.
    if (m_summaryHtml.isEmpty() && !buildSummary()) return false;
    QTextDocument document;
    document.setBaseUrl(QUrl::fromLocalFile(m_summaryFile));
    document.setHtml(m_summaryHtml);
    return reportOutput().print(document, this);
}
