/*
 * Builds the settings page and keeps it in step with the shared appSettings() object. showSettings
 * copies the settings into the widgets at construction, and saveSettings copies every widget back
 * and writes the settings file. Most controls save on their own edit or click signal; language and
 * logo-text changes also emit displaySettingsChanged, and switching the database kind saves and
 * emits closeRequested so the program ends and is started again with the new database. The print
 * header lives apart in druck_kopf.txt in the program folder; loadPrintHeader reads it, and it is
 * written only when it was modified. The file and colour choosers are callable members that the
 * constructor sets to Qt dialogs.
 */
#include "app/ui/SettingsPage.h"

#include "core/Paths.h"
#include "core/Settings.h"
#include "core/Startup.h"
#include "widgets/MessageBoxes.h"
#include "db/Database.h"
#include "db/PgTarget.h"
#include "widgets/THelpPopUp.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace {
// Returns the same pointer it was given, so a widget can be created, named and assigned in one
// expression; the object name lets other code find it with findChild.
template <class W>
W* named(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}
}  // namespace

SettingsPage::SettingsPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SettingsPage"));
    // A cancelled file dialog returns an empty string and a cancelled colour dialog an invalid
    // colour; the click handlers treat both, and an unset chooser, as a cancel.
    chooseLogoFile = [](QWidget* owner) {
        return QFileDialog::getOpenFileName(owner, QStringLiteral("Firmenlogo wählen"), programDir(),
                                            QStringLiteral("Bilder (*.jpg)"));
    };
    chooseColor = [](const QColor& current, QWidget* owner) {
        return QColorDialog::getColor(current, owner, QStringLiteral("Hintergrundfarbe"));
    };

    auto* outer = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    outer->addLayout(left, 1);
    outer->addLayout(right, 1);

    auto* company = named(new QGroupBox(QStringLiteral("Angaben für den Ausdruck"), this), "GroupBox_firma");
    auto* form = new QFormLayout(company);
    Edit38 = named(new QLineEdit(company), "Edit38");
    Edit39 = named(new QLineEdit(company), "Edit39");
    Edit41 = named(new QLineEdit(company), "Edit41");
    form->addRow(QStringLiteral("Firmen-Titel:"), Edit39);
    form->addRow(QStringLiteral("Telefonnumer:"), Edit38);
    form->addRow(QStringLiteral("Homepage:"), Edit41);
    CheckBox13 = named(new QCheckBox(QStringLiteral("Kalvera Schriftzug im Ausdruck anzeigen"), company), "CheckBox13");
    form->addRow(CheckBox13);
    firmenlogo = named(new QLabel(company), "firmenlogo");
    firmenlogo->setFixedSize(150, 120);
    firmenlogo->setFrameShape(QFrame::Box);
    firmenlogo->setAlignment(Qt::AlignCenter);
    Office97Button6 = named(new QPushButton(QStringLiteral("Logo wählen..."), company), "Office97Button6");
    auto* logoRow = new QHBoxLayout;
    logoRow->addWidget(firmenlogo);
    logoRow->addWidget(Office97Button6, 0, Qt::AlignBottom);
    logoRow->addStretch();
    form->addRow(QStringLiteral("Firmen-Logo:"), logoRow);
    left->addWidget(company);

    auto* language = named(new QGroupBox(QStringLiteral("Lebensmittelbezeichnungen"), this), "GroupBox_sprache");
    auto* langLayout = new QVBoxLayout(language);
    bez_ger = named(new QRadioButton(QStringLiteral("deutsche Sprache"), language), "bez_ger");
    RadioButton8 = named(new QRadioButton(QStringLiteral("english language"), language), "RadioButton8");
    langLayout->addWidget(bez_ger);
    langLayout->addWidget(RadioButton8);
    left->addWidget(language);

    auto* chart = named(new QGroupBox(QStringLiteral("Hintergrundfarbe beim Speichern von Grafiken"), this), "GroupBox_farbe");
    auto* chartLayout = new QHBoxLayout(chart);
    colorpanel = named(new QLabel(chart), "colorpanel");
    colorpanel->setFixedSize(60, 24);
    colorpanel->setFrameShape(QFrame::Box);
    colorpanel->setAutoFillBackground(true);
    colorpanel->setCursor(Qt::PointingHandCursor);
    // Clicking the colour swatch acts like the colour button; eventFilter handles it.
    colorpanel->installEventFilter(this);
    OSTXP_Button21 = named(new QPushButton(QStringLiteral("Hintergrundfarbe..."), chart), "OSTXP_Button21");
    chartLayout->addWidget(colorpanel);
    chartLayout->addWidget(OSTXP_Button21);
    chartLayout->addStretch();
    left->addWidget(chart);

    auto* shared = named(new QGroupBox(QStringLiteral("Gemeinsame Datenbank"), this), "GroupBox_server");
    auto* sharedLayout = new QFormLayout(shared);
    server_path = named(new QLineEdit(shared), "server_path");
    isclient_chk = named(new QCheckBox(QStringLiteral("Datenbank im Serverordner verwenden"), shared), "isclient_chk");
    auto* pathLine = new QHBoxLayout;
    pathLine->addWidget(server_path, 1);
    pathLine->addWidget(new THelpPopUp(server_path, shared));
    sharedLayout->addRow(QStringLiteral("Serverordner"), pathLine);
    auto* clientLine = new QHBoxLayout;
    clientLine->addWidget(isclient_chk);
    clientLine->addWidget(new THelpPopUp(isclient_chk, shared));
    clientLine->addStretch();
    sharedLayout->addRow(clientLine);
    // The shared databases stand in the right column, above the print header, so that the
    // page fits 1024 x 768.
    right->addWidget(shared);

    auto* pg = named(new QGroupBox(QStringLiteral("Gemeinsame PostgreSQL-Datenbank (Praxis)"), this), "GroupBox_pg");
    auto* pgLayout = new QFormLayout(pg);
    pg_host = named(new QLineEdit(pg), "pg_host");
    pg_port = named(new QLineEdit(pg), "pg_port");
    // Five characters are enough for the largest port, 65535.
    pg_port->setMaxLength(5);
    pg_datenbank = named(new QLineEdit(pg), "pg_datenbank");
    pg_benutzer = named(new QLineEdit(pg), "pg_benutzer");
    // The placeholder shows the name that typedPgTarget uses when the user field is left blank.
    pg_benutzer->setPlaceholderText(systemUserName());
    pgLayout->addRow(QStringLiteral("Rechner"), pg_host);
    pgLayout->addRow(QStringLiteral("Port"), pg_port);
    pgLayout->addRow(QStringLiteral("Datenbank"), pg_datenbank);
    pgLayout->addRow(QStringLiteral("Benutzer"), pg_benutzer);
    pg_verwenden_chk = named(new QCheckBox(QStringLiteral("PostgreSQL-Datenbank verwenden"), pg), "pg_verwenden_chk");
    pg_pruefen = named(new QPushButton(QStringLiteral("Verbindung prüfen"), pg), "pg_pruefen");
    auto* pgRow = new QHBoxLayout;
    pgRow->addWidget(pg_verwenden_chk);
    pgRow->addStretch();
    pgRow->addWidget(pg_pruefen);
    pgLayout->addRow(pgRow);
    pg_hinweis = named(new QLabel(QStringLiteral("Das Passwort steht in ~/.pgpass oder wird einmal je Start "
                                                 "abgefragt. Gesichert wird die gemeinsame Datenbank auf dem "
                                                 "Server mit pg_dump (z. B. pg_dump -Fc -f kalvera.dump), "
                                                 "zurückgespielt mit pg_restore; das Menü \"Datenbank\" "
                                                 "ist dafür ausgeblendet."),
                                  pg),
                       "pg_hinweis");
    pg_hinweis->setWordWrap(true);
    pgLayout->addRow(pg_hinweis);
    right->addWidget(pg);
    left->addStretch();

    auto* header = named(new QGroupBox(QStringLiteral("Eigener Druckkopf"), this), "GroupBox_kopf");
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->addWidget(new QLabel(QStringLiteral("Oder geben Sie Ihren eigenen Text ein:"), header));
    headerLayout->addWidget(new QLabel(QStringLiteral("Dies kann auch HTML Sprache sein."), header));
    druck_kopf = named(new QPlainTextEdit(header), "druck_kopf");
    // Losing focus writes the print header file through druck_kopfExit.
    druck_kopf->installEventFilter(this);
    headerLayout->addWidget(new THelpPopUp(druck_kopf, header), 0, Qt::AlignRight);
    headerLayout->addWidget(druck_kopf);
    right->addWidget(header, 1);

    connect(Edit38, &QLineEdit::editingFinished, this, &SettingsPage::Edit38Exit);
    connect(Edit39, &QLineEdit::editingFinished, this, &SettingsPage::Edit39Exit);
    connect(Edit41, &QLineEdit::editingFinished, this, &SettingsPage::Edit41Exit);
    connect(bez_ger, &QRadioButton::clicked, this, &SettingsPage::bez_gerExit);
    connect(RadioButton8, &QRadioButton::clicked, this, &SettingsPage::bez_gerExit);
    connect(CheckBox13, &QCheckBox::clicked, this, &SettingsPage::CheckBox13Exit);
    connect(Office97Button6, &QPushButton::clicked, this, &SettingsPage::Office97Button6Click);
    connect(OSTXP_Button21, &QPushButton::clicked, this, &SettingsPage::OSTXP_Button21Click);
    connect(isclient_chk, &QCheckBox::clicked, this, &SettingsPage::isclient_chkMouseDown);
    connect(pg_verwenden_chk, &QCheckBox::clicked, this, &SettingsPage::pg_verwenden_chkClick);
    connect(pg_pruefen, &QPushButton::clicked, this, &SettingsPage::pg_pruefenClick);
    // The four connection fields save on each finished edit; the PostgreSQL check box has its own
    // handler, which also checks the connection.
    for (QLineEdit* e : {pg_host, pg_port, pg_datenbank, pg_benutzer})
        connect(e, &QLineEdit::editingFinished, this, &SettingsPage::saveSettings);

    // setText and setChecked emit neither editingFinished nor clicked, so filling the widgets here
    // triggers no saves.
    showSettings();
}

