/*
 * Builds the HTML pieces of printed reports as strings. reportPageStart opens a page with the
 * given style rules, the header, heading and table builders supply the body, and reportPageEnd
 * closes it with the footer, so a page is these parts joined in that order. Data texts pass
 * through htmlEscape; style lines, table attributes and ownHeaderHtml's result are inserted as
 * they are. Local pictures are linked through absolute file URLs.
 */
#include "core/ReportHtml.h"

#include "core/TextRoutines.h"

#include <QFileInfo>
#include <algorithm>
#include <QRegularExpression>
#include <QUrl>

namespace {
// Each cell's text is escaped, so "<" in data shows as text.
QString cell(const QString& text) { return QStringLiteral("<td>") + htmlEscape(text) + QStringLiteral("</td>"); }

// %1 is filled with the table width by each builder.
const QString kTableOpen = QStringLiteral(
    R"(<table border="1" cellspacing="0" cellpadding="2" style="border-collapse: collapse" bordercolor="#111111" width="%1">)");
}  // namespace

QString reportPageStart(const QStringList& style)
{
    // The body handlers block selection, dragging and the context menu in the page viewer.
    return QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
                          "<style type=\"text/css\">") +
           style.join(QLatin1Char('\n')) +
           QStringLiteral("</style></head><body bgcolor=\"#ffffff\" onmouseover=\"return true\" onKeyDown=\"return true\" "
                          "ondragstart=\"return false\" onselectstart=\"return false\" oncontextmenu=\"return false\">");
}

QString reportFooter(bool brand, const QDateTime& printedAt)
{
    // The date is written as dd.MM.yyyy and the time as HH:mm in 24-hour form.
    const QString printed = QStringLiteral("gedruckt am %1 um %2 Uhr")
                                .arg(printedAt.date().toString(QStringLiteral("dd.MM.yyyy")),
                                     printedAt.time().toString(QStringLiteral("HH:mm")));
    // Without the brand, only the print line is shown, right-aligned in small type.
    if (!brand)
        return QStringLiteral("<br><div align=\"right\"><font face=\"Trebuchet MS\" size=1>") + printed +
               QStringLiteral("</font></div>");
    return QStringLiteral("<br><table width=\"100%\" border=\"0\"><tr>"
                          "<td align=\"left\"><font face=\"Trebuchet MS\" size=2 color=\"#095b95\"><b>Kalvera Vital</b>"
                          "</font></td><td align=\"right\"><font face=\"Trebuchet MS\" size=1>") +
           printed + QStringLiteral("</font></td></tr></table>");
}

QString reportPageEnd(const ReportFrame& frame)
{
    return reportFooter(frame.brandFooter, frame.printedAt) + QStringLiteral("\n</body></html>");
}

QString ownHeaderHtml(const QString& text)
{
    static const QRegularExpression tags(QStringLiteral("<br>|<b>|<p>"), QRegularExpression::CaseInsensitiveOption);
    // Text containing <br>, <b> or <p> in any letter case is taken as HTML and returned unchanged;
    // plain text only has its line breaks turned into <br> and is not escaped.
    if (tags.match(text).hasMatch()) return text;
    QString out = text;
    // "\r\n" is replaced first so each line break gives exactly one <br>.
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return out;
}

QString printHeaderBlock(const PrintHeader& header)
{
    QStringList lines;
    lines << QStringLiteral("<table border=0 width=100%><tr><td align=left valign=top>");
    // The logo appears only when the file exists as a regular file.
    if (!header.logoFile.isEmpty() && QFileInfo(header.logoFile).isFile())
        lines << QStringLiteral("<img border=0 src=\"") + fileUrl(header.logoFile) + QStringLiteral("\">");
    lines << QStringLiteral("</td><td align=left valign=top>");
    // A non-blank own text replaces the company, phone and homepage lines entirely.
    if (!header.ownText.trimmed().isEmpty()) {
        lines << ownHeaderHtml(header.ownText);
    } else {
        QStringList parts;
        if (!header.title.isEmpty()) parts << QStringLiteral("Firma: ") + htmlEscape(header.title);
        if (!header.phone.isEmpty()) parts << QStringLiteral("Telefon: ") + htmlEscape(header.phone);
        if (!header.homepage.isEmpty()) parts << QStringLiteral("Homepage: ") + htmlEscape(header.homepage);
        if (!parts.isEmpty()) lines << parts.join(QStringLiteral("<br>"));
    }
    lines << QStringLiteral("</td></tr></table>");
    return lines.join(QLatin1Char('\n'));
}

