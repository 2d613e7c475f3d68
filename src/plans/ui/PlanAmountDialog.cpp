#include "plans/ui/PlanAmountDialog.h"

#include "db/Platform.h"
#include "plans/Plans.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

PlanAmountDialog::PlanAmountDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm11"));
    setWindowTitle(QStringLiteral("Mengenänderung"));
    auto* grid = new QGridLayout(this);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setStyleSheet(QStringLiteral("color: rgb(9,145,54); font-weight: bold;"));
    Label1->setProperty("keepFormStyle", true);
    grid->addWidget(Label1, 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Neue Menge:"), this), 1, 0);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9]*[.,]?[0-9]*$")), Edit1));
    grid->addWidget(Edit1, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("g"), this), 1, 2);
    Button1 = new QPushButton(QStringLiteral("Übernehmen"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    grid->addWidget(Button1, 2, 0, 1, 3, Qt::AlignRight);
    setMinimumWidth(320);
    connect(Button1, &QPushButton::clicked, this, &PlanAmountDialog::Button1Click);
}

void PlanAmountDialog::setEntry(qint64 entryId, const QString& foodName, const QString& amountText)
{
    m_entryId = entryId;
    Label1->setText(foodName);
    Edit1->setText(amountText.trimmed());
    Edit1->selectAll();
    Edit1->setFocus();
}

void PlanAmountDialog::Button1Click()
{
    QString amount = Edit1->text();
    amount.replace(QLatin1Char(','), QLatin1Char('.'));
    const PlanEntryResult r = changePlanEntryAmount(m_entryId, amount);
    if (!r.ok) {
        messages().error(r.error);
        Edit1->setFocus();
        return;
    }
    accept();
}
