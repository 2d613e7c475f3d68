// User management: creating and validating, choosing, deleting with every dependent row,
// photos, and the customer workbook.
#include "SpreadsheetFixture.h"
#include "TestSupport.h"

#include "core/Paths.h"
#include "db/DataRoutines.h"
#include "db/Schema.h"
#include "users/KalveraUser.h"
#include "users/UserManagement.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace {
// Returns a form that passes every check, so each data row of createAndValidate can spoil exactly
// one field and blame the message on that field alone. The fat share is marked as used and the
// user as not male, and the loaded-user checks later rely on both.
UserFormData validForm(const QString& name)
{
    UserFormData f;
    f.uname = name;
    f.vorname = QStringLiteral("Vor");
    f.nachname = QStringLiteral("Nach");
    f.email = QStringLiteral("v@n.de");
    f.telefon = QStringLiteral("0301234");
    f.geburtstag = QStringLiteral("02.03.1990");
    f.groesse = QStringLiteral("170");
    f.gewicht = QStringLiteral("65");
    f.huefte = QStringLiteral("95");
    f.handgelenk = QStringLiteral("16");
    f.taille = QStringLiteral("75");
    f.fettanteil = QStringLiteral("22");
    f.maennlich = false;
    f.fettanteilb = true;
    return f;
}

// Counts the rows of a table under a free WHERE clause. The table and the clause are pasted into
// the statement text and only the values in params are bound, so callers pass fixed SQL fragments
// and put their numbers into params. The count comes back as text and is converted to an int.
int countRows(const TestDatabase& d, const QString& table, const QString& where, const QVariantList& params = {})
{
    return db_getcount(d.db(), QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where), params).toInt();
}

// One row in every table that holds user rows, filling the required columns.
void addRowsOfUser(const TestDatabase& d, int uid)
{
    // Each table gets exactly one row, so the deletion check can demand zero rows for the deleted
    // user and exactly one for the kept user.
    for (const QString& table : userOwnedTables()) {
        // US_ALL is skipped because addUser already created the user row, and that table keys the
        // user by pindex, not by uid.
        if (table == u"US_ALL") continue;
        QStringList cols{QStringLiteral("uid")};
        QVariantList values{uid};
        // Besides uid, only the columns marked required get a value, which keeps the insert as
        // small as the table allows.
        for (const DbColumnInfo& c : db_tableColumns(d.db(), table)) {
            const QString name = c.name.toLower();
            if (name == u"uid" || !c.required) continue;
            cols << name;
            // Food numbers are "3" followed by the uid padded to five digits, so uid 2 gives
            // "300002". The deletion test counts catalogue measures as the numbers not starting
            // with 3, so own numbers must start with 3.
            if (name == u"ndb_no") values << QStringLiteral("3%1").arg(uid, 5, 10, QLatin1Char('0'));
            else if (name == u"datum") values << QStringLiteral("2024-01-01");
            else values << QString::number(uid);
        }
        // The placeholder list is "?," repeated once per column with the last comma chopped off,
        // so three columns give "?,?,?". The values list must therefore stay in the same order as
        // cols.
        d.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(table, cols.join(QLatin1Char(',')), QStringLiteral("?,").repeated(cols.size()).chopped(1)),
               values);
    }
    // The own food's description, household measure and an own food group.
    const QString ownFood = QStringLiteral("3%1").arg(uid, 5, 10, QLatin1Char('0'));
    // The own food takes the same number as any ndb_no column filled above, so the description,
    // the household measure and the user's other rows all point at one food.
    d.exec(QStringLiteral("INSERT INTO FOOD_DES (NDB_NO, Desc_GER, uid) VALUES (?, 'eigen', ?)"), {ownFood, uid});
    // WEIGHT_ORD gets no uid here, so a deletion can only find this measure through the food
    // number, and the deletion test checks exactly that row by its number.
    d.exec(QStringLiteral("INSERT INTO WEIGHT_ORD (NDB_NO, wid) VALUES (?, 1)"), {ownFood});
    // The own food group code is "U" plus the uid, for example "U2", so the groups of two users
    // never share a code.
    d.exec(QStringLiteral("INSERT INTO FD_GROUP (FdGrp_Cd, FdGrp_Desc_GER, uid) VALUES (?, 'Eigene', ?)"),
           {QStringLiteral("U%1").arg(uid), uid});
}

