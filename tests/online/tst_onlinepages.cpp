// The online parts of the main window as a user drives them: the status label and images
// of "Interaktiv" > "Online Status" with the offline/online menu, the page "Update" with the
// version check, the connection test and the dialog Tlc_control, and the HTML view that
// shows server pages without scripts or local files.
#include "TestHttpServer.h"
#include "TestSupport.h"
#include "UpdateFixture.h"
#include "core/Paths.h"
#include "core/Settings.h"
#include "core/Startup.h"
#include "app/ui/MainWindow.h"
#include "db/DataRoutines.h"
#include "online/Connectivity.h"
#include "online/UpdateDownload.h"
#include "online/ui/OnlinePages.h"
#include "widgets/SafeHtmlView.h"
#include "online/ui/UpdateDownloadDialog.h"
#include "online/ui/UpdatePage.h"
#include "users/KalveraUser.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

namespace {
// Connectivity probes that report the connection type "LAN" only while connected is set. Host
// lookups and reachability always fail, so a test switches between offline and online just by
// setting connected.
class SwitchProbes final : public IConnectivityProbes {
public:
    bool connected = false;
    QString adapterAddress() override { return QStringLiteral("00-1A-2B-3C-4D-5E"); }
    QString connectionType() override { return connected ? QStringLiteral("LAN") : QString(); }
    QStringList ownAddresses() override { return {QStringLiteral("10.0.0.5"), QStringLiteral("10.0.0.6")}; }
    QString hostNameOf(const QString&) override { return {}; }
    bool reachable(const QString&) override { return false; }
};

class RecordingStarter final : public IProgramStarter {
public:
    // Registers itself as the program starter on construction and unregisters in the destructor,
    // so it has to stay inside the test function that made it.
    RecordingStarter() { setProgramStarter(this); }
    ~RecordingStarter() override { setProgramStarter(nullptr); }
    // Records "program arg arg" instead of starting anything and reports success; the working
    // directory is ignored.
    bool start(const QString& program, const QStringList& arguments, const QString&) override
    {
        calls << program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
        return true;
    }
    QStringList calls;
};
}  // namespace

class TestOnlinePages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void statusFollowsTheMenu();
    void versionCheckOnlyWhenOnline();
    void connectionTest();
    void updateDialog();
    void updateDialogStartsAtOnce();
    void htmlWithoutScriptsOrFiles();

private:
    // Looks up a label of the main window by object name and gives null if there is none.
    QLabel* label(const char* name) const { return m_window->findChild<QLabel*>(QLatin1String(name)); }
    // Both steps are needed: the probes must report a connection before the menu command is
    // triggered.
    void goOnline()
    {
        m_probes.connected = true;
        m_window->command(QStringLiteral("OnlineModusaktivieren1"))->trigger();
    }

    // Held in unique_ptrs so that init and cleanup can build and tear down fresh objects for every
    // test function.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<RecordingMessages> m_messages;
    std::unique_ptr<MainWindow> m_window;
    SwitchProbes m_probes;
    QString m_user;
};

void TestOnlinePages::init()
{
    // Runs before every test function and builds a fresh state: a database whose food data version
    // is 24.1, default settings, offline probes, a new window, and the user Anna as current.
    setHeadless(true);
    m_db = std::make_unique<TestDatabase>();
    // 24.1 is the local data version that versionCheckOnlyWhenOnline expects to see in db_lokal.
    m_db->exec(QStringLiteral("UPDATE dbinfo SET datversion='24.1' WHERE ID=1"));
    setProgramDir(m_db->dir());
    // Resetting the settings drops server addresses left over from a previous test function.
    appSettings() = defaultSettings(programDir());
    m_messages = std::make_unique<RecordingMessages>();
    m_probes.connected = false;
    // The probes are registered before the window is made.
    setConnectivityProbes(&m_probes);
    m_window = std::make_unique<MainWindow>();
    m_user = QString::number(m_db->addUser(QStringLiteral("Anna")));
    QVERIFY(switchCurrentUser(m_user));
}

