/*
 * Builds a modal information dialog for one food. It shows a heading with the escaped name, an
 * optional dish marker and the reference amount. Below that is a three-column list of nutrient
 * rows from foodNutrientValues, and a close button accepts the dialog.
 */
#include "food/ui/FoodInfoDialog.h"

#include "db/Values.h"
#include "food/FoodSearch.h"
#include "widgets/TOstListview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

FoodInfoDialog::FoodInfoDialog(const QString& number, const QString& name, bool dish, double amount, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FoodInfoDialog"));
    setWindowTitle(QStringLiteral("LM Info"));
    auto* layout = new QVBoxLayout(this);
    // The amount decides the reference. Any amount of zero or below, such as 0 or -5, falls back
    // to "Werte pro 100 g", while 150 gives "Werte für 150 g" through numberText.
    const QString per = amount > 0 ? QStringLiteral("Werte für %1 g").arg(numberText(amount))
                                   : QStringLiteral("Werte pro 100 g");
    // The name is HTML-escaped because the label renders the bold tag as rich text, so a name
    // containing "<" or "&" is shown literally.
    Label1 = new QLabel(QStringLiteral("<b>%1</b>%2<br>%3")
                            .arg(name.toHtmlEscaped(), dish ? QStringLiteral(" (Gericht)") : QString(), per),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(Label1);
    werte = new TOstListview(this);
    werte->setObjectName(QStringLiteral("werte"));
    werte->addColumn(QStringLiteral("Nährstoff"));
    werte->addColumn(QStringLiteral("Menge"));
    werte->addColumn(QStringLiteral("Einheit"));
    const auto values = foodNutrientValues(number, amount);
    for (int r = 0; r < values->rowCount(); ++r)
        werte->addRow(values->plainText(r, 0), {round2Text(values->value(r, 1).toDouble()), values->plainText(r, 2)});
    werte->fitColumns();
    layout->addWidget(werte);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    schliessen = new QPushButton(QStringLiteral("Schließen"), this);
    schliessen->setObjectName(QStringLiteral("schliessen"));
    connect(schliessen, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(schliessen);
    layout->addLayout(buttons);
    resize(420, 520);
}