// Writes a single-colour RGB32 picture. If saving fails, QVERIFY leaves only this helper, but the
// failure is still recorded for the running test function.
void writePicture(const QString& path, QSize size, QColor color)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(color);
    QVERIFY(img.save(path));
}
}  // namespace

class TestUserManagement : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and points the program folder at the temporary home, so every
    // path derived from the program folder lands inside it.
    void init() { setProgramDir(m_home.path()); }
    // Runs after each test function and deletes the kbilder folder below the temporary home with
    // all its contents, so pictures written by one test cannot satisfy or disturb the file checks
    // of the next.
    void cleanup() { QDir(m_home.path() + QStringLiteral("/kbilder")).removeRecursively(); }

    void createAndValidate_data();
    void createAndValidate();
    void updateAndSearch();
    void newUserStartsWithResetValuesAndStandardDiet();
    void chooseMarksExactlyOneUser();
    void deleteRemovesEveryDependentRow();
    void photos();
    void workbookRoundTrip();
    void importCleansValidatesAndSkips();

private:
    // Lives as long as the test object, so the source pictures and workbooks written into it
    // outlast any single TestDatabase. The folder is removed together with the object.
    QTemporaryDir m_home;
};

void TestUserManagement::createAndValidate_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");  // empty: created
    // The expected refusal texts must match exactly, because the test compares the whole list of
    // recorded messages.
    const QString fill = QStringLiteral("Bitte füllen Sie alle Felder richtig aus. Kein Wert darf 0 sein.");
    const QString exists = QStringLiteral("Dieser Benutzer wurde schon angelegt.");
    const QString noName = QStringLiteral("Sie haben noch keinen Namen eingegeben.");
    // The valid row leaves field empty, so nothing in the form is changed and Berta is expected to
    // become the second user.
    QTest::newRow("valid") << "" << "" << "";
    // A decimal comma is accepted, and the stored hip is later read back as 95.5.
    QTest::newRow("decimal comma") << "huefte" << "95,5" << "";
    QTest::newRow("empty name") << "uname" << "" << noName;
    // These three characters are removed from names. Nothing remains, so the empty-name check
    // fires, not the duplicate check.
    QTest::newRow("name of removed characters only") << "uname" << "\"%?" << noName;
    QTest::newRow("existing name") << "uname" << "Anna" << exists;
    // The quote is removed and names are compared without regard to case, so "An'na" and "ANNA"
    // both collide with the existing "Anna".
    QTest::newRow("existing name with a quote") << "uname" << "An'na" << exists;
    QTest::newRow("existing name other case") << "uname" << "ANNA" << exists;
    QTest::newRow("empty e-mail") << "email" << "" << fill;
    // Zero, text that is no number, and a negative value all count as badly filled and give the
    // same general message as an empty field.
    QTest::newRow("weight 0") << "gewicht" << "0" << fill;
    QTest::newRow("height not a number") << "groesse" << "groß" << fill;
    QTest::newRow("negative fat share") << "fettanteil" << "-3" << fill;
    // The text has the right shape, but 31 February has no such day, so the date check refuses it
    // with its own message.
    QTest::newRow("birthday not a date") << "geburtstag" << "31.02.1990" << "Bitte geben Sie ein gültiges Geburtsdatum ein.";
}

