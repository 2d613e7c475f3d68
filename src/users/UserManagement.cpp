/*
 * Manages the user rows of US_ALL on the main connection: checking the profile form, creating,
 * renaming and updating users, listing, deleting a user with every row they own, and marking the
 * chosen user. Photos live as files in kbilder, named after the user id, with 50-pixel JPG
 * thumbnails in its cache folder, and the row's bild column names the current file. Names are
 * unique without regard to case, compared through kv_fold in SQL against QString::toCaseFolded.
 * The customer workbook exports and imports the 21 columns of customerColumns, whose order the
 * numeric-column indexes and the 21/22-cell row checks depend on.
 */
#include "users/UserManagement.h"

#include "core/Paths.h"
#include "core/TextRoutines.h"
#include "db/Scramble.h"
#include "db/Database.h"
#include "db/DataRoutines.h"
#include "db/DatabaseFiles.h"
#include "db/Schema.h"
#include "db/Values.h"
#include "users/BodyMetrics.h"
#include "users/DietTargets.h"
#include "users/KalveraUser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QSaveFile>

namespace {
// Every function here runs on the program's main connection.
QSqlDatabase db() { return mainDatabase(); }

const QString kFillAll = QStringLiteral("Bitte füllen Sie alle Felder richtig aus. Kein Wert darf 0 sein.");
const QString kNoName = QStringLiteral("Sie haben noch keinen Namen eingegeben.");
const QString kExists = QStringLiteral("Dieser Benutzer wurde schon angelegt.");
const QString kBadBirthday = QStringLiteral("Bitte geben Sie ein gültiges Geburtsdatum ein.");

// pindex of a user whose name equals the name, case ignored; empty when none.
QString userIdByNameIgnoringCase(const QString& name)
{
    // ORDER BY pindex makes the lowest id win if several stored names fold to the same text.
    const auto t = db_getTable(db(), QStringLiteral("SELECT pindex FROM US_ALL WHERE kv_fold(uname) = ? ORDER BY pindex"),
                               {name.toCaseFolded()});
    return t->rowCount() > 0 ? t->text(0, 0) : QString();
}

// Only positive integer text passes, so "0" (no user), "" and "-3" never reach a write.
bool isUserId(const QString& uid)
{
    bool ok = false;
    const qlonglong v = uid.toLongLong(&ok);
    return ok && v > 0;
}

double measureOf(const QString& text) { return toFloat(normalizeNumberText(text)); }

// A blank, non-numeric or zero text such as "0" or "abc" fails, which is what makes kFillAll's "no
// value may be 0" hold.
bool positiveMeasure(const QString& text)
{
    const QString t = normalizeNumberText(text);
    return isNumeric(t) && toFloat(t) > 0;
}

// The stored columns that the dialog writes, with their values from the form.
SqlParams formValues(const UserFormData& d)
{
    // The form date is normalised and stored as ISO, e.g. "1.2.1990" becomes "01.02.1990" and then
    // "1990-02-01"; the values follow kFormColumns one by one.
    const QDate birthday = QDate::fromString(normalizeBirthday(d.geburtstag), QStringLiteral("dd.MM.yyyy"));
    return {birthday.toString(QStringLiteral("yyyy-MM-dd")),
            d.telefon.trimmed(),
            d.email.trimmed(),
            d.nachname.trimmed(),
            d.vorname.trimmed(),
            d.uname,
            measureOf(d.groesse),
            measureOf(d.gewicht),
            body::ageInYears(birthday, appClock().today()),
            measureOf(d.huefte),
            measureOf(d.handgelenk),
            measureOf(d.taille),
            measureOf(d.fettanteil),
            d.maennlich ? QStringLiteral("m") : QStringLiteral("w"),
            d.fettanteilb ? QStringLiteral("1") : QStringLiteral("0")};
}
// Its 15 names must stay in the order of formValues; with the 6 of kNewUserColumns they fill the
// 21 placeholders of createUser's INSERT.
const char kFormColumns[] = "geburtstag, telefon, email, nachname, vorname, uname, groesse, gewicht, ualter, huefte, "
                            "handgelenk, taille, fettanteil, geschlecht, fettanteilb";

// The settings a new user starts with: those of the reset profile (protein need, daily
// maximums) and the shares of the shipped standard diet, so that the day's gauges have
// targets from the first entry on (the columns' defaults are 0).
const char kNewUserColumns[] = "eprozent, kprozent, fprozent, proteinbedarf, tverbrauch, ttverbrauch";
SqlParams newUserSettings()
{
    // Constructing with "0" loads nothing, so the object only supplies the reset defaults; without
    // a standard diet its three shares are used.
    const TKalveraUser fresh(QStringLiteral("0"), db());
    const std::optional<Diet> diet = standardDiet();
    return {diet ? diet->protein : fresh.EiweissProzent_Diaet, diet ? diet->carbohydrate : fresh.KHProzent_Diaet,
            diet ? diet->fat : fresh.FettProzent_Diaet, fresh.Proteinbedarf, fresh.TagesVerbrauch_KCAL,
            fresh.TrainingsTagesVerbrauch_KCAL};
}

// A stored photo name is only used when it names a file directly inside the folder.
QString safePhotoName(const QString& bild)
{
    const QString b = bild.trimmed();
    // Separators, a drive colon and the dot names are refused so that lookups and deletions never
    // leave photoDir.
    if (b.isEmpty() || b == u"." || b == u".." || b.contains(QLatin1Char('/')) || b.contains(QLatin1Char('\\')) ||
        b.contains(QLatin1Char(':')))
        return QString();
    return b;
}

void removePhotoFiles(const QString& bild)
{
    const QString b = safePhotoName(bild);
    if (b.isEmpty()) return;
    QFile::remove(photoDir() + b);
    QFile::remove(thumbnailDir() + thumbnailFileName(b));
}

QString storedBild(const QString& uid)
{
    return db_getwert(db(), QStringLiteral("SELECT bild FROM US_ALL WHERE pindex = ?"), QStringLiteral("bild"), {uid});
}

// Indexes into customerColumns: 6–11 are groesse..fettanteil and 13–18 proteinbedarf..Grundumsatz,
// leaving out geschlecht (12); they must change with that list.
const QList<int>& numericCustomerColumns()
{
    // groesse .. fettanteil, proteinbedarf .. Grundumsatz
    static const QList<int> cols = {6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 18};
    return cols;
}
}  // namespace

