/*
 * Builds the HTML of the body check report by filling a template's placeholders with values from
 * the person, from the newest and the oldest chosen body check rows, from sized chart pictures and
 * from a history table of the chosen rows. personalTemplateValues and bodyCheckHtml collect pairs
 * of placeholder and value, and fillTemplate replaces the placeholders in one pass with a lookup
 * that ignores letter case. bodyCheckHtml then wraps the filled template in the page start, an
 * optional print header and the page end of the frame.
 */
#include "reports/BodyCheckReport.h"

#include "core/TextRoutines.h"
#include "db/Values.h"
#include "users/BodyMetrics.h"

#include <QHash>
#include <QRegularExpression>

#include <cmath>

namespace {
// An empty file name gives an empty string, so the placeholder vanishes. An invalid size, such as
// a default QSize, leaves out width and height, so the picture keeps its own size.
QString sizedImage(const QString& file, const QSize& size)
{
    if (file.isEmpty()) return QString();
    QString attributes;
    if (size.isValid())
        attributes = QStringLiteral("width=\"%1\" height=\"%2\"").arg(size.width()).arg(size.height());
    return imageTag(file, attributes);
}
}  // namespace

TemplateValues personalTemplateValues(const TemplatePerson& p, const QString& date, const QString& trainerName)
{
    // Text values are HTML-escaped; age, sex, weight and height are formatted here with their
    // units, e.g. age 42 gives "42 Jahre".
    return {
        {QStringLiteral("{TMPL_NAME}"), htmlEscape(p.lastName)},
        {QStringLiteral("{TMPL_VORNAME}"), htmlEscape(p.firstName)},
        {QStringLiteral("{TMPL_GEB}"), htmlEscape(p.birthday)},
        {QStringLiteral("{TMPL_ALTER}"), QString::number(p.age) + QStringLiteral(" Jahre")},
        {QStringLiteral("{TMPL_GESCHLECHT}"), p.male ? QStringLiteral("männlich") : QStringLiteral("weiblich")},
        {QStringLiteral("{TMPL_GEWICHT}"), numberText(p.weight) + QStringLiteral("kg")},
        {QStringLiteral("{TMPL_GROESSE}"), numberText(p.height) + QStringLiteral("cm")},
        {QStringLiteral("{TMPL_TRAINERNAME}"), htmlEscape(trainerName)},
        {QStringLiteral("{TMPL_DATUM}"), htmlEscape(date)},
        {QStringLiteral("{PIC_FOTO}"), p.photoFile.isEmpty() ? QString() : imageTag(p.photoFile)},
    };
}

QString fillTemplate(const QString& text, const TemplateValues& values)
{
    QHash<QString, QString> byName;
    // Keys are upper-cased, so {tmpl_name} in the template matches {TMPL_NAME}; when a placeholder
    // appears twice in values, the later value replaces the earlier one.
    for (const auto& [placeholder, value] : values) byName.insert(placeholder.toUpper(), value);
    // One pass over the text: a value that happens to look like a placeholder stays as it is.
    static const QRegularExpression re(QStringLiteral("\\{[A-Za-z_]+\\}"));
    QString result;
    qsizetype from = 0;
    // Only a match that has a value moves from past it. An unknown placeholder such as {FOO} stays
    // in the text, because it is copied with the next stretch of text.
    for (auto it = re.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const auto found = byName.constFind(m.captured().toUpper());
        if (found == byName.constEnd()) continue;
        result += QStringView(text).mid(from, m.capturedStart() - from);
        result += found.value();
        from = m.capturedEnd();
    }
    result += QStringView(text).mid(from);
    return result;
}

QString differenceText(double newest, double oldest)
{
    // The difference is rounded before the test, so the zero case is judged on the rounded value.
    // A bold sign is followed by the absolute value, e.g. newest below oldest gives a bold minus
    // and then the size of the loss.
    const double d = round2(newest - oldest);
    if (d == 0) return QStringLiteral("0 kg");
    return (d > 0 ? QStringLiteral("<b>+</b> ") : QStringLiteral("<b>-</b> ")) + round2Text(std::fabs(d)) +
           QStringLiteral(" kg");
}

QString bodyCheckTable(const QList<BodyCheckRow>& rows)
{
    ReportTable table;
    table.headers = bodyCheckHeaders();
    // Each table row is the row's date followed by its cells, under the headers from
    // bodyCheckHeaders.
    for (const BodyCheckRow& r : rows) table.rows << (QStringList{r.date} + r.cells());
    return listTable(table, QStringLiteral("tab_std"));
}

QString bodyCheckHtml(const BodyCheckReport& r, const ReportFrame& frame)
{
    // With no chosen rows, both ends are default-constructed rows. With one row, newest and oldest
    // are the same row, so both differences compare a value with itself.
    const BodyCheckRow newest = r.chosen.isEmpty() ? BodyCheckRow() : r.chosen.first();
    const BodyCheckRow oldest = r.chosen.isEmpty() ? BodyCheckRow() : r.chosen.last();
    TemplateValues values = personalTemplateValues(r.person, r.date, r.trainerName);
    // The list is newest first: first() fills the TMPL_LMES values and the two ratings, and last()
    // is the oldest, used only for the differences.
    values += TemplateValues{
        {QStringLiteral("{TMPL_LMES_GEWICHT}"), numberText(newest.weight)},
        {QStringLiteral("{TMPL_LMES_FETTANTEIL}"), numberText(newest.fatPercent)},
        {QStringLiteral("{TMPL_LMES_WASSERANTEIL}"), numberText(newest.waterPercent)},
        {QStringLiteral("{TMPL_LMES_FETT}"), numberText(newest.fatKg)},
        {QStringLiteral("{TMPL_LMES_FETTFREI}"), numberText(newest.fatFree)},
        {QStringLiteral("{TMPL_LMES_WASSER}"), numberText(newest.waterKg)},
        {QStringLiteral("{TMPL_LMES_BMI}"), numberText(newest.bmi)},
        {QStringLiteral("{TMPL_BEWERTUNG_FETTANTEIL}"),
         htmlEscape(body::fatShareRating(newest.fatPercent, r.person.age, r.person.male))},
        {QStringLiteral("{TMPL_BEWERTUNG_BMI}"), htmlEscape(body::bmiInterpretation(newest.bmi))},
        {QStringLiteral("{TMPL_CIRCLE_FETT}"), sizedImage(r.pictures.circleFat, r.pictures.circleSize)},
        {QStringLiteral("{TMPL_CIRCLE_WASSER}"), sizedImage(r.pictures.circleWater, r.pictures.circleSize)},
        {QStringLiteral("{TMPL_CHART_DIFF}"), sizedImage(r.pictures.diffChart, r.pictures.diffSize)},
        {QStringLiteral("{TMPL_CHART_VERLAUF}"), sizedImage(r.pictures.historyChart, r.pictures.historySize)},
        {QStringLiteral("{TMPL_DIFF_GEWICHT}"), differenceText(newest.weight, oldest.weight)},
        {QStringLiteral("{TMPL_DIFF_FETT}"), differenceText(newest.fatKg, oldest.fatKg)},
        {QStringLiteral("{TMPL_TAB_VERLAUF}"), bodyCheckTable(r.chosen)},
    };
    QStringList l;
    l << reportPageStart(frame.style);
    // The print header block comes before the filled template only when withHeader is set.
    if (r.withHeader) l << printHeaderBlock(r.header);
    l << fillTemplate(r.templateText, values);
    l << reportPageEnd(frame);
    return l.join(QLatin1Char('\n'));
}