void TestUserManagement::createAndValidate()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    TestDatabase d;
    // The clock is fixed so the derived age stays stable. From 2 March 1990 to 1 March 2024 are
    // 12418 days, and 12418 / 365 = 34.02, which gives 34.
    FixedClock clock(QDateTime(QDate(2024, 3, 1), QTime(8, 0)));
    RecordingMessages msg;
    UserFormData anna = validForm(QStringLiteral("Anna"));
    // Anna must exist before each row runs, because the duplicate rows need her. msg.clear() then
    // drops whatever her creation reported, so only Berta's messages are compared.
    QVERIFY(!createUser(anna).isEmpty());
    msg.clear();

    UserFormData f = validForm(QStringLiteral("Berta"));
    // Maps each data-row field name to the member of f it overwrites. Data rows may only name
    // these keys: for any other key value() returns a null pointer, which the assignment would
    // then dereference.
    QMap<QString, QString*> fields = {{"uname", &f.uname},   {"email", &f.email},         {"gewicht", &f.gewicht},
                                      {"groesse", &f.groesse}, {"fettanteil", &f.fettanteil}, {"huefte", &f.huefte},
                                      {"geburtstag", &f.geburtstag}};
    if (!field.isEmpty()) *fields.value(field) = value;
    const QString uid = createUser(f);
    // An empty uid is the refusal signal, so it must be empty exactly when the row expects a
    // message.
    QCOMPARE(uid.isEmpty(), !message.isEmpty());
    // On success the message list must be empty, and on refusal it must hold only the expected
    // text, so any second warning would also fail the row.
    QCOMPARE(msg.all, message.isEmpty() ? QStringList() : QStringList{message});
    // Success means Anna plus Berta, refusal means Anna alone, so a refused form must leave no row
    // behind.
    QCOMPARE(countRows(d, QStringLiteral("US_ALL"), QStringLiteral("1=1")), message.isEmpty() ? 2 : 1);
    if (message.isEmpty()) {
        TKalveraUser u(QStringLiteral("0"), d.db());
        QVERIFY(u.LoadUserByUID(uid));
        QCOMPARE(u.Username, QStringLiteral("Berta"));
        QCOMPARE(u.Geburtstag, QDate(1990, 3, 2));
        QCOMPARE(u.ualter, 34);  // days / 365, truncated
        QVERIFY(!u.Maennlich);
        QVERIFY(u.Fettanteilbenutzen);
        // Only the decimal-comma row changes the hip, and every other valid row keeps the form's
        // 95.
        QCOMPARE(u.Hueftumfang, field == u"huefte" ? 95.5 : 95.0);
        QCOMPARE(u.telefon, QStringLiteral("0301234"));
    }
}

// A new user starts with the reset profile's settings and the shipped standard diet (the
// diet with the smallest index), not with the columns' zeros.
void TestUserManagement::newUserStartsWithResetValuesAndStandardDiet()
{
    TestDatabase d;
    RecordingMessages msg;
    // The two diets are inserted out of index order. The new user must get the one with index 1,
    // not the one inserted first.
    d.exec(QStringLiteral("INSERT INTO Diaeten (\"index\", Bezeichnung, Protein, Kohlenhydrate, Fett) VALUES "
                          "(9, 'Eigene Vorgabe', 20, 50, 30), (1, 'Ausgewogene Mischkost', 15, 55, 30)"));
    UserFormData f = validForm(QStringLiteral("Neu"));
    const QString uid = createUser(f);
    QVERIFY(!uid.isEmpty());
    TKalveraUser u(QStringLiteral("0"), d.db());
    QVERIFY(u.LoadUserByUID(uid));
    // A protein need of 1.5 and daily totals of 1600 and 1900 kcal come from the reset profile,
    // not from zeroed columns.
    QCOMPARE(u.Proteinbedarf, 1.5);
    QCOMPARE(u.TagesVerbrauch_KCAL, 1600.0);
    QCOMPARE(u.TrainingsTagesVerbrauch_KCAL, 1900.0);
    QCOMPARE(u.EiweissProzent_Diaet, 15.0);
    QCOMPARE(u.KHProzent_Diaet, 55.0);
    QCOMPARE(u.FettProzent_Diaet, 30.0);
    QCOMPARE(u.Diaet_Name(), QStringLiteral("Ausgewogene Mischkost"));

    // Without any diet the shares stay 0; the other settings are still the reset ones.
    d.exec(QStringLiteral("DELETE FROM Diaeten"));
    UserFormData g = validForm(QStringLiteral("Ohne Diät"));
    QVERIFY(u.LoadUserByUID(createUser(g)));
    QCOMPARE(u.EiweissProzent_Diaet, 0.0);
    QCOMPARE(u.Proteinbedarf, 1.5);
}

