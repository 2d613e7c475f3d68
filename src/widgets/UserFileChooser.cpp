/*
 * Puts the Qt file dialogs behind IUserFileChooser, starting them in the program directory. The
 * global pointer starts at the dialog implementation and can be swapped. setUserFileChooser with
 * null puts the dialogs back.
 */
#include "widgets/UserFileChooser.h"

#include "core/Paths.h"

#include <QFileDialog>

namespace {
class DialogChooser final : public IUserFileChooser {
public:
    QString openFile(QWidget* parent, const QString& caption, const QString& filter,
                     const QString& suggestedName) override
    {
        return QFileDialog::getOpenFileName(parent, caption, startPath(suggestedName), filter);
    }
    QString saveFile(QWidget* parent, const QString& caption, const QString& filter,
                     const QString& suggestedName) override
    {
        return QFileDialog::getSaveFileName(parent, caption, startPath(suggestedName), filter);
    }

private:
    static QString startPath(const QString& name)
    {
        const QString dir = programDir();
        // A name containing '*' counts as a pattern, so the dialog starts at the directory alone.
        // Otherwise the name is appended to the directory exactly as given.
        return dir.isEmpty() || name.contains(QLatin1Char('*')) ? dir : dir + name;
    }
};

DialogChooser g_dialogs;
IUserFileChooser* g_chooser = &g_dialogs;
}  // namespace

IUserFileChooser& userFileChooser() { return *g_chooser; }
void setUserFileChooser(IUserFileChooser* chooser) { g_chooser = chooser ? chooser : &g_dialogs; }
