#pragma once
// The data of the reports that exist now, gathered from the database and the current
// settings into the plain structs of ReportBuilders: the report frame and print header
// of this program run, the day protocol, the calculator results and the daily requirement.
#include "day/DailyRequirement.h"
#include "day/DayCalculation.h"
#include "reports/BodyCheckReport.h"
#include "reports/ReportBuilders.h"

#include <QDateTime>
#include <QString>

class TKalveraUser;

// The frame of this run: ReportStyle, the lettering option and the clock's now.
ReportFrame currentReportFrame();
// The print header of this run: logo, company title, phone, homepage from the settings and
// the own header text from ProgramDir + "druck_kopf.txt".
PrintHeader currentPrintHeader();

// The message for a day without a stored row.
QString noDayDataMessage();  // "Zu diesem Tag wurden noch keine Daten gespeichert."

// The day protocol of the user's day, without picture. False when the day has no row.
bool dayProtocolReport(const QString& uid, const QString& userName, const QString& date, const DayTargets& targets,
                       bool germanNames, DayProtocolReport* report);

// The calculator results of a user, in the order of the printout.
QList<ReportLine> calculatorLines(const TKalveraUser& user);

// The requirement rows as the report's table ("Bezeichnung", "erreichte Menge (mg)",
// "min. Menge (mg)", "max. Menge (mg)", "Auswertung").
ReportTable requirementTable(const QList<RequirementRow>& rows);

// The body check's personal values of a user; photoFile is the user's photo in
// ProgramDir + "kbilder/" when it exists, else empty.
TemplatePerson templatePerson(const TKalveraUser& user);