void TestOnlinePages::cleanup()
{
    // The window goes first, while the probes, the hooks and the database still exist. The global
    // hooks are then cleared so no pointer to a member stays registered.
    m_window.reset();
    setConnectivityProbes(nullptr);
    setOnlineModalRunner(nullptr);
    setProgramEnder(nullptr);
    m_messages.reset();
    m_db.reset();
}

void TestOnlinePages::statusFollowsTheMenu()
{
    QLabel* status = label("OnlineLabel");
    QVERIFY(status);
    QCOMPARE(status->text(), QStringLiteral("Offline"));
    QVERIFY(label("onlineImage")->isHidden());
    QVERIFY(!label("offlineImage")->isHidden());

    goOnline();
    QCOMPARE(status->text(), QStringLiteral("Online"));
    QVERIFY(!label("onlineImage")->isHidden());
    QVERIFY(label("offlineImage")->isHidden());
    // Going online starts the listener with an interval of 60000 ms.
    QVERIFY(connectivityDetector()->ListenerActive);
    QCOMPARE(connectivityDetector()->Listner->interval(), 60000);
    // It also stores the user's offline flag in US_ALL as "0".
    QCOMPARE(db_getwert(m_db->db(), QStringLiteral("SELECT offline FROM US_ALL WHERE pindex=?"), QStringLiteral("offline"),
                        {m_user.toLongLong()}),
             QStringLiteral("0"));

    m_window->command(QStringLiteral("Offline1"))->trigger();
    QCOMPARE(status->text(), QStringLiteral("Online"));  // the label keeps its text
    // Going offline switches the images back, stops the listener and stores the flag as "1".
    QVERIFY(label("onlineImage")->isHidden());
    QVERIFY(!label("offlineImage")->isHidden());
    QVERIFY(!connectivityDetector()->ListenerActive);
    QCOMPARE(db_getwert(m_db->db(), QStringLiteral("SELECT offline FROM US_ALL WHERE pindex=?"), QStringLiteral("offline"),
                        {m_user.toLongLong()}),
             QStringLiteral("1"));
}

void TestOnlinePages::versionCheckOnlyWhenOnline()
{
    TestHttpServer server;
    QVERIFY(server.start());
    TestHttpServer::Answer a;
    a.body = "<b>3.0.0.10</b>";
    server.set(QStringLiteral("/getversion.php"), a);
    appSettings().versionServer = server.base();
    UpdatePage* page = updatePage();
    QVERIFY(page);

    // While offline, showing the Update page sends no request and leaves the local version as "?".
    m_window->PageControl1Change(MainWindow::PageUpdate);
    QVERIFY(server.targets.isEmpty());
    QCOMPARE(page->sw_lokal->text(), QStringLiteral("?"));

    goOnline();
    // Now a plain version text without tags is served.
    a.body = "3.0.0.10";
    server.set(QStringLiteral("/getversion.php"), a);
    m_window->PageControl1Change(MainWindow::PageUpdate);
    QCOMPARE(page->sw_internet->text(), QStringLiteral("3.0.0.10"));
    QCOMPARE(page->sw_lokal->text(), QStringLiteral("3.0.0.9"));
    QCOMPARE(page->db_lokal->text(), QStringLiteral("24.1"));
    QCOMPARE(m_messages->plains, QStringList{QStringLiteral("Es gibt eine neue Kalvera-Version!")});

    // A server answer is shown as it came, as text.
    a.body = "<b>99</b>";
    server.set(QStringLiteral("/getversion.php"), a);
    m_messages->clear();
    m_window->PageControl1Change(MainWindow::PageUpdate);
    // PlainText makes the tags show up as characters instead of being rendered.
    QCOMPARE(page->db_internet->text(), QStringLiteral("<b>99</b>"));
    QCOMPARE(page->db_internet->textFormat(), Qt::PlainText);
    // The tagged answer does not lead to a message about new data.
    QVERIFY(m_messages->plains.isEmpty());
}

