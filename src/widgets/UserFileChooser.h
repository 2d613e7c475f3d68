#pragma once
// File choosers of the user dialogs (photo, workbook), behind an interface that tests replace.
#include <QString>

class QWidget;

class IUserFileChooser {
public:
    virtual ~IUserFileChooser() = default;
    // The chosen file, empty when the user cancelled. filter as for QFileDialog.
    virtual QString openFile(QWidget* parent, const QString& caption, const QString& filter,
                             const QString& suggestedName) = 0;
    virtual QString saveFile(QWidget* parent, const QString& caption, const QString& filter,
                             const QString& suggestedName) = 0;
};

// The installed chooser (the desktop's file dialogs unless a test installed another).
IUserFileChooser& userFileChooser();
void setUserFileChooser(IUserFileChooser* chooser);  // nullptr: the file dialogs again
