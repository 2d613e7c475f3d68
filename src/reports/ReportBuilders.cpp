/*
 * Assembles the HTML of several printed reports: day protocol, calculator, requirement, charts,
 * plans, blood analysis and a template preview. Each builder collects lines between
 * reportPageStart and reportPageEnd of the given frame and joins them with newlines. Tables and
 * headings come from helpers such as plainTable, wrappedTable, listTable and userDateHeading.
 * Names, labels and values written directly go through htmlEscape, while templatePreviewHtml
 * inserts the template text unchanged.
 */
#include "reports/ReportBuilders.h"

#include "core/TextRoutines.h"
#include "db/Values.h"
#include "food/Nutrients.h"

#include <QFileInfo>

#include <cmath>

namespace {
// Rounds half away from zero, e.g. 12.5 gives "13" and -0.5 gives "-1".
QString whole(double v) { return QString::number(qint64(std::llround(v))); }

// The content must already be escaped; attributes are inserted as given after a space, e.g.
// align="right" gives <td align="right">.
QString td(const QString& escaped, const QString& attributes = QString())
{
    return (attributes.isEmpty() ? QStringLiteral("<td>") : QStringLiteral("<td ") + attributes + QLatin1Char('>')) +
           escaped + QStringLiteral("</td>");
}
}  // namespace

QString dayProtocolHtml(const DayProtocolReport& r, const ReportFrame& frame)
{
    QStringList l;
    l << reportPageStart(frame.style);
    QString head = userDateHeading(r.userName, QStringLiteral("Tageseingabe vom: "), r.date);
    // The picture is appended directly after the heading, within the same line.
    if (!r.pictureFile.isEmpty()) head += imageTag(r.pictureFile);
    l << head;
    l << QStringLiteral("<br><center>");
    l << plainTable(r.entries);
    l << QStringLiteral("<br>");
    l << wrappedTable(r.sums, 5);
    l << QStringLiteral("<br><table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" style=\"border-collapse: collapse\" "
                        "bordercolor=\"#111111\" width=\"70%\">");
    l << QStringLiteral("<tr class=\"header\"><td></td><td>Protein(%) </td><td>Fett(%) </td>"
                        "<td>Kohlenhydrate(%) </td></tr>");
    // Each of the three shares is printed rounded to a whole number.
    const auto row = [](const QString& label, double p, double f, double k) {
        return QStringLiteral("<tr>") + td(label) + td(whole(p)) + td(whole(f)) + td(whole(k)) + QStringLiteral("</tr>");
    };
    const ShareTriple& a = r.reached;
    const ShareTriple& t = r.targets;
    l << row(QStringLiteral("Tageswerte:"), a.protein, a.fat, a.carbs);
    // For the difference row, e.g. a target of 30.4 and a reached 29.6 both print as 30, so the
    // difference shows 0 rather than the rounded 0.8, which would be 1.
    l << row(QStringLiteral("Festgelegt waren (s. Berechner)"), t.protein, t.fat, t.carbs);
    // The difference of the printed whole numbers, so that the three rows add up.
    l << row(QStringLiteral("Differenz:"), std::llround(t.protein) - std::llround(a.protein),
             std::llround(t.fat) - std::llround(a.fat), std::llround(t.carbs) - std::llround(a.carbs));
    l << QStringLiteral("</table><br></center>");
    l << reportPageEnd(frame);
    return l.join(QLatin1Char('\n'));
}

QString calculatorHtml(const CalculatorReport& r, const ReportFrame& frame)
{
    QStringList l;
    l << reportPageStart(frame.style);
    l << QStringLiteral("<div align=right><font face=\"Trebuchet MS\" size=3>Auswertung vom: ") + htmlEscape(r.date) +
             QStringLiteral("</font></div><br>");
    l << QStringLiteral("<table border=\"0\" width=\"90%\"><tr><td>");
    // An empty photo or BMI picture leaves its cell empty, while the two-cell layout stays.
    if (!r.photoFile.isEmpty()) l << imageTag(r.photoFile);
    l << QStringLiteral("</td><td valign=\"top\">");
    if (!r.bmiPicture.isEmpty())
        l << QStringLiteral("<font face=\"Trebuchet MS\">BMI (neu):</font><br>") + imageTag(r.bmiPicture);
    l << QStringLiteral("</td></tr></table>");
    l << QStringLiteral("<p><font face=\"Trebuchet MS\">Auswertung für ") + htmlEscape(r.userName) +
             QStringLiteral(" :</font>");
    l << QStringLiteral("<table border=\"1\" cellspacing=\"1\" style=\"border-collapse: collapse\" bordercolor=\"#111111\" "
                        "width=\"80%\">");
    // Each line's label and value are escaped, and the value is right-aligned.
    for (const ReportLine& line : r.lines)
        l << QStringLiteral("<tr>") + td(htmlEscape(line.label)) + td(htmlEscape(line.value), QStringLiteral("align=\"right\"")) +
                 QStringLiteral("</tr>");
    l << QStringLiteral("</table>");
    l << reportPageEnd(frame);
    return l.join(QLatin1Char('\n'));
}