void TestUserManagement::updateAndSearch()
{
    TestDatabase d;
    RecordingMessages msg;
    // A name with a space and umlauts, used later to check that the search ignores case for
    // umlauts too.
    UserFormData a = validForm(QStringLiteral("Jörg Müller"));
    UserFormData b = validForm(QStringLiteral("Anna"));
    const QString ida = createUser(a);
    const QString idb = createUser(b);
    QVERIFY(!ida.isEmpty() && !idb.isEmpty());
    msg.clear();

    // Renaming Jörg to lower-case "anna" collides with Anna, so the update is refused with the
    // duplicate message.
    UserFormData change = validForm(QStringLiteral("anna"));
    QVERIFY(!updateUser(ida, change));
    QCOMPARE(msg.infos, QStringList{QStringLiteral("Dieser Benutzer wurde schon angelegt.")});
    msg.clear();
    // An empty id means no user is chosen, and the message only has to start with the known text.
    QVERIFY(!updateUser(QString(), change));
    QVERIFY(msg.infos.value(0).startsWith(QStringLiteral("Bitte wählen Sie erst einen Benutzer aus, um Angaben zu ändern.")));
    msg.clear();
    change = validForm(QStringLiteral("Jörg Müller-Lüdenscheidt"));
    // The comma weight is expected back as 71.5 after reloading.
    change.gewicht = QStringLiteral("71,5");
    change.maennlich = true;
    QVERIFY(updateUser(ida, change));
    // The dialog says "Angaben gespeichert." once it shows the saved data.
    QVERIFY(msg.infos.isEmpty());
    TKalveraUser u(QStringLiteral("0"), d.db());
    QVERIFY(u.LoadUserByUID(ida));
    QCOMPARE(u.Username, QStringLiteral("Jörg Müller-Lüdenscheidt"));
    QCOMPARE(u.Gewicht, 71.5);
    QVERIFY(u.Maennlich);
    QVERIFY(updateUser(ida, change));  // its own name is no conflict

    // Collects only the names from listUsers, so order and filtering can be compared as plain
    // string lists.
    auto names = [](const QString& filter) {
        QStringList out;
        for (const UserListEntry& e : listUsers(filter)) out << e.uname;
        return out;
    };
    // Anna comes first although Jörg was created first, so the list is ordered by name, not by
    // creation.
    QCOMPARE(names(QString()), (QStringList{"Anna", "Jörg Müller-Lüdenscheidt"}));
    // Upper-case "MÜLLER" finds "Müller", so the filter ignores case, umlaut included.
    QCOMPARE(names(QStringLiteral("MÜLLER")), QStringList{"Jörg Müller-Lüdenscheidt"});
    // The percent sign and the quote are removed from the filter, which leaves "nn", and only Anna
    // contains that.
    QCOMPARE(names(QStringLiteral("%nn'")), QStringList{"Anna"});
    QCOMPARE(names(QStringLiteral("xyz")), QStringList());
}

void TestUserManagement::chooseMarksExactlyOneUser()
{
    TestDatabase d;
    const int a = d.addUser(QStringLiteral("A"));
    const int b = d.addUser(QStringLiteral("B"));
    // Both users are first marked as last active, a state that choosing must repair: afterwards
    // exactly one row may carry the mark.
    d.exec(QStringLiteral("UPDATE US_ALL SET letzter='1'"));
    QVERIFY(chooseUser(QString::number(b)));
    QCOMPARE(countRows(d, QStringLiteral("US_ALL"), QStringLiteral("letzter='1'")), 1);
    // Choosing makes the user the last active one and the current one in the same step.
    QCOMPARE(lastActiveUserId(), QString::number(b));
    QCOMPARE(currentUser().Username, QStringLiteral("B"));
    QVERIFY(chooseUser(QString::number(a)));
    QCOMPARE(lastActiveUserId(), QString::number(a));
    QCOMPARE(currentUser().UserId, QString::number(a));
    // Id 0 is refused and leaves the previous choice in place.
    QVERIFY(!chooseUser(QStringLiteral("0")));
    QCOMPARE(lastActiveUserId(), QString::number(a));
}

