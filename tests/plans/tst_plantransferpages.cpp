// Plans passed on, as a user drives it in the main window: the file commands of the menu
// "Datei", the dialog TForm9 that takes plans of another user over, and the exchange on the
// page "Interaktiv" against kalvera-server on 127.0.0.1 (list, show, download).
#include "DayFixture.h"
#include "ServerProcess.h"

#include "core/Paths.h"
#include "core/Settings.h"
#include "app/ui/MainWindow.h"
#include "widgets/ModalRunner.h"
#include "food/ui/FoodUiServices.h"
#include "widgets/SafeHtmlView.h"
#include "online/PlanPublishing.h"
#include "plans/Plans.h"
#include "plans/ui/PlanCopyDialog.h"
#include "plans/ui/PlanExchangePanel.h"
#include "users/KalveraUser.h"
#include "widgets/TOstListview.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {

// Replaces the file dialogs. It registers itself as the food file chooser while it lives and
// unregisters when destroyed, so it must outlive the commands that a test triggers.
class FixedFileChooser final : public IFoodFileChooser {
public:
    FixedFileChooser() { setFoodFileChooser(this); }
    ~FixedFileChooser() override { setFoodFileChooser(nullptr); }
    QString saveFileName(QWidget*, const QString&, const QString& proposed, const QString&) override
    {
        // Remembers the proposed name; if it stays empty, no save question was asked.
        proposedName = proposed;
        return file;
    }
    // Both questions answer with the file set by the test, or empty text while none is set.
    QString openFileName(QWidget*, const QString&, const QString&) override { return file; }
    QString file, proposedName;
};

// Returns the first row whose trimmed text in the given column equals caption, or -1 if no row
// matches.
int rowOf(const TOstListview* list, const QString& caption, int column = 0)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->row(i)->text(column).trimmed() == caption) return i;
    return -1;
}

}  // namespace

class TestPlanTransferPages : public QObject {
    Q_OBJECT

private:
    // Built anew in init for each test and released in cleanup.
    std::unique_ptr<DayFixture> f;
    std::unique_ptr<RecordingMessages> msgs;
    QTemporaryDir home;
    QString anna, ben;

    // Makes a plan under the rubric Frühstück, which init inserts, with two entries. qFatal aborts
    // the run if the entries are refused, since every later check counts on them.
    QString plan(const QString& uid, const QString& name)
    {
        const QString id = createPlan(uid, {name, {}, QStringLiteral("Frühstück"), {}}).planId;
        if (!addPlanEntries(id, {{QStringLiteral("01123"), QStringLiteral("60")}, {QStringLiteral("09003"), QStringLiteral("120")}},
                            QStringLiteral("08:15"))
                 .ok)
            qFatal("entries refused");
        return id;
    }
    QString planIdOf(const QString& uid, const QString& name) const
    {
        return f->scalar(QStringLiteral("SELECT eplanindex FROM EP_ALL WHERE uid=? AND Planname=?"), {uid.toLongLong(), name});
    }

private slots:
    void init()
    {
        // Points the program folder into the temporary home, so files that the application writes
        // land there.
        setProgramDir(home.path());
        f = std::make_unique<DayFixture>();
        msgs = std::make_unique<RecordingMessages>();
        f->database.exec("INSERT INTO ERubriken (Rubrik) VALUES ('Frühstück')");
        anna = QString::number(f->database.addUser(QStringLiteral("Anna")));
        ben = QString::number(f->database.addUser(QStringLiteral("Ben")));
        // Anna is the current user of every test; Ben is always the other user.
        QVERIFY(switchCurrentUser(anna));
    }
    void cleanup()
    {
        // Drops any modal runner a test installed and clears the current user before the fixture
        // and its database go.
        setDayModalRunner({});
        switchCurrentUser(QString());
        msgs.reset();
        f.reset();
    }

    void fileCommands()
    {
        MainWindow main;
        FixedFileChooser chooser;
        // Both commands are found by their object names in the main window.
        QAction* exportCommand = main.command(QStringLiteral("ErnhrungsplneDatei1"));
        QAction* importCommand = main.command(QStringLiteral("DateiErnhrungsplne1"));
        QVERIFY(exportCommand && exportCommand->isEnabled() && importCommand && importCommand->isEnabled());

        // No plans yet: the message, no question for a file.
        exportCommand->trigger();
        QCOMPARE(msgs->plains, QStringList{QStringLiteral("Sie haben noch keine Ernährungspläne erstellt.")});
        QVERIFY(chooser.proposedName.isEmpty());

        const QString source = plan(anna, QStringLiteral("Morgen"));
        chooser.file = home.filePath(QStringLiteral("plaene.dat"));
        exportCommand->trigger();
        QCOMPARE(chooser.proposedName, QStringLiteral("Anna_plaene.dat"));
        QVERIFY(QFile::exists(chooser.file));

        msgs->clear();
        // Import reads the file just exported, since chooser.file is unchanged. The copy is named
        // Morgen1 because Anna already owns a plan named Morgen.
        importCommand->trigger();
        QCOMPARE(msgs->plains, QStringList{QStringLiteral("Ernährungspläne erfolgreich importiert.")});
        QCOMPARE(planEntries(planIdOf(anna, QStringLiteral("Morgen1"))).size(), planEntries(source).size());
    }

