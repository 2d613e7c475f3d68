/*
 * Helpers for a chart's horizontal axes. One turns labels upright in a 9-pixel font and never
 * truncates them. The other thins out crowded category labels: range categories are removed and
 * re-added at their old end values, and dropped bar categories become distinct invisible texts.
 */
#include "widgets/ChartLabels.h"

#include <QBarCategoryAxis>
#include <QCategoryAxis>
#include <QChart>

void thinDateLabels(QChart* chart, int most)
{
    // Values of most below 1 are treated as 1.
    if (most < 1) most = 1;
    for (QAbstractAxis* a : chart->axes(Qt::Horizontal)) {
        if (auto* cat = qobject_cast<QCategoryAxis*>(a)) {
            const QStringList labels = cat->categoriesLabels();
            if (labels.size() <= most) continue;
            // Rounds up, so the kept labels never exceed most. For example, 100 labels with most
            // 40 give a step of 3, keeping indices 0, 3 … 99, which is 34 labels.
            const int step = int((labels.size() + most - 1) / most);
            QList<qreal> values;
            // The end values are read before removal, because removing a category discards them.
            for (const QString& l : labels) values << cat->endValue(l);
            for (const QString& l : labels) cat->remove(l);
            for (int i = 0; i < labels.size(); i += step) cat->append(labels.at(i), values.at(i));
        } else if (auto* bars = qobject_cast<QBarCategoryAxis*>(a)) {
            const QStringList labels = bars->categories();
            if (labels.size() <= most) continue;
            const int step = int((labels.size() + most - 1) / most);
            QStringList thinned;
            // Categories must differ: a left-out label becomes i zero-width spaces.
            for (int i = 0; i < labels.size(); ++i)
                thinned << (i % step == 0 ? labels.at(i) : QString(i, QChar(0x200B)));
            bars->setCategories(thinned);
        }
    }
}

void uprightDateLabels(QChart* chart)
{
    for (QAbstractAxis* a : chart->axes(Qt::Horizontal)) {
        a->setLabelsAngle(-90);
        // Upright dates are narrower than their category: shown whole, never elided.
        a->setTruncateLabels(false);
        QFont f = a->labelsFont();
        f.setPixelSize(9);
        a->setLabelsFont(f);
    }
}