QString normalizeBirthday(const QString& text)
{
    const QString t = text.trimmed();
    // The padded form is tried first, then the short one, so "5.3.1980" gives "05.03.1980"; an
    // impossible date such as "31.02.1990" fails both and yields an empty text.
    for (const char* format : {"dd.MM.yyyy", "d.M.yyyy"}) {
        const QDate d = QDate::fromString(t, QLatin1String(format));
        if (d.isValid()) return d.toString(QStringLiteral("dd.MM.yyyy"));
    }
    return QString();
}

// Returns the first problem found, or an empty text when the form is acceptable; an empty birthday
// is already caught as kFillAll, so kBadBirthday means an unreadable date.
QString validateUserForm(const UserFormData& d)
{
    for (const QString* s : {&d.uname, &d.vorname, &d.nachname, &d.email, &d.telefon, &d.geburtstag})
        if (s->trimmed().isEmpty()) return kFillAll;
    for (const QString* s : {&d.groesse, &d.gewicht, &d.huefte, &d.handgelenk, &d.taille, &d.fettanteil})
        if (!positiveMeasure(*s)) return kFillAll;
    if (normalizeBirthday(d.geburtstag).isEmpty()) return kBadBirthday;
    return QString();
}

QString userIdByName(const QString& name)
{
    // The match is exact; createUser uses it to find the id of the row it has just inserted.
    const auto t = db_getTable(db(), QStringLiteral("SELECT pindex FROM US_ALL WHERE uname = ?"), {name});
    return t->rowCount() > 0 ? t->text(0, 0) : QString();
}

