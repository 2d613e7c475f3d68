/*
 * Shows a fixed report as one wrapped line and one 0–100 gauge per report item, in the report's
 * order. A red note is visible only when the report marks the personal list as empty. The dialog
 * reads nothing itself: all texts and gauge values come from HighestContentReport.
 */
#include "food/ui/HighestContentDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

HighestContentDialog::HighestContentDialog(const HighestContentReport& report, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm13"));
    setWindowTitle(QStringLiteral("Nährwertanalyse aus Ihrer Nährwerttabelle"));
    setMinimumWidth(560);
    auto* layout = new QVBoxLayout(this);

    Hinweis = new QLabel(emptyPersonalListMessage(), this);
    Hinweis->setObjectName(QStringLiteral("Hinweis"));
    Hinweis->setWordWrap(true);
    Hinweis->setStyleSheet(QStringLiteral("color: #b93e2f; font-weight: bold;"));
    Hinweis->setProperty("keepFormStyle", true);
    // The note is always created and only hidden, so the widget exists for every report.
    Hinweis->setVisible(report.emptyList);
    layout->addWidget(Hinweis);

    auto* grid = new QGridLayout;
    int row = 0;
    for (const HighestContent& item : report.items) {
        auto* line = new QLabel(item.line(), this);
        // Widgets are numbered from 1 in item order, so Label1 and Gauge1 belong to the first
        // item.
        line->setObjectName(QStringLiteral("Label%1").arg(row + 1));
        line->setTextFormat(Qt::PlainText);
        line->setWordWrap(true);
        auto* gauge = new QProgressBar(this);
        gauge->setObjectName(QStringLiteral("Gauge%1").arg(row + 1));
        gauge->setRange(0, 100);
        gauge->setValue(item.gaugeValue());
        // %v shows the bare value instead of a percentage.
        gauge->setFormat(QStringLiteral("%v"));
        gauge->setStyleSheet(QStringLiteral("QProgressBar { border: 1px solid #879096; text-align: center; background: white; }"
                                            "QProgressBar::chunk { background-color: #39b92f; }"));
        gauge->setProperty("keepFormStyle", true);
        gauge->setFixedWidth(140);
        grid->addWidget(line, row, 0);
        grid->addWidget(gauge, row, 1);
        lines << line;
        gauges << gauge;
        ++row;
    }
    // Only the text column stretches; the gauges keep their fixed 140-pixel width.
    grid->setColumnStretch(0, 1);
    grid->setVerticalSpacing(10);
    layout->addLayout(grid);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    Schliessen = new QPushButton(QStringLiteral("Schließen"), this);
    Schliessen->setObjectName(QStringLiteral("Schliessen"));
    bottom->addWidget(Schliessen);
    layout->addLayout(bottom);
    connect(Schliessen, &QPushButton::clicked, this, &QDialog::accept);
}
