/*
 * Gathers the data of the reports from the database, the settings and the clock into the plain
 * structs of ReportBuilders. The frame and print header are read fresh from the settings on every
 * call. dayProtocolReport looks up the day's row before it touches the report, while
 * calculatorLines, requirementTable and templatePerson only turn values that are already computed
 * into labelled text. None of the functions write anything back to the database or the settings.
 */
#include "reports/ReportData.h"

#include "core/Paths.h"
#include "core/Settings.h"
#include "core/Startup.h"
#include "day/DayProtocol.h"
#include "db/Database.h"
#include "db/Platform.h"
#include "db/Values.h"
#include "food/Nutrients.h"
#include "users/DietTargets.h"
#include "users/KalveraUser.h"

#include <QDir>
#include <QFileInfo>

ReportFrame currentReportFrame()
{
    ReportFrame f;
    f.style = reportStyle();
    // The lettering option werbung1 is used as it is, as the flag for the brand footer.
    f.brandFooter = appSettings().werbung1;
    // The print time comes from appClock rather than from the system time directly.
    f.printedAt = appClock().now();
    return f;
}

PrintHeader currentPrintHeader()
{
    const KalveraSettings& s = appSettings();
    PrintHeader h;
    h.logoFile = s.logo;
    h.title = s.fname;
    h.phone = s.telefon;
    h.homepage = s.homepage;
    // The lines of the own header text file are joined with newlines into one text.
    h.ownText = readTextLines(programDir() + QStringLiteral("druck_kopf.txt")).join(QLatin1Char('\n'));
    return h;
}

QString noDayDataMessage() { return QStringLiteral("Zu diesem Tag wurden noch keine Daten gespeichert."); }

bool dayProtocolReport(const QString& uid, const QString& userName, const QString& date, const DayTargets& targets,
                       bool germanNames, DayProtocolReport* report)
{
    const QString dayId = findDayId(uid, date);
    // On a missing day row nothing in the report is set, so the caller's struct stays as it was.
    if (dayId.isEmpty()) return false;
    DayProtocolReport& r = *report;
    r.userName = userName;
    r.date = date;
    r.entries.headers = {QStringLiteral("Uhrzeit"), QStringLiteral("Bezeichnung"), QStringLiteral("Menge"),
                         QStringLiteral("KCal"), QStringLiteral("% KCAL")};
    // The rows are cleared so that a reused report does not keep the entries of an earlier day.
    r.entries.rows.clear();
    for (const DayEntry& e : loadDayEntries(uid, date, germanNames))
        r.entries.rows << QStringList{e.time, e.name, formatValue(numberText(e.amount)).trimmed(),
                                      formatValue(numberText(e.kcal)).trimmed(), numberText(e.kcalShare)};
    // The sums are read for this day's row and the active nutrients, and their captions become the
    // headers of a one-row table.
    const SumDisplay d = sumDisplay(mainDatabase(), SumSource::Day, dayId, nutrients().ActiveNutrients, false);
    r.sums.headers = d.captions;
    r.sums.rows = {d.values};
    // When the sum display does not show shares, the reached shares are all zero.
    r.reached = d.sharesShown ? ShareTriple{d.shares.protein, d.shares.fat, d.shares.carbs} : ShareTriple{};
    // The targets always come from the caller's DayTargets, not from the stored day.
    r.targets = {targets.proteinShare, targets.fatShare, targets.carbShare};
    return true;
}

QList<ReportLine> calculatorLines(const TKalveraUser& user)
{
    const CalculatorValues v = calculatorValues(user);
    // Appends the unit text directly after the rounded number, so the unit strings carry their own
    // leading space.
    const auto with = [](double value, const char* unit) { return round2Text(value) + QLatin1String(unit); };
    // The list order is the printed order. The BMI, FFMI, pulse and WHR values have no unit, and
    // interpretation and fatBurningPulse are used as ready-made text.
    return {
        {QStringLiteral("Ihr täglicher Proteinbedarf:"), with(v.needs.proteinGrams, " Gramm")},
        {QStringLiteral("Ihr täglicher KH - Bedarf:"), with(v.needs.carbohydrateGrams, " Gramm")},
        {QStringLiteral("Ihr täglicher Fettbedarf:"), with(v.needs.fatGrams, " Gramm")},
        {QStringLiteral("Ihr genetischer Oberarmumfang ist:"), with(v.upperArm, " cm")},
        {QStringLiteral("Ihr Grundumsatz:"), with(v.basalRateInUse, " Kcal")},
        {QStringLiteral("Ihr BMI (neu):"), round2Text(v.bmiNew)},
        {QStringLiteral("Ihr BMI (alt):"), round2Text(v.bmiOld)},
        {QStringLiteral("Daraus folgt:"), v.interpretation},
        {QStringLiteral("Ihr FFMI:"), round2Text(v.ffmi)},
        {QStringLiteral("Ihr Körpergewicht:"), with(v.bodyWeight, " kg")},
        {QStringLiteral("Ihr Normalgewicht:"), with(v.normalWeight, " kg")},
        {QStringLiteral("Ihr Idealgewicht:"), with(v.idealWeight, " kg")},
        {QStringLiteral("Ihr optimaler Puls:"), round2Text(v.pulseOptimal)},
        {QStringLiteral("Ihr optimaler Puls zum Fett verbrennen:"), v.fatBurningPulse},
        {QStringLiteral("Ihr Lastpuls:"), round2Text(v.pulseLoad)},
        {QStringLiteral("Ihr maximal Puls:"), round2Text(v.pulseMax)},
        {QStringLiteral("Ihre Körperfettverteilung WHR:"), round2Text(v.waistHipRatio)},
    };
}

ReportTable requirementTable(const QList<RequirementRow>& rows)
{
    ReportTable t;
    t.headers = {QStringLiteral("Bezeichnung"), QStringLiteral("erreichte Menge (mg)"), QStringLiteral("min. Menge (mg)"),
                 QStringLiteral("max. Menge (mg)"), QStringLiteral("Auswertung")};
    // Rows keep their order. The reached amount is used as given text, while the limits go through
    // numberText and the verdict through verdictText.
    for (const RequirementRow& r : rows)
        t.rows << QStringList{r.label, r.reachedText, numberText(r.minimum), numberText(r.maximum),
                              verdictText(r.verdict)};
    return t;
}

TemplatePerson templatePerson(const TKalveraUser& user)
{
    TemplatePerson p;
    p.lastName = user.nachname;
    p.firstName = user.vorname;
    p.birthday = user.GeburtstagAsString();
    p.age = user.Alter();
    p.male = user.Maennlich;
    p.weight = user.Gewicht;
    p.height = user.Groesse;
    const QString photo = user.bild().trimmed();
    // The photo is only taken when its trimmed name is relative and contains no "..", and when the
    // file exists under kbilder. Otherwise photoFile stays empty.
    if (!photo.isEmpty() && !QDir::isAbsolutePath(photo) && !photo.contains(QStringLiteral(".."))) {
        const QString file = programDir() + QStringLiteral("kbilder/") + photo;
        if (QFileInfo(file).isFile()) p.photoFile = file;
    }
    return p;
}