void TestUserManagement::deleteRemovesEveryDependentRow()
{
    TestDatabase d;
    // The mini catalogue adds foods and nutrient values with uid 0, and these must survive the
    // deletion.
    d.addMiniCatalogue();
    const int gone = d.addUser(QStringLiteral("Weg"));
    const int stays = d.addUser(QStringLiteral("Bleibt"));
    // Both users get one row in every user table, so the counts after deletion catch a deletion
    // that is too narrow as well as one that is too wide.
    addRowsOfUser(d, gone);
    addRowsOfUser(d, stays);
    // These counts are taken before the deletion and must be unchanged afterwards.
    const int catalogueFoods = countRows(d, QStringLiteral("ABBREV"), QStringLiteral("uid=0"));
    const int catalogueValues = countRows(d, QStringLiteral("NUT_DATA"), QStringLiteral("uid=0"));
    // Catalogue food numbers are the ones not starting with 3, because addRowsOfUser gives own
    // foods numbers that begin with 3.
    const QString catalogueNumbers = QStringLiteral("NDB_NO NOT LIKE '3%'");
    const int catalogueMeasures = countRows(d, QStringLiteral("WEIGHT_ORD"), catalogueNumbers);
    // mkpath creates the thumbnail folder and any missing parents before the two pictures are
    // written.
    QDir().mkpath(thumbnailDir());
    writePicture(photoDir() + QStringLiteral("%1.jpg").arg(gone), QSize(60, 60), Qt::red);
    writePicture(thumbnailDir() + QStringLiteral("%1.jpg").arg(gone), QSize(50, 50), Qt::red);
    // Links the picture file to the user's row, which is how deleteUser finds the files to remove.
    d.exec(QStringLiteral("UPDATE US_ALL SET bild=? WHERE pindex=?"), {QStringLiteral("%1.jpg").arg(gone), gone});

    QString error;
    // The returned error text is printed if the deletion fails.
    QVERIFY2(deleteUser(QString::number(gone), &error), qPrintable(error));
    QStringList tables = userOwnedTables();
    // FOOD_DES and FD_GROUP also received one row per user from addRowsOfUser, so they are checked
    // like the other tables.
    tables << QStringLiteral("FOOD_DES") << QStringLiteral("FD_GROUP");
    for (const QString& t : tables) {
        // US_ALL keys the user by pindex, and every other checked table keys it by uid.
        const QString key = t == u"US_ALL" ? QStringLiteral("pindex") : QStringLiteral("uid");
        QVERIFY2(countRows(d, t, key + QStringLiteral("=?"), {gone}) == 0, qPrintable(t));
        QVERIFY2(countRows(d, t, key + QStringLiteral("=?"), {stays}) == 1, qPrintable(t));
    }
    QCOMPARE(countRows(d, QStringLiteral("ABBREV"), QStringLiteral("uid=0")), catalogueFoods);
    QCOMPARE(countRows(d, QStringLiteral("NUT_DATA"), QStringLiteral("uid=0")), catalogueValues);
    QCOMPARE(countRows(d, QStringLiteral("WEIGHT_ORD"), catalogueNumbers), catalogueMeasures);
    // The deleted user's own measure carries no uid, yet it must be gone, found here by its food
    // number. The kept user's measure must stay.
    QCOMPARE(countRows(d, QStringLiteral("WEIGHT_ORD"), QStringLiteral("NDB_NO=?"), {QStringLiteral("3%1").arg(gone, 5, 10, QLatin1Char('0'))}), 0);
    QCOMPARE(countRows(d, QStringLiteral("WEIGHT_ORD"), QStringLiteral("NDB_NO=?"), {QStringLiteral("3%1").arg(stays, 5, 10, QLatin1Char('0'))}), 1);
    QVERIFY(!QFile::exists(photoDir() + QStringLiteral("%1.jpg").arg(gone)));
    QVERIFY(!QFile::exists(thumbnailDir() + QStringLiteral("%1.jpg").arg(gone)));

    // Id 0 and an id string with text after the number are both refused. The final count of 1
    // shows that neither removed anything, not even the kept user.
    QVERIFY(!deleteUser(QStringLiteral("0"), &error));
    QVERIFY(!deleteUser(QStringLiteral("1 OR 1=1"), &error));
    QCOMPARE(countRows(d, QStringLiteral("US_ALL"), QStringLiteral("1=1")), 1);
}

