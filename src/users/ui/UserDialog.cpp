/*
 * Runs the user dialog. The left form edits one user's data, photo and password; the right list
 * shows users, filtered by name, with their thumbnails; the bottom buttons choose a user for the
 * main window or leave. m_user holds the user loaded into the form, Label3 shows its name, and
 * Speichern, Bild löschen and Auswählen find the user again from that label. Every database action
 * runs inside busy(), and after a change the list is reloaded and the user loaded again, so the
 * form shows what is stored.
 */
#include "users/ui/UserDialog.h"

#include "db/Scramble.h"
#include "app/ui/MainWindow.h"
#include "widgets/MessageBoxes.h"
#include "widgets/ProgressBox.h"
#include "widgets/StatusWindow.h"
#include "db/Database.h"
#include "db/Values.h"
#include "users/Password.h"
#include "widgets/NumberKeyFilter.h"
#include "widgets/UserFileChooser.h"
#include "widgets/Fillers.h"
#include "widgets/TOstListview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
// Size of the photo preview, used for the label, the placeholder and the scaling.
const QSize kPhotoSize(160, 120);

QLineEdit* edit(const char* name, const QString& initial = QString())
{
    auto* e = new QLineEdit(initial);
    e->setObjectName(QLatin1String(name));
    return e;
}
}  // namespace

