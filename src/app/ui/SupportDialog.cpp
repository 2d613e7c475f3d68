/*
 * Builds the problem-report dialog and carries out its two actions. The constructor lays out a
 * read-only facts text, an editable description field, a hint naming the service address and three
 * buttons. Senden and Kopieren both go through reportText, which joins the facts kept at
 * construction with the description as it stands at that moment, so both actions produce the same
 * report. openSupportDialog gathers the facts from the main database under a wait cursor, builds
 * the dialog over the main window and runs it modally unless isHeadless() is true.
 */
#include "app/ui/SupportDialog.h"

#include "core/Settings.h"
#include "core/Startup.h"
#include "core/WebAddress.h"
#include "widgets/MessageBoxes.h"
#include "db/Database.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// m_facts is a copy taken once here; the info text and every later report are built from it, so
// the facts are not gathered again while the dialog is open.
SupportDialog::SupportDialog(const SupportFacts& facts, QWidget* parent) : QDialog(parent), m_facts(facts)
{
    setObjectName(QStringLiteral("TForm24"));
    setWindowTitle(QStringLiteral("Problembehebung"));
    // centerOverMain fits the dialog to its content; the facts and the text need this room.
    setMinimumSize(600, 540);
    auto* layout = new QVBoxLayout(this);

    auto* infoLabel = new QLabel(QStringLiteral("Angaben zu Programm und System:"), this);
    layout->addWidget(infoLabel);
    info = new QPlainTextEdit(this);
    info->setObjectName(QStringLiteral("info"));
    info->setReadOnly(true);
    info->setPlainText(supportFactsText(m_facts));
    layout->addWidget(info, 2);

    auto* problemLabel = new QLabel(QStringLiteral("Beschreiben Sie bitte das Problem:"), this);
    layout->addWidget(problemLabel);
    problem = new QPlainTextEdit(this);
    problem->setObjectName(QStringLiteral("problem"));
    layout->addWidget(problem, 3);

    // The service address is read from appSettings() here and again in sendenClick, so the hint
    // and the mail use the same address unless the settings change in between.
    auto* hint = new QLabel(QStringLiteral("\"Senden\" öffnet eine neue E-Mail an %1 in Ihrem E-Mail-Programm; "
                                           "gesendet wird erst, wenn Sie sie dort abschicken.")
                                .arg(appSettings().serviceMail),
                            this);
    hint->setWordWrap(true);
    // Plain text format keeps the configurable address from being read as rich text.
    hint->setTextFormat(Qt::PlainText);
    layout->addWidget(hint);

    auto* buttons = new QHBoxLayout;
    senden = new QPushButton(QStringLiteral("Senden"), this);
    senden->setObjectName(QStringLiteral("senden"));
    kopieren = new QPushButton(QStringLiteral("Kopieren"), this);
    kopieren->setObjectName(QStringLiteral("kopieren"));
    schliessen = new QPushButton(QStringLiteral("Schließen"), this);
    schliessen->setObjectName(QStringLiteral("schliessen"));
    buttons->addStretch();
    buttons->addWidget(senden);
    buttons->addWidget(kopieren);
    buttons->addWidget(schliessen);
    layout->addLayout(buttons);

    connect(senden, &QPushButton::clicked, this, &SupportDialog::sendenClick);
    connect(kopieren, &QPushButton::clicked, this, &SupportDialog::kopierenClick);
    // Only Schließen ends the dialog; sending or copying leaves it open, so the user can do both
    // in turn.
    connect(schliessen, &QPushButton::clicked, this, &QDialog::reject);
}

QString SupportDialog::reportText() const { return supportReportText(m_facts, problem->toPlainText()); }

void SupportDialog::sendenClick()
{
    // A description made only of whitespace counts as empty: the user is told, focus goes back to
    // the field and no mail is composed.
    if (problem->toPlainText().trimmed().isEmpty()) {
        showInfo(QStringLiteral("Beschreiben Sie bitte zuerst das Problem."));
        problem->setFocus();
        return;
    }
    const QString address = appSettings().serviceMail;
    const QUrl url = supportMailUrl(address, supportSubject(m_facts), reportText());
    // When supportMailUrl cannot form a valid mail URL from the address, the user is pointed to
    // Kopieren instead.
    if (!url.isValid()) {
        showError(QStringLiteral("Die Service-Adresse \"%1\" ist keine gültige E-Mail-Adresse. Kopieren Sie den "
                                 "Bericht bitte mit \"Kopieren\".")
                      .arg(address));
        return;
    }
    // A false result means no mail program took the URL; the message names the address so the
    // copied report can be sent by hand.
    if (!webOpener().open(url))
        showInfo(QStringLiteral("Es konnte kein E-Mail-Programm geöffnet werden. Kopieren Sie den Bericht bitte mit "
                                "\"Kopieren\" und senden Sie ihn an %1.")
                     .arg(address));
}

void SupportDialog::kopierenClick()
{
    QApplication::clipboard()->setText(reportText());
    showInfo(QStringLiteral("Der Bericht wurde in die Zwischenablage kopiert."));
}

void openSupportDialog(QWidget* mainWindow)
{
    // The wait cursor covers only the fact collection, which queries the main database, and is
    // restored before the dialog is shown.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SupportDialog dialog(collectSupportFacts(mainDatabase()), mainWindow);
    QApplication::restoreOverrideCursor();
    // The dialog and its facts are still built in a headless run; only the modal exec is skipped.
    if (isHeadless()) return;  // a run without display opens no modal dialog
    centerOverMain(&dialog);
    dialog.exec();
}