void TestUserManagement::photos()
{
    TestDatabase d;
    const int id = d.addUser(QStringLiteral("Foto"));
    const QString uid = QString::number(id);
    // The source name has an umlaut and an upper-case extension.
    const QString source = m_home.filePath(QStringLiteral("Porträt.PNG"));
    writePicture(source, QSize(100, 200), Qt::blue);

    QString error;
    const QString name = storeUserPhoto(uid, source, &error);
    QVERIFY2(!name.isEmpty(), qPrintable(error));
    // The stored name is the uid plus the extension in lower case, for example "7.png" for uid 7,
    // whatever the source file was called.
    QCOMPARE(name, uid + QStringLiteral(".png"));
    QCOMPARE(db_getcount(d.db(), QStringLiteral("SELECT bild FROM US_ALL WHERE pindex=?"), {id}), name);
    QVERIFY(QFile::exists(photoDir() + name));
    // The thumbnail file is the stored name with ".jpg" added. The 100×200 source is scaled to
    // width 50, giving 50×100, and then cut to 50×50.
    const QImage thumb(thumbnailDir() + uid + QStringLiteral(".png.jpg"));
    QCOMPARE(thumb.size(), QSize(50, 50));
    QCOMPARE(existingPhotoPath(name), photoDir() + name);

    // Thumbnails keep the proportion and are cut at the top left.
    QCOMPARE(photoThumbnail(QImage(QSize(200, 100), QImage::Format_RGB32)).size(), QSize(50, 25));
    // 200×100 scales to 50×25 and needs no cut. 25×100 scales up to 50×200 and is cut to 50×50. In
    // both cases the width becomes 50 and the height is capped at 50.
    QCOMPARE(photoThumbnail(QImage(QSize(25, 100), QImage::Format_RGB32)).size(), QSize(50, 50));

    // A replacement with another format replaces the old files.
    const QString jpg = m_home.filePath(QStringLiteral("neu.jpg"));
    writePicture(jpg, QSize(80, 80), Qt::green);
    // After replacing the picture with a JPEG, the stored name becomes "<uid>.jpg" and the old PNG
    // disappears. Its thumbnail is "<uid>.jpg" itself, not "<uid>.jpg.jpg".
    QCOMPARE(storeUserPhoto(uid, jpg, &error), uid + QStringLiteral(".jpg"));
    QVERIFY(!QFile::exists(photoDir() + name));
    QVERIFY(QFile::exists(thumbnailDir() + uid + QStringLiteral(".jpg")));

    // Files that are not pictures are refused.
    const QString text = m_home.filePath(QStringLiteral("kein.jpg"));
    QFile f(text);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("kein Bild");
    f.close();
    // The file has a picture extension but text content. The refusal returns an empty name and
    // fills the error.
    QVERIFY(storeUserPhoto(uid, text, &error).isEmpty());
    QVERIFY(!error.isEmpty());

    // A missing file is only reported as missing: the reference stays.
    QFile::remove(photoDir() + uid + QStringLiteral(".jpg"));
    QCOMPARE(existingPhotoPath(uid + QStringLiteral(".jpg")), QString());
    QCOMPARE(db_getcount(d.db(), QStringLiteral("SELECT bild FROM US_ALL WHERE pindex=?"), {id}), uid + QStringLiteral(".jpg"));

    // A stored name that leaves the folder is never used.
    const QString outside = m_home.filePath(QStringLiteral("draussen.jpg"));
    writePicture(outside, QSize(10, 10), Qt::red);
    // The stored name leads into the parent folder, where a real file exists, so only the path
    // check can make the lookup come back empty.
    d.exec(QStringLiteral("UPDATE US_ALL SET bild='../draussen.jpg' WHERE pindex=?"), {id});
    QCOMPARE(existingPhotoPath(QStringLiteral("../draussen.jpg")), QString());
    // Removing the photo succeeds and clears the column, but leaves the file outside the folder
    // untouched.
    QVERIFY(removeUserPhoto(uid));
    QVERIFY(QFile::exists(outside));
    QCOMPARE(db_getcount(d.db(), QStringLiteral("SELECT bild FROM US_ALL WHERE pindex=?"), {id}), QString());

    // In the 120×90 placeholder the corners are black and pixel (2,2) is already white, so the
    // black frame is at most two pixels wide.
    const QImage placeholder = photoPlaceholder(QSize(120, 90));
    QCOMPARE(placeholder.pixelColor(0, 0), QColor(Qt::black));
    QCOMPARE(placeholder.pixelColor(2, 2), QColor(Qt::white));
    QCOMPARE(placeholder.pixelColor(119, 89), QColor(Qt::black));
}

