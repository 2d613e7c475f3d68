#pragma once
// Services the food pages reach through small replaceable pieces: file choices, the amount
// of a recipe component, the food information ("LM Info"), the recalculation offered after
// an own food changed, and a progress adapter for a bar on a page.
#include "db/Platform.h"

#include <QString>
#include <functional>

class QLabel;
class QProgressBar;
class QWidget;
class TOstListview;

// File choices of the food pages. An empty result means cancelled.
class IFoodFileChooser {
public:
    virtual ~IFoodFileChooser() = default;
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& proposed,
                                 const QString& filter) = 0;
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& filter) = 0;
};
IFoodFileChooser& foodFileChooser();
void setFoodFileChooser(IFoodFileChooser* chooser);  // nullptr: the file dialogs again

// Grams of a recipe component ("Lebensmittel: " + name as caption); false when cancelled.
using RecipeAmountAsk = std::function<bool(QWidget* parent, const QString& caption, const QString& number, double* grams)>;
void setRecipeAmountAsk(RecipeAmountAsk ask);  // empty: the built-in input box
bool askRecipeAmount(QWidget* parent, const QString& caption, const QString& number, double* grams);

// "LM Info": shows a food's values for 100 g, or for the amount when it is above 0. The
// handler gets the number, the name, whether the food is a dish of the current user and
// the amount; without an installed one a simple dialog lists the nutrient values.
using FoodInfoHandler =
    std::function<void(const QString& number, const QString& name, bool dish, double amount)>;
void setFoodInfoHandler(FoodInfoHandler handler);
void showLMInfo(const QString& number, double amount = 0);

// After an own food's values changed while days or plans use it: offers their
// recalculation. Without an installed one the user is asked and the days and plans using
// the food are calculated again.
using ChangedFoodRecalculation = std::function<void(const QString& number)>;
void setChangedFoodRecalculation(ChangedFoodRecalculation offer);
void offerChangedFoodRecalculation(const QString& number);

// The current user's id (0 without a loaded user).
int currentFoodUser();

// Fills any food list view with the current user's personal food list (ladepersm).
void ladepersm(TOstListview* list, QLabel* countLabel = nullptr);

// IProgress on a progress bar of a page: visible while running, the caption as its text.
class BarProgress final : public IProgress {
public:
    explicit BarProgress(QProgressBar* bar) : m_bar(bar) {}
    void start(const QString& caption, int maximum) override;
    void setPosition(int position) override;
    void finish() override;

private:
    QProgressBar* m_bar;
};
