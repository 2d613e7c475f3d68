/*
 * Builds the diet-target page and the calculator page, wires their widgets to the slots of
 * TUserPages, and moves values between the pages and the current user. Values go into the fields
 * through setUserOptions and back into the user through setUserOptionForSave and speicherUser.
 * berechnerechner first redraws everything from the user and then computes the derived figures, so
 * page edits must be saved before it runs or they are lost. The global g_pages lets other code
 * reach the instance through userPages(). The flag m_refreshing stops this object's own
 * userChanged listener from redrawing a second time. installUserPages hooks the object into the
 * main window's menus, tab changes and start-up steps.
 */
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

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <cmath>

namespace {
// A QPointer, so it reads as null once the registered instance is destroyed. userPages() then
// returns nullptr instead of a dangling pointer.
QPointer<TUserPages> g_pages;

// The single text format for every number written to the pages.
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
// The routines

TUserPages::TUserPages(QWidget* dietContainer, QWidget* calculatorContainer, QObject* parent) : QObject(parent)
{
    // The pages get the containers as parents. With a null container they have no parent, and the
    // destructor deletes them.
    m_diet = new TDiaetvorgabePage(dietContainer);
    m_calc = new TBerechnerPage(calculatorContainer);
    // A page joins the container's layout only when the container has one.
    if (dietContainer && dietContainer->layout()) dietContainer->layout()->addWidget(m_diet);
    if (calculatorContainer && calculatorContainer->layout()) calculatorContainer->layout()->addWidget(m_calc);
    // The most recently constructed instance is the one that userPages() returns.
    g_pages = this;

    TDiaetvorgabePage* d = m_diet;
    TBerechnerPage* c = m_calc;
    // activated fires only on user interaction, so the index changes made in code by
    // setUserOptions and fillDietList do not reach dietChosen.
    connect(d->ComboBox9, &QComboBox::activated, this, &TUserPages::dietChosen);
    connect(d->SelberDefinieren, &QPushButton::clicked, this, &TUserPages::openDietDialog);
    connect(d->NeuBerechnen, &QPushButton::clicked, this, &TUserPages::neuBerechnenDiaet);
    connect(d->RadioButton3, &QRadioButton::clicked, this, &TUserPages::dayTypeClicked);
    connect(d->RadioButton4, &QRadioButton::clicked, this, &TUserPages::dayTypeClicked);
    // Finishing an edit in either consumption field saves the user straight away.
    connect(d->tverbrauch, &QLineEdit::editingFinished, this, &TUserPages::speicherUser);
    connect(d->ttverbrauch, &QLineEdit::editingFinished, this, &TUserPages::speicherUser);
    // valueChanged also fires when the value is set in code, which is why setUserOptions blocks
    // the slider's signals.
    connect(d->TrackBar3, &QSlider::valueChanged, this, &TUserPages::sliderMoved);
    // The callback saves the user and then runs the calculator's recompute path.
    NumberKeyFilter::install(d->proteinbedarf, [this] {
        speicherUser();
        neuBerechnenBerechner();
    });
    d->proteinbedarf->installEventFilter(this);  // key release and leaving the field
    // Kept as a plain QObject pointer so that eventFilter can compare against it without ever
    // touching the page.
    m_proteinField = d->proteinbedarf;
    // The page announces its end while its fields still exist. The filter is removed then, and the
    // pointer is cleared so later events cannot match.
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
    // Stays disabled until setPrintHandler supplies a non-empty handler.
    c->Drucken->setEnabled(false);

    // Another user, or the same one reloaded: show its values.
    connect(&AppEvents::instance(), &AppEvents::userChanged, this, [this] {
        // LadeBenutzerDaten sets m_refreshing while it emits this signal. It has already redrawn
        // the pages, so a second berechnerechner is skipped.
        if (m_refreshing) return;
        berechnerechner();
    });
}

TUserPages::~TUserPages()
{
    // Clears the global only if it still points here, so a newer instance stays registered.
    if (g_pages == this) g_pages = nullptr;
    // Pages made without a container belong to no widget: they go with this object.
    if (m_diet && !m_diet->parent()) delete m_diet.data();
    if (m_calc && !m_calc->parent()) delete m_calc.data();
}

TUserPages* userPages() { return g_pages; }

void TUserPages::setPrintHandler(std::function<void()> handler)
{
    m_printHandler = std::move(handler);
    // An empty std::function converts to false, so passing an empty handler disables the button
    // again.
    if (m_calc) m_calc->Drucken->setEnabled(bool(m_printHandler));
}

void TUserPages::showProteinNeed(const TKalveraUser& user)
{
    TDiaetvorgabePage* d = m_diet;
    const ProteinNeedTargets t = proteinNeedTargets(user);
    d->pb_eiw_g->setText(shown(t.proteinGrams));
    d->pb_kh_g->setText(shown(t.carbohydrateGrams));
    d->pb_fett_g->setText(shown(t.fatGrams));
    // The share labels copy the diet page's percentage fields rather than t. setUserOptions
    // therefore fills those fields before it calls this method.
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
    // The pages are QPointers and become null when they are destroyed along with their containers.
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
        // Without the blocker, sliderMoved would overwrite Proteinbedarf with the rounded value
        // and call berechnerechner, which calls back into this method. For example, 1.6 would set
        // the slider to 2 and, unblocked, store 2 in the user.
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

    // Must come after the percentage fields are set above, because showProteinNeed reads them.
    showProteinNeed(user);

    // The list shows the user's diet, or none when the user has none of the list.
    const QString dietName = user.Diaet_Name();
    // findText gives -1 when the name is not in the list, and index -1 leaves the box with no
    // selection.
    const int i = dietName.isEmpty() ? -1 : d->ComboBox9->findText(dietName);
    const QSignalBlocker block(d->ComboBox9);
    d->ComboBox9->setCurrentIndex(i);
}

void TUserPages::setUserOptionForSave()
{
    TDiaetvorgabePage* d = m_diet;
    TBerechnerPage* c = m_calc;
    if (!d || !c) return;
    // A reference, so the current user is changed in place. Nothing is written to storage here.
    TKalveraUser& u = currentUser();
    u.GU_verwenden = c->RadioButton1->isChecked();
    // Negative percentages are stored as 0, for example -5 becomes 0.
    u.EiweissProzent_Diaet = qMax(0.0, d->eiw_anzeigf->textAsDouble());
    u.FettProzent_Diaet = qMax(0.0, d->fett_anzeigf->textAsDouble());
    u.KHProzent_Diaet = qMax(0.0, d->kh_anzeigf->textAsDouble());
    double v = 0;
    const auto notANumber = [](const QLineEdit* e) {
        showError(QStringLiteral("\"%1\" ist keine gültige Zahl.").arg(e->text()));
    };
    // A field that is not a number reports an error and leaves the user's previous value.
    if (fieldNumber(c->Edit40, &v)) u.ManuellerGrundumsatz = v;
    else notANumber(c->Edit40);
    if (fieldNumber(c->Edit35, &v)) u.ErwuenschterFettwert = v;
    else notANumber(c->Edit35);
    // Protein need is taken only when it is a positive number. Anything else is ignored without a
    // message, so the stored value stays positive.
    if (fieldNumber(d->proteinbedarf, &v) && v > 0) u.Proteinbedarf = v;
    // Consumption is stored as whole kilocalories, for example 2150.6 becomes 2151.
    if (fieldNumber(d->tverbrauch, &v)) u.TagesVerbrauch_KCAL = std::nearbyint(v);
    if (fieldNumber(d->ttverbrauch, &v)) u.TrainingsTagesVerbrauch_KCAL = std::nearbyint(v);
}

void TUserPages::speicherUser()
{
    setUserOptionForSave();
    // userDataChanged goes out only when saveUser reports success.
    if (currentUser().saveUser()) Q_EMIT AppEvents::instance().userDataChanged();
}

void TUserPages::LadeBenutzerDaten(const QString& uid)
{
    if (uid.isEmpty()) return;
    TKalveraUser& u = currentUser();
    // The id and loaded state are captured before loading so that a real change of user can be
    // detected afterwards.
    const QString before = u.UserId;
    const bool wasLoaded = u.isLoaded();
    u.LoadUserByUID(uid);
    setUserOptions(u);
    berechnerechner();
    // userChanged is emitted only when the id or the loaded state differs. Reloading the same user
    // emits nothing.
    if (before != u.UserId || wasLoaded != u.isLoaded()) {
        // Makes this object's own userChanged listener skip the redraw that was just done.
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
    // Rewrites every field from the user first, so the field values read below are the user's
    // values and any unsaved edits are discarded.
    setUserOptions(u);
    // A protein share of 0 is treated as "no diet".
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
    // If Edit35 is not a number, wunsch_gewicht keeps its previous text. With 20, for example, it
    // shows the weight desiredWeightFor returns for 20, followed by " kg".
    if (fieldNumber(c->Edit35, &desired)) {
        if (desired >= 100) c->wunsch_gewicht->setText(QStringLiteral("Der Wunsch-Fettanteil muss unter 100 % liegen."));
        else c->wunsch_gewicht->setText(shown(desiredWeightFor(u, desired)) + QStringLiteral(" kg"));
    }

    double maxKcal = 0;
    // RadioButton3 selects the normal-day field and otherwise the training-day field is used. If
    // that field is not a number, the user's stored value for the same day type is used instead.
    if (!fieldNumber(d->RadioButton3->isChecked() ? d->tverbrauch : d->ttverbrauch, &maxKcal))
        maxKcal = d->RadioButton3->isChecked() ? u.TagesVerbrauch_KCAL : u.TrainingsTagesVerbrauch_KCAL;
    // Shares are clamped at 0, as in setUserOptionForSave.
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

    // The chart is rebuilt from empty on each run, one share per nutrient in the colour of its
    // field, and is only then drawn.
    d->AnteilAnzeige1->clear();
    d->AnteilAnzeige1->addAnteil(d->eiw_anzeigf->backGroundColor, p);
    d->AnteilAnzeige1->addAnteil(d->kh_anzeigf->backGroundColor, k);
    d->AnteilAnzeige1->addAnteil(d->fett_anzeigf->backGroundColor, f);
    d->AnteilAnzeige1->printGraph();
    d->prozent_anzeigf->setTextAsDouble(round2(d->AnteilAnzeige1->sumAnteile()));
}

void TUserPages::bmi()
{
    // Redraws only the bar. The BMI labels are left as they are.
    if (m_calc) m_calc->bmiimg->setBmi(currentUser().BMI_neu());
}

void TUserPages::addProfilDaten(const QString& uid, QString& report)
{
    {
        // A temporary user on the current user's connection. It exists only inside this block, so
        // it is destroyed before the current user is shown again.
        TKalveraUser temp(QStringLiteral("0"), currentUser().ADOConnection);
        temp.LoadUserByUID(uid);
        setUserOptions(temp);
    }
    // When uid is the current user, the pages already show that user and need no restore.
    if (uid != currentUser().UserId) setUserOptions(currentUser());
    report += QStringLiteral("<img border=\"0\" src=\"user_profil.jpg\">");
}

void TUserPages::fillDietList()
{
    if (!m_diet) return;
    QComboBox* box = m_diet->ComboBox9;
    // Signals are blocked so that clearing, filling and selecting the list trigger no handlers.
    const QSignalBlocker block(box);
    box->clear();
    // The text is the diet name, which dietChosen looks up. The item data holds the diet's index.
    for (const Diet& d : loadDiets()) box->addItem(d.name, d.index);
    // The first diet is selected by default. Callers such as the DietList start-up step then call
    // setUserOptions, which replaces it with the user's diet.
    if (box->count() > 0) box->setCurrentIndex(0);
}

void TUserPages::pageActivated()
{
    TKalveraUser& u = currentUser();
    // A loaded user is reloaded by its id, so values changed elsewhere appear. Without a user, the
    // pages are only recomputed.
    if (u.isLoaded()) LadeBenutzerDaten(u.UserId);
    else berechnerechner();
}

void TUserPages::dietChosen(int index)
{
    TDiaetvorgabePage* d = m_diet;
    // A negative index means no row and is ignored.
    if (!d || index < 0) return;
    std::optional<Diet> diet;
    try {
        // The diet is looked up by its displayed name, not by the item data.
        diet = dietByName(d->ComboBox9->itemText(index));
    } catch (const std::exception&) {
        return;  // a row that cannot be read leaves the fields as they are
    }
    // An unknown name leaves the fields unchanged.
    if (!diet) return;
    d->eiw_anzeigf->setText(numberText(diet->protein));
    d->kh_anzeigf->setText(numberText(diet->carbohydrate));
    d->fett_anzeigf->setText(numberText(diet->fat));
    TKalveraUser& u = currentUser();
    // The user gets rounded percentages, and berechnerechner then rewrites the fields from the
    // user. A diet with 32.6 % protein therefore ends up showing 33. Nothing is saved here.
    u.EiweissProzent_Diaet = std::nearbyint(diet->protein);
    u.KHProzent_Diaet = std::nearbyint(diet->carbohydrate);
    u.FettProzent_Diaet = std::nearbyint(diet->fat);
    berechnerechner();
}

void TUserPages::openDietDialog()
{
    QWidget* parent = MainWindow::instance();
    DietTargetDialog dialog(parent);
    // Refilling the list on close resets the selection to the first diet, which the setUserOptions
    // call after exec puts right.
    dialog.onClose = [this] { fillDietList(); };
    centerOverMain(&dialog);
    dialog.exec();
    // The chosen diet of the current user shows again after the list was refilled.
    setUserOptions(currentUser());
}

void TUserPages::neuBerechnenDiaet()
{
    // Saving first is required because berechnerechner redraws the fields from the user, which
    // would otherwise drop the edits.
    speicherUser();
    berechnerechner();
}

void TUserPages::neuBerechnenBerechner()
{
    speicherUser();
    TKalveraUser& u = currentUser();
    // After saving, a loaded user is reloaded from storage. The following berechnerechner also
    // covers the case where no user is loaded.
    if (u.isLoaded()) LadeBenutzerDaten(u.UserId);
    berechnerechner();
}

void TUserPages::dayTypeClicked()
{
    // Saved first so that the newly checked day type's consumption is kept before the fields are
    // redrawn.
    speicherUser();
    berechnerechner();
}

void TUserPages::sliderMoved(int position)
{
    if (!m_diet) return;
    // The slider gives whole numbers, so the field and the user get an integer such as 2. The user
    // is changed in memory only.
    m_diet->proteinbedarf->setText(QString::number(position));
    currentUser().Proteinbedarf = position;
    berechnerechner();
}

void TUserPages::manualRateChosen()
{
    if (!m_calc) return;
    // Both buttons are set explicitly so that the manual rate shows as the chosen one.
    m_calc->RadioButton2->setChecked(false);
    m_calc->RadioButton1->setChecked(true);
    double v = 0;
    // The manual rate goes into the user in memory only. A value that is not a number reports an
    // error and keeps the old one.
    if (fieldNumber(m_calc->Edit40, &v)) currentUser().ManuellerGrundumsatz = v;
    else showError(QStringLiteral("\"%1\" ist keine gültige Zahl.").arg(m_calc->Edit40->text()));
}

void TUserPages::computedRateChosen()
{
    if (!m_calc) return;
    m_calc->RadioButton1->setChecked(false);
    m_calc->RadioButton2->setChecked(true);
}

// Called from the tab handler in installUserPages when the diet page is left.
void TUserPages::leftDietPage() { speicherUser(); }

bool TUserPages::eventFilter(QObject* watched, QEvent* event)
{
    // The field is compared as a plain object and never reached through the page: the page
    // takes the filter away before it goes (at every exit), but its fields' last events must
    // not read a page that is half destroyed.
    auto* e = watched == m_proteinField ? qobject_cast<QLineEdit*>(watched) : nullptr;
    if (e) {
        // On each key release an emptied field becomes "1" and is selected, so the next keystroke
        // replaces it.
        if (event->type() == QEvent::KeyRelease) {
            if (e->text().trimmed().isEmpty()) {
                e->setText(QStringLiteral("1"));
                e->selectAll();
            }
            double v = 0;
            // Only positive numbers update the user, so typing "0" does not change the stored
            // need.
            if (fieldNumber(e, &v) && v > 0) currentUser().Proteinbedarf = v;
        } else if (event->type() == QEvent::FocusOut) {
            const QString t = e->text().trimmed();
            double v = 0;
            // On leaving the field, an empty text or a zero such as "0,0" resets both the field
            // and the user to 1. Text that is not a number is left as it is.
            if (t.isEmpty() || (fieldNumber(e, &v) && v == 0)) {
                e->setText(QStringLiteral("1"));
                currentUser().Proteinbedarf = 1;
            }
        }
    }
    // Every event is passed on, so the field still receives its keys and focus changes.
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------
// Main window

void openUserManagement(MainWindow* mainWindow)
{
    UserDialog dialog(mainWindow);
    // A login name is suggested when no user is loaded or the user has no name.
    if (!currentUser().isLoaded() || currentUser().Username.isEmpty()) dialog.suggestLoginName();
    centerOverMain(&dialog);
    // Counts as chosen only when the dialog was accepted and a user was chosen in it.
    const bool chosen = dialog.exec() == QDialog::Accepted && dialog.userChosen();
    if (!chosen) {
        // Edited or deleted in the dialog: the current user shows what is stored now.
        TKalveraUser& u = currentUser();
        // Reloaded from storage, so edits or deletions made in the dialog appear in the current
        // user.
        if (u.isLoaded()) u.reLoadUser();
        Q_EMIT AppEvents::instance().userChanged();
    }
    if (mainWindow) {
        // Shows the day-entry page and refreshes the user label in both outcomes.
        mainWindow->showPage(MainWindow::PageTageseingabe, QLatin1String(KalveraPages::TagEingabe));
        mainWindow->setUserLabel(currentUser().Username);
    }
}

void installUserPages(MainWindow& mainWindow)
{
    // Parented to the main window, so the object lives as long as the window does.
    auto* pages = new TUserPages(mainWindow.pageContainer(QLatin1String(KalveraPages::Diaetvorgabe)),
                                 mainWindow.pageContainer(QLatin1String(KalveraPages::Berechner)), &mainWindow);
    MainWindow* main = &mainWindow;

    // Menu actions are looked up by name, and a missing action is skipped.
    if (QAction* a = mainWindow.command(QStringLiteral("Kundenverwaltung1"))) {
        QObject::connect(a, &QAction::triggered, main, [main] { openUserManagement(main); });
        a->setEnabled(true);
    }
    if (QAction* a = mainWindow.command(QStringLiteral("Ditvorgaben1"))) {
        QObject::connect(a, &QAction::triggered, pages, &TUserPages::openDietDialog);
        a->setEnabled(true);
    }
    // Both pages share one handler, so activating either one refreshes both.
    mainWindow.addPageChangeHandler(MainWindow::PageDiaetvorgabe, [pages] { pages->pageActivated(); });
    mainWindow.addPageChangeHandler(MainWindow::PageBerechner, [pages] { pages->pageActivated(); });
    // Leaving "Diätvorgabe" saves its settings.
    if (QTabWidget* control = mainWindow.PageControl1) {
        // The lambda's copies share this counter, which holds the previous tab index between
        // calls.
        auto last = std::make_shared<int>(control->currentIndex());
        QObject::connect(control, &QTabWidget::currentChanged, pages, [pages, last](int index) {
            // Saves only on a switch away from the diet page, for example from the diet page to
            // the calculator. Switching between other pages does nothing.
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
        // After the refill has selected the first diet, setUserOptions selects the current user's
        // diet instead.
        pages->setUserOptions(currentUser());
    });
    // The label follows every switch of the current user.
    QObject::connect(&AppEvents::instance(), &AppEvents::userChanged, main,
                     [main] { main->setUserLabel(currentUser().Username); });
}