    void copyDialog()
    {
        const QString source = plan(ben, QStringLiteral("Bens Woche"));
        MainWindow main;
        int shown = 0;
        // The runner takes the place of showing each dialog; any dialog other than PlanCopyDialog
        // is rejected. The checks run in a lambda called at once, because QCOMPARE returns from
        // its enclosing function on failure and needs one returning void; the runner still returns
        // Accepted afterwards.
        setDayModalRunner([&](QDialog& d) {
            auto* dialog = qobject_cast<PlanCopyDialog*>(&d);
            if (!dialog) return int(QDialog::Rejected);
            ++shown;
            [&] {
                QCOMPARE(dialog->objectName(), QStringLiteral("TForm9"));
                QCOMPARE(dialog->lv->count(), 1);  // Ben only, not Anna herself
                dialog->lv->setCurrentItem(dialog->lv->row(0));
                // The click signal is emitted by hand; it fills lv2 with the plans of the clicked
                // user and sets its label.
                emit dialog->lv->itemClicked(dialog->lv->row(0), 0);
                QCOMPARE(dialog->lv2Label->text(), QStringLiteral("Ernährungspläne von Ben:"));
                QCOMPARE(dialog->lv2->count(), 1);
                // Marks all of Ben's plans and adds them to Anna's list lv1; adding clears the
                // marks again.
                dialog->alleMarkieren->click();
                dialog->hinzufuegen->click();
                QCOMPARE(dialog->lv2->row(0)->checkState(0), Qt::Unchecked);
                QVERIFY(rowOf(dialog->lv1, QStringLiteral("Bens Woche")) >= 0);
                // Removing the copy again from the own list.
                dialog->lv1->row(rowOf(dialog->lv1, QStringLiteral("Bens Woche")))->setCheckState(0, Qt::Checked);
                dialog->entfernen->click();
                QCOMPARE(dialog->lv1->count(), 0);
                // Adds the plan a second time, so the dialog ends with one copy when accepted.
                dialog->alleMarkieren->click();
                dialog->hinzufuegen->click();
            }();
            return int(QDialog::Accepted);
        });
        main.command(QStringLiteral("ErnhrungsplneBenutzer1"))->trigger();
        // Exactly one PlanCopyDialog was shown by the command.
        QCOMPARE(shown, 1);
        const QString copy = planIdOf(anna, QStringLiteral("Bens Woche"));
        QVERIFY(!copy.isEmpty());
        QCOMPARE(planEntries(copy).size(), 2);
        // The copy keeps the amount of the first entry of the source plan.
        QCOMPARE(planEntries(copy).first().amount, planEntries(source).first().amount);
    }

    void exchangeOnThePage()
    {
        QTemporaryDir data;
        ServerProcess server;
        QVERIFY(server.start(data.path()));
        // Ben of another installation offers a plan.
        plan(ben, QStringLiteral("Abendbrot"));
        // A second client with its own customer number acts as the other installation that uploads
        // Ben's plan.
        ExchangeClient other(ExchangeConfig{server.base(), QStringLiteral("wolkeimfenster"), QStringLiteral("1001")});
        NullProgress progress;
        QVERIFY(uploadPlans(other, ben, QStringLiteral("Ben K."), progress).ok);

        KalveraSettings& settings = appSettings();
        // Settings are copied here and written back at the end of the test.
        const KalveraSettings saved = settings;
        settings.exchangeServer = server.base();
        // A customer number different from the uploader's, so this window plays the downloading
        // side.
        settings.customerNumber = QStringLiteral("2002");
        MainWindow main;
        auto* panel = main.findChild<PlanExchangePanel*>();
        QVERIFY(panel);
        QVERIFY(main.pageContainer(QString::fromLatin1(KalveraPages::InterInfo))->findChild<SafeHtmlView*>(QStringLiteral("webplan")));

        msgs->clear();
        // Download with no row checked only shows this message.
        panel->download->click();
        QCOMPARE(msgs->plains, QStringList{QStringLiteral("Bitte erst Pläne auswählen.")});

        // Fetches the plans offered on the server: one row, with the plan name in column 1 and the
        // uploader's display name in column 2.
        panel->onlineGerichte->click();
        QCOMPARE(panel->plan_ep->count(), 1);
        QCOMPARE(panel->plan_ep->row(0)->text(1), QStringLiteral("Abendbrot"));
        QCOMPARE(panel->plan_ep->row(0)->text(2), QStringLiteral("Ben K."));
        panel->plan_ep->setCurrentItem(panel->plan_ep->row(0));
        // Clicking the row shows that plan's text in webplan.
        emit panel->plan_ep->itemClicked(panel->plan_ep->row(0), 0);
        QVERIFY(panel->webplan->toPlainText().contains(QStringLiteral("Abendbrot")));

        msgs->clear();
        // Only checked rows are downloaded.
        panel->plan_ep->row(0)->setCheckState(0, Qt::Checked);
        panel->download->click();
        QCOMPARE(msgs->plains, QStringList{QStringLiteral("Import erfolgreich")});
        const PlanHead head = loadPlan(planIdOf(anna, QStringLiteral("Abendbrot")));
        // Downloaded plans get the rubric "Internet Import" and keep their two entries.
        QCOMPARE(head.rubrik, QStringLiteral("Internet Import"));
        QCOMPARE(planEntries(head.planId).size(), 2);
        settings = saved;
    }
};

QTEST_MAIN(TestPlanTransferPages)
#include "tst_plantransferpages.moc"
