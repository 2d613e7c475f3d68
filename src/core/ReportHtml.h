#pragma once
// The pieces every printed report is made of: the page frame with the report stylesheet,
// the print header block with the company's logo and data or the owner's own header text,
// the footer with the "gedruckt am" line, picture links, and the tables built from lists.
// Every data value is escaped here; only the owner's header text and the stylesheet are
// raw HTML by design.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// What surrounds the content of a report page.
struct ReportFrame {
    QStringList style;       // lines of the report stylesheet (style.dll), may be empty
    bool brandFooter = true; // "Kalvera Schriftzug im Ausdruck anzeigen"
    QDateTime printedAt;     // shown in the footer
};

// The first line of every report page: head with the stylesheet, body opened.
QString reportPageStart(const QStringList& style);
// The footer: the right-aligned "gedruckt am <date> um <time> Uhr" line, with the brand
// lettering on the left when brand is set.
QString reportFooter(bool brand, const QDateTime& printedAt);
// Footer and the closing of body and page.
QString reportPageEnd(const ReportFrame& frame);

// The company data of the print header block (settings page "Optionen" > "Einstellungen").
struct PrintHeader {
    QString logoFile;  // picture file; left out when it does not exist
    QString title;     // "Firmen-Titel:"
    QString phone;     // "Telefonnumer:"
    QString homepage;  // "Homepage:"
    QString ownText;   // own header text (druck_kopf.txt), may hold HTML
};
// The own header text as printed: unchanged when it holds one of the tags <br>, <b> and <p>
// (case ignored), otherwise with every line break replaced by <br>.
QString ownHeaderHtml(const QString& text);
// The print header block: logo cell, then the own text when it is not empty, else
// "Firma: ", "Telefon: " and "Homepage: " lines for the values that are set.
QString printHeaderBlock(const PrintHeader& header);

// A local file as a file URL ("file:///tmp/x/graph.jpg"), escaped for an attribute value.
QString fileUrl(const QString& localFile);
// <img src="<file URL>" border="0"> with further attributes when given.
QString imageTag(const QString& localFile, const QString& attributes = QString());

// The line with the user's name (underlined, left) and, when label is not empty,
// label + date on the right ("Tageseingabe vom: ").
QString userDateHeading(const QString& userName, const QString& label = QString(),
                        const QString& date = QString());

// A list as a table: the column titles and the rows, each row being the caption followed
// by its sub-items.
struct ReportTable {
    QStringList headers;
    QList<QStringList> rows;
};
// Plain table (day entries): header row with at most the first five titles in bold, then
// every row with all of its cells.
QString plainTable(const ReportTable& table);
// Wrapped table: the columns in blocks of perBlock, each block a header row ("header2")
// followed by the rows' cells of those columns; a row without a value for a column gets an
// empty cell. A one-row sum table thus reads title row, values, title row, values, ...
QString wrappedTable(const ReportTable& table, int perBlock);
// A list as exported by the list views: header row ("header"), then the rows; with a
// class, the table carries it (class="tab_std" for the body check).
QString listTable(const ReportTable& table, const QString& cssClass = QString());
