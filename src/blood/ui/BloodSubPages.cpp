/*
 * Builds the widget trees of the three sub-pages of the blood page and the editor used for the
 * value column. Each constructor creates its controls, gives them object names, lays them out and
 * stores pointers in the public members that BloodPages later reads, fills and connects. No signal
 * is connected and no data is loaded here. The analysis page's range chart gets three scatter
 * series that share one category x axis and one value y axis, so code that drives it only has to
 * set points and categories.
 */
#include "blood/ui/BloodSubPages.h"

#include "widgets/TMinMax.h"
#include "widgets/NumberKeyFilter.h"
#include "widgets/TOstListview.h"

#include <QCalendarWidget>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScatterSeries>
#include <QSplitter>
#include <QTableWidget>
#include <QValueAxis>
#include <QVBoxLayout>

namespace {

// The series is parented to the chart and added to it at once, with its border a darker shade of
// its fill. Axes are not attached here; the caller attaches them once both axes exist in the
// chart.
QScatterSeries* pointSeries(QChart* chart, const QString& name, const QColor& colour)
{
    auto* s = new QScatterSeries(chart);
    s->setName(name);
    s->setColor(colour);
    s->setBorderColor(colour.darker());
    s->setMarkerSize(9);
    chart->addSeries(s);
    return s;
}

// Word wrap lets the long explanatory sentences break inside the narrow side and bottom panels
// instead of widening the page.
QLabel* note(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

}  // namespace

// Option and index are ignored, so every cell handed to this delegate gets the same editor: a
// QLineEdit under the view with the key filter of NumberKeyFilter installed. The delegate is set
// only for column 1, so column 0 keeps the default editor.
QWidget* BloodValueDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* editor = new QLineEdit(parent);
    editor->setObjectName(QStringLiteral("bluteditor_value"));
    NumberKeyFilter::install(editor);
    return editor;
}

