/*
 * Builds the grouped nutrient overview for a food, a day or a plan. The stored values are read by
 * key, scaled by overviewScaling, and split into the basis values and one box per vocabulary
 * category. The basis and the boxes are then turned into text lines, table rows and the summary
 * page. buildGroupedOverview owns the order: it gets the scaling, then the stored values, then
 * fills the basis and the boxes. The picture and HTML helpers take files and pictures prepared
 * elsewhere.
 */
#include "food/GroupedOverview.h"

#include "core/Paths.h"
#include "db/DataRoutines.h"
#include "db/Values.h"

#include <QCollator>
#include <QHash>
#include <QPainter>

#include <algorithm>

namespace {

// The stored values of the key by nutrient number.
QHash<QString, double> storedValues(const QSqlDatabase& db, const GroupedOverviewRequest& r)
{
    QHash<QString, double> values;
    QString sql;
    QVariant key;
    switch (r.mode) {
    case OverviewMode::Food:
        sql = QStringLiteral("SELECT Nutr_No, Nutr_Val FROM NUT_DATA WHERE NDB_NO = ?");
        // Food numbers stay text; day and plan keys become integers, and a key that is not a
        // number converts to 0.
        key = r.key.trimmed();
        break;
    case OverviewMode::Day:
        sql = QStringLiteral("SELECT Nutr_No, Sum_Val FROM DAY_SUM WHERE dayid = ?");
        key = r.key.trimmed().toLongLong();
        break;
    case OverviewMode::Plan:
        sql = QStringLiteral("SELECT Nutr_No, Sum_Val FROM EP_SUM WHERE eplanindex = ?");
        key = r.key.trimmed().toLongLong();
        break;
    }
    // A blank key returns an empty hash without a query, so every value later reads as 0.
    if (r.key.trimmed().isEmpty()) return values;
    QSqlQuery q = db_query(db, sql, {key});
    while (q.next()) values.insert(q.value(0).toString().trimmed(), q.value(1).toDouble());
    return values;
}

QString twoDecimals(double v) { return QString::number(round2(v), 'f', 2); }

}  // namespace

QString OverviewValue::valueText() const { return twoDecimals(value); }

// Example: "Eiweiß: 30.00 g".
QString OverviewValue::line() const { return name + QStringLiteral(": ") + valueText() + QLatin1Char(' ') + unit; }

QString OverviewBox::captionInfo() const
{
    QString info;
    // Each line, the last included, is followed by "|"; an empty box gives an empty string.
    for (const OverviewValue& v : values) info += v.line() + QLatin1Char('|');
    return info;
}

QString GroupedOverview::basisInfo() const
{
    QString info;
    for (const OverviewValue& v : basis) info += v.line() + QLatin1Char('|');
    return info;
}

QList<QStringList> GroupedOverview::tableRows() const
{
    QList<QStringList> rows;
    // The value cell is the same text as line() without the name.
    auto add = [&rows](const OverviewValue& v) { rows.append({v.name, v.valueText() + QLatin1Char(' ') + v.unit}); };
    for (const OverviewValue& v : basis) add(v);
    for (const OverviewBox& b : boxes)
        for (const OverviewValue& v : b.values) add(v);
    return rows;
}

OverviewScaling overviewScaling(const GroupedOverviewRequest& r)
{
    OverviewScaling s;
    // Days and plans keep factor 1 and titleGrams 0, since their sums are already totals.
    if (r.mode != OverviewMode::Food) return s;
    if (r.dish) {
        // A dish is shown per 100 g or as its whole recipe; the amount of an entry is not
        // applied on top of that.
        if (r.per100g) {
            s.titleGrams = 100;
        } else {
            // Example: a 450 g recipe gives factor 4.5 and the title "… 450g".
            s.factor = r.dishTotal / 100.0;
            s.titleGrams = r.dishTotal;
        }
        return s;
    }
    // Example: 150 g gives factor 1.5 and the title "… 150g"; no amount gives 100 g and factor 1.
    const double grams = r.amount > 0 ? r.amount : 100.0;
    s.factor = grams / 100.0;
    s.titleGrams = grams;
    return s;
}

