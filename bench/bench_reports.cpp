// The day protocol printout of a day with 30 entries on a database of realistic size
// (150 nutrient definitions, 70 active, 600 foods with a value for every nutrient): the
// report gathered and built as HTML, then rendered to PDF as "Als PDF speichern" does,
// with and without the picture of bars and pie.
#include "TestSupport.h"

#include "core/Paths.h"
#include "day/DayCalculation.h"
#include "day/ui/NutrientSumPanel.h"
#include "db/DataRoutines.h"
#include "db/Scramble.h"
#include "food/Nutrients.h"
#include "reports/ChartImages.h"
#include "reports/ReportData.h"
#include "reports/ui/ChartPictures.h"
#include "reports/ui/ReportOutput.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>
#include <benchmark/benchmark.h>

namespace {

constexpr int kNutrients = 150;
constexpr int kActive = 70;
constexpr int kFoods = 600;
const QString kDay = QStringLiteral("15.06.2024");

struct BenchData {
    TestDatabase database;
    QString uid;
    QTemporaryDir out;
    std::unique_ptr<NutrientSumPanel> panel;

    BenchData()
    {
        QSqlDatabase db = database.db();
        db.transaction();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO NUTR_DEF (Nutr_No, NutrDesc, NutrDesc_GER, Units, active, def_order) "
                                 "VALUES (?,?,?,?,?,?)"));
        QStringList numbers{"203", "204", "205", "208", "255", "291"};
        for (int n = 300; numbers.size() < kNutrients; ++n)
            if (!numbers.contains(QString::number(n))) numbers << QString::number(n);
        for (int i = 0; i < numbers.size(); ++i) {
            q.addBindValue(numbers.at(i));
            q.addBindValue(QStringLiteral("Nutrient %1").arg(i));
            q.addBindValue(QStringLiteral("Nährstoff %1").arg(i));
            q.addBindValue(i == 3 ? QStringLiteral("kcal") : (i % 3 == 0 ? QStringLiteral("mg") : QStringLiteral("g")));
            q.addBindValue(i < kActive ? 1 : 0);
            q.addBindValue(i + 1);
            q.exec();
        }
        QRandomGenerator rng(42);
        QSqlQuery food(db), value(db);
        food.prepare(QStringLiteral("INSERT INTO ABBREV (NDB_NO, Bezeichnung, energ_kcal) VALUES (?,?,?)"));
        value.prepare(QStringLiteral("INSERT INTO NUT_DATA (NDB_NO, Nutr_No, Nutr_Val) VALUES (?,?,?)"));
        for (int f = 0; f < kFoods; ++f) {
            const QString no = QStringLiteral("%1").arg(10000 + f, 5, 10, QLatin1Char('0'));
            food.addBindValue(no);
            food.addBindValue(scramble(QStringLiteral("Lebensmittel Nummer %1 <roh> & frisch").arg(f)));
            food.addBindValue(double(rng.bounded(900)));
            food.exec();
            for (const QString& n : numbers) {
                value.addBindValue(no);
                value.addBindValue(n);
                value.addBindValue(rng.bounded(100000) / 100.0);
                value.exec();
            }
        }
        uid = QString::number(database.addUser(QStringLiteral("Einzeltag")));
        q.prepare(QStringLiteral("INSERT INTO DAY_ALL (uid, datum) VALUES (?, '2024-06-15')"));
        q.addBindValue(uid.toLongLong());
        q.exec();
        const qint64 day = q.lastInsertId().toLongLong();
        QSqlQuery e(db);
        e.prepare(QStringLiteral("INSERT INTO DAY_LM (dayid, uid, NDB_NO, menge, datum, Uhrzeit, KCal) "
                                 "VALUES (?,?,?,?,'2024-06-15',?,?)"));
        for (int i = 0; i < 30; ++i) {
            e.addBindValue(day);
            e.addBindValue(uid.toLongLong());
            e.addBindValue(QStringLiteral("%1").arg(10000 + int(rng.bounded(kFoods)), 5, 10, QLatin1Char('0')));
            e.addBindValue(double(rng.bounded(1, 400)));
            e.addBindValue(QStringLiteral("%1:%2:00").arg(6 + i / 2, 2, 10, QLatin1Char('0')).arg(i % 2 * 30, 2, 10, QLatin1Char('0')));
            e.addBindValue(double(rng.bounded(1, 500)));
            e.exec();
        }
        db.commit();
        setNutrientVocabulary(readNutrientVocabulary(db));
        CalcLM(kDay, uid);
        setProgramDir(out.path());

        // The day page's sum display showing the day, as the printout finds it.
        panel = std::make_unique<NutrientSumPanel>(NutrientSumPanel::DayMode);
        panel->resize(900, 320);
        panel->showSums(findDayIdOf(), DayTargets{20, 50, 30, 1800, 2200, 80, 18}, 1800);
    }

    QString findDayIdOf() const
    {
        return db_getcount(database.db(), QStringLiteral("SELECT dayid FROM DAY_ALL WHERE uid=?"), {uid.toLongLong()});
    }

    QString buildHtml(const QString& picture) const
    {
        DayProtocolReport report;
        if (!dayProtocolReport(uid, QStringLiteral("Einzeltag"), kDay, DayTargets{20, 50, 30, 1800, 2200, 80, 18}, true,
                               &report) ||
            report.entries.rows.size() != 30)
            return QString();
        report.pictureFile = picture;
        ReportFrame frame;
        frame.printedAt = QDateTime(QDate(2024, 6, 15), QTime(12, 0));
        return dayProtocolHtml(report, frame);
    }
};

BenchData& data()
{
    static BenchData d;
    return d;
}

void BM_DayProtocolHtml30Entries(benchmark::State& state)
{
    BenchData& d = data();
    for (auto _ : state) {
        const QString html = d.buildHtml(QString());
        if (html.isEmpty()) state.SkipWithError("report not built");
        benchmark::DoNotOptimize(html.constData());
    }
}
BENCHMARK(BM_DayProtocolHtml30Entries)->Unit(benchmark::kMillisecond);

void BM_DayProtocolToPdf30Entries(benchmark::State& state)
{
    BenchData& d = data();
    const QString pdf = d.out.filePath(QStringLiteral("tag.pdf"));
    for (auto _ : state) {
        QString error;
        const QString html = d.buildHtml(QString());
        if (html.isEmpty() || !writePdf(html, QUrl::fromLocalFile(d.out.filePath(QStringLiteral("prn.htm"))), pdf, &error))
            state.SkipWithError("PDF not written");
    }
}
BENCHMARK(BM_DayProtocolToPdf30Entries)->Unit(benchmark::kMillisecond);

// Everything "Tag drucken" + "Als PDF speichern" does: picture of bars and pie as JPEG,
// the report gathered and built, the page rendered to PDF.
void BM_DayProtocolWithPictureToPdf30Entries(benchmark::State& state)
{
    BenchData& d = data();
    const QString pdf = d.out.filePath(QStringLiteral("tag.pdf"));
    const QString picture = d.out.filePath(QStringLiteral("graph.jpg"));
    for (auto _ : state) {
        QString error;
        if (!saveJpeg(stampedImage(barsAndPiePicture(d.panel.get(), Qt::white)), picture, &error))
            state.SkipWithError("picture not written");
        const QString html = d.buildHtml(picture);
        if (html.isEmpty() || !writePdf(html, QUrl::fromLocalFile(d.out.filePath(QStringLiteral("prn.htm"))), pdf, &error))
            state.SkipWithError("PDF not written");
    }
}
BENCHMARK(BM_DayProtocolWithPictureToPdf30Entries)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
