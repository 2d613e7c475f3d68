/*
 * A dialog with a caption and a bar that implements IProgress. start shows it centred on first
 * use, setPosition moves the bar, and finish hides it. Pending events are processed without user
 * input so that the box redraws during the work.
 */
#include "widgets/ProgressBox.h"

#include "widgets/MessageBoxes.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

ProgressBox::ProgressBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm18"));
    setWindowTitle(QStringLiteral("Bitte warten"));
    // There is no close button, so the box cannot be dismissed while the work runs.
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setMinimumWidth(320);
    layout->addWidget(Label1);
    layout->addWidget(ProgressBar1);
}

void ProgressBox::start(const QString& caption, int maximum)
{
    Label1->setText(caption);
    // A negative maximum is clamped to 0, which gives Qt's busy bar with no end.
    ProgressBar1->setRange(0, qMax(0, maximum));
    ProgressBar1->setValue(0);
    if (!isVisible()) {
        centerOverMain(this);
        show();
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ProgressBox::setPosition(int position)
{
    ProgressBar1->setValue(position);
    // Events run only at multiples of 100 (100, 200, …), so frequent updates do not slow the work;
    // other positions are drawn at the next event pass.
    if (position % 100 == 0) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ProgressBox::finish() { hide(); }