GroupedOverview buildGroupedOverview(const QSqlDatabase& db, const GroupedOverviewRequest& request,
                                     const NutrientVocabulary& vocabulary)
{
    GroupedOverview o;
    const OverviewScaling scaling = overviewScaling(request);
    o.titleLine = request.title;
    if (request.mode == OverviewMode::Food)
        o.titleLine += QLatin1Char(' ') + numberText(scaling.titleGrams) + QLatin1Char('g');

    const QHash<QString, double> stored = storedValues(db, request);
    const NutrientList& active = vocabulary.ActiveNutrients;
    auto valueOf = [&](int i) {
        OverviewValue v;
        v.number = active.numbers.at(i).trimmed();
        v.name = active.names.value(i);
        v.unit = active.units.value(i);
        // A nutrient without a stored value shows as 0 rather than being left out.
        v.value = stored.value(v.number, 0.0) * scaling.factor;
        return v;
    };

    // Basis values follow the MacroNutrients order; a macro not among the active nutrients is
    // skipped.
    for (const QString& number : vocabulary.MacroNutrients) {
        const int i = active.indexOfNumber(number);
        if (i >= 0) o.basis << valueOf(i);
    }

    QCollator byName(QLocale(QLocale::German, QLocale::Germany));
    byName.setCaseSensitivity(Qt::CaseInsensitive);
    // Every category yields a box, even when all its values are filtered out.
    for (int c = 0; c < vocabulary.NutrientCategories.size(); ++c) {
        OverviewBox box;
        box.header = vocabulary.NutrientCategories.names.value(c);
        const QString id = vocabulary.NutrientCategories.ids.at(c).trimmed();
        for (int i = 0; i < active.size(); ++i) {
            if (active.categoryIds.value(i).trimmed() != id) continue;
            if (vocabulary.MacroNutrients.contains(active.numbers.at(i).trimmed())) continue;
            const OverviewValue v = valueOf(i);
            // Testing the rounded value drops both values that show as 0.00 and negative ones.
            if (request.hideZeros && !(round2(v.value) > 0)) continue;
            box.values << v;
        }
        // stable_sort keeps the vocabulary order for names the German case-insensitive collator
        // treats as equal.
        std::stable_sort(box.values.begin(), box.values.end(),
                         [&byName](const OverviewValue& a, const OverviewValue& b) { return byName.compare(a.name, b.name) < 0; });
        o.boxes << box;
    }
    return o;
}

// ---- Summary page ----

QImage stackedPictures(const QList<QImage>& pictures, const QColor& background)
{
    int width = 0, height = 0;
    int shown = 0;
    for (const QImage& p : pictures) {
        if (p.isNull()) continue;
        width = std::max(width, p.width());
        // The 3-pixel gap is counted only between shown pictures: 200×50 and 300×80 give a 310×133
        // image.
        height += p.height() + (shown > 0 ? 3 : 0);
        ++shown;
    }
    if (shown == 0) return {};
    QImage out(width + 10, height, QImage::Format_RGB32);
    out.fill(background);
    QPainter painter(&out);
    int y = 0;
    for (const QImage& p : pictures) {
        if (p.isNull()) continue;
        painter.drawImage(10, y, p);
        y += p.height() + 3;
    }
    return out;
}

QString groupedSummaryHtml(const GroupedSummaryPage& page, const ReportFrame& frame)
{
    QStringList lines;
    lines << QStringLiteral("<html><head><meta charset=\"utf-8\">")
          << QStringLiteral("<style type=\"text/css\">body, td, th { font-family: Verdana, Arial; font-size: 10pt; }</style>")
          << QStringLiteral("</head>")
          << QStringLiteral("<body oncontextmenu=\"return false\" ondragstart=\"return false\" "
                            "onselectstart=\"return false\" style=\"user-select: none\">")
          << QStringLiteral("<table border=\"0\" cellspacing=\"0\" cellpadding=\"4\"><tr>");
    // Each picture cell is written only for a non-empty file name, so the table row can end up
    // with no cell.
    if (!page.stackedPicture.isEmpty())
        lines << QStringLiteral("<td valign=\"top\">") + imageTag(page.stackedPicture) + QStringLiteral("</td>");
    if (!page.basisPicture.isEmpty())
        lines << QStringLiteral("<td valign=\"top\">") + imageTag(page.basisPicture) + QStringLiteral("</td>");
    lines << QStringLiteral("</tr></table>");
    if (!page.entries.rows.isEmpty()) lines << QStringLiteral("<br>") + plainTable(page.entries);
    lines << QStringLiteral("<div style=\"font-size: 7pt\">") + reportFooter(frame.brandFooter, frame.printedAt) +
                 QStringLiteral("</div>");
    lines << QStringLiteral("</body></html>");
    return lines.join(QLatin1Char('\n'));
}

QString proposedSummaryPictureName(const QString& userName, const QString& title, const QString& extension)
{
    // The extension is added after fileNamePart, so its dot is kept.
    return fileNamePart(userName + QLatin1Char('_') + title + QStringLiteral("_tp_grafik")) + extension;
}