QString createUser(UserFormData& data)
{
    // The cleaned name is both the one checked and the one stored, and the caller's form sees it.
    data.uname = cleanName(data.uname);
    if (data.uname.isEmpty()) {
        messages().info(kNoName);
        return QString();
    }
    // The check ignores case, so an existing "Anna" blocks a new "anna".
    if (!userIdByNameIgnoringCase(data.uname).isEmpty()) {
        messages().info(kExists);
        return QString();
    }
    if (const QString problem = validateUserForm(data); !problem.isEmpty()) {
        messages().error(problem);
        return QString();
    }
    QString error;
    DbFailure failure = DbFailure::None;
    if (!db_sendAtomic(db(),
                       {{QStringLiteral("INSERT INTO US_ALL (%1, %2) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
                             .arg(QLatin1String(kFormColumns), QLatin1String(kNewUserColumns)),
                         formValues(data) + newUserSettings()}},
                       &error, &failure)) {
        // The same name created at another workstation since the check above.
        if (failure == DbFailure::Duplicate)
            messages().info(kExists);
        else
            messages().error(QStringLiteral("Der Benutzer konnte nicht angelegt werden.\n") + error);
        return QString();
    }
    // The new id is fetched by name, and the photo is stored only now because storeUserPhoto needs
    // an existing positive id; a photo failure is reported but the user stays created.
    const QString uid = userIdByName(data.uname);
    if (!data.photoPath.trimmed().isEmpty() && QFileInfo(data.photoPath).isFile()) {
        QString photoError;
        if (storeUserPhoto(uid, data.photoPath, &photoError).isEmpty()) messages().error(photoError);
    }
    return uid;
}

bool updateUser(const QString& uid, UserFormData& data)
{
    if (!isUserId(uid)) {
        messages().info(QStringLiteral("Bitte wählen Sie erst einen Benutzer aus, um Angaben zu ändern. Möchten Sie \n"
                                       " einen neuen Benutzer anlegen, so klicken Sie bitte auf \"Hinzufügen\"."));
        return false;
    }
    data.uname = cleanName(data.uname);
    if (data.uname.isEmpty()) {
        messages().info(kNoName);
        return false;
    }
    const QString owner = userIdByNameIgnoringCase(data.uname);
    // A match on the user's own id is allowed, so a user can change the case of their own name,
    // e.g. "anna" to "Anna".
    if (!owner.isEmpty() && owner != uid) {
        messages().info(kExists);
        return false;
    }
    if (const QString problem = validateUserForm(data); !problem.isEmpty()) {
        messages().error(problem);
        return false;
    }
    // Builds "geburtstag = ?, telefon = ?, … fettanteilb = ?" from the same list as the values,
    // and the id is appended last for the WHERE; the diet and energy settings are left untouched.
    QString sets = QString::fromLatin1(kFormColumns).split(QStringLiteral(", ")).join(QStringLiteral(" = ?, "));
    sets += QStringLiteral(" = ?");
    SqlParams params = formValues(data);
    params << uid;
    QString error;
    DbFailure failure = DbFailure::None;
    if (!db_sendAtomic(db(), {{QStringLiteral("UPDATE US_ALL SET ") + sets + QStringLiteral(" WHERE pindex = ?"), params}},
                       &error, &failure)) {
        if (failure == DbFailure::Duplicate)
            messages().info(kExists);
        else
            messages().error(QStringLiteral("Die Angaben konnten nicht gespeichert werden.\n") + error);
        return false;
    }
    if (!data.photoPath.trimmed().isEmpty() && QFileInfo(data.photoPath).isFile()) {
        QString photoError;
        if (storeUserPhoto(uid, data.photoPath, &photoError).isEmpty()) messages().error(photoError);
    }
    return true;
}

QList<UserListEntry> listUsers(const QString& filter)
{
    // The filter is matched as a case-folded substring anywhere in the name; sorting by the folded
    // name and then the raw one keeps names that differ only in case in a fixed order.
    const QString f = cleanName(filter);
    QString sql = QStringLiteral("SELECT pindex, uname, geschlecht, bild FROM US_ALL");
    SqlParams params;
    if (!f.isEmpty()) {
        sql += QStringLiteral(" WHERE instr(kv_fold(uname), ?) > 0");
        params << f.toCaseFolded();
    }
    sql += QStringLiteral(" ORDER BY kv_fold(uname), uname");
    const auto t = db_getTable(db(), sql, params);
    QList<UserListEntry> out;
    for (int r = 0; r < t->rowCount(); ++r)
        out << UserListEntry{t->text(r, 0), t->plainText(r, 1), t->plainText(r, 2), t->plainText(r, 3)};
    return out;
}

bool deleteUser(const QString& uid, QString* error)
{
    if (!isUserId(uid)) {
        if (error) *error = QStringLiteral("Bitte einen Benutzer auswählen.");
        return false;
    }
    const qlonglong id = uid.toLongLong();
    // The photo name is read before the row goes, and the files are removed only after the batch
    // commits, so a failed delete leaves the photo in place.
    const QString bild = storedBild(uid);
    const QString ownFoods = QStringLiteral("SELECT NDB_NO FROM ABBREV WHERE uid = ?");
    QList<SqlStatement> batch;
    // Rows keyed by the numbers of the user's own foods, before the foods themselves go.
    batch.append({QStringLiteral("DELETE FROM WEIGHT_ORD WHERE NDB_NO IN (%1)").arg(ownFoods), {id}});
    // Besides the descriptions of the user's own foods, FOOD_DES rows carrying the user's id go
    // too.
    batch.append({QStringLiteral("DELETE FROM FOOD_DES WHERE uid = ? OR NDB_NO IN (%1)").arg(ownFoods), {id, id}});
    batch.append({QStringLiteral("DELETE FROM NUT_DATA WHERE NDB_NO IN (%1)").arg(ownFoods), {id}});
    for (const QString& table : userOwnedTables()) {
        // US_ALL is keyed by pindex, every other owned table by uid; the whole batch is sent
        // atomically, so either all of the user's rows go or none.
        const QString key = table == u"US_ALL" ? QStringLiteral("pindex") : QStringLiteral("uid");
        batch.append({QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, key), {id}});
    }
    batch.append({QStringLiteral("DELETE FROM FD_GROUP WHERE uid = ?"), {id}});
    QString failure;
    if (!db_sendAtomic(db(), batch, &failure)) {
        if (error) *error = QStringLiteral("Der Benutzer konnte nicht gelöscht werden.\n") + failure;
        return false;
    }
    removePhotoFiles(bild);
    return true;
}