void SettingsPage::showSettings()
{
    const KalveraSettings& s = appSettings();
    server_path->setText(s.serverpath);
    isclient_chk->setChecked(s.isclient);
    pg_host->setText(s.pgHost);
    pg_port->setText(QString::number(s.pgPort));
    pg_datenbank->setText(s.pgDatabase);
    pg_benutzer->setText(s.pgUser);
    pg_verwenden_chk->setChecked(s.pgUse);
    showSharedChoice();
    Edit38->setText(s.telefon);
    Edit39->setText(s.fname);
    Edit41->setText(s.homepage);
    // Neither language chosen: German names.
    RadioButton8->setChecked(s.radiobutton8 && !s.bez_ger);
    bez_ger->setChecked(!RadioButton8->isChecked());
    CheckBox13->setChecked(s.werbung1);
    showLogo();
    showColor();
}

// A missing or unreadable logo file gives a null pixmap and the text "kein Logo"; otherwise the
// image is scaled to fit the 150 x 120 frame while keeping its aspect ratio.
void SettingsPage::showLogo()
{
    const QPixmap logo(appSettings().logo);
    if (logo.isNull())
        firmenlogo->setText(QStringLiteral("kein Logo"));
    else
        firmenlogo->setPixmap(logo.scaled(firmenlogo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// The stored colour is an RGB value as written by OSTXP_Button21Click; autoFillBackground on the
// swatch makes the label paint it.
void SettingsPage::showColor()
{
    QPalette p = colorpanel->palette();
    p.setColor(QPalette::Window, QColor(appSettings().colorpanel));
    colorpanel->setPalette(p);
}

// Clearing the modified flag after loading means druck_kopfExit does not rewrite text the user has
// not changed.
void SettingsPage::loadPrintHeader()
{
    druck_kopf->setPlainText(readTextLines(programDir() + QStringLiteral("druck_kopf.txt")).join(QLatin1Char('\n')));
    druck_kopf->document()->setModified(false);
}

// Copies every widget into appSettings and normalises values in place: the server path is trimmed,
// given a trailing slash and written back to its field. The port is taken only if it parses to a
// value from 1 to 65535; otherwise the previous port stays and is shown again. Example: typing
// 70000 or abc brings back the stored port. Logo and colour are not read from widgets; their
// handlers write appSettings directly. A failed write names the settings file in the error.
void SettingsPage::saveSettings()
{
    KalveraSettings& s = appSettings();
    s.serverpath = withTrailingSlash(server_path->text().trimmed());
    server_path->setText(s.serverpath);
    s.isclient = isclient_chk->isChecked();
    s.pgHost = pg_host->text().trimmed();
    bool portOk = false;
    const int port = pg_port->text().trimmed().toInt(&portOk);
    if (portOk && port > 0 && port <= 65535) s.pgPort = port;
    pg_port->setText(QString::number(s.pgPort));
    s.pgDatabase = pg_datenbank->text().trimmed();
    s.pgUser = pg_benutzer->text().trimmed();
    s.telefon = Edit38->text();
    s.fname = Edit39->text();
    s.homepage = Edit41->text();
    s.radiobutton8 = RadioButton8->isChecked();
    s.bez_ger = bez_ger->isChecked();
    s.werbung1 = CheckBox13->isChecked();
    if (!::saveSettings())
        showError(QStringLiteral("Die Einstellungen konnten nicht in \"%1\" gespeichert werden.").arg(settingsFileName()));
}

void SettingsPage::Edit38Exit() { saveSettings(); }
void SettingsPage::Edit39Exit() { saveSettings(); }
void SettingsPage::Edit41Exit() { saveSettings(); }

void SettingsPage::bez_gerExit()
{
    // A full copy of the settings is taken before saving so the two language flags can be
    // compared; clicking the button that is already checked saves but emits nothing.
    const KalveraSettings before = appSettings();
    saveSettings();
    if (before.radiobutton8 != appSettings().radiobutton8 || before.bez_ger != appSettings().bez_ger)
        Q_EMIT displaySettingsChanged();
}

void SettingsPage::CheckBox13Exit()
{
    // The signal is emitted only when the logo-text choice actually changed.
    const bool before = appSettings().werbung1;
    saveSettings();
    if (before != appSettings().werbung1) Q_EMIT displaySettingsChanged();
}

// Saves the settings and then the print header, which is written only if it was edited.
void SettingsPage::TabSheet7Exit()
{
    saveSettings();
    druck_kopfExit();
}

void SettingsPage::druck_kopfExit()
{
    if (!druck_kopf->document()->isModified()) return;
    // QSaveFile writes to a temporary file and replaces druck_kopf.txt only on commit, so a failed
    // write leaves the old file in place.
    QSaveFile f(programDir() + QStringLiteral("druck_kopf.txt"));
    if (f.open(QIODevice::WriteOnly)) {
        f.write(druck_kopf->toPlainText().toUtf8());
        // Non-empty text gets a trailing newline; an empty header produces an empty file.
        if (!druck_kopf->toPlainText().isEmpty()) f.write("\n");
        if (f.commit()) {
            // The modified flag is cleared only after a successful commit, so a failed save is
            // tried again on the next exit.
            druck_kopf->document()->setModified(false);
            return;
        }
    }
    showError(QStringLiteral("Der Druckkopf konnte nicht gespeichert werden."));
}

void SettingsPage::Office97Button6Click()
{
    const QString file = chooseLogoFile ? chooseLogoFile(this) : QString();
    if (file.isEmpty()) return;
    appSettings().logo = file;
    showLogo();
    saveSettings();
}

void SettingsPage::OSTXP_Button21Click()
{
    const QColor c = chooseColor ? chooseColor(QColor(appSettings().colorpanel), this) : QColor();
    if (!c.isValid()) return;
    // rgb() stores the colour with full opacity, and showColor reads it back into the swatch.
    appSettings().colorpanel = c.rgb();
    showColor();
    saveSettings();
}

void SettingsPage::isclient_chkMouseDown()
{
    // The click has already toggled the box, so isChecked gives the new state. Before the tick is
    // accepted, sharedDatabaseProblem checks the typed folder, and a non-empty problem takes the
    // tick back.
    if (isclient_chk->isChecked()) {
        // Was unticked: the next start opens the database in the shared folder, which must
        // hold one (a wrong folder would lock every later start out).
        const QString folder = server_path->text().trimmed();
        if (const QString problem = sharedDatabaseProblem(folder); !problem.isEmpty()) {
            isclient_chk->setChecked(false);
            showError(sharedDatabaseRefusedMessage(folder, problem));
            return;
        }
        saveSettings();
        messages().plain(QStringLiteral("Kalvera Vital wird nun beendet, um die Einstellungen zu aktivieren.\n"
                                        "Starten Sie Kalvera Vital neu."));
        Q_EMIT closeRequested();
        return;
    }
    // Was ticked: back to the local database at once; the settings file follows with the
    // next save.
    appSettings().isclient = false;
    QString message;
    if (!openDatabase(&message)) {
        showError(message);
        Q_EMIT closeRequested();
    }
}

void SettingsPage::showSharedChoice()
{
    // The PostgreSQL database takes the place of the shared folder.
    const bool pg = pg_verwenden_chk->isChecked();
    // Called from showSettings and after every change to the PostgreSQL check box.
    isclient_chk->setEnabled(!pg);
    server_path->setEnabled(!pg);
}

// Builds a target from the typed fields without touching appSettings; a blank user field means the
// system user name. A missing host, database or user, or a port outside 1 to 65535, sets *problem
// and leaves *target unchanged.
bool SettingsPage::typedPgTarget(PgTarget* target, QString* problem) const
{
    PgTarget t;
    t.host = pg_host->text().trimmed();
    bool ok = false;
    t.port = pg_port->text().trimmed().toInt(&ok);
    t.database = pg_datenbank->text().trimmed();
    t.user = pg_benutzer->text().trimmed().isEmpty() ? systemUserName() : pg_benutzer->text().trimmed();
    if (t.host.isEmpty() || t.database.isEmpty() || t.user.isEmpty() || !ok || t.port <= 0 || t.port > 65535) {
        *problem = QStringLiteral("Bitte geben Sie Rechner, Port (1 bis 65535), Datenbank und Benutzer der "
                                  "PostgreSQL-Datenbank an.");
        return false;
    }
    *target = t;
    return true;
}

// Opens a temporary connection under a fixed name, checks it for the program's tables and closes
// it again. An empty result means the database is both reachable and set up; a failed open returns
// its error text.
QString SettingsPage::checkPgConnection(const PgTarget& target) const
{
    const QString name = QStringLiteral("kalvera_settings_check");
    QString error;
    if (!openPostgresConnection(target, name, &error)) return error;
    const bool ready = hasProgramSchema(QSqlDatabase::database(name, false));
    closeDatabaseConnection(name);
    if (ready) return QString();
    return QStringLiteral("Die PostgreSQL-Datenbank %1 enthält keine Tabellen von Kalvera. Richten Sie sie einmal "
                          "ein mit:\n  kalvera --init-database %2\noder übernehmen Sie eine vorhandene Datenbank mit "
                          "zusätzlich --copy-from PFAD/Daten.mdb.")
        .arg(target.description(), target.url());
}

// Only tests the typed target; nothing is saved.
void SettingsPage::pg_pruefenClick()
{
    PgTarget target;
    QString problem;
    if (!typedPgTarget(&target, &problem)) {
        showError(problem);
        return;
    }
    problem = checkPgConnection(target);
    if (problem.isEmpty())
        showInfo(QStringLiteral("Die PostgreSQL-Datenbank %1 ist erreichbar und eingerichtet.").arg(target.description()));
    else
        showError(problem);
}

void SettingsPage::pg_verwenden_chkClick()
{
    // A tick is accepted only when the typed target is complete and the connection check passes;
    // otherwise the box is unticked again. Accepting unticks the shared-folder box, since the
    // PostgreSQL database replaces it. An untick needs no check, and in both cases the choice is
    // saved and the program is asked to close.
    if (pg_verwenden_chk->isChecked()) {
        PgTarget target;
        QString problem;
        if (typedPgTarget(&target, &problem)) problem = checkPgConnection(target);
        if (!problem.isEmpty()) {
            pg_verwenden_chk->setChecked(false);
            showError(problem);
            return;
        }
        isclient_chk->setChecked(false);
    }
    appSettings().pgUse = pg_verwenden_chk->isChecked();
    showSharedChoice();
    saveSettings();
    messages().plain(QStringLiteral("Kalvera Vital wird nun beendet, um die Einstellungen zu aktivieren.\n"
                                    "Starten Sie Kalvera Vital neu."));
    Q_EMIT closeRequested();
}

bool SettingsPage::eventFilter(QObject* watched, QEvent* event)
{
    // A mouse release on the swatch opens the colour chooser and is consumed. Focus loss on
    // druck_kopf saves the header, and the event still passes on.
    if (watched == colorpanel && event->type() == QEvent::MouseButtonRelease) {
        OSTXP_Button21Click();
        return true;
    }
    if (watched == druck_kopf && event->type() == QEvent::FocusOut) druck_kopfExit();
    return QWidget::eventFilter(watched, event);
}