// The left column (date choice, table, buttons) and the right column (calendar, direct entry,
// note) share extra width 3 to 2.
BloodInputPage::BloodInputPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BloodInputPage"));
    auto* outer = new QHBoxLayout(this);

    auto* left = new QVBoxLayout;
    auto* dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("Blutbild anzeigen - wählen Sie ein Datum:"), this));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // Editable only so that it can show a day without a test; typing is not possible.
    ComboBox1->setEditable(true);
    // A read-only line edit together with NoInsert lets code put a date that is not in the list
    // into the combo box, while the user can only pick an existing entry.
    ComboBox1->lineEdit()->setReadOnly(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setMinimumWidth(120);
    dates->addWidget(ComboBox1);
    dates->addStretch();
    left->addLayout(dates);

    // The table starts without rows; BloodPages::fillValueTable adds one row per blood value.
    bluteditor = new QTableWidget(0, 2, this);
    bluteditor->setObjectName(QStringLiteral("bluteditor"));
    bluteditor->setHorizontalHeaderLabels({QStringLiteral("Bezeichnung"), QStringLiteral("Menge")});
    bluteditor->verticalHeader()->hide();
    // Row height is the font height plus 8 pixels, so the line-edit editor fits in a row; a
    // 16-pixel font gives 24-pixel rows.
    bluteditor->verticalHeader()->setDefaultSectionSize(bluteditor->fontMetrics().height() + 8);
    bluteditor->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    bluteditor->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Interactive);
    bluteditor->setColumnWidth(1, 110);
    // The delegate is parented to the table and is destroyed with it.
    bluteditor->setItemDelegateForColumn(1, new BloodValueDelegate(bluteditor));
    // With all edit triggers, a click or a keystroke in a value cell opens the editor at once,
    // with no double click needed.
    bluteditor->setEditTriggers(QAbstractItemView::AllEditTriggers);
    bluteditor->setSelectionMode(QAbstractItemView::SingleSelection);
    left->addWidget(bluteditor, 1);

    auto* buttons = new QHBoxLayout;
    speichern = new QPushButton(QStringLiteral("Speichern"), this);
    speichern->setObjectName(QStringLiteral("speichern"));
    neu = new QPushButton(QStringLiteral("Neu"), this);
    neu->setObjectName(QStringLiteral("neu"));
    tagLoeschen = new QPushButton(QStringLiteral("Tag löschen"), this);
    tagLoeschen->setObjectName(QStringLiteral("tagLoeschen"));
    buttons->addWidget(speichern);
    buttons->addWidget(neu);
    buttons->addWidget(tagLoeschen);
    buttons->addStretch();
    left->addLayout(buttons);
    outer->addLayout(left, 3);

    auto* right = new QVBoxLayout;
    auto* day = new QGroupBox(QStringLiteral("Tag der Analyse:"), this);
    auto* dayBox = new QVBoxLayout(day);
    blut_datum = new QCalendarWidget(day);
    blut_datum->setObjectName(QStringLiteral("blut_datum"));
    blut_datum->setGridVisible(true);
    blut_datum->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // A German locale with Monday as the first day matches the German captions and the TT.MM.JJJJ
    // entry format.
    blut_datum->setLocale(QLocale(QLocale::German, QLocale::Germany));
    blut_datum->setFirstDayOfWeek(Qt::Monday);
    dayBox->addWidget(blut_datum);
    right->addWidget(day);
    auto* direct = new QGroupBox(QStringLiteral("Direkte Datumseingabe:"), this);
    auto* directBox = new QHBoxLayout(direct);
    dat_blut = new QLineEdit(direct);
    dat_blut->setObjectName(QStringLiteral("dat_blut"));
    // The validator allows at most ten characters, only digits and dots, which is exactly the
    // length of TT.MM.JJJJ; it does not check whether day, month or year are valid.
    dat_blut->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9.]{0,10}$")), dat_blut));
    dat_blut->setPlaceholderText(QStringLiteral("TT.MM.JJJJ"));
    heute = new QPushButton(QStringLiteral("Heute"), direct);
    heute->setObjectName(QStringLiteral("heute"));
    directBox->addWidget(dat_blut);
    directBox->addWidget(heute);
    right->addWidget(direct);
    right->addWidget(note(QStringLiteral("Leere Felder gelten als nicht gemessen. Die Werte werden unter dem Datum der "
                                         "direkten Datumseingabe gespeichert."),
                          this));
    right->addStretch();
    outer->addLayout(right, 2);
}

BloodChartPage::BloodChartPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BloodChartPage"));
    auto* outer = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Bezeichnung"), this));
    blut_check = new QListWidget(this);
    blut_check->setObjectName(QStringLiteral("blut_check"));
    left->addWidget(blut_check, 1);
    auto* year = new QHBoxLayout;
    year->addWidget(new QLabel(QStringLiteral("Ansicht:"), this));
    blut_jahr = new QComboBox(this);
    blut_jahr->setObjectName(QStringLiteral("blut_jahr"));
    year->addWidget(blut_jahr, 1);
    left->addLayout(year);
    wertesichtbar = new QCheckBox(QStringLiteral("Werte sichtbar"), this);
    wertesichtbar->setObjectName(QStringLiteral("wertesichtbar"));
    wertesichtbar->setChecked(true);
    ansicht3d = new QCheckBox(QStringLiteral("3D Ansicht"), this);
    ansicht3d->setObjectName(QStringLiteral("ansicht3d"));
    ansicht3d->setToolTip(QStringLiteral("Diese Darstellung hat keine dreidimensionale Ansicht."));
    drucken = new QPushButton(QStringLiteral("Drucken"), this);
    drucken->setObjectName(QStringLiteral("drucken"));
    // "Drucken" stays disabled until BloodPages::setChartPrintHandler supplies what it runs.
    drucken->setEnabled(false);
    left->addWidget(wertesichtbar);
    left->addWidget(ansicht3d);
    left->addWidget(drucken);
    outer->addLayout(left, 1);

    // The chart is created without a parent and handed to the QChartView, which takes ownership of
    // it.
    auto* chart = new QChart;
    chart->setBackgroundRoundness(0);
    blut_chart = new QChartView(chart, this);
    blut_chart->setObjectName(QStringLiteral("blut_chart"));
    blut_chart->setRenderHint(QPainter::Antialiasing);
    outer->addWidget(blut_chart, 3);
}