bool chooseUser(const QString& uid)
{
    if (!isUserId(uid)) return false;
    // Clearing every mark and setting one in a single transaction leaves exactly one row with
    // letzter = '1' when it succeeds.
    if (!db_sendAtomic(db(), {{QStringLiteral("UPDATE US_ALL SET letzter = '0'"), {}},
                              {QStringLiteral("UPDATE US_ALL SET letzter = '1' WHERE pindex = ?"), {uid.toLongLong()}}}))
        return false;
    // The result is that of the load, so a marked but unloadable user gives false.
    return switchCurrentUser(uid);
}

// ---- Photos ----

QString photoDir() { return programDir() + QStringLiteral("kbilder/"); }
QString thumbnailDir() { return photoDir() + QStringLiteral("cache/"); }

bool isAcceptedPhoto(const QString& fileName)
{
    static const QStringList suffixes = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("gif"),
                                         QStringLiteral("bmp"), QStringLiteral("png")};
    // The suffix is compared in lower case, so "Foto.JPG" is accepted.
    return suffixes.contains(QFileInfo(fileName).suffix().toLower());
}

QString photoFileName(const QString& uid, const QString& sourceFile)
{
    // E.g. uid "7" and "Bild.PNG" give "7.png"; a new photo of another type therefore gets another
    // name.
    return uid + QLatin1Char('.') + QFileInfo(sourceFile).suffix().toLower();
}

QString thumbnailFileName(const QString& bild)
{
    const QString b = bild.toLower();
    // E.g. "7.png" gives "7.png.jpg" and "7.JPG" gives "7.jpg", so each photo keeps its own
    // thumbnail.
    return b.endsWith(QLatin1String(".jpg")) ? b : b + QStringLiteral(".jpg");
}

QImage photoThumbnail(const QImage& picture)
{
    if (picture.isNull()) return QImage();
    const QImage scaled = picture.scaledToWidth(50, Qt::SmoothTransformation);
    // Scaled to width 50 and cut from the top to at most 50 high, e.g. 400×600 becomes 50×75 and
    // then 50×50.
    return scaled.copy(0, 0, 50, qMin(50, scaled.height()));
}

