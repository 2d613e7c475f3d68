// A failing database read in an event handler: the error box shows the provider's text and
// the statement, the program goes on, nothing stays half done and typed input stays.
#include "TestSupport.h"

#include "core/Paths.h"
#include "core/Settings.h"
#include "core/Startup.h"
#include "app/ui/KalveraApplication.h"
#include "app/ui/MainWindow.h"
#include "widgets/StatusWindow.h"
#include "db/DataRoutines.h"
#include "db/Database.h"
#include "widgets/TOstListview.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

class TestEventErrors : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lockedDatabaseOnPageChange();
};

namespace {
void clickTab(MainWindow& window, int index)
{
    QTabBar* bar = window.PageControl1->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}
}  // namespace

void TestEventErrors::lockedDatabaseOnPageChange()
{
    setHeadless(true);
    TestDatabase db;
    db.addMiniCatalogue();
    const int uid = db.addUser(QStringLiteral("Anna"));
    db.exec(QStringLiteral("UPDATE US_ALL SET letzter='1' WHERE pindex=?"), {uid});
    setProgramDir(db.dir());
    appSettings() = defaultSettings(programDir());
    RecordingMessages messages;
    MainWindow window;
    window.FormCreate();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY2(messages.errors.isEmpty(), qPrintable(messages.errors.join('\n')));

    // Something typed on the food page before the failure.
    auto* search = window.pageContainer(QLatin1String(KalveraPages::Lebensmittel))->findChild<QLineEdit*>(QStringLiteral("Edit21"));
    QVERIFY(search);
    search->setText(QStringLiteral("Apfel"));

    // Another program holds the database for longer than the wait for it.
    db.exec(QStringLiteral("PRAGMA busy_timeout=50"));
    QVERIFY(openDatabaseConnection(db.fileName(), QStringLiteral("locker")));
    {
        QSqlQuery lock(QSqlDatabase::database(QStringLiteral("locker")));
        QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
    }
    clickTab(window, MainWindow::PageLebensmittel);
    QCOMPARE(messages.errors.size(), 1);
    const QStringList parts = messages.errors.first().split(QLatin1Char('\n'));
    QVERIFY2(parts.size() >= 2 && parts.first().contains(QStringLiteral("locked")), qPrintable(messages.errors.first()));
    QVERIFY2(parts.at(1).startsWith(QStringLiteral("SELECT"), Qt::CaseInsensitive), qPrintable(messages.errors.first()));
    // Nothing half done: no waiting box, no wait cursor; the typed text is still there.
    QVERIFY(!window.WaitPopup->isVisible());
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(search->text(), QStringLiteral("Apfel"));

    // The program goes on: once the database is free the page loads.
    {
        QSqlQuery unlock(QSqlDatabase::database(QStringLiteral("locker")));
        QVERIFY(unlock.exec(QStringLiteral("ROLLBACK")));
    }
    closeDatabaseConnection(QStringLiteral("locker"));
    clickTab(window, MainWindow::PageTageseingabe);
    clickTab(window, MainWindow::PageLebensmittel);
    QCOMPARE(messages.errors.size(), 1);
    auto* reference = window.pageContainer(QLatin1String(KalveraPages::Lebensmittel))->findChild<TOstListview*>(QStringLiteral("nsw"));
    QVERIFY(reference);
    QVERIFY(reference->count() > 0);
    QCOMPARE(window.currentPageIndex(), int(MainWindow::PageLebensmittel));
}

int main(int argc, char** argv)
{
    KalveraApplication app(argc, argv);
    TestEventErrors test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_eventerrors.moc"
