#pragma once
// The body check report: the template templates/tmpl_kv.tpl with its placeholders filled
// from the user's profile and from the chosen rows of the body check list (the newest and
// the oldest of them), the chart pictures linked as file URLs, and the chosen rows as a
// table. Placeholders are found in any letter case; values from data are escaped, the
// template itself stays raw HTML.
#include "day/BodyCheck.h"
#include "core/ReportHtml.h"

#include <QList>
#include <QPair>
#include <QSize>
#include <QString>

// The personal values of the template.
struct TemplatePerson {
    QString lastName;    // {TMPL_NAME}
    QString firstName;   // {TMPL_VORNAME}
    QString birthday;    // {TMPL_GEB}
    int age = 0;         // {TMPL_ALTER} (+ " Jahre"); also chooses the fat share rating
    bool male = true;    // {TMPL_GESCHLECHT}; also chooses the fat share rating
    double weight = 0;   // {TMPL_GEWICHT} (+ "kg")
    double height = 0;   // {TMPL_GROESSE} (+ "cm")
    QString photoFile;   // {PIC_FOTO}: the user's photo or the drawn placeholder picture
};

// Values for a template: placeholder (with braces) and the HTML that replaces it.
using TemplateValues = QList<QPair<QString, QString>>;
// {TMPL_NAME} ... {TMPL_DATUM} and {PIC_FOTO}.
TemplateValues personalTemplateValues(const TemplatePerson& person, const QString& date, const QString& trainerName);
// Replaces every placeholder in any letter case by its value.
QString fillTemplate(const QString& text, const TemplateValues& values);

// "<b>+</b> 1.5 kg" for a gain, "<b>-</b> 2 kg" for a loss, "0 kg" when nothing changed.
QString differenceText(double newest, double oldest);

struct BodyCheckPictures {
    QString circleFat;     // pie of fat and fat-free mass
    QString circleWater;   // pie of solids and body water
    QString diffChart;     // bars of the newest and the first weight and fat mass
    QString historyChart;  // the body check page's history chart; none when empty
    QSize circleSize{300, 300};
    QSize diffSize{211, 161};
    QSize historySize;     // size of the history picture (invalid: as the picture is)
};

struct BodyCheckReport {
    QString templateText;          // text of templates/tmpl_kv.tpl
    PrintHeader header;
    bool withHeader = true;        // the print header block above the template
    TemplatePerson person;
    QString date;                  // today
    QString trainerName;           // empty for the body check
    QList<BodyCheckRow> chosen;    // the ticked rows in list order (newest first)
    BodyCheckPictures pictures;
};
QString bodyCheckHtml(const BodyCheckReport& report, const ReportFrame& frame);
// The chosen rows as the table of {TMPL_TAB_VERLAUF} (class "tab_std").
QString bodyCheckTable(const QList<BodyCheckRow>& rows);