QString storeUserPhoto(const QString& uid, const QString& sourceFile, QString* error)
{
    auto fail = [error](const QString& text) {
        if (error) *error = text;
        return QString();
    };
    if (!isUserId(uid)) return fail(QStringLiteral("Bitte wählen Sie erst einen Benutzer aus."));
    const QFileInfo source(sourceFile);
    if (!source.isFile()) return fail(QStringLiteral("Die Bilddatei \"%1\" wurde nicht gefunden.").arg(sourceFile));
    if (!isAcceptedPhoto(sourceFile))
        return fail(QStringLiteral("Als Foto werden nur Bilder der Art JPG, GIF, BMP oder PNG übernommen."));
    // Decoding the file checks its content, not just its suffix; mkpath of the cache folder also
    // creates kbilder, which contains it.
    const QImage picture(source.absoluteFilePath());
    if (picture.isNull()) return fail(QStringLiteral("Die Datei \"%1\" ist kein lesbares Bild.").arg(source.fileName()));
    if (!QDir().mkpath(thumbnailDir()))
        return fail(QStringLiteral("Der Ordner \"%1\" kann nicht angelegt werden.").arg(thumbnailDir()));

    const QString name = photoFileName(uid, sourceFile);
    const QString target = photoDir() + name;
    // Storing the file that already is the target skips the copy, which would otherwise delete its
    // own source.
    if (QFileInfo(target).absoluteFilePath() != source.absoluteFilePath()) {
        // The copy goes to ".neu" and then replaces the target by rename, so the target is only
        // ever replaced by a complete copy; QFile::copy and rename do not overwrite, hence the
        // removes before them.
        const QString temp = target + QStringLiteral(".neu");
        QFile::remove(temp);
        if (!QFile::copy(source.absoluteFilePath(), temp))
            return fail(QStringLiteral("Das Foto konnte nicht nach \"%1\" kopiert werden.").arg(photoDir()));
        QFile::remove(target);
        if (!QFile::rename(temp, target)) {
            QFile::remove(temp);
            return fail(QStringLiteral("Das Foto konnte nicht nach \"%1\" kopiert werden.").arg(photoDir()));
        }
        QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    const QString old = storedBild(uid);
    // E.g. switching from "7.jpg" to "7.png" removes the old photo and its thumbnail.
    if (!old.isEmpty() && old != name) removePhotoFiles(old);
    // The thumbnail is always written as JPG at quality 75 under thumbnailFileName of the new
    // name.
    photoThumbnail(picture).save(thumbnailDir() + thumbnailFileName(name), "JPG", 75);
    QString dbError;
    if (!db_sendAtomic(db(), {{QStringLiteral("UPDATE US_ALL SET bild = ? WHERE pindex = ?"), {name, uid.toLongLong()}}},
                       &dbError))
        return fail(dbError);
    return name;
}

bool removeUserPhoto(const QString& uid)
{
    if (!isUserId(uid)) return false;
    const QString bild = storedBild(uid);
    // The column is cleared first; the files go only once the row no longer names them.
    if (!db_sendAtomic(db(), {{QStringLiteral("UPDATE US_ALL SET bild = '' WHERE pindex = ?"), {uid.toLongLong()}}}))
        return false;
    removePhotoFiles(bild);
    return true;
}

QString existingPhotoPath(const QString& bild)
{
    const QString b = safePhotoName(bild);
    if (b.isEmpty()) return QString();
    const QString path = photoDir() + b;
    // An empty result lets callers fall back to photoPlaceholder or defaultUserPicture.
    return QFileInfo(path).isFile() ? path : QString();
}

QImage photoPlaceholder(QSize size)
{
    // At least 5×5 so that the 2-pixel black frame leaves a white interior.
    QImage img(size.expandedTo(QSize(5, 5)), QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    p.fillRect(img.rect().adjusted(2, 2, -2, -2), Qt::white);
    p.setPen(Qt::black);
    const QFontMetrics fm(p.font());
    p.drawText(10, 10 + fm.ascent(), QStringLiteral("KEIN FOTO VORHANDEN"));
    p.end();
    return img;
}

QImage defaultUserPicture(bool male, QSize size)
{
    QImage img(size, QImage::Format_ARGB32);
    img.fill(male ? QColor(214, 228, 246) : QColor(248, 222, 232));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor figure = male ? QColor(60, 96, 150) : QColor(170, 70, 110);
    p.setPen(Qt::NoPen);
    p.setBrush(figure);
    const double w = size.width(), h = size.height();
    p.drawEllipse(QRectF(w * 0.34, h * 0.12, w * 0.32, h * 0.32));  // head
    // Angles are in sixteenths of a degree, so 0 to 180*16 draws the upper half of an ellipse that
    // reaches below the image, a dome for the shoulders.
    p.drawChord(QRectF(w * 0.16, h * 0.50, w * 0.68, h * 0.80), 0, 180 * 16);  // shoulders
    p.end();
    return img;
}

// ---- Customer workbook ----

const QStringList& customerColumns()
{
    // This order is the workbook's column order; numericCustomerColumns and readCustomerWorkbook's
    // column count rely on it.
    static const QStringList cols = {
        QStringLiteral("uname"),         QStringLiteral("nachname"),   QStringLiteral("vorname"),
        QStringLiteral("email"),         QStringLiteral("telefon"),    QStringLiteral("geburtstag"),
        QStringLiteral("groesse"),       QStringLiteral("gewicht"),    QStringLiteral("huefte"),
        QStringLiteral("handgelenk"),    QStringLiteral("taille"),     QStringLiteral("fettanteil"),
        QStringLiteral("geschlecht"),    QStringLiteral("proteinbedarf"), QStringLiteral("eprozent"),
        QStringLiteral("kprozent"),      QStringLiteral("fprozent"),   QStringLiteral("efett"),
        QStringLiteral("Grundumsatz"),   QStringLiteral("anamnese"),   QStringLiteral("anamnese_cord")};
    return cols;
}

SheetRows customerSheet()
{
    SheetRows rows;
    QStringList header = customerColumns();
    // Header and data rows each get one empty trailing cell, giving the 22 cells
    // readCustomerWorkbook expects.
    header << QString();
    rows << header;
    const auto t = db_getTable(db(), QStringLiteral("SELECT ") + customerColumns().join(QStringLiteral(", ")) +
                                         QStringLiteral(" FROM US_ALL ORDER BY kv_fold(uname), uname"));
    for (int r = 0; r < t->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < t->columnCount(); ++c) row << t->plainText(r, c);
        row << QString();
        rows << row;
    }
    return rows;
}

bool exportCustomers(const QString& fileName, QString* error)
{
    SheetRows rows;
    try {
        rows = customerSheet();
    } catch (const DbError& e) {
        if (error) *error = e.text();
        return false;
    }
    // Keeps every row index within the quint16 the writer takes.
    if (rows.size() > 65535) {
        if (error) *error = QStringLiteral("Zu viele Benutzer für eine Tabellendatei.");
        return false;
    }
    // Measures as numbers; names, dates and telephone numbers stay texts (leading zeros).
    BiffSheetWriter writer;
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            const QString& cell = rows[r][c];
            double v = 0;
            // The header row is always written as labels; a numeric column's cell becomes a number
            // only when it parses, otherwise it stays a label.
            if (r > 0 && numericCustomerColumns().contains(c) && sheetNumberValue(cell, SheetNumbers::AnyNumber, &v))
                writer.addNumber(quint16(r), quint16(c), v);
            else
                writer.addLabel(quint16(r), quint16(c), cell);
        }
    // Customer data: readable by the owner only.
    QSaveFile f(fileName);
    // Permissions are set before any data is written, and QSaveFile replaces the target only on
    // commit, so a failed write leaves an existing file unchanged.
    if (!f.open(QIODevice::WriteOnly) || !f.setPermissions(ownerOnlyPermissions()) || f.write(writer.bytes()) < 0 ||
        !f.commit()) {
        if (error) *error = QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(fileName, f.errorString());
        return false;
    }
    // Applied again to the committed file name.
    restrictToOwner(fileName);
    return true;
}