BloodAnalysisPage::BloodAnalysisPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BloodAnalysisPage"));
    auto* outer = new QVBoxLayout(this);
    // The list above, the range chart across the whole width below it.
    auto* split = new QSplitter(Qt::Vertical, this);
    outer->addWidget(split, 1);

    auto* top = new QWidget(split);
    auto* topBox = new QVBoxLayout(top);
    topBox->setContentsMargins(0, 0, 0, 0);
    blut_lv = new TOstListview(top);
    blut_lv->setObjectName(QStringLiteral("blut_lv"));
    blut_lv->setRootIsDecorated(false);
    blut_lv->setHeaderLabels({QString(), QStringLiteral("Bezeichnung"), QStringLiteral("Ergebnis"),
                              QStringLiteral("Min. Bereich"), QStringLiteral("Max. Bereich"), QStringLiteral("Auswertung")});
    blut_lv->header()->setSectionsClickable(false);
    topBox->addWidget(blut_lv, 1);
    blut_minmax = new TMinMax(top);
    blut_minmax->setObjectName(QStringLiteral("blut_minmax"));
    topBox->addWidget(blut_minmax);

    auto* chart = new QChart;
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 4, 4, 4));
    // The order in which the series are created sets their order in the legend: minimum, maximum,
    // reached.
    minSeries = pointSeries(chart, QStringLiteral("Min. Dosis"), QColor(9, 91, 149));
    maxSeries = pointSeries(chart, QStringLiteral("Max. Dosis"), QColor(253, 125, 11));
    reachedSeries = pointSeries(chart, QStringLiteral("erreichte Dosis"), QColor(9, 145, 54));
    chart->legend()->setAlignment(Qt::AlignTop);
    auto* x = new QCategoryAxis(chart);
    // With labels on values, each category label sits at the end value of its range instead of
    // centred in it, so it lines up with a point placed at that value.
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    x->setLabelsAngle(-45);
    QFont small = x->labelsFont();
    small.setPointSize(7);
    x->setLabelsFont(small);
    auto* y = new QValueAxis(chart);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    // Axes are attached only after both were added to the chart, because a series can only be
    // attached to an axis that already belongs to its chart.
    for (QScatterSeries* s : {minSeries, maxSeries, reachedSeries}) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
    rangeChart = new QChartView(chart, split);
    rangeChart->setObjectName(QStringLiteral("rangeChart"));
    rangeChart->setRenderHint(QPainter::Antialiasing);
    rangeChart->setMinimumHeight(180);
    // Of any extra height, the list part gets three fifths and the range chart two fifths; the
    // chart never shrinks below its 180-pixel minimum.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    auto* bottom = new QHBoxLayout;
    auto* notes = new QVBoxLayout;
    notes->addWidget(note(QStringLiteral("Kalvera bietet Ihnen die Möglichkeit Ihre Werte zu speichern und nach dt. Norm "
                                         "einzuordnen. Eine Auswertung und Interpretation kann nur Ihr Hausarzt abgeben."),
                          this));
    notes->addWidget(note(QStringLiteral("Die minimal und maximal Bereiche beziehen sich auf einen Erwachsenen."), this));
    bottom->addLayout(notes, 1);
    prozentual = new QCheckBox(QStringLiteral("Prozentual"), this);
    prozentual->setObjectName(QStringLiteral("prozentual"));
    // Unlike the chart page's "Drucken", this button starts enabled.
    drucken = new QPushButton(QStringLiteral("Drucken"), this);
    drucken->setObjectName(QStringLiteral("drucken"));
    bottom->addWidget(prozentual);
    bottom->addWidget(drucken);
    outer->addLayout(bottom);
}
