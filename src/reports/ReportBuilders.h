#pragma once
// The HTML reports of the program, each built by a pure function from a plain struct of
// what it shows: the day protocol, the calculator results, the daily requirement, chart
// prints (one chart, or the weight and body-fat charts), nutrition plans, the blood value
// analysis and the template preview. Pictures are passed as local files and linked as file
// URLs; the pages that own the charts write them first.
#include "core/ReportHtml.h"

#include <QList>
#include <QString>
#include <QStringList>

// ---- Day protocol ("Tag drucken") ----

// Energy shares of protein, fat and carbohydrates in % (as whole numbers when printed).
struct ShareTriple {
    double protein = 0;
    double fat = 0;
    double carbs = 0;
};
struct DayProtocolReport {
    QString userName;
    QString date;              // "dd.mm.yyyy"
    QString pictureFile;       // combined status-bar and pie picture; none when empty
    ReportTable entries;       // "Uhrzeit", "Bezeichnung", "Menge", "KCal", "% KCAL"
    ReportTable sums;          // one row: the day's sums by nutrient caption
    ShareTriple reached;       // reached energy shares
    ShareTriple targets;       // the diet targets
};
QString dayProtocolHtml(const DayProtocolReport& report, const ReportFrame& frame);

// ---- Calculator results ----

struct ReportLine {
    QString label;
    QString value;
};
struct CalculatorReport {
    QString userName;
    QString date;          // today
    QString photoFile;     // the user's photo (left cell); none when empty
    QString bmiPicture;    // the BMI bar; none when empty
    QList<ReportLine> lines;
};
QString calculatorHtml(const CalculatorReport& report, const ReportFrame& frame);

// ---- Daily requirement ----

struct RequirementReport {
    QString userName;
    QString date;
    ReportTable rows;      // the requirement list
    QString chartPicture;  // the requirement chart; none when empty
};
QString requirementHtml(const RequirementReport& report, const ReportFrame& frame);

// ---- Chart prints ----

// One chart (nutrient history, expenditure, blood year chart) or several below each other
// (weight and body fat).
struct ChartReport {
    QString userName;
    QStringList pictures;
};
QString chartHtml(const ChartReport& report, const ReportFrame& frame);

// ---- Nutrition plans ("Plan erzeugen", "Speichern") ----

struct PlanReportEntry {
    QString time;   // stored time of day "HH:mm:ss"; its first five characters are printed
    QString food;
    double grams = 0;
};
struct PlanReportSum {
    QString caption;  // column title of the plan's sum row ("Protein (g)")
    QString value;
};
struct PlanReportBlock {
    QString name;
    QString photoFile;  // plan photo (bilder/...); left out when empty or missing
    QList<PlanReportEntry> entries;  // in order of time
    QList<PlanReportSum> sums;
};
struct PlanReport {
    QString userName;
    PrintHeader header;
    QList<PlanReportBlock> plans;  // the ticked plans in list order
    bool detail = true;            // "Detail Ansicht": the contents of each plan
};
// A plan without entries is left out.
QString planReportHtml(const PlanReport& report, const ReportFrame& frame);
// The unit printed after a plan sum: from the bracketed unit of the caption ("(g)" g,
// "(mg)" mg, "(mcg)" mcg, "(%)" %, "(be)" BE, "(kcal)" KCAL, case ignored), else none.
QString planSumUnit(const QString& caption);

// ---- Blood value analysis ----

struct BloodAnalysisReport {
    QString userName;
    QString date;          // the shown test date
    QString chartPicture;  // the range chart; none when empty
    ReportTable rows;      // the analysis list: "Bezeichnung", "Ergebnis", "Min. Bereich", "Max. Bereich", "Auswertung"
};
QString bloodAnalysisHtml(const BloodAnalysisReport& report, const ReportFrame& frame);

// ---- Template preview ("Vorschau" on "Template Verwaltung") ----

// The page frame around the editor's text; the placeholders stay as they are.
QString templatePreviewHtml(const QString& templateText, const ReportFrame& frame);
