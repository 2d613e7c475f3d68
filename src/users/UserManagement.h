#pragma once
// User management: creating, changing, searching and deleting users, their photos in the
// folder "kbilder", choosing the user of the main window, and the customer workbook.
// Messages go through messages(); every entered or imported value is a bound parameter.
#include "core/Spreadsheet.h"
#include "db/Platform.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

// The entries of the user dialog, as typed.
struct UserFormData {
    QString uname, vorname, nachname, email, telefon;
    QString geburtstag;  // "dd.mm.yyyy"
    QString groesse, gewicht, huefte, handgelenk, taille, fettanteil;
    bool maennlich = true;
    bool fettanteilb = true;
    QString photoPath;  // a picture to store with the user (may be empty)
};

// A date of birth as typed ("d.m.yyyy" or "dd.mm.yyyy") in the form "dd.mm.yyyy";
// empty when it is not a date.
QString normalizeBirthday(const QString& text);
// The validation of adding and saving: every entry filled, the six measures numbers
// above 0 (a decimal comma counts as a point) and a valid date of birth. Empty when the
// entries are fine, else the German message.
QString validateUserForm(const UserFormData& data);

// pindex of the user with exactly this name, empty when none.
QString userIdByName(const QString& name);

// Creates a user ("Hinzufügen"): the name is cleaned and written back. Returns the new
// pindex, empty when refused (the reason shown).
QString createUser(UserFormData& data);
// Saves the entries for the user uid ("Angaben speichern"); the name is cleaned and
// written back. True when saved; the dialog says so once it shows the saved data.
bool updateUser(const QString& uid, UserFormData& data);

struct UserListEntry {
    QString pindex, uname, geschlecht, bild;
};
// Users ordered by name, optionally only those whose name contains the cleaned filter
// (case ignored).
QList<UserListEntry> listUsers(const QString& filter = QString());

// Deletes the user with every row that belongs to it (the tables of userOwnedTables(),
// the own foods' descriptions and household measures and the own food groups) in one
// transaction, then its photo files. False with the reason when nothing was deleted.
bool deleteUser(const QString& uid, QString* error = nullptr);

// Marks the user as the last active one ("letzter") and makes it the current user.
bool chooseUser(const QString& uid);

// ---- Photos ----
// ProgramDir + "kbilder/" and its "cache/" subfolder.
QString photoDir();
QString thumbnailDir();
// The picture formats accepted for a photo.
bool isAcceptedPhoto(const QString& fileName);
// Stored file name of a user's photo: pindex + the extension in lower case.
QString photoFileName(const QString& uid, const QString& sourceFile);
// Thumbnail file of a stored photo name (".jpg" appended unless it is one).
QString thumbnailFileName(const QString& bild);
// Copies the picture into "kbilder", writes the 50 x 50 thumbnail and sets US_ALL.bild.
// Returns the stored file name, empty with an error text on failure.
QString storeUserPhoto(const QString& uid, const QString& sourceFile, QString* error = nullptr);
// Removes the photo files and the reference of the user.
bool removeUserPhoto(const QString& uid);
// Full path of the stored photo when the file exists, else empty.
QString existingPhotoPath(const QString& bild);
// The 50 x 50 thumbnail of a picture: scaled to a width of 50 with the height in
// proportion, then its top-left 50 x 50 pixels.
QImage photoThumbnail(const QImage& picture);
// Black picture with a white area inset by 2 pixels and "KEIN FOTO VORHANDEN".
QImage photoPlaceholder(QSize size);
// The default pictures of the user list.
QImage defaultUserPicture(bool male, QSize size = QSize(50, 50));

// ---- Customer workbook ----
// The 21 columns of the exchange file, in order.
const QStringList& customerColumns();
// Header row and one row per user (21 values and an empty 22nd cell).
SheetRows customerSheet();
bool exportCustomers(const QString& fileName, QString* error = nullptr);
// Reads the first worksheet and checks its layout (rows of 22 cells; rows of 21 cells, whose
// empty last column a spreadsheet program dropped, are accepted).
bool readCustomerWorkbook(const QString& fileName, SheetRows& rows, QString* error = nullptr);

struct CustomerImportResult {
    int imported = 0;
    int duplicates = 0;           // rows whose user already exists (or an empty name)
    QStringList skipped;          // rows that could not be read, with the reason
};
// Imports every row after the first. Names are cleaned, numbers validated (decimal comma
// allowed); unreadable rows are skipped and listed, the rest imported.
CustomerImportResult importCustomers(const SheetRows& rows, IProgress& progress);