bool readCustomerWorkbook(const QString& fileName, SheetRows& rows, QString* error)
{
    SheetRows read;
    if (!readWorksheet(fileName, read, error)) return false;
    for (QStringList& row : read) {
        // Rows of 21 cells, without the trailing empty one, are padded; any other width rejects
        // the whole file and leaves rows unchanged.
        if (row.size() == 21) row << QString();
        if (row.size() != 22) {
            if (error)
                *error = QStringLiteral("Die Datei \"%1\" hat nicht das erwartete Format: jede Zeile muss die 21 Spalten "
                                        "des Kundenstamm-Exports haben (uname bis anamnese_cord).")
                             .arg(QFileInfo(fileName).fileName());
            return false;
        }
    }
    rows = read;
    return true;
}

CustomerImportResult importCustomers(const SheetRows& rows, IProgress& progress)
{
    CustomerImportResult result;
    const QStringList& cols = customerColumns();
    // Row 0 is the header, so it is not counted.
    const int total = int(rows.size()) - 1;
    progress.start(QStringLiteral("Daten werden verarbeitet. Bitte warten..."), qMax(0, total));
    QStringList seen;  // folded names imported in this run
    // The daily maximums are not in the workbook: imported users start with the reset ones.
    const QString insert = QStringLiteral("INSERT INTO US_ALL (%1, ualter, tverbrauch, ttverbrauch, letzter) "
                                          "VALUES (%2?, ?, ?, '0')")
                               .arg(cols.join(QStringLiteral(", ")), QStringLiteral("?,").repeated(cols.size()));
    const TKalveraUser fresh(QStringLiteral("0"), db());
    for (int r = 1; r < rows.size(); ++r) {
        progress.setPosition(r);
        // Every 31 rows the event loop runs so the progress display stays responsive.
        if (r % 31 == 0) QCoreApplication::processEvents();
        QStringList cells = rows[r];
        while (cells.size() < cols.size()) cells << QString();
        for (QString& c : cells) c = c.trimmed();
        // Spreadsheet rows count from 1 with the header in row 1, so rows[1] is "Zeile 2".
        const QString rowLabel = QStringLiteral("Zeile %1").arg(r + 1);

        const QString name = cleanName(cells[0]);
        // An empty name, a name repeated in this file or one already stored only counts as a
        // duplicate and is not listed under skipped.
        if (name.isEmpty() || seen.contains(name.toCaseFolded()) || !userIdByNameIgnoringCase(name).isEmpty()) {
            ++result.duplicates;
            continue;
        }
        SqlParams params;
        QString problem;
        QDate birthday;
        // The loop stops at the first problem, and the partly built params are dropped.
        for (int c = 0; c < cols.size() && problem.isEmpty(); ++c) {
            const QString& cell = cells[c];
            if (c == 0) {
                params << name;
            } else if (numericCustomerColumns().contains(c)) {
                // An empty measure is stored as 0.
                const QString n = cell.isEmpty() ? QStringLiteral("0") : normalizeNumberText(cell);
                if (!isNumeric(n)) problem = QStringLiteral("„%1“ in Spalte %2 ist keine Zahl").arg(cell, cols[c]);
                else params << toFloat(n);
            } else if (cols[c] == u"geburtstag") {
                if (cell.isEmpty()) {
                    params << QString();
                } else {
                    // ISO dates and dd.MM.yyyy or d.M.yyyy are accepted; the date is kept to
                    // compute ualter.
                    const QString display = isIsoDate(cell) ? isoToDisplayDate(cell) : normalizeBirthday(cell);
                    birthday = QDate::fromString(display, QStringLiteral("dd.MM.yyyy"));
                    if (!birthday.isValid()) problem = QStringLiteral("„%1“ ist kein gültiges Geburtsdatum").arg(cell);
                    else params << birthday.toString(QStringLiteral("yyyy-MM-dd"));
                }
            } else if (cols[c] == u"geschlecht") {
                const QString s = cell.toLower();
                // An empty cell counts as female.
                if (s.isEmpty() || s == u"w" || s == u"weiblich" || s == u"f") params << QStringLiteral("w");
                else if (s == u"m" || s == u"männlich" || s == u"maennlich") params << QStringLiteral("m");
                else problem = QStringLiteral("„%1“ ist kein Geschlecht (m oder w)").arg(cell);
            } else {
                params << cell;
            }
        }
        if (problem.isEmpty()) {
            // Appended in the order of the INSERT's last three placeholders.
            params << body::ageInYears(birthday, appClock().today()) << fresh.TagesVerbrauch_KCAL
                   << fresh.TrainingsTagesVerbrauch_KCAL;
            QString error;
            if (db_sendAtomic(db(), {{insert, params}}, &error)) {
                ++result.imported;
                seen << name.toCaseFolded();
                continue;
            }
            // Only the first line of the database error goes into the report.
            problem = error.section(QLatin1Char('\n'), 0, 0);
        }
        // Each failed row is listed with its sheet row and name.
        result.skipped << rowLabel + QStringLiteral(" (") + name + QStringLiteral("): ") + problem;
    }
    progress.finish();
    return result;
}
