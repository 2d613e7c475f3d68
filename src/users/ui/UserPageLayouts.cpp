/*
 * Builds the widget trees of two pages in their constructors. Each creates its controls, names
 * them through named(), stores the pointers in the page's public members and places them in grid
 * and box layouts inside group boxes, which end up in a left and a right column. No signal is
 * connected and nothing is computed here: fields get only their starting text, ranges and
 * validators. The helpers in the anonymous namespace give value labels and read-only number fields
 * their shared look.
 */
#include "users/ui/UserPages.h"

#include "app/ui/MainWindow.h"
#include "widgets/MessageBoxes.h"
#include "users/DietTargets.h"
#include "users/DisplayGeometry.h"
#include "users/KalveraUser.h"
#include "users/ui/DietTargetDialog.h"
#include "users/ui/DisplayWidgets.h"
#include "widgets/NumberKeyFilter.h"
#include "users/ui/UserDialog.h"
#include "widgets/THelpPopUp.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

// The controls of the pages "Diätvorgabe" and "Berechner" and how they are laid out; what they
// do is in TUserPages.

namespace {

// Sets the object name and hands back the same pointer, so creating, naming and storing a control
// fit in one expression. Keeping T means the caller gets a QLabel* or QComboBox* back rather than
// a QObject*. The name goes through QLatin1String, so it must be plain Latin-1 text.
template <class T>
T* named(T* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// Result label: right-aligned, at least 60 pixels wide, and selectable with the mouse so a value
// can be copied but not edited. Every call in this file passes no parent; the label gets one when
// a layout installed on a widget adds it.
QLabel* valueLabel(const char* name, QWidget* parent = nullptr)
{
    auto* l = named(new QLabel(parent), name);
    l->setMinimumWidth(60);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

// Result shown in an edit box that cannot be typed into, right-aligned and at most 90 pixels wide.
QLineEdit* readOnlyField(const char* name)
{
    auto* e = named(new QLineEdit, name);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    e->setMaximumWidth(90);
    return e;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Page "Diätvorgabe"

TDiaetvorgabePage::~TDiaetvorgabePage() { Q_EMIT aboutToGo(); }

TDiaetvorgabePage::TDiaetvorgabePage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DiaetvorgabePage"));
    // The root layout is installed on the page, so every widget added below, directly or through
    // nested layouts and group boxes, becomes a child of the page and is deleted with it.
    auto* root = new QVBoxLayout(this);

    // Diet definitions.
    auto* defs = named(new QGroupBox(QStringLiteral("Diätdefinitionen")), "GroupBoxDiaeten");
    // Grid of the definitions box: row 0 holds the combo box over columns 0–2, its button and
    // help; rows 1–4 the four percentage displays; row 5 the share bar over four columns; rows 6
    // and 7 the two nested group boxes.
    auto* g = new QGridLayout(defs);
    ComboBox9 = named(new QComboBox, "ComboBox9");
    ComboBox9->setEditable(false);
    ComboBox9->setMinimumWidth(200);
    SelberDefinieren = named(new QPushButton(QStringLiteral("Selber definieren")), "SelberDefinieren");
    g->addWidget(ComboBox9, 0, 0, 1, 3);
    g->addWidget(SelberDefinieren, 0, 3);
    // Each help popup is built with the control it belongs to and the group box as parent, and
    // sits in the column after that control.
    g->addWidget(new THelpPopUp(ComboBox9, defs), 0, 4);

    // Percentage display factory: every display shows the unit "%", has a fixed 70×22 size and
    // gets its own background, so the four rows differ only in name and colour.
    auto field = [](const char* name, const QColor& bg) {
        auto* f = named(new TAnzeigeFeld, name);
        f->Einheit = QStringLiteral("%");
        f->backGroundColor = bg;
        f->setFixedSize(70, 22);
        return f;
    };
    eiw_anzeigf = field("eiw_anzeigf", QColor(212, 208, 200));
    kh_anzeigf = field("kh_anzeigf", QColor(Qt::yellow));
    fett_anzeigf = field("fett_anzeigf", QColor(166, 202, 240));
    prozent_anzeigf = field("prozent_anzeigf", QColor(192, 192, 192));
    g->addWidget(new QLabel(QStringLiteral("Eiweiß:")), 1, 0);
    g->addWidget(eiw_anzeigf, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Kohlenhydrate:")), 2, 0);
    g->addWidget(kh_anzeigf, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Fett:")), 3, 0);
    g->addWidget(fett_anzeigf, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("Prozentsumme:")), 4, 0);
    g->addWidget(prozent_anzeigf, 4, 1);
    AnteilAnzeige1 = named(new TAnteilAnzeige, "AnteilAnzeige1");
    AnteilAnzeige1->setFixedHeight(22);
    g->addWidget(AnteilAnzeige1, 5, 0, 1, 4);

    auto* maxBox = named(new QGroupBox(QStringLiteral("Festlegung des maximalen KCal-Verbrauch pro Tag:")), "GroupBoxMax");
    auto* mg = new QGridLayout(maxBox);
    // Four characters at most plus QIntValidator(0, 9999) keep the text to whole numbers from 0 to
    // 9999. The validator is parented to the field and goes with it. An emptied field counts as
    // intermediate input, so its text may still be empty when read.
    auto maxField = [](const char* name, const QString& initial) {
        auto* e = named(new QLineEdit(initial), name);
        e->setMaxLength(4);
        e->setValidator(new QIntValidator(0, 9999, e));
        e->setMaximumWidth(70);
        return e;
    };
    tverbrauch = maxField("tverbrauch", QStringLiteral("1600"));
    ttverbrauch = maxField("ttverbrauch", QStringLiteral("1900"));
    mg->addWidget(new QLabel(QStringLiteral("max. Tagesverbrauch:")), 0, 0);
    mg->addWidget(tverbrauch, 0, 1);
    mg->addWidget(new QLabel(QStringLiteral("KCal")), 0, 2);
    mg->addWidget(new THelpPopUp(tverbrauch, maxBox), 0, 3);
    mg->addWidget(new QLabel(QStringLiteral("max. Tagesverbrauch (Trainingstag):")), 1, 0);
    mg->addWidget(ttverbrauch, 1, 1);
    mg->addWidget(new QLabel(QStringLiteral("KCal")), 1, 2);
    mg->addWidget(new THelpPopUp(ttverbrauch, maxBox), 1, 3);
    g->addWidget(maxBox, 6, 0, 1, 4);

    auto* proteinBox = named(new QGroupBox(QStringLiteral("Eiweisszufuhr pro Tag:")), "GroupBoxEiweiss");
    auto* pg = new QHBoxLayout(proteinBox);
    // The slider moves in whole steps from 1 to 10. The text field beside it starts at "1", the
    // slider's lowest value; nothing in this constructor links the two.
    TrackBar3 = named(new QSlider(Qt::Horizontal), "TrackBar3");
    TrackBar3->setRange(1, 10);
    proteinbedarf = named(new QLineEdit(QStringLiteral("1")), "proteinbedarf");
    proteinbedarf->setMaximumWidth(60);
    pg->addWidget(new QLabel(QStringLiteral("Protein/Tag/KG")));
    pg->addWidget(TrackBar3, 1);
    pg->addWidget(proteinbedarf);
    pg->addWidget(new THelpPopUp(proteinbedarf, proteinBox));
    g->addWidget(proteinBox, 7, 0, 1, 4);

    // Targets from the day's maximum energy.
    auto* byEnergy = named(new QGroupBox(QStringLiteral("Bedarfserrechnung nach Tagesverbauch / KCAL")), "GroupBoxTagesverbrauch");
    auto* eg = new QGridLayout(byEnergy);
    // Both buttons end up with the same parent group box, so Qt's auto-exclusive behaviour lets
    // only one be checked; "normaler Tag" starts checked so the pair never begins with neither.
    RadioButton3 = named(new QRadioButton(QStringLiteral("normaler Tag")), "RadioButton3");
    RadioButton4 = named(new QRadioButton(QStringLiteral("Trainingstag")), "RadioButton4");
    RadioButton3->setChecked(true);
    eg->addWidget(RadioButton3, 0, 0);
    eg->addWidget(RadioButton4, 0, 1);
    eg->addWidget(new QLabel(QStringLiteral("Berechnung nach Prozentanteilen:")), 1, 0, 1, 3);
    eg->addWidget(new QLabel(QStringLiteral("Gramm")), 2, 1);
    eg->addWidget(new QLabel(QStringLiteral("KCal")), 2, 2);
    eiwg = readOnlyField("eiwg");
    khg = readOnlyField("khg");
    fettg = readOnlyField("fettg");
    eiwkcal = readOnlyField("eiwkcal");
    khkcal = readOnlyField("khkcal");
    fettkcal = readOnlyField("fettkcal");
    // One entry per nutrient: caption, then gram field and kcal field. The loop places entry i on
    // grid row 3 + i, under the headers "Gramm" (column 1) and "KCal" (column 2) of row 2; for
    // example i = 0 puts "Eiweiß:" with eiwg and eiwkcal on row 3.
    const QList<QPair<QString, QPair<QLineEdit*, QLineEdit*>>> rows = {
        {QStringLiteral("Eiweiß:"), {eiwg, eiwkcal}},
        {QStringLiteral("Kohlenhydrate:"), {khg, khkcal}},
        {QStringLiteral("Fett:"), {fettg, fettkcal}}};
    for (int i = 0; i < rows.size(); ++i) {
        eg->addWidget(new QLabel(rows[i].first), 3 + i, 0);
        eg->addWidget(rows[i].second.first, 3 + i, 1);
        eg->addWidget(rows[i].second.second, 3 + i, 2);
    }

    // Targets from the protein need.
    auto* byProtein =
        named(new QGroupBox(QStringLiteral("Bedarfserrechnung nach Eiweisszufuhr pro Tag:")), "GroupBoxEiweissbedarf");
    auto* bg = new QGridLayout(byProtein);
    pb_eiw_g = valueLabel("pb_eiw_g");
    pb_kh_g = valueLabel("pb_kh_g");
    pb_fett_g = valueLabel("pb_fett_g");
    pb_eiw_proz = valueLabel("pb_eiw_proz");
    pb_kh_proz = valueLabel("pb_kh_proz");
    pb_fett_proz = valueLabel("pb_fett_proz");
    pb_eiw_kcal = valueLabel("pb_eiw_kcal");
    pb_kh_kcal = valueLabel("pb_kh_kcal");
    pb_fett_kcal = valueLabel("pb_fett_kcal");
    pb_summe_kcal = valueLabel("pb_summe_kcal");
    // Each tuple holds caption, gram label, percentage label and kcal label. Entry i goes to row
    // i: caption in column 0, grams in 1, the unit "g" in 2, percentage in 3 and kcal in 4, so
    // rows 0–2 are protein, carbohydrates and fat.
    const QList<std::tuple<QString, QLabel*, QLabel*, QLabel*>> needRows = {
        {QStringLiteral("Proteinbedarf in Gramm :"), pb_eiw_g, pb_eiw_proz, pb_eiw_kcal},
        {QStringLiteral("KH Bedarf in Gramm :"), pb_kh_g, pb_kh_proz, pb_kh_kcal},
        {QStringLiteral("Fettbedarf in Gramm :"), pb_fett_g, pb_fett_proz, pb_fett_kcal}};
    for (int i = 0; i < needRows.size(); ++i) {
        bg->addWidget(new QLabel(std::get<0>(needRows[i])), i, 0);
        bg->addWidget(std::get<1>(needRows[i]), i, 1);
        bg->addWidget(new QLabel(QStringLiteral("g")), i, 2);
        bg->addWidget(std::get<2>(needRows[i]), i, 3);
        bg->addWidget(std::get<3>(needRows[i]), i, 4);
    }
    // Row 3 closes the table: the fixed "100%" stands right-aligned under the percentage column
    // and the kcal sum under the kcal column.
    bg->addWidget(new QLabel(QStringLiteral("100%")), 3, 3, Qt::AlignRight);
    bg->addWidget(pb_summe_kcal, 3, 4);

    auto* note = named(new QGroupBox(QStringLiteral("Hinweis zu \"Eiweisszufuhr pro Tag\"")), "GroupBoxHinweis");
    auto* ng = new QVBoxLayout(note);
    // Every string becomes its own label, one per line; the first two together form a single
    // sentence.
    for (const QString& line :
         {QStringLiteral("Hier handelt es sich um die Maximalwerte, die "), QStringLiteral("nicht überschritten werden sollten."),
          QStringLiteral("Ausdauersport: 1,5-2,0 Protein/Tag/kg Körpergewicht"),
          QStringLiteral("Kraft-Ausdauersport: 2,0-2,5 Protein/Tag/kg  Körpergewicht"),
          QStringLiteral("Spielsport: 1,5-2,5 Protein/Tag/kg Körpergewicht"),
          QStringLiteral("Bodybuilding: 2,0-3,2 Protein/Tag/kg Körpergewicht"),
          QStringLiteral("Schnellkraft: 1,5-3,0 Protein/Tag/kg Körpergewicht ")})
        ng->addWidget(new QLabel(line));

    // Both pages have a member NeuBerechnen, but their object names differ ("NeuBerechnenDiaet"
    // and "NeuBerechnenBerechner"), so a lookup by name finds one specific button.
    NeuBerechnen = named(new QPushButton(QStringLiteral("Neu berechnen")), "NeuBerechnenDiaet");

    // Left column: definitions box with a stretch below it. Right column: the three result boxes
    // and the right-aligned button. Stretch factor 1 on both columns splits the page width evenly.
    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(defs);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(byEnergy);
    right->addWidget(byProtein);
    right->addWidget(note);
    right->addWidget(NeuBerechnen, 0, Qt::AlignRight);
    right->addStretch();
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    root->addLayout(columns);
}

// ---------------------------------------------------------------------------------------
// Page "Berechner"

TBerechnerPage::TBerechnerPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BerechnerPage"));
    auto* root = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;

    // BMI grid: new-formula value on row 0, its interpretation on row 1, the bar over both columns
    // on row 2 and the old-formula value on row 3.
    auto* bmiBox = named(new QGroupBox(QStringLiteral("BMI - Body Mass Index")), "GroupBoxBMI");
    auto* bg = new QGridLayout(bmiBox);
    bmi_neu = valueLabel("bmi_neu");
    bmi_interpretation = named(new QLabel, "bmi_interpretation");
    bmiimg = named(new TBmiBar, "bmiimg");
    bmi_alt = valueLabel("bmi_alt");
    bg->addWidget(new QLabel(QStringLiteral("Ihr BMI Wert (neue Formel) :")), 0, 0);
    bg->addWidget(bmi_neu, 0, 1);
    bg->addWidget(new QLabel(QStringLiteral("Daraus folgt :")), 1, 0);
    bg->addWidget(bmi_interpretation, 1, 1);
    bg->addWidget(bmiimg, 2, 0, 1, 2);
    bg->addWidget(new QLabel(QStringLiteral("Ihr BMI Wert (alte Formel):")), 3, 0);
    bg->addWidget(bmi_alt, 3, 1);
    left->addWidget(bmiBox);

    auto* weightBox = named(new QGroupBox(QStringLiteral("Körpergewicht-Einschätzungen")), "GroupBoxGewicht");
    auto* wg = new QGridLayout(weightBox);
    normal_gewicht = valueLabel("normal_gewicht");
    ideal_gewicht = valueLabel("ideal_gewicht");
    fettfrei_gewicht = valueLabel("fettfrei_gewicht");
    // Caption and result label per estimate; the loop puts estimate i on row i with the unit "kg"
    // in column 2.
    const QList<QPair<QString, QLabel*>> weights = {{QStringLiteral("Normal Gewicht:"), normal_gewicht},
                                                    {QStringLiteral("Ideal Gewicht: "), ideal_gewicht},
                                                    {QStringLiteral("Fettfreies Gewicht:"), fettfrei_gewicht}};
    for (int i = 0; i < weights.size(); ++i) {
        wg->addWidget(new QLabel(weights[i].first), i, 0);
        wg->addWidget(weights[i].second, i, 1);
        wg->addWidget(new QLabel(QStringLiteral("kg")), i, 2);
    }
    left->addWidget(weightBox);

    auto* pulseBox = named(new QGroupBox(QStringLiteral("Puls beim Training")), "GroupBoxPuls");
    auto* pg = new QGridLayout(pulseBox);
    puls_optimal = valueLabel("puls_optimal");
    puls_last = valueLabel("puls_last");
    puls_max = valueLabel("puls_max");
    puls_fett = valueLabel("puls_fett");
    pg->addWidget(new QLabel(QStringLiteral("Optimaler Puls")), 0, 0);
    pg->addWidget(puls_optimal, 0, 1);
    pg->addWidget(new QLabel(QStringLiteral("Last Puls")), 1, 0);
    pg->addWidget(puls_last, 1, 1);
    pg->addWidget(new QLabel(QStringLiteral("Max. Puls")), 2, 0);
    pg->addWidget(puls_max, 2, 1);
    pg->addWidget(new QLabel(QStringLiteral("Der optimale Puls , um Fett zu\nverbrennen, liegt bei:")), 3, 0);
    pg->addWidget(puls_fett, 3, 1);
    left->addWidget(pulseBox);
    left->addStretch();

    auto* moreBox = named(new QGroupBox(QStringLiteral("Weitere Informationen:")), "GroupBoxWeitere");
    auto* mg = new QGridLayout(moreBox);
    whr = valueLabel("whr");
    oberarm = valueLabel("oberarm");
    ruhe_energie = valueLabel("ruhe_energie");
    fett_typ = named(new QLabel, "fett_typ");
    fett_typ->setWordWrap(true);
    Edit40 = named(new QLineEdit(QStringLiteral("0")), "Edit40");
    Edit40->setMaximumWidth(80);
    RadioButton1 = named(new QRadioButton(QStringLiteral("verwenden")), "RadioButton1");
    grundumsatz = valueLabel("grundumsatz");
    RadioButton2 = named(new QRadioButton(QStringLiteral("verwenden")), "RadioButton2");
    // The group keeps exactly one of the two buttons checked and gives the page a single object
    // for reading the choice. The computed basal rate (RadioButton2) starts checked, while the
    // manual field starts at "0".
    rateChoice = new QButtonGroup(this);
    rateChoice->addButton(RadioButton1);
    rateChoice->addButton(RadioButton2);
    RadioButton2->setChecked(true);
    // Row counter for the grid: the last addWidget of each row uses r++, so the rows come out as 0
    // WHR, 1 upper arm, 2 resting energy, 3 result, 4 manual rate, 5 computed rate. Inserting a
    // row only needs its widgets added between two increments.
    int r = 0;
    mg->addWidget(new QLabel(QStringLiteral("Körperfettverteilung (Waist/Hip-Ratio):")), r, 0);
    mg->addWidget(whr, r++, 1);
    mg->addWidget(new QLabel(QStringLiteral("Max. genetischer Oberarmumfang :")), r, 0);
    mg->addWidget(oberarm, r, 1);
    mg->addWidget(new QLabel(QStringLiteral("cm")), r++, 2);
    mg->addWidget(new QLabel(QStringLiteral("Ruheenergiebedarf\nnach Harris + Benedict:")), r, 0);
    mg->addWidget(ruhe_energie, r++, 1);
    mg->addWidget(new QLabel(QStringLiteral("Ergebnis:")), r, 0);
    // The result text wraps and spans columns 1–3, so a long result does not widen the value
    // column.
    mg->addWidget(fett_typ, r++, 1, 1, 3);
    mg->addWidget(new QLabel(QStringLiteral("manuelle Eingabe des Grundumsatzes")), r, 0);
    mg->addWidget(Edit40, r, 1);
    mg->addWidget(new QLabel(QStringLiteral("Kcal")), r, 2);
    mg->addWidget(RadioButton1, r, 3);
    mg->addWidget(new THelpPopUp(Edit40, moreBox), r++, 4);
    mg->addWidget(new QLabel(QStringLiteral("errechneter Grundumsatz:")), r, 0);
    mg->addWidget(grundumsatz, r, 1);
    mg->addWidget(new QLabel(QStringLiteral("Kcal")), r, 2);
    mg->addWidget(RadioButton2, r++, 3);
    right->addWidget(moreBox);

    auto* wishBox = named(new QGroupBox(QStringLiteral("Wunsch-Fettanteil")), "GroupBoxWunsch");
    auto* hg = new QGridLayout(wishBox);
    // Wished body-fat share, starting at "10"; the weight for it is shown in the label on the row
    // below.
    Edit35 = named(new QLineEdit(QStringLiteral("10")), "Edit35");
    Edit35->setMaximumWidth(80);
    wunsch_gewicht = named(new QLabel, "wunsch_gewicht");
    hg->addWidget(new QLabel(QStringLiteral("Erwünschter Körperfettanteil %")), 0, 0);
    hg->addWidget(Edit35, 0, 1);
    hg->addWidget(new THelpPopUp(Edit35, wishBox), 0, 2);
    hg->addWidget(new QLabel(QStringLiteral("Gewicht :")), 1, 0);
    hg->addWidget(wunsch_gewicht, 1, 1);
    right->addWidget(wishBox);

    auto* ffmiBox = named(new QGroupBox(QStringLiteral("FFMI - Fat Free Mass Index")), "GroupBoxFFMI");
    auto* fg = new QHBoxLayout(ffmiBox);
    ffmi = valueLabel("ffmi");
    fg->addWidget(new QLabel(QStringLiteral("Ihr FFMI Wert lautet :")));
    fg->addWidget(ffmi);
    fg->addStretch();
    right->addWidget(ffmiBox);

    // The leading stretch pushes "Drucken" and "Neu berechnen" to the right edge of the right
    // column.
    auto* buttons = new QHBoxLayout;
    Drucken = named(new QPushButton(QStringLiteral("Drucken")), "DruckenBerechner");
    NeuBerechnen = named(new QPushButton(QStringLiteral("Neu berechnen")), "NeuBerechnenBerechner");
    buttons->addStretch();
    buttons->addWidget(Drucken);
    buttons->addWidget(NeuBerechnen);
    right->addLayout(buttons);
    right->addStretch();

    // Same split as the diet page: two columns with equal stretch inside the root layout.
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    root->addLayout(columns);
}