QString fileUrl(const QString& localFile)
{
    // The absolute path becomes a file URL, fully encoded so that a blank becomes %20, and is then
    // escaped for use in an attribute.
    return htmlEscape(QUrl::fromLocalFile(QFileInfo(localFile).absoluteFilePath()).toString(QUrl::FullyEncoded));
}

QString imageTag(const QString& localFile, const QString& attributes)
{
    QString tag = QStringLiteral("<img src=\"") + fileUrl(localFile) + QStringLiteral("\" border=\"0\"");
    // The attributes are inserted unescaped after the border attribute.
    if (!attributes.isEmpty()) tag += QLatin1Char(' ') + attributes;
    return tag + QLatin1Char('>');
}

QString userDateHeading(const QString& userName, const QString& label, const QString& date)
{
    QString line = QStringLiteral("<table width=\"100%\" border=\"0\"><tr><td align=\"left\"><font face=\"Trebuchet MS\" "
                                  "size=3><u>") +
                   htmlEscape(userName) + QStringLiteral("</u></font></td>");
    if (!label.isEmpty())
        line += QStringLiteral("<td align=\"right\"><font face=\"Trebuchet MS\" size=3>") + htmlEscape(label) +
                htmlEscape(date) + QStringLiteral("</font></td>");
    return line + QStringLiteral("</tr></table>");
}

QString plainTable(const ReportTable& table)
{
    QStringList lines;
    lines << kTableOpen.arg(QStringLiteral("99%"));
    QString head = QStringLiteral("<tr class=\"header\">");
    // Only the first five headers are written, while rows keep all their cells, so a row can be
    // wider than the header row.
    for (int i = 0; i < table.headers.size() && i < 5; ++i)
        head += QStringLiteral("<td><b>") + htmlEscape(table.headers.at(i)) + QStringLiteral("</b></td>");
    lines << head + QStringLiteral("</tr>");
    for (const QStringList& row : table.rows) {
        QString line = QStringLiteral("<tr>");
        for (const QString& c : row) line += cell(c);
        lines << line + QStringLiteral("</tr>");
    }
    lines << QStringLiteral("</table>");
    return lines.join(QLatin1Char('\n'));
}

QString wrappedTable(const ReportTable& table, int perBlock)
{
    // A block size below 1 is treated as 1.
    const int n = std::max(1, perBlock);
    QStringList lines;
    lines << kTableOpen.arg(QStringLiteral("100%"));
    // The columns are split into blocks of n: with 7 headers and n = 3 the blocks are columns 0–2,
    // 3–5 and 6. Each block repeats its header row and then all rows, all inside one table.
    for (int first = 0; first < table.headers.size(); first += n) {
        const int last = std::min<int>(first + n, table.headers.size());
        QString head = QStringLiteral("<tr class=\"header2\">");
        for (int i = first; i < last; ++i) head += cell(table.headers.at(i));
        lines << head + QStringLiteral("</tr>");
        for (const QStringList& row : table.rows) {
            QString line = QStringLiteral("<tr>");
            for (int i = first; i < last; ++i)
                line += i < row.size() ? cell(row.at(i)) : QStringLiteral("<td></td>");
            lines << line + QStringLiteral("</tr>");
        }
    }
    lines << QStringLiteral("</table>");
    return lines.join(QLatin1Char('\n'));
}

QString listTable(const ReportTable& table, const QString& cssClass)
{
    QStringList lines;
    QString open = QStringLiteral("<table");
    // The class name is escaped; without one, the table has no class attribute.
    if (!cssClass.isEmpty()) open += QStringLiteral(" class=\"") + htmlEscape(cssClass) + QLatin1Char('"');
    lines << open + QStringLiteral(R"( border="1" cellspacing="1" style="border-collapse: collapse" width="99%">)");
    QString head = QStringLiteral("<tr class=\"header\">");
    for (const QString& h : table.headers) head += cell(h);
    lines << head + QStringLiteral("</tr>");
    for (const QStringList& row : table.rows) {
        QString line = QStringLiteral("<tr>");
        for (const QString& c : row) line += cell(c);
        lines << line + QStringLiteral("</tr>");
    }
    lines << QStringLiteral("</table>");
    return lines.join(QLatin1Char('\n'));
}