void TestOnlinePages::connectionTest()
{
    UpdatePage* page = updatePage();
    // With the probes offline the button reports the error.
    page->Button_verbindung->click();
    QCOMPARE(m_messages->errors, QStringList{QStringLiteral("Es konnte keine Internetverbindung festgestellt werden.")});

    TestHttpServer server;
    QVERIFY(server.start());
    server.setText(QStringLiteral("/getversion.php"), "24.1");
    appSettings().versionServer = server.base();
    m_messages->clear();
    m_probes.connected = true;
    page->Button_verbindung->click();
    // Once a connection is found, the test fills db_internet from getversion.php and starts the
    // listener.
    QCOMPARE(m_messages->infos, QStringList{QStringLiteral("Eine Internetverbindung konnte festgestellt werden")});
    QCOMPARE(page->db_internet->text(), QStringLiteral("24.1"));
    QVERIFY(connectivityDetector()->ListenerActive);
}

void TestOnlinePages::updateDialog()
{
    UpdatePage* page = updatePage();
    int shown = 0;
    // This runner counts every dialog and rejects it. While offline the click never reaches the
    // dialog.
    setOnlineModalRunner([&](QDialog&) { return ++shown, QDialog::Rejected; });
    page->Button_update->click();
    QCOMPARE(shown, 0);
    QCOMPARE(m_messages->errors, QStringList{QStringLiteral("Es konnte keine Internetverbindung festgestellt werden.")});
    // After the refusal the button is enabled again.
    QVERIFY(page->Button_update->isEnabled());

    TestHttpServer server;
    QVERIFY(server.start());
    const PublishedUpdate u = makeUpdate(UpdatePackage());
    serveUpdate(server, u);
    // The update is served, but files.upd answers 404, so the first run fails at that file.
    server.setText(QStringLiteral("/kvv_download/files.upd"), "weg", 404);
    appSettings().downloadServer = server.base();
    // The public key of the made update, so that the signature check can pass.
    appSettings().updateSigningKey = u.publicKeyHex();
    m_probes.connected = true;
    m_messages->clear();
    // While it exists, starting a program only records the call.
    RecordingStarter starter;
    int ended = 0;
    setProgramEnder([&] { ++ended; });

    UpdateDownloadDialog::StepState state = UpdateDownloadDialog::StepState::Neutral;
    bool buttonsBack = false;
    // Takes the place of showing the dialog. It checks the dialog, sets both pauses to zero and
    // clicks start. It then records the state reached and whether both buttons are usable again,
    // and returns the dialog result.
    setOnlineModalRunner([&](QDialog& d) {
        auto* dialog = qobject_cast<UpdateDownloadDialog*>(&d);
        // Other dialogs are rejected without being counted.
        if (!dialog) return int(QDialog::Rejected);
        ++shown;
        // The QtTest macros return void on failure, so the checks are wrapped in a void lambda
        // inside this int-returning runner.
        [&] {
            QCOMPARE(dialog->objectName(), QStringLiteral("Tlc_control"));
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Update"));
            QCOMPARE(dialog->run().programDir, programDir());
            QCOMPARE(dialog->run().tempDir, tempDir());
            QVERIFY(!page->Button_update->isEnabled());  // the window is busy meanwhile
        }();
        UpdateRunConfig c = dialog->run();
        c.unpackPauseMs = 0;
        c.stepPauseMs = 0;
        dialog->setRun(c);
        // The download runs to its end inside the click, since its state is read right after.
        dialog->Button_start->click();
        state = dialog->downloadState();
        buttonsBack = dialog->Button_start->isEnabled() && dialog->Button_close->isEnabled();
        return dialog->result();
    });
    page->Button_update->click();
    QCOMPARE(shown, 1);
    // The run stopped at files.upd with the firewall error. Nothing was started, the program was
    // not ended, and the button is enabled again.
    QCOMPARE(state, UpdateDownloadDialog::StepState::Failed);
    QVERIFY(buttonsBack);
    QCOMPARE(m_messages->errors, QStringList{QStringLiteral("Server nicht erreichbar. Firewall?")});
    QVERIFY(starter.calls.isEmpty());
    QCOMPARE(ended, 0);
    QVERIFY(page->Button_update->isEnabled());

    // The whole update: verified, unpacked, the updater started, the program ended.
    serveUpdate(server, u);
    QFile updater(programDir() + QStringLiteral("update"));
    m_messages->clear();
    page->Button_update->click();
    QCOMPARE(state, UpdateDownloadDialog::StepState::Done);
    QCOMPARE(m_messages->infos, QStringList{QStringLiteral("Download war erfolgreich. Update wird nun durchgeführt.")});
    QVERIFY(updater.exists());
    // The updater is started once with "extract", and the program is then ended once.
    QCOMPARE(starter.calls, QStringList{programDir() + QStringLiteral("update extract")});
    QCOMPARE(ended, 1);
}