// m_user starts with the id "0", which reject() treats as no user, so the dialog cannot be
// cancelled until a user with a positive id is loaded.
UserDialog::UserDialog(QWidget* parent) : QDialog(parent), m_user(QStringLiteral("0"), mainDatabase())
{
    setObjectName(QStringLiteral("TForm19"));
    setWindowTitle(QStringLiteral("Benutzerwechsel"));
    auto* root = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Aktueller Benutzer:")));
    Label3 = new QLabel(QStringLiteral("?"));
    Label3->setObjectName(QStringLiteral("Label3"));
    QFont bold = Label3->font();
    bold.setBold(true);
    Label3->setFont(bold);
    top->addWidget(Label3, 1);
    root->addLayout(top);

    auto* middle = new QHBoxLayout;
    // Personal data.
    auto* personal = new QGroupBox(QStringLiteral("Persönliche Angaben:"));
    auto* form = new QGridLayout(personal);
    Edit1 = edit("Edit1");
    u_vorname = edit("u_vorname");
    u_nachname = edit("u_nachname");
    u_email = edit("u_email");
    u_telefon = edit("u_telefon");
    Edit13 = edit("Edit13", QStringLiteral("160"));
    Edit11 = edit("Edit11", QStringLiteral("30"));
    Edit32 = edit("Edit32");
    Label8 = new QLabel;
    Label8->setObjectName(QStringLiteral("Label8"));
    Edit17 = edit("Edit17", QStringLiteral("1"));
    Edit12 = edit("Edit12", QStringLiteral("18"));
    Edit16 = edit("Edit16", QStringLiteral("50"));
    Edit34 = edit("Edit34", QStringLiteral("10"));
    // r counts grid rows; each row post-increments it, so the sections below follow in order.
    int r = 0;
    const QList<QPair<QString, QWidget*>> rows = {
        {QStringLiteral("Neuer Benutzername:"), Edit1},   {QStringLiteral("Vorname:"), u_vorname},
        {QStringLiteral("Nachname"), u_nachname},         {QStringLiteral("Email:"), u_email},
        {QStringLiteral("Telefon:"), u_telefon},          {QStringLiteral("Körpergröße in cm:"), Edit13},
        {QStringLiteral("Körpergewicht in kg:"), Edit11}};
    for (const auto& row : rows) {
        form->addWidget(new QLabel(row.first), r, 0);
        // Fields span columns 1 to 3; the birthday row instead splits those columns into date and
        // age.
        form->addWidget(row.second, r++, 1, 1, 3);
    }
    form->addWidget(new QLabel(QStringLiteral("Geburtstag:")), r, 0);
    form->addWidget(Edit32, r, 1);
    form->addWidget(new QLabel(QStringLiteral("Alter:")), r, 2);
    form->addWidget(Label8, r++, 3);
    const QList<QPair<QString, QWidget*>> measures = {{QStringLiteral("Hüftumfang in cm :"), Edit17},
                                                      {QStringLiteral("Handgelenkumfang in cm :"), Edit12},
                                                      {QStringLiteral("Taillenumfang in cm :"), Edit16},
                                                      {QStringLiteral("Ihr Fettanteil in % :"), Edit34}};
    for (const auto& row : measures) {
        form->addWidget(new QLabel(row.first), r, 0);
        form->addWidget(row.second, r++, 1, 1, 3);
    }
    RadioButton12 = new QRadioButton(QStringLiteral("männlich"));
    RadioButton12->setObjectName(QStringLiteral("RadioButton12"));
    RadioButton13 = new QRadioButton(QStringLiteral("weiblich"));
    RadioButton13->setObjectName(QStringLiteral("RadioButton13"));
    RadioButton12->setChecked(true);
    form->addWidget(RadioButton12, r, 1);
    form->addWidget(RadioButton13, r++, 2);
    CheckBox8 = new QCheckBox(QStringLiteral("Fettanteil in den Berechnerbereich miteinbeziehen"));
    CheckBox8->setObjectName(QStringLiteral("CheckBox8"));
    CheckBox8->setChecked(true);
    form->addWidget(CheckBox8, r++, 0, 1, 4);
    Edit2 = edit("Edit2");
    FotoWaehlen = new QPushButton(QStringLiteral("..."));
    FotoWaehlen->setObjectName(QStringLiteral("FotoWaehlen"));
    form->addWidget(new QLabel(QStringLiteral("Zugehöriges Foto:")), r, 0);
    form->addWidget(Edit2, r, 1, 1, 2);
    form->addWidget(FotoWaehlen, r++, 3);
    image1 = new QLabel;
    image1->setObjectName(QStringLiteral("image1"));
    image1->setFixedSize(kPhotoSize);
    image1->setAlignment(Qt::AlignCenter);
    form->addWidget(image1, r++, 1, 1, 3);
    u_passwort = edit("u_passwort");
    u_passwort->setEchoMode(QLineEdit::Password);
    u_passwort->setPlaceholderText(QStringLiteral("neues Passwort"));
    PasswortSetzen = new QPushButton(QStringLiteral("Passwort setzen"));
    PasswortSetzen->setObjectName(QStringLiteral("PasswortSetzen"));
    u_passwort_status = new QLabel;
    u_passwort_status->setObjectName(QStringLiteral("u_passwort_status"));
    form->addWidget(new QLabel(QStringLiteral("Passwort:")), r, 0);
    form->addWidget(u_passwort, r, 1);
    form->addWidget(PasswortSetzen, r, 2);
    form->addWidget(u_passwort_status, r++, 3);

    // These buttons are not auto-default, so Return in a field does not press a button that last
    // had focus.
    auto button = [this](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    Hinzufuegen = button(QStringLiteral("Hinzufügen"), "Hinzufuegen");
    Speichern = button(QStringLiteral("Angaben speichern"), "Speichern");
    Neu = button(QStringLiteral("Neu"), "Neu");
    BildLoeschen = button(QStringLiteral("Bild löschen"), "BildLoeschen");
    auto* editButtons = new QHBoxLayout;
    for (QPushButton* b : {Hinzufuegen, Speichern, Neu, BildLoeschen}) editButtons->addWidget(b);
    form->addLayout(editButtons, r++, 0, 1, 4);
    middle->addWidget(personal);

    // The list of users.
    auto* listBox = new QGroupBox;
    auto* lv = new QVBoxLayout(listBox);
    auto* searchRow = new QHBoxLayout;
    suche = edit("suche");
    Suchen = button(QStringLiteral("Suchen"), "Suchen");
    searchRow->addWidget(new QLabel(QStringLiteral("Suchfilter:")));
    searchRow->addWidget(suche, 1);
    searchRow->addWidget(Suchen);
    lv->addLayout(searchRow);
    auto* viewRow = new QHBoxLayout;
    ComboBox3 = new QComboBox;
    ComboBox3->setObjectName(QStringLiteral("ComboBox3"));
    ComboBox3->addItems({QStringLiteral("Bilder"), QStringLiteral("Liste"), QStringLiteral("Tabelle")});
    ComboBox3->setEditable(false);
    viewRow->addWidget(new QLabel(QStringLiteral("Ansicht:")));
    viewRow->addWidget(ComboBox3);
    viewRow->addStretch();
    lv->addLayout(viewRow);
    userlist = new TListviewDB;
    userlist->setObjectName(QStringLiteral("userlist"));
    userlist->setRootIsDecorated(false);
    userlist->setHeaderLabels({QStringLiteral("Benutzer")});
    lv->addWidget(userlist, 1);
    Anzahl = new QLabel(QStringLiteral("Anzahl: 0"));
    Anzahl->setObjectName(QStringLiteral("Anzahl"));
    lv->addWidget(Anzahl);
    BenutzerLoeschen = button(QStringLiteral("Benutzer löschen"), "BenutzerLoeschen");
    ImportExcel = button(QStringLiteral("Import aus Excel"), "ImportExcel");
    ExportExcel = button(QStringLiteral("Export nach Excel"), "ExportExcel");
    auto* listButtons = new QHBoxLayout;
    for (QPushButton* b : {BenutzerLoeschen, ImportExcel, ExportExcel}) listButtons->addWidget(b);
    lv->addLayout(listButtons);
    middle->addWidget(listBox, 1);
    root->addLayout(middle, 1);

    auto* bottom = new QHBoxLayout;
    Abbruch = button(QStringLiteral("Abbruch"), "Abbruch");
    Auswaehlen = button(QStringLiteral("Auswählen"), "Auswaehlen");
    bottom->addStretch();
    bottom->addWidget(Abbruch);
    bottom->addWidget(Auswaehlen);
    root->addLayout(bottom);

    for (QLineEdit* e : {Edit11, Edit17, Edit12, Edit16, Edit34, Edit32}) NumberKeyFilter::install(e);
    // Return in the name field adds a user directly.
    connect(Edit1, &QLineEdit::returnPressed, this, &UserDialog::HinzufuegenClick);
    connect(suche, &QLineEdit::returnPressed, this, &UserDialog::SuchenClick);
    // The birthday is checked and normalized whenever editing of the field finishes.
    connect(Edit32, &QLineEdit::editingFinished, this, &UserDialog::birthdayLeft);
    connect(Hinzufuegen, &QPushButton::clicked, this, &UserDialog::HinzufuegenClick);
    connect(Speichern, &QPushButton::clicked, this, &UserDialog::SpeichernClick);
    connect(Neu, &QPushButton::clicked, this, &UserDialog::NeuClick);
    connect(FotoWaehlen, &QPushButton::clicked, this, &UserDialog::FotoWaehlenClick);
    connect(BildLoeschen, &QPushButton::clicked, this, &UserDialog::BildLoeschenClick);
    connect(PasswortSetzen, &QPushButton::clicked, this, &UserDialog::PasswortSetzenClick);
    connect(Suchen, &QPushButton::clicked, this, &UserDialog::SuchenClick);
    connect(ComboBox3, &QComboBox::currentIndexChanged, this, &UserDialog::AnsichtChanged);
    // A single click loads the user into the form; a double click also chooses it.
    connect(userlist, &QTreeWidget::itemClicked, this, [this] { userlistClicked(); });
    connect(userlist, &QTreeWidget::itemDoubleClicked, this, [this] { AuswaehlenClick(); });
    connect(BenutzerLoeschen, &QPushButton::clicked, this, &UserDialog::BenutzerLoeschenClick);
    connect(ImportExcel, &QPushButton::clicked, this, &UserDialog::ImportClick);
    connect(ExportExcel, &QPushButton::clicked, this, &UserDialog::ExportClick);
    connect(Abbruch, &QPushButton::clicked, this, &UserDialog::AbbruchClick);
    connect(Auswaehlen, &QPushButton::clicked, this, &UserDialog::AuswaehlenClick);

    // Starts in the view "Bilder" to match the combo's first item, with the placeholder photo and
    // the password controls set for the current m_user.
    AnsichtChanged(0);
    showPhoto(QString());
    showPasswordState();
}

template <class F>
void UserDialog::busy(F&& action)
{
    // The action runs between setBusy(this, false) and setBusy(this, true); a std::exception is
    // shown as an error, and the second call still runs.
    setBusy(this, false);
    try {
        action();
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
    setBusy(this, true);
}

void UserDialog::suggestLoginName()
{
    // The login name comes from USER, else USERNAME, and is cleaned like any user name.
    QString login = qEnvironmentVariable("USER");
    if (login.isEmpty()) login = qEnvironmentVariable("USERNAME");
    Edit1->setText(cleanName(login));
}

void UserDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, for example when a minimized window is
    // restored; only a show from the program reloads the list and the form, so entries typed
    // before are not overwritten.
    if (event->spontaneous()) return;
    // Keeps x and moves the window to the top of the screen's usable area.
    if (QScreen* s = screen()) move(x(), s->availableGeometry().top());
    busy([this] {
        loadUserList();
        if (userlist->isEmpty()) return;
        // A name already in Edit1 selects that user; when Edit1 is empty or no user has that name,
        // the first row is loaded.
        const QString named = Edit1->text().trimmed().isEmpty() ? QString() : userIdByName(Edit1->text().trimmed());
        loadUser(named.isEmpty() ? userlist->get_IDSTR(0) : named);
    });
}

UserFormData UserDialog::formData() const
{
    UserFormData d;
    d.uname = Edit1->text();
    d.vorname = u_vorname->text();
    d.nachname = u_nachname->text();
    d.email = u_email->text();
    d.telefon = u_telefon->text();
    d.geburtstag = Edit32->text();
    d.groesse = Edit13->text();
    d.gewicht = Edit11->text();
    d.huefte = Edit17->text();
    d.handgelenk = Edit12->text();
    d.taille = Edit16->text();
    d.fettanteil = Edit34->text();
    d.maennlich = RadioButton12->isChecked();
    d.fettanteilb = CheckBox8->isChecked();
    // Only the photo path is trimmed; the other entries go to validation as typed.
    d.photoPath = Edit2->text().trimmed();
    return d;
}

void UserDialog::showPhoto(const QString& path)
{
    // A missing or unreadable file gives a null pixmap and so also the placeholder.
    const QPixmap picture = path.isEmpty() ? QPixmap() : QPixmap(path);
    if (picture.isNull()) {
        image1->setPixmap(QPixmap::fromImage(photoPlaceholder(kPhotoSize)));
        return;
    }
    // Scaling keeps the proportions within 160 × 120: an 800 × 400 picture becomes 160 × 80.
    image1->setPixmap(picture.scaled(kPhotoSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void UserDialog::showPasswordState()
{
    const bool loaded = m_user.isLoaded();
    PasswortSetzen->setEnabled(loaded);
    u_passwort->setEnabled(loaded);
    bool has = false;
    if (loaded) {
        try {
            // A failing lookup is caught and shown as "kein Passwort".
            has = userHasPassword(mainDatabase(), m_user.UserId);
        } catch (const std::exception&) {
        }
    }
    // The status is empty when no user is loaded.
    u_passwort_status->setText(!loaded ? QString()
                               : has   ? QStringLiteral("Passwort gesetzt")
                                       : QStringLiteral("kein Passwort"));
}

void UserDialog::loadUserList()
{
    const QString filter = cleanName(suche->text());
    const QList<UserListEntry> users = listUsers(filter);
    userlist->clear();
    for (int i = 0; i < users.size(); ++i) {
        const UserListEntry& u = users[i];
        QTreeWidgetItem* item = userlist->addRow(u.uname);
        // The row's pindex is stored so get_IDSTR(row) can return it later.
        userlist->setRowIds(i, u.pindex);
        QImage icon;
        // The thumbnail is tried only while the full photo still exists; a missing or unreadable
        // thumbnail falls back to the default picture, male only for the gender "m".
        if (!u.bild.isEmpty() && !existingPhotoPath(u.bild).isEmpty())
            icon.load(thumbnailDir() + thumbnailFileName(u.bild));
        if (icon.isNull()) icon = defaultUserPicture(u.geschlecht == u"m");
        item->setIcon(0, QIcon(QPixmap::fromImage(icon)));
    }
    Anzahl->setText(QStringLiteral("Anzahl: %1").arg(users.size()));
}

void UserDialog::loadUser(const QString& uid)
{
    // Every field is refilled from the stored values, so entries that were not saved are
    // overwritten.
    m_user.LoadUserByUID(uid);
    const TKalveraUser& u = m_user;
    Edit13->setText(round2Text(u.Groesse));
    Edit11->setText(round2Text(u.Gewicht));
    Edit17->setText(round2Text(u.Hueftumfang));
    Edit12->setText(round2Text(u.Handgelenk));
    Edit16->setText(round2Text(u.Taille));
    Edit34->setText(round2Text(u.Fettanteil));
    Edit32->setText(u.GeburtstagAsString());
    Label8->setText(u.AlterAsString());
    u_vorname->setText(u.vorname);
    u_nachname->setText(u.nachname);
    u_email->setText(u.email);
    u_telefon->setText(u.telefon);
    if (u.Maennlich) RadioButton12->setChecked(true);
    else RadioButton13->setChecked(true);
    CheckBox8->setChecked(u.Fettanteilbenutzen);
    Edit1->setText(u.Username);
    // Label3 shows "?" when nothing is loaded, and the buttons that read Label3 treat "?" as no
    // user.
    Label3->setText(u.isLoaded() ? u.Username : QStringLiteral("?"));
    // The photo path is cleared so a picture picked but not saved is not stored with the next
    // save.
    Edit2->clear();
    u_passwort->clear();
    // A missing file shows the placeholder; the stored reference stays for when it returns.
    showPhoto(existingPhotoPath(u.bild()));
    showPasswordState();
}

void UserDialog::userlistClicked()
{
    QTreeWidgetItem* item = userlist->currentItem();
    if (!item) return;
    busy([this, item] {
        // The clicked item's row maps to its pindex through get_IDSTR.
        loadUser(userlist->get_IDSTR(userlist->indexOfTopLevelItem(item)));
        // The loaded birthday is checked at once, which also fills the age; a stored date that
        // does not parse shows the message.
        birthdayLeft();
    });
}

void UserDialog::birthdayLeft()
{
    // This guard exists because the message box and setFocus can end the field's editing again,
    // which would re-enter this method while the first call is still running.
    if (m_checkingBirthday) return;
    m_checkingBirthday = true;
    // Example: "1.2.1990" becomes "01.02.1990"; text that is not a date gives an empty result.
    const QString normalized = normalizeBirthday(Edit32->text());
    if (normalized.isEmpty()) {
        showError(QStringLiteral("Bitte geben Sie ein gültiges Geburtsdatum ein."));
        Edit32->setFocus();
    } else {
        Edit32->setText(normalized);
        // Only the in-memory birthday and the shown age change; nothing is stored here.
        m_user.Geburtstag = QDate::fromString(normalized, QStringLiteral("dd.MM.yyyy"));
        Label8->setText(m_user.AlterAsString());
    }
    m_checkingBirthday = false;
}

void UserDialog::HinzufuegenClick()
{
    busy([this] {
        UserFormData d = formData();
        const QString uid = createUser(d);
        // The cleaned name is written back even when the user is refused, so the field shows what
        // was checked.
        Edit1->setText(d.uname);
        if (uid.isEmpty()) return;
        loadUserList();
        loadUser(uid);
    });
}

void UserDialog::SpeichernClick()
{
    busy([this] {
        const QString shown = Label3->text();
        // The user to save is found by the name in Label3, the loaded user's stored name, because
        // Edit1 may hold a new name; when no user is shown, uid is empty.
        const QString uid = shown.isEmpty() || shown == u"?" ? QString() : userIdByName(shown);
        UserFormData d = formData();
        if (!updateUser(uid, d)) {
            // On failure, the cleaned name goes back into Edit1 unless it came back empty.
            if (!d.uname.isEmpty()) Edit1->setText(d.uname);
            return;
        }
        loadUserList();
        // The reload shows the saved data before the confirmation appears.
        loadUser(uid);
        showInfo(QStringLiteral("Angaben gespeichert."));
    });
}

void UserDialog::NeuClick()
{
    // Every text field is set to "0", then the name, search, photo and password fields are
    // cleared; the contact and measure fields stay "0". m_user and Label3 are not changed.
    for (QLineEdit* e : {Edit1, u_vorname, u_nachname, u_email, u_telefon, Edit13, Edit11, Edit32, Edit17, Edit12,
                         Edit16, Edit34})
        e->setText(QStringLiteral("0"));
    Edit1->clear();
    suche->clear();
    Edit2->clear();
    u_passwort->clear();
}

void UserDialog::FotoWaehlenClick()
{
    const QString file = userFileChooser().openFile(this, QStringLiteral("Foto wählen"),
                                                    QStringLiteral("Bilder (*.jpg *.jpeg *.gif *.bmp *.png)"),
                                                    QStringLiteral("*.jpg"));
    if (file.isEmpty()) return;
    // Only the path and the preview change here; the picture reaches the database through
    // formData() on the next add or save.
    Edit2->setText(file);
    showPhoto(file);
}

void UserDialog::BildLoeschenClick()
{
    const QString shown = Label3->text();
    const QString uid = shown.isEmpty() || shown == u"?" ? QString() : userIdByName(shown);
    // When no user is shown, there is no photo to remove.
    if (uid.isEmpty()) return;
    busy([this, uid] {
        // The placeholder is shown before the files are removed.
        showPhoto(QString());
        removeUserPhoto(uid);
        loadUserList();
        loadUser(uid);
    });
}

void UserDialog::PasswortSetzenClick()
{
    if (!m_user.isLoaded()) {
        showInfo(QStringLiteral("Bitte wählen Sie erst einen Benutzer aus."));
        return;
    }
    const QString password = u_passwort->text();
    // An empty field means removing the password, so the user is asked first.
    if (password.isEmpty() &&
        !askYesNo(QStringLiteral("Das Passwort von ") + m_user.Username + QStringLiteral(" wird entfernt. Sind Sie sicher ?")))
        return;
    busy([this, password] {
        // The field is cleared before saving so the typed password does not stay in the dialog.
        u_passwort->clear();
        if (!setUserPassword(mainDatabase(), m_user.UserId, password)) {
            showError(QStringLiteral("Das Passwort konnte nicht gespeichert werden."));
            return;
        }
        showInfo(password.isEmpty() ? QStringLiteral("Passwort entfernt.") : QStringLiteral("Passwort gespeichert."));
    });
    // The status is refreshed after busy() has finished, so it reflects the save.
    showPasswordState();
}

void UserDialog::SuchenClick()
{
    // The search text is cleaned and written back, so the field shows the filter actually used.
    suche->setText(cleanName(suche->text()));
    busy([this] { loadUserList(); });
}

void UserDialog::AnsichtChanged(int index)
{
    // "Bilder": large pictures; "Liste": small ones without header; "Tabelle": with header.
    userlist->setIconSize(index == 0 ? QSize(50, 50) : QSize(16, 16));
    userlist->setHeaderHidden(index != 2);
}

void UserDialog::BenutzerLoeschenClick()
{
    QTreeWidgetItem* item = userlist->currentItem();
    if (!item) {
        showInfo(QStringLiteral("Bitte einen Benutzer auswählen."));
        return;
    }
    const QString name = item->text(0);
    const QString uid = userlist->get_IDSTR(userlist->indexOfTopLevelItem(item));
    if (!askYesNo(QStringLiteral("Benutzer ") + name + QStringLiteral(" löschen? ALLE Daten des Benutzers werden gelöscht!")))
        return;
    busy([this, uid] {
        QString error;
        if (!deleteUser(uid, &error)) {
            showError(error);
            return;
        }
        // The main window keeps no deleted user.
        if (currentUser().UserId == uid) switchCurrentUser(QString());
        // If the deleted user was in the form, m_user is loaded with an empty id.
        if (m_user.UserId == uid) m_user.LoadUserByUID(QString());
        loadUserList();
        // With Label3 cleared, Speichern, Bild löschen and Auswählen find no user.
        Label3->clear();
        showPasswordState();
        // When no users are left, the form is reset.
        if (userlist->isEmpty()) NeuClick();
    });
}

void UserDialog::AuswaehlenClick()
{
    if (userlist->isEmpty()) {
        showInfo(QStringLiteral("Bitte legen Sie erst einen Benutzer an."));
        return;
    }
    const QString shown = Label3->text();
    // Choosing requires both a name in Label3 and a loaded m_user.
    if (shown.isEmpty() || shown == u"?" || !m_user.isLoaded()) {
        showInfo(QStringLiteral("Bitte wählen Sie einen Benutzer aus und klicken dann auf \"") + Auswaehlen->text() +
                 QStringLiteral(".\""));
        return;
    }
    bool ok = false;
    // ok is captured by reference and stays false if chooseUser fails or throws, so the dialog
    // then stays open.
    busy([this, &ok] { ok = chooseUser(m_user.UserId); });
    if (!ok) return;
    m_chosen = true;
    // After the choice, the main window's label shows the current user's name.
    if (MainWindow* main = MainWindow::instance()) main->setUserLabel(currentUser().Username);
    accept();
}

void UserDialog::AbbruchClick() { reject(); }

void UserDialog::reject()
{
    // "Abbruch", Escape and the window's close box: without a user the dialog stays.
    if (m_user.UserId.toInt() <= 0) {
        // toInt() gives 0 for "0", for an empty id and for any non-number, so each of these keeps
        // the dialog open.
        showError(QStringLiteral("Bitte wählen Sie erst einen Benutzer aus oder legen Sie einen an."));
        return;
    }
    QDialog::reject();
}

void UserDialog::ExportClick()
{
    QString file = userFileChooser().saveFile(this, QStringLiteral("Kundenstamm exportieren"),
                                              QStringLiteral("Excel (*.xls)"), QStringLiteral("kundenstamm.xls"));
    if (file.isEmpty()) return;
    // Example: "kunden" becomes "kunden.xls", while "kunden.txt" is kept as it is.
    if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".xls");
    busy([file] {
        QString error;
        if (!exportCustomers(file, &error)) {
            showError(error);
            return;
        }
        documentOpener().open(file);
    });
}

void UserDialog::ImportClick()
{
    const QString file = userFileChooser().openFile(this, QStringLiteral("Kundenstamm importieren"),
                                                    QStringLiteral("Excel (*.xls)"), QStringLiteral("*.xls"));
    if (file.isEmpty()) return;
    busy([this, file] {
        SheetRows rows;
        QString error;
        if (!readCustomerWorkbook(file, rows, &error)) {
            showError(error);
            return;
        }
        // rows.size() - 1 leaves out the header row: a workbook of 11 rows announces 10.
        if (!askYesNo(QStringLiteral("Es wurden %1 gefunden. Sollen diese nun importiert werden?").arg(rows.size() - 1) +
                      QStringLiteral("\rEs können keine doppelten Benutzer/Kunden importiert werden. Indentifikation "
                                     "über Benutzername.")))
            return;
        // The status popup is used only when a main window exists.
        TStatusWindow* status = MainWindow::instance() ? MainWindow::instance()->StatusPopup : nullptr;
        if (status) {
            status->BoxText = QStringLiteral("Daten werden verarbeitet. Bitte warten...");
            status->showPopupDirect();
        }
        ProgressBox progress(this);
        CustomerImportResult result;
        try {
            result = importCustomers(rows, progress);
        } catch (...) {
            if (status) status->closePopUp();
            throw;
        }
        // The list is reloaded before the popup closes, so the imported users appear.
        loadUserList();
        if (status) status->closePopUp();
        if (!result.skipped.isEmpty()) {
            // At most 20 skipped rows are listed: 25 skipped rows give 20 lines and "… und 5
            // weitere".
            QStringList shownRows = result.skipped.mid(0, 20);
            if (result.skipped.size() > 20)
                shownRows << QStringLiteral("… und %1 weitere").arg(result.skipped.size() - 20);
            showError(QStringLiteral("Diese Zeilen konnten nicht gelesen werden und wurden übersprungen:\n") +
                      shownRows.join(QLatin1Char('\n')));
        }
        // The completion message follows the skip list, even when rows were skipped.
        showInfo(QStringLiteral("Import abgeschlossen."));
    });
}
