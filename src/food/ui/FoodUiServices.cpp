/*
 * Holds replaceable hooks for the food interface: a file chooser, an amount prompt, an info
 * display and a recalculation offer. Each falls back to a built-in dialog when no hook is set. The
 * hooks are plain globals in this file, so setting one changes the behaviour for every later
 * caller. The file also derives the current food user id, loads a user's personal food list into a
 * list view, and drives an optional progress bar through BarProgress.
 */
#include "food/ui/FoodUiServices.h"

#include "core/Lookups.h"
#include "widgets/MessageBoxes.h"
#include "app/ui/MainWindow.h"
#include "day/ui/RecalculationDialog.h"
#include "day/ui/AmountDialog.h"
#include "food/FoodSearch.h"
#include "food/ui/FoodInfoDialog.h"
#include "users/KalveraUser.h"
#include "widgets/Fillers.h"
#include "widgets/TOstListview.h"

#include <QApplication>
#include <QFileDialog>
#include <QProgressBar>

namespace {
class DialogFileChooser final : public IFoodFileChooser {
public:
    QString saveFileName(QWidget* parent, const QString& caption, const QString& proposed,
                         const QString& filter) override
    {
        return QFileDialog::getSaveFileName(parent, caption, proposed, filter);
    }
    QString openFileName(QWidget* parent, const QString& caption, const QString& filter) override
    {
        return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
    }
};

IFoodFileChooser* g_chooser = nullptr;
RecipeAmountAsk g_amountAsk;
FoodInfoHandler g_infoHandler;
ChangedFoodRecalculation g_recalculation;
}  // namespace

IFoodFileChooser& foodFileChooser()
{
    static DialogFileChooser dialogs;
    // Without a set chooser the QFileDialog-based one is used, and setFoodFileChooser(nullptr)
    // returns to it. A set chooser is never deleted here.
    return g_chooser ? *g_chooser : dialogs;
}
void setFoodFileChooser(IFoodFileChooser* chooser) { g_chooser = chooser; }

void setRecipeAmountAsk(RecipeAmountAsk ask) { g_amountAsk = std::move(ask); }

bool askRecipeAmount(QWidget* parent, const QString& caption, const QString& number, double* grams)
{
    if (g_amountAsk) return g_amountAsk(parent, caption, number, grams);
    // The amount dialog of the day protocol; its time of day is not used here.
    AmountDialog& dialog = amountDialog();
    dialog.setFood(number, caption);
    if (!dialog.execute()) return false;
    bool ok = false;
    const double v = dialog.amountText().toDouble(&ok);
    // Text that is not a number, or an amount of zero or below such as "abc" or "0", counts as
    // cancelled and leaves *grams unchanged.
    if (!ok || v <= 0) return false;
    *grams = v;
    return true;
}

void setFoodInfoHandler(FoodInfoHandler handler) { g_infoHandler = std::move(handler); }

void showLMInfo(const QString& number, double amount)
{
    // A blank number does nothing; the name and the dish flag are looked up before the choice
    // between hook and dialog.
    if (number.trimmed().isEmpty()) return;
    const QString name = foodNameOf(number);
    const bool dish = isDishOfUser(number, currentFoodUser());
    if (g_infoHandler) {
        g_infoHandler(number, name, dish, amount);
        return;
    }
    MainWindow* main = MainWindow::instance();
    // The wait cursor covers only building the dialog, which is where the nutrient values are
    // loaded.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FoodInfoDialog dialog(number, name, dish, amount, main);
    QApplication::restoreOverrideCursor();
    // When dialogs are not allowed, the dialog is built but discarded without being shown.
    if (main && !main->dialogsAllowed()) return;
    centerOverMain(&dialog);
    dialog.exec();
}

void setChangedFoodRecalculation(ChangedFoodRecalculation offer) { g_recalculation = std::move(offer); }

void offerChangedFoodRecalculation(const QString& number)
{
    if (g_recalculation) {
        g_recalculation(number);
        return;
    }
    openRecalculationDialog(number);
}

// 0 stands for no user; the loaders treat any id of zero or below as none and leave their lists
// empty.
int currentFoodUser() { return hasCurrentUser() ? currentUser().UserId.toInt() : 0; }

void ladepersm(TOstListview* list, QLabel* countLabel)
{
    list->clear();
    const int uid = currentFoodUser();
    if (uid <= 0) return;
    const bool german = foodNamesGerman();
    const auto table = personalFoodList(uid, german);
    db_putinFoodLV(*table, list, kFoodValueColumns, german ? 1 : 0, true, QStringLiteral("NDB_NO"), countLabel);
}

void BarProgress::start(const QString& caption, int maximum)
{
    if (!m_bar) return;
    // A negative maximum is clamped to 0. An empty caption shows only the percentage, while a
    // caption such as "Kopieren" shows "Kopieren (%p%)".
    m_bar->setMaximum(qMax(0, maximum));
    m_bar->setFormat(caption.isEmpty() ? QStringLiteral("%p%") : caption + QStringLiteral(" (%p%)"));
    m_bar->setTextVisible(true);
    m_bar->setVisible(true);
}

void BarProgress::setPosition(int position)
{
    if (m_bar) m_bar->setValue(position);
}

void BarProgress::finish()
{
    if (!m_bar) return;
    // The value is reset before hiding, so the next start begins from an empty bar.
    m_bar->reset();
    m_bar->setVisible(false);
}