QString requirementHtml(const RequirementReport& r, const ReportFrame& frame)
{
    QStringList l;
    l << reportPageStart(frame.style);
    l << userDateHeading(r.userName, QStringLiteral("Tagesbedarf vom: "), r.date);
    l << QStringLiteral("<br><center>");
    l << wrappedTable(r.rows, 6);
    // The chart picture is added below the table only when one is given.
    if (!r.chartPicture.isEmpty()) l << QStringLiteral("<br>") + imageTag(r.chartPicture);
    l << QStringLiteral("</center>");
    l << reportPageEnd(frame);
    return l.join(QLatin1Char('\n'));
}

QString chartHtml(const ChartReport& r, const ReportFrame& frame)
{
    QStringList l;
    l << reportPageStart(frame.style);
    l << userDateHeading(r.userName);
    // Each picture is centered on its own line, with an extra break between pictures but none
    // after the last.
    for (int i = 0; i < r.pictures.size(); ++i) {
        QString line = QStringLiteral("<br><center>") + imageTag(r.pictures.at(i)) + QStringLiteral("</center>");
        if (i + 1 < r.pictures.size()) line += QStringLiteral("<br>");
        l << line;
    }
    l << reportPageEnd(frame);
    return l.join(QLatin1Char('\n'));
}

QString planSumUnit(const QString& caption)
{
    // Captions of unit class Other get no unit; any other class gets its unit text.
    const int unitClass = unitClassOfCaption(caption);
    return unitClass == UnitClass::Other ? QString() : unitTextOfClass(unitClass);
}

QString planReportHtml(const PlanReport& r, const ReportFrame& frame)
{
    QStringList l;
    l << reportPageStart(frame.style);
    l << printHeaderBlock(r.header);
    l << QStringLiteral("<table width=\"100%\" border=\"0\"><tr><td align=\"right\"><font face=\"Trebuchet MS\" size=3>"
                        "erstellt für <u>") +
             htmlEscape(r.userName) + QStringLiteral("</u></font></td></tr></table>");
    for (const PlanReportBlock& plan : r.plans) {
        // Plans without entries are skipped entirely, including their photo and sums.
        if (plan.entries.isEmpty()) continue;
        l << QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\" style=\"border-collapse: collapse\" "
                            "bordercolor=\"#111111\" width=\"100%\">");
        QString photo;
        // The photo is shown only when the file exists as a regular file at build time; otherwise
        // the header cell stays empty.
        if (!plan.photoFile.isEmpty() && QFileInfo(plan.photoFile).isFile()) photo = imageTag(plan.photoFile);
        l << QStringLiteral("<tr class=\"header\"><td><b>") + htmlEscape(plan.name) + QStringLiteral("</b></td><td>") +
                 photo + QStringLiteral("</td></tr>");
        l << QStringLiteral("<tr><td><b>Lebensmittel</b></td><td width=\"200\"><b>Menge</b></td></tr>");
        for (const PlanReportEntry& e : plan.entries)
            l << QStringLiteral("<tr><td>") + htmlEscape(e.time.left(5)) + QStringLiteral(" : ") + htmlEscape(e.food) +
                     QStringLiteral("</td><td align=\"right\">") + numberText(e.grams) + QStringLiteral(" g</td></tr>");
        // In detail mode each plan also lists its sums below the entries, each value followed by a
        // space and the unit from its caption when it has one.
        if (r.detail) {
            l << QStringLiteral("<tr class=\"header2\"><td><b>Inhalt an:</b></td><td><b>Menge</b></td></tr>");
            for (const PlanReportSum& s : plan.sums) {
                const QString unit = planSumUnit(s.caption);
                l << QStringLiteral("<tr><td>") + htmlEscape(s.caption) + QStringLiteral(" : </td><td align=\"right\">") +
                         htmlEscape(s.value) + (unit.isEmpty() ? QString() : QStringLiteral(" ") + unit) +
                         QStringLiteral("</td></tr>");
            }
        }
        l << QStringLiteral("</table><br>");
    }
    l << reportPageEnd(frame);
    return l.join(QLatin1Char('\n'));
}

QString bloodAnalysisHtml(const BloodAnalysisReport& r, const ReportFrame& frame)
{
    QStringList l;
    l << reportPageStart(frame.style);
    l << userDateHeading(r.userName, QStringLiteral("Blutbild vom: "), r.date);
    if (!r.chartPicture.isEmpty()) l << QStringLiteral("<center>") + imageTag(r.chartPicture) + QStringLiteral("</center>");
    l << QStringLiteral("<br><br><br>");
    l << listTable(r.rows);
    l << reportPageEnd(frame);
    return l.join(QLatin1Char('\n'));
}

QString templatePreviewHtml(const QString& templateText, const ReportFrame& frame)
{
    // The template goes in raw between the page start and end, with no values filled, so its
    // placeholders appear as written.
    return reportPageStart(frame.style) + QLatin1Char('\n') + templateText + QLatin1Char('\n') + reportPageEnd(frame);
}