void TestUserManagement::workbookRoundTrip()
{
    // The workbook lives in the temporary home, so it outlasts the first database, which ends with
    // the inner block.
    const QString file = m_home.filePath(QStringLiteral("kundenstamm.xls"));
    SheetRows exported;
    {
        TestDatabase d;
        RecordingMessages msg;
        UserFormData a = validForm(QStringLiteral("Jörg"));
        // A hip with a point and two decimals, to check that the export keeps the full value.
        a.huefte = QStringLiteral("97.25");
        QVERIFY(!createUser(a).isEmpty());
        UserFormData b = validForm(QStringLiteral("Anna"));
        b.maennlich = true;
        QVERIFY(!createUser(b).isEmpty());
        // Sets columns the form does not fill, so the round trip also covers the diet shares,
        // protein need, fat value, manual rate and the anamnese columns, one of them empty.
        d.exec(QStringLiteral("UPDATE US_ALL SET proteinbedarf=1.8, eprozent=20, kprozent=50, fprozent=30, efett=12, "
                              "Grundumsatz=1650, anamnese='Knie', anamnese_cord='' WHERE uname='Anna'"));
        // The sheet is captured in memory before the file is written, so it can be compared with
        // the sheet rebuilt after the import.
        exported = customerSheet();
        QString error;
        QVERIFY2(exportCustomers(file, &error), qPrintable(error));
        QVERIFY(isOwnerOnly(file));  // customer data
    }
    // One header row plus the two users.
    QCOMPARE(exported.size(), 3);
    // The header has one cell more than customerColumns() lists, and only the first 21 are
    // compared with that list.
    QCOMPARE(exported[0].size(), 22);
    QCOMPARE(exported[0].mid(0, 21), customerColumns());

    // A fresh database without users, since the first one was dropped at the end of the inner
    // block.
    TestDatabase empty;
    SheetRows read;
    QString error;
    QVERIFY2(readCustomerWorkbook(file, read, &error), qPrintable(error));
    NullProgress progress;
    CustomerImportResult r = importCustomers(read, progress);
    QCOMPARE(r.imported, 2);
    QCOMPARE(r.skipped, QStringList());
    // Exporting the imported users gives the identical sheet, so no value was lost or changed on
    // the way.
    QCOMPARE(customerSheet(), exported);
    TKalveraUser anna(QStringLiteral("0"), empty.db());
    QVERIFY(anna.LoadUserByName(QStringLiteral("Anna")));
    QCOMPARE(anna.ualter, anna.Alter());  // the age is derived from the date of birth

    // Importing the same rows again finds both names already present. Nothing is imported, both
    // count as duplicates, and the table stays at two rows.
    r = importCustomers(read, progress);
    QCOMPARE(r.imported, 0);
    QCOMPARE(r.duplicates, 2);
    QCOMPARE(countRows(empty, QStringLiteral("US_ALL"), QStringLiteral("1=1")), 2);
}

