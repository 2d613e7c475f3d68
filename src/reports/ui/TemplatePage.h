#pragma once
// The sub-page "Template Verwaltung" of "Optionen": the report templates of table
// tmpl_data in a box, the chosen template's text in an editor with its help text beside,
// "Änd. speichern" to write it back and "Vorschau" to see it in the report frame. Template
// files are read and written only inside the program's "templates" folder.
#include <QStringList>
#include <QWidget>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class TemplatePage : public QWidget {
    Q_OBJECT
public:
    explicit TemplatePage(QWidget* parent = nullptr);

    QComboBox* templates = nullptr;   // tmpl_info shown, tmpl_file as item data
    QPlainTextEdit* editor = nullptr;
    QLabel* help = nullptr;           // help text of the chosen template
    QPushButton* saveButton = nullptr;     // "Änd. speichern"
    QPushButton* previewButton = nullptr;  // "Vorschau"

    // The template file of the chosen entry ("templates/tmpl_kv.tpl"), empty when none.
    QString chosenFile() const;

public Q_SLOTS:
    // Opening the sub-page: the list anew, the first template chosen.
    void pageOpened();
    void templateChosen();
    // False when the file could not be written (the error was shown).
    bool saveClick();
    void previewClick();
};