void TestOnlinePages::updateDialogStartsAtOnce()
{
    TestHttpServer server;
    QVERIFY(server.start());
    UpdateDownloadDialog dialog;
    UpdateRunConfig c;
    c.downloadServer = server.base();
    c.programDir = programDir();
    c.tempDir = tempDir();
    // A key is set, so that the download is tried (without one nothing is fetched at all).
    c.publicKey = QString(64, QLatin1Char('a'));
    c.unpackPauseMs = 0;
    c.stepPauseMs = 0;
    dialog.setRun(c);
    // With startAtOnce, showing the dialog starts the download without a click. QTRY_COMPARE lets
    // the event loop run until it fails.
    dialog.startAtOnce = true;
    dialog.show();
    QTRY_COMPARE(dialog.downloadState(), UpdateDownloadDialog::StepState::Failed);
    // The server has no files set, so the download fails with the same firewall error.
    QCOMPARE(m_messages->errors, QStringList{QStringLiteral("Server nicht erreichbar. Firewall?")});
}

void TestOnlinePages::htmlWithoutScriptsOrFiles()
{
    QTemporaryDir dir;
    // The image is saved as a real file, so a refusal below comes from the view and not from a
    // missing file.
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString picture = dir.filePath(QStringLiteral("bild.png"));
    QVERIFY(red.save(picture));

    SafeHtmlView view;
    // The folder is on the search path, so the relative "bild.png" would resolve if loading were
    // allowed.
    view.setSearchPaths({dir.path()});
    view.showPage(QStringLiteral("<h2>Plan</h2><script>document.write('x')</script><style>h2{color:red}</style>"
                                 "<img src=\"file://%1\"><img src=\"bild.png\"><a href=\"file:///etc/passwd\">Link</a>")
                      .arg(picture));
    QVERIFY(view.toPlainText().contains(QStringLiteral("Plan")));
    // The script text is dropped from the view.
    QVERIFY(!view.toPlainText().contains(QStringLiteral("document.write")));
    // The style is dropped too.
    QVERIFY(!view.toHtml().contains(QStringLiteral("color:red")));
    // Neither the absolute file URL nor the relative name yields an image.
    for (const QUrl& url : {QUrl::fromLocalFile(picture), QUrl(QStringLiteral("bild.png"))}) {
        const QVariant loaded = view.document()->resource(QTextDocument::ImageResource, url);
        QVERIFY(qvariant_cast<QImage>(loaded).isNull());
    }
    // At least the two image loads are counted as refused.
    QVERIFY(view.refusedResources() >= 2);
    // Links are opened neither inside the view nor outside it.
    QVERIFY(!view.openLinks());
    QVERIFY(!view.openExternalLinks());
}

QTEST_MAIN(TestOnlinePages)
#include "tst_onlinepages.moc"
