#include "users/ui/UserPages.h"

#include "core/AppEvents.h"
#include "core/TextRoutines.h"
#include "app/ui/MainWindow.h"
#include "widgets/MessageBoxes.h"
#include "db/Values.h"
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
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

namespace {
QPointer<TUserPages> g_pages;

template <class T>
T* named(T* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

QLabel* valueLabel(const char* name, QWidget* parent = nullptr)
{
    auto* l = named(new QLabel(parent), name);
    l->setMinimumWidth(60);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

QLineEdit* readOnlyField(const char* name)
{
    auto* e = named(new QLineEdit, name);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    e->setMaximumWidth(90);
    return e;
}

QString shown(double v) { return round2Text(v); }

// The number in a field: the text with a decimal comma read as a point; false when it is
// not a number.
bool fieldNumber(const QLineEdit* e, double* value)
{
    const QString t = normalizeNumberText(e->text());
    if (!isNumeric(t)) return false;
    *value = toFloat(t);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Page "Diätvorgabe"

TDiaetvorgabePage::~TDiaetvorgabePage() { Q_EMIT aboutToGo(); }

TDiaetvorgabePage::TDiaetvorgabePage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DiaetvorgabePage"));
    auto* root = new QVBoxLayout(this);

    // Diet definitions.
    auto* defs = named(new QGroupBox(QStringLiteral("Diätdefinitionen")), "GroupBoxDiaeten");
    auto* g = new QGridLayout(defs);
    ComboBox9 = named(new QComboBox, "ComboBox9");
    ComboBox9->setEditable(false);
    ComboBox9->setMinimumWidth(200);
    SelberDefinieren = named(new QPushButton(QStringLiteral("Selber definieren")), "SelberDefinieren");
    g->addWidget(ComboBox9, 0, 0, 1, 3);
    g->addWidget(SelberDefinieren, 0, 3);
    g->addWidget(new THelpPopUp(ComboBox9, defs), 0, 4);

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
    bg->addWidget(new QLabel(QStringLiteral("100%")), 3, 3, Qt::AlignRight);
    bg->addWidget(pb_summe_kcal, 3, 4);

    auto* note = named(new QGroupBox(QStringLiteral("Hinweis zu \"Eiweisszufuhr pro Tag\"")), "GroupBoxHinweis");
    auto* ng = new QVBoxLayout(note);
    for (const QString& line :
         {QStringLiteral("Hier handelt es sich um die Maximalwerte, die "), QStringLiteral("nicht überschritten werden sollten."),
          QStringLiteral("Ausdauersport: 1,5-2,0 Protein/Tag/kg Körpergewicht"),
          QStringLiteral("Kraft-Ausdauersport: 2,0-2,5 Protein/Tag/kg  Körpergewicht"),
          QStringLiteral("Spielsport: 1,5-2,5 Protein/Tag/kg Körpergewicht"),
          QStringLiteral("Bodybuilding: 2,0-3,2 Protein/Tag/kg Körpergewicht"),
          QStringLiteral("Schnellkraft: 1,5-3,0 Protein/Tag/kg Körpergewicht ")})
        ng->addWidget(new QLabel(line));

    NeuBerechnen = named(new QPushButton(QStringLiteral("Neu berechnen")), "NeuBerechnenDiaet");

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
    rateChoice = new QButtonGroup(this);
    rateChoice->addButton(RadioButton1);
    rateChoice->addButton(RadioButton2);
    RadioButton2->setChecked(true);
    int r = 0;
    mg->addWidget(new QLabel(QStringLiteral("Körperfettverteilung (Waist/Hip-Ratio):")), r, 0);
    mg->addWidget(whr, r++, 1);
    mg->addWidget(new QLabel(QStringLiteral("Max. genetischer Oberarmumfang :")), r, 0);
    mg->addWidget(oberarm, r, 1);
    mg->addWidget(new QLabel(QStringLiteral("cm")), r++, 2);
    mg->addWidget(new QLabel(QStringLiteral("Ruheenergiebedarf\nnach Harris + Benedict:")), r, 0);
    mg->addWidget(ruhe_energie, r++, 1);
    mg->addWidget(new QLabel(QStringLiteral("Ergebnis:")), r, 0);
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

    auto* buttons = new QHBoxLayout;
    Drucken = named(new QPushButton(QStringLiteral("Drucken")), "DruckenBerechner");
    NeuBerechnen = named(new QPushButton(QStringLiteral("Neu berechnen")), "NeuBerechnenBerechner");
    buttons->addStretch();
    buttons->addWidget(Drucken);
    buttons->addWidget(NeuBerechnen);
    right->addLayout(buttons);
    right->addStretch();

    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    root->addLayout(columns);
}

// ---------------------------------------------------------------------------------------
// The routines

TUserPages::TUserPages(QWidget* dietContainer, QWidget* calculatorContainer, QObject* parent) : QObject(parent)
{
    m_diet = new TDiaetvorgabePage(dietContainer);
    m_calc = new TBerechnerPage(calculatorContainer);
    if (dietContainer && dietContainer->layout()) dietContainer->layout()->addWidget(m_diet);
    if (calculatorContainer && calculatorContainer->layout()) calculatorContainer->layout()->addWidget(m_calc);
    g_pages = this;

    TDiaetvorgabePage* d = m_diet;
    TBerechnerPage* c = m_calc;
    connect(d->ComboBox9, &QComboBox::activated, this, &TUserPages::dietChosen);
    connect(d->SelberDefinieren, &QPushButton::clicked, this, &TUserPages::openDietDialog);
    connect(d->NeuBerechnen, &QPushButton::clicked, this, &TUserPages::neuBerechnenDiaet);
    connect(d->RadioButton3, &QRadioButton::clicked, this, &TUserPages::dayTypeClicked);
    connect(d->RadioButton4, &QRadioButton::clicked, this, &TUserPages::dayTypeClicked);
    connect(d->tverbrauch, &QLineEdit::editingFinished, this, &TUserPages::speicherUser);
    connect(d->ttverbrauch, &QLineEdit::editingFinished, this, &TUserPages::speicherUser);
    connect(d->TrackBar3, &QSlider::valueChanged, this, &TUserPages::sliderMoved);
    NumberKeyFilter::install(d->proteinbedarf, [this] {
        speicherUser();
        neuBerechnenBerechner();
    });
    d->proteinbedarf->installEventFilter(this);  // key release and leaving the field
    m_proteinField = d->proteinbedarf;
    connect(d, &TDiaetvorgabePage::aboutToGo, this, [this] {
        if (m_proteinField) m_proteinField->removeEventFilter(this);
        m_proteinField = nullptr;
    });
    connect(c->NeuBerechnen, &QPushButton::clicked, this, &TUserPages::neuBerechnenBerechner);
    connect(c->RadioButton1, &QRadioButton::clicked, this, &TUserPages::manualRateChosen);
    connect(c->RadioButton2, &QRadioButton::clicked, this, &TUserPages::computedRateChosen);
    NumberKeyFilter::install(c->Edit40);
    NumberKeyFilter::install(c->Edit35);
    connect(c->Drucken, &QPushButton::clicked, this, [this] {
        if (m_printHandler) m_printHandler();
    });
    c->Drucken->setEnabled(false);

    // Another user, or the same one reloaded: show its values.
    connect(&AppEvents::instance(), &AppEvents::userChanged, this, [this] {
        if (m_refreshing) return;
        berechnerechner();
    });
}

TUserPages::~TUserPages()
{
    if (g_pages == this) g_pages = nullptr;
    // Pages made without a container belong to no widget: they go with this object.
    if (m_diet && !m_diet->parent()) delete m_diet.data();
    if (m_calc && !m_calc->parent()) delete m_calc.data();
}

TUserPages* userPages() { return g_pages; }

void TUserPages::setPrintHandler(std::function<void()> handler)
{
    m_printHandler = std::move(handler);
    if (m_calc) m_calc->Drucken->setEnabled(bool(m_printHandler));
}

void TUserPages::showProteinNeed(const TKalveraUser& user)
{
    TDiaetvorgabePage* d = m_diet;
    const ProteinNeedTargets t = proteinNeedTargets(user);
    d->pb_eiw_g->setText(shown(t.proteinGrams));
    d->pb_kh_g->setText(shown(t.carbohydrateGrams));
    d->pb_fett_g->setText(shown(t.fatGrams));
    d->pb_eiw_proz->setText(d->eiw_anzeigf->Text() + QLatin1Char('%'));
    d->pb_kh_proz->setText(d->kh_anzeigf->Text() + QLatin1Char('%'));
    d->pb_fett_proz->setText(d->fett_anzeigf->Text() + QLatin1Char('%'));
    if (t.hasEnergy) {
        const QString unit = QStringLiteral(" KCAL");
        d->pb_summe_kcal->setText(shown(t.totalKcal) + unit);
        d->pb_kh_kcal->setText(shown(t.carbohydrateKcal) + unit);
        d->pb_fett_kcal->setText(shown(t.fatKcal) + unit);
        d->pb_eiw_kcal->setText(shown(t.proteinKcal) + unit);
    } else {
        // Without a diet there are no kilocalories; another user's stay not on the page.
        for (QLabel* l : {d->pb_summe_kcal, d->pb_kh_kcal, d->pb_fett_kcal, d->pb_eiw_kcal}) l->clear();
    }
}

void TUserPages::setUserOptions(const TKalveraUser& user)
{
    TDiaetvorgabePage* d = m_diet;
    TBerechnerPage* c = m_calc;
    if (!d || !c) return;
    c->Edit35->setText(shown(user.ErwuenschterFettwert));
    c->Edit40->setText(shown(user.ManuellerGrundumsatz));
    d->tverbrauch->setText(numberText(user.TagesVerbrauch_KCAL));
    d->ttverbrauch->setText(numberText(user.TrainingsTagesVerbrauch_KCAL));
    if (user.GU_verwenden) c->RadioButton1->setChecked(true);
    else c->RadioButton2->setChecked(true);

    d->kh_anzeigf->setText(numberText(user.KHProzent_Diaet));
    d->eiw_anzeigf->setText(numberText(user.EiweissProzent_Diaet));
    d->fett_anzeigf->setText(numberText(user.FettProzent_Diaet));
    d->proteinbedarf->setText(shown(user.Proteinbedarf));
    {
        const QSignalBlocker block(d->TrackBar3);
        d->TrackBar3->setValue(int(std::nearbyint(user.Proteinbedarf)));
    }

    const CalculatorValues v = calculatorValues(user);
    c->whr->setText(shown(v.waistHipRatio));
    c->normal_gewicht->setText(shown(v.normalWeight));
    c->ideal_gewicht->setText(shown(v.idealWeight));
    c->fettfrei_gewicht->setText(shown(v.fatFreeWeight));
    c->fett_typ->setText(v.fatDistribution);
    c->grundumsatz->setText(shown(v.basalRate));
    c->puls_optimal->setText(shown(v.pulseOptimal));
    c->puls_last->setText(shown(v.pulseLoad));
    c->puls_max->setText(shown(v.pulseMax));
    c->puls_fett->setText(v.fatBurningPulse);
    c->oberarm->setText(shown(v.upperArm));
    c->ffmi->setText(shown(v.ffmi));
    c->ruhe_energie->setText(shown(v.restingEnergy));
    c->bmi_alt->setText(shown(v.bmiOld));
    c->bmi_neu->setText(shown(v.bmiNew));
    c->bmi_interpretation->setText(v.interpretation);
    c->bmiimg->setBmi(v.bmiNew);

    showProteinNeed(user);

    // The list shows the user's diet, or none when the user has none of the list.
    const QString dietName = user.Diaet_Name();
    const int i = dietName.isEmpty() ? -1 : d->ComboBox9->findText(dietName);
    const QSignalBlocker block(d->ComboBox9);
    d->ComboBox9->setCurrentIndex(i);
}

void TUserPages::setUserOptionForSave()
{
    TDiaetvorgabePage* d = m_diet;
    TBerechnerPage* c = m_calc;
    if (!d || !c) return;
    TKalveraUser& u = currentUser();
    u.GU_verwenden = c->RadioButton1->isChecked();
    u.EiweissProzent_Diaet = qMax(0.0, d->eiw_anzeigf->textAsDouble());
    u.FettProzent_Diaet = qMax(0.0, d->fett_anzeigf->textAsDouble());
    u.KHProzent_Diaet = qMax(0.0, d->kh_anzeigf->textAsDouble());
    double v = 0;
    const auto notANumber = [](const QLineEdit* e) {
        showError(QStringLiteral("\"%1\" ist keine gültige Zahl.").arg(e->text()));
    };
    if (fieldNumber(c->Edit40, &v)) u.ManuellerGrundumsatz = v;
    else notANumber(c->Edit40);
    if (fieldNumber(c->Edit35, &v)) u.ErwuenschterFettwert = v;
    else notANumber(c->Edit35);
    if (fieldNumber(d->proteinbedarf, &v) && v > 0) u.Proteinbedarf = v;
    if (fieldNumber(d->tverbrauch, &v)) u.TagesVerbrauch_KCAL = std::nearbyint(v);
    if (fieldNumber(d->ttverbrauch, &v)) u.TrainingsTagesVerbrauch_KCAL = std::nearbyint(v);
}

void TUserPages::speicherUser()
{
    setUserOptionForSave();
    if (currentUser().saveUser()) Q_EMIT AppEvents::instance().userDataChanged();
}

void TUserPages::LadeBenutzerDaten(const QString& uid)
{
    if (uid.isEmpty()) return;
    TKalveraUser& u = currentUser();
    const QString before = u.UserId;
    const bool wasLoaded = u.isLoaded();
    u.LoadUserByUID(uid);
    setUserOptions(u);
    berechnerechner();
    if (before != u.UserId || wasLoaded != u.isLoaded()) {
        m_refreshing = true;
        Q_EMIT AppEvents::instance().userChanged();
        m_refreshing = false;
    }
}

void TUserPages::berechnerechner()
{
    TDiaetvorgabePage* d = m_diet;
    TBerechnerPage* c = m_calc;
    if (!d || !c) return;
    const TKalveraUser& u = currentUser();
    setUserOptions(u);
    if (u.EiweissProzent_Diaet == 0) {
        // No diet: nothing to compute, and nothing of the user shown before may stay.
        for (QLineEdit* e : {d->eiwkcal, d->khkcal, d->fettkcal, d->eiwg, d->khg, d->fettg}) e->clear();
        c->wunsch_gewicht->clear();
        d->AnteilAnzeige1->clear();
        d->AnteilAnzeige1->printGraph();
        d->prozent_anzeigf->setTextAsDouble(0);
        return;
    }

    double desired = 0;
    if (fieldNumber(c->Edit35, &desired)) {
        if (desired >= 100) c->wunsch_gewicht->setText(QStringLiteral("Der Wunsch-Fettanteil muss unter 100 % liegen."));
        else c->wunsch_gewicht->setText(shown(desiredWeightFor(u, desired)) + QStringLiteral(" kg"));
    }

    double maxKcal = 0;
    if (!fieldNumber(d->RadioButton3->isChecked() ? d->tverbrauch : d->ttverbrauch, &maxKcal))
        maxKcal = d->RadioButton3->isChecked() ? u.TagesVerbrauch_KCAL : u.TrainingsTagesVerbrauch_KCAL;
    const double p = qMax(0.0, d->eiw_anzeigf->textAsDouble());
    const double k = qMax(0.0, d->kh_anzeigf->textAsDouble());
    const double f = qMax(0.0, d->fett_anzeigf->textAsDouble());
    const EnergyShareTargets t = energyShareTargets(p, k, f, maxKcal);
    d->eiwkcal->setText(shown(t.proteinKcal));
    d->khkcal->setText(shown(t.carbohydrateKcal));
    d->fettkcal->setText(shown(t.fatKcal));
    d->eiwg->setText(shown(t.proteinGrams));
    d->khg->setText(shown(t.carbohydrateGrams));
    d->fettg->setText(shown(t.fatGrams));

    d->AnteilAnzeige1->clear();
    d->AnteilAnzeige1->addAnteil(d->eiw_anzeigf->backGroundColor, p);
    d->AnteilAnzeige1->addAnteil(d->kh_anzeigf->backGroundColor, k);
    d->AnteilAnzeige1->addAnteil(d->fett_anzeigf->backGroundColor, f);
    d->AnteilAnzeige1->printGraph();
    d->prozent_anzeigf->setTextAsDouble(round2(d->AnteilAnzeige1->sumAnteile()));
}

void TUserPages::bmi()
{
    if (m_calc) m_calc->bmiimg->setBmi(currentUser().BMI_neu());
}

void TUserPages::addProfilDaten(const QString& uid, QString& report)
{
    {
        TKalveraUser temp(QStringLiteral("0"), currentUser().ADOConnection);
        temp.LoadUserByUID(uid);
        setUserOptions(temp);
    }
    if (uid != currentUser().UserId) setUserOptions(currentUser());
    report += QStringLiteral("<img border=\"0\" src=\"user_profil.jpg\">");
}

void TUserPages::fillDietList()
{
    if (!m_diet) return;
    QComboBox* box = m_diet->ComboBox9;
    const QSignalBlocker block(box);
    box->clear();
    for (const Diet& d : loadDiets()) box->addItem(d.name, d.index);
    if (box->count() > 0) box->setCurrentIndex(0);
}

void TUserPages::pageActivated()
{
    TKalveraUser& u = currentUser();
    if (u.isLoaded()) LadeBenutzerDaten(u.UserId);
    else berechnerechner();
}

void TUserPages::dietChosen(int index)
{
    TDiaetvorgabePage* d = m_diet;
    if (!d || index < 0) return;
    std::optional<Diet> diet;
    try {
        diet = dietByName(d->ComboBox9->itemText(index));
    } catch (const std::exception&) {
        return;  // a row that cannot be read leaves the fields as they are
    }
    if (!diet) return;
    d->eiw_anzeigf->setText(numberText(diet->protein));
    d->kh_anzeigf->setText(numberText(diet->carbohydrate));
    d->fett_anzeigf->setText(numberText(diet->fat));
    TKalveraUser& u = currentUser();
    u.EiweissProzent_Diaet = std::nearbyint(diet->protein);
    u.KHProzent_Diaet = std::nearbyint(diet->carbohydrate);
    u.FettProzent_Diaet = std::nearbyint(diet->fat);
    berechnerechner();
}

void TUserPages::openDietDialog()
{
    QWidget* parent = MainWindow::instance();
    DietTargetDialog dialog(parent);
    dialog.onClose = [this] { fillDietList(); };
    centerOverMain(&dialog);
    dialog.exec();
    // The chosen diet of the current user shows again after the list was refilled.
    setUserOptions(currentUser());
}

void TUserPages::neuBerechnenDiaet()
{
    speicherUser();
    berechnerechner();
}

void TUserPages::neuBerechnenBerechner()
{
    speicherUser();
    TKalveraUser& u = currentUser();
    if (u.isLoaded()) LadeBenutzerDaten(u.UserId);
    berechnerechner();
}

void TUserPages::dayTypeClicked()
{
    speicherUser();
    berechnerechner();
}

void TUserPages::sliderMoved(int position)
{
    if (!m_diet) return;
    m_diet->proteinbedarf->setText(QString::number(position));
    currentUser().Proteinbedarf = position;
    berechnerechner();
}

void TUserPages::manualRateChosen()
{
    if (!m_calc) return;
    m_calc->RadioButton2->setChecked(false);
    m_calc->RadioButton1->setChecked(true);
    double v = 0;
    if (fieldNumber(m_calc->Edit40, &v)) currentUser().ManuellerGrundumsatz = v;
    else showError(QStringLiteral("\"%1\" ist keine gültige Zahl.").arg(m_calc->Edit40->text()));
}

void TUserPages::computedRateChosen()
{
    if (!m_calc) return;
    m_calc->RadioButton1->setChecked(false);
    m_calc->RadioButton2->setChecked(true);
}

void TUserPages::leftDietPage() { speicherUser(); }

bool TUserPages::eventFilter(QObject* watched, QEvent* event)
{
    // The field is compared as a plain object and never reached through the page: the page
    // takes the filter away before it goes (at every exit), but its fields' last events must
    // not read a page that is half destroyed.
    auto* e = watched == m_proteinField ? qobject_cast<QLineEdit*>(watched) : nullptr;
    if (e) {
        if (event->type() == QEvent::KeyRelease) {
            if (e->text().trimmed().isEmpty()) {
                e->setText(QStringLiteral("1"));
                e->selectAll();
            }
            double v = 0;
            if (fieldNumber(e, &v) && v > 0) currentUser().Proteinbedarf = v;
        } else if (event->type() == QEvent::FocusOut) {
            const QString t = e->text().trimmed();
            double v = 0;
            if (t.isEmpty() || (fieldNumber(e, &v) && v == 0)) {
                e->setText(QStringLiteral("1"));
                currentUser().Proteinbedarf = 1;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------
// Main window

void openUserManagement(MainWindow* mainWindow)
{
    UserDialog dialog(mainWindow);
    if (!currentUser().isLoaded() || currentUser().Username.isEmpty()) dialog.suggestLoginName();
    centerOverMain(&dialog);
    const bool chosen = dialog.exec() == QDialog::Accepted && dialog.userChosen();
    if (!chosen) {
        // Edited or deleted in the dialog: the current user shows what is stored now.
        TKalveraUser& u = currentUser();
        if (u.isLoaded()) u.reLoadUser();
        Q_EMIT AppEvents::instance().userChanged();
    }
    if (mainWindow) {
        mainWindow->showPage(MainWindow::PageTageseingabe, QLatin1String(KalveraPages::TagEingabe));
        mainWindow->setUserLabel(currentUser().Username);
    }
}

void installUserPages(MainWindow& mainWindow)
{
    auto* pages = new TUserPages(mainWindow.pageContainer(QLatin1String(KalveraPages::Diaetvorgabe)),
                                 mainWindow.pageContainer(QLatin1String(KalveraPages::Berechner)), &mainWindow);
    MainWindow* main = &mainWindow;

    if (QAction* a = mainWindow.command(QStringLiteral("Kundenverwaltung1"))) {
        QObject::connect(a, &QAction::triggered, main, [main] { openUserManagement(main); });
        a->setEnabled(true);
    }
    if (QAction* a = mainWindow.command(QStringLiteral("Ditvorgaben1"))) {
        QObject::connect(a, &QAction::triggered, pages, &TUserPages::openDietDialog);
        a->setEnabled(true);
    }
    mainWindow.addPageChangeHandler(MainWindow::PageDiaetvorgabe, [pages] { pages->pageActivated(); });
    mainWindow.addPageChangeHandler(MainWindow::PageBerechner, [pages] { pages->pageActivated(); });
    // Leaving "Diätvorgabe" saves its settings.
    if (QTabWidget* control = mainWindow.PageControl1) {
        auto last = std::make_shared<int>(control->currentIndex());
        QObject::connect(control, &QTabWidget::currentChanged, pages, [pages, last](int index) {
            if (*last == MainWindow::PageDiaetvorgabe && index != MainWindow::PageDiaetvorgabe) pages->leftDietPage();
            *last = index;
        });
    }
    mainWindow.addStartupStep(MainWindow::StartupStep::LoadUser, [pages] {
        if (hasCurrentUser()) pages->LadeBenutzerDaten(currentUser().UserId);
    });
    mainWindow.addStartupStep(MainWindow::StartupStep::DayTree, [pages] { pages->berechnerechner(); });
    mainWindow.addStartupStep(MainWindow::StartupStep::DietList, [pages] {
        pages->fillDietList();
        pages->setUserOptions(currentUser());
    });
    // The label follows every switch of the current user.
    QObject::connect(&AppEvents::instance(), &AppEvents::userChanged, main,
                     [main] { main->setUserLabel(currentUser().Username); });
}