void TestUserManagement::importCleansValidatesAndSkips()
{
    TestDatabase d;
    // An existing user whose name the workbook repeats in lower case.
    d.addUser(QStringLiteral("Vorhanden"));
    // A real workbook as a spreadsheet program writes it: the empty last column is dropped.
    const QStringList header = customerColumns();
    // The first row has decimal commas, a double quote in the name, "m" and a manual rate of 1800.
    // The other rows cover a missing sex, a height that is no number, 30 February, an empty name,
    // the existing name, and a name with quotes, an underscore and SQL text.
    const QList<QStringList> body = {
        {"Komma\"", "N", "V", "e@x.de", "0170", "01.02.1985", "180", "80,5", "100", "18", "85", "15,5", "m", "2", "20",
         "50", "30", "12", "1800", "", ""},
        {"Ohne Geschlecht", "N", "V", "", "", "", "165", "60", "", "", "", "", "", "", "", "", "", "", "", "", ""},
        {"Kaputt", "N", "V", "", "", "", "groß", "60", "", "", "", "", "w", "", "", "", "", "", "", "", ""},
        {"Falsches Datum", "N", "V", "", "", "30.02.1980", "170", "60", "", "", "", "", "w", "", "", "", "", "", "", "",
         ""},
        {"", "N", "V", "", "", "", "170", "60", "", "", "", "", "w", "", "", "", "", "", "", "", ""},
        {"vorhanden", "N", "V", "", "", "", "170", "60", "", "", "", "", "w", "", "", "", "", "", "", "", ""},
        {"Robert'); DROP TABLE US_ALL; --", "N", "V", "", "", "", "170", "60", "", "", "", "", "m", "", "", "", "", "",
         "", "", ""},
    };
    XlsSheet sheet;
    sheet.name = QStringLiteral("Tabelle1");
    // Header cells go into row 0 and body cells start at row 1. Empty cells are not written at
    // all, so trailing empty columns are missing from the file.
    for (int c = 0; c < header.size(); ++c) sheet.cells << XlsCell{0, c, header[c]};
    for (int r = 0; r < body.size(); ++r)
        for (int c = 0; c < body[r].size(); ++c)
            if (!body[r][c].isEmpty()) sheet.cells << XlsCell{r + 1, c, body[r][c]};
    const QString file = m_home.filePath(QStringLiteral("kunden.xls"));
    QVERIFY(writeXlsWorkbook(file, {sheet}));

    SheetRows rows;
    QString error;
    QVERIFY2(readCustomerWorkbook(file, rows, &error), qPrintable(error));
    // Every body row comes back even though its trailing cells are missing.
    QCOMPARE(rows.size(), body.size() + 1);
    NullProgress progress;
    const CustomerImportResult r = importCustomers(rows, progress);
    // The seven rows split into 3 imported, 2 skipped with a reason and 2 counted as duplicates.
    // The last two are the empty name and "vorhanden", the only rows neither imported nor skipped.
    QCOMPARE(r.imported, 3);
    QCOMPARE(r.duplicates, 2);
    QCOMPARE(r.skipped.size(), 2);
    // Skip reasons name the sheet row with the header counted as row 1, so Kaputt, the third body
    // row, appears as "Zeile 4".
    QVERIFY(r.skipped[0].startsWith(QStringLiteral("Zeile 4 (Kaputt)")));
    QVERIFY(r.skipped[1].startsWith(QStringLiteral("Zeile 5 (Falsches Datum)")));

    TKalveraUser u(QStringLiteral("0"), d.db());
    QVERIFY(u.LoadUserByName(QStringLiteral("Komma")));
    QCOMPARE(u.Gewicht, 80.5);
    QCOMPARE(u.Fettanteil, 15.5);
    QCOMPARE(u.ManuellerGrundumsatz, 1800.0);
    QCOMPARE(u.Geburtstag, QDate(1985, 2, 1));
    // "m" makes the user male, while the empty sex of the next user gives not male.
    QVERIFY(u.Maennlich);
    QVERIFY(u.LoadUserByName(QStringLiteral("Ohne Geschlecht")));
    QVERIFY(!u.Maennlich);
    // The daily maximums are not in the workbook: the reset ones.
    QCOMPARE(u.TagesVerbrauch_KCAL, 1600.0);
    QCOMPARE(u.TrainingsTagesVerbrauch_KCAL, 1900.0);
    QVERIFY(u.LoadUserByName(QStringLiteral("Robert); DROP TABLE USALL; --")));  // cleaned, stored as text
    // Vorhanden plus the three imported users, in a table that still exists.
    QCOMPARE(countRows(d, QStringLiteral("US_ALL"), QStringLiteral("1=1")), 4);

    // A sheet of another layout is refused as a whole.
    SheetRows wrong{{"a", "b", "c"}};
    // A three-column sheet overwrites the workbook file.
    QVERIFY(writeWorksheet(file, wrong, SheetNumbers::AnyNumber));
    // The header does not match, so reading fails and the error names the wrong format.
    QVERIFY(!readCustomerWorkbook(file, rows, &error));
    QVERIFY(error.contains(QStringLiteral("nicht das erwartete Format")));
}

QTEST_MAIN(TestUserManagement)
#include "tst_usermanagement.moc"
