/*
 * Lets the user pick a report template listed in table tmpl_data, edit its text, save it back and
 * preview it. pageOpened refills the box with tmpl_info as the shown text and tmpl_file as item
 * data, then calls templateChosen. templateChosen loads the chosen file into the editor and that
 * template's help text from the database. saveClick and previewClick both use the editor's current
 * text, so a preview shows unsaved edits too. Resolving, reading and writing the file go through
 * templateFilePath, readTemplateFile and writeTemplateFile.
 */
#include "reports/ui/TemplatePage.h"

#include "core/Paths.h"
#include "widgets/MessageBoxes.h"
#include "db/Database.h"
#include "db/DataRoutines.h"
#include "reports/ReportBuilders.h"
#include "reports/ReportData.h"
#include "reports/ReportFiles.h"
#include "reports/ui/PrintPreviewDialog.h"
#include "users/KalveraUser.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

TemplatePage::TemplatePage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TemplatePage"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Vorlage:"), this));
    templates = new QComboBox(this);
    templates->setObjectName(QStringLiteral("ComboBox_templates"));
    templates->setMinimumWidth(260);
    top->addWidget(templates);
    top->addStretch();
    saveButton = new QPushButton(QStringLiteral("Änd. speichern"), this);
    saveButton->setObjectName(QStringLiteral("Button_template_speichern"));
    previewButton = new QPushButton(QStringLiteral("Vorschau"), this);
    previewButton->setObjectName(QStringLiteral("Button_template_vorschau"));
    top->addWidget(saveButton);
    top->addWidget(previewButton);
    layout->addLayout(top);

    auto* middle = new QHBoxLayout;
    editor = new QPlainTextEdit(this);
    editor->setObjectName(QStringLiteral("Memo_template"));
    editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    editor->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    middle->addWidget(editor, 3);
    auto* helpBox = new QGroupBox(QStringLiteral("Hilfe zur Vorlage"), this);
    auto* helpLayout = new QVBoxLayout(helpBox);
    help = new QLabel(helpBox);
    help->setObjectName(QStringLiteral("Label_templatehilfe"));
    help->setWordWrap(true);
    help->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    help->setTextFormat(Qt::PlainText);
    helpLayout->addWidget(help, 1);
    middle->addWidget(helpBox, 1);
    layout->addLayout(middle, 1);

    // activated fires only on a choice by the user, not on setCurrentIndex, which is why
    // pageOpened calls templateChosen itself.
    connect(templates, &QComboBox::activated, this, &TemplatePage::templateChosen);
    connect(saveButton, &QPushButton::clicked, this, &TemplatePage::saveClick);
    connect(previewButton, &QPushButton::clicked, this, &TemplatePage::previewClick);
}

// With no items currentData is invalid and toString gives an empty name, which every caller treats
// as no template chosen.
QString TemplatePage::chosenFile() const { return templates->currentData().toString(); }

void TemplatePage::pageOpened()
{
    // Cleared first so that opening the page again does not list the entries twice.
    templates->clear();
    const std::unique_ptr<DbTable> rows =
        db_getTable(mainDatabase(), QStringLiteral("SELECT tmpl_info, tmpl_file FROM tmpl_data ORDER BY tmpl_info"));
    for (int r = 0; r < rows->rowCount(); ++r) templates->addItem(rows->plainText(r, 0), rows->plainText(r, 1));
    if (templates->count() > 0) templates->setCurrentIndex(0);
    // Called directly because setting the index emits no activated signal; with an empty list it
    // only clears editor and help.
    templateChosen();
}

void TemplatePage::templateChosen()
{
    // Cleared before loading so that a failed load never leaves the previous template's text on
    // screen.
    editor->clear();
    help->clear();
    const QString file = chosenFile();
    if (file.isEmpty()) return;
    QString error;
    const QString path = templateFilePath(programDir(), file, &error);
    // An empty path means the name was refused; the error text then says why.
    if (path.isEmpty()) {
        showError(error);
        return;
    }
    // A file not yet on disk is no error: the editor stays empty and no message is shown.
    if (QFileInfo(path).isFile()) {
        QString text;
        if (readTemplateFile(programDir(), file, &text, &error))
            editor->setPlainText(text);
        else
            showError(error);
    }
    // Freshly loaded text counts as unmodified, so the flag afterwards reflects only the user's
    // edits.
    editor->document()->setModified(false);
    // The help text is looked up by the file name, bound as a parameter.
    help->setText(db_getwert(mainDatabase(), QStringLiteral("SELECT help FROM tmpl_data WHERE tmpl_file=?"),
                             QStringLiteral("help"), {file}));
}

bool TemplatePage::saveClick()
{
    const QString file = chosenFile();
    // No template chosen: false without any message.
    if (file.isEmpty()) return false;
    QString error;
    if (!writeTemplateFile(programDir(), file, editor->toPlainText(), &error)) {
        showError(error);
        return false;
    }
    editor->document()->setModified(false);
    showInfo(QStringLiteral("Die Vorlage wurde gespeichert."));
    return true;
}

void TemplatePage::previewClick()
{
    // Without a logged-in user the id "0" is used; the id only goes into the preview's file name.
    const QString uid = hasCurrentUser() ? currentUser().UserId : QStringLiteral("0");
    PrintPreviewDialog::showReport(templatePreviewHtml(editor->toPlainText(), currentReportFrame()),
                                   templatePreviewFileName(uid), window());
}
