/*
 * Provides the message, question and password boxes, plus the common look and placement of
 * windows. Every box uses boxParent, so it sits over the active modal dialog if there is one,
 * otherwise over a visible main window, otherwise it has no parent. applyFormStyle walks all
 * descendants of a form and sets font, size and colour by widget kind. It calls formFontFamily
 * first so that substitutes for the wanted face are registered. centerOverMain places a dialog and
 * then styles it, so styling is repeated each time a dialog is centred.
 */
#include "widgets/MessageBoxes.h"

#include "app/ui/MainWindow.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

namespace {
const QString kTitle = QStringLiteral("Kalvera Vital");

QWidget* boxParent()
{
    // The main window may be null or still hidden during start-up; the box then appears without a
    // parent.
    QWidget* main = MainWindow::instance();
    // An open modal dialog takes precedence, so the box stacks on top of it rather than behind it
    // under the main window.
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return main && main->isVisible() ? main : nullptr;
}

void setPointSize(QWidget* w, int size, bool bold = false, bool underline = false)
{
    QFont f = w->font();
    f.setFamily(QStringLiteral("Trebuchet MS"));
    f.setPointSize(size);
    f.setBold(bold);
    f.setUnderline(underline);
    w->setFont(f);
}

void setTextColor(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::ButtonText, c);
    w->setPalette(p);
}
}  // namespace

bool PasswordBox::askPassword(const QString& prompt, QString* password)
{
    bool ok = false;
    const QString typed =
        QInputDialog::getText(boxParent(), kTitle, prompt, QLineEdit::Password, QString(), &ok);
    // Cancel and an empty entry both give false and leave *password unchanged.
    if (!ok || typed.isEmpty()) return false;
    if (password) *password = typed;
    return true;
}

namespace {
// Texts of errors and notices can be selected and copied (an address, a statement).
void showBox(QMessageBox::Icon icon, const QString& text)
{
    QMessageBox box(icon, kTitle, text, QMessageBox::Ok, boxParent());
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.exec();
}
}  // namespace

void MessageBoxes::error(const QString& text) { showBox(QMessageBox::Critical, text); }

void MessageBoxes::info(const QString& text) { showBox(QMessageBox::Information, text); }

void MessageBoxes::plain(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, kTitle, text, QMessageBox::Ok, boxParent());
    box.exec();
}

bool MessageBoxes::confirm(const QString& text)
{
    // No is the default button, so pressing Enter without choosing answers no.
    return QMessageBox::question(boxParent(), kTitle, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

// These go through messages(), which is whatever IMessages is installed, not necessarily
// MessageBoxes.
void showError(const QString& text) { messages().error(text); }
void showInfo(const QString& text) { messages().info(text); }
bool askYesNo(const QString& text) { return messages().confirm(text); }

QString formFontFamily()
{
    // The lambda runs once per process through static initialisation. The face it finds is kept,
    // so fonts installed later are not noticed.
    static const QString family = [] {
        const QStringList families = QFontDatabase::families();
        const QString wanted = QStringLiteral("Trebuchet MS");
        if (families.contains(wanted, Qt::CaseInsensitive)) return wanted;
        // Humanist sans faces of similar width and height, then the system's sans.
        const QStringList similar = {QStringLiteral("Fira Sans"), QStringLiteral("Source Sans 3"),
                                     QStringLiteral("Source Sans Pro"), QStringLiteral("Open Sans"),
                                     QStringLiteral("Noto Sans"), QStringLiteral("Liberation Sans"),
                                     QStringLiteral("DejaVu Sans")};
        QStringList available;
        for (const QString& f : similar)
            if (families.contains(f, Qt::CaseInsensitive)) available << f;
        // The substitutions make every font that asks for the wanted face fall back to the
        // available similar faces, in list order.
        if (!available.isEmpty()) QFont::insertSubstitutions(wanted, available);
        // Returns the face actually used: the first similar face found, or the default family when
        // none is installed.
        return available.isEmpty() ? QFont().defaultFamily() : available.first();
    }();
    return family;
}

void applyFormStyle(QWidget* form)
{
    if (!form) return;
    // Called only for its side effect.
    formFontFamily();  // registers the substitute of "Trebuchet MS" once
    QFont base = form->font();
    base.setFamily(QStringLiteral("Trebuchet MS"));
    form->setFont(base);
    const QList<QWidget*> all = form->findChildren<QWidget*>();
    for (QWidget* w : all) {
        // Menus and widgets marked keepFormStyle are skipped, but their own children are still
        // visited, because findChildren returns all descendants.
        if (w->inherits("QMenu") || w->inherits("QMenuBar") || w->property("keepFormStyle").toBool()) continue;
        if (auto* tool = qobject_cast<QToolButton*>(w)) {
            // The scroll arrows of a tab bar are tool buttons too, and they keep their own look.
            if (tool->parent() && tool->parent()->inherits("QTabBar")) continue;  // scroll arrows
            setPointSize(tool, 8);
            setTextColor(tool, Qt::black);
            tool->setAutoRaise(true);
            tool->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            tool->setCursor(Qt::PointingHandCursor);
        } else if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            // Every tab widget is switched to its first page whenever the form is styled.
            if (tabs->count() > 0) tabs->setCurrentIndex(0);
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            setPointSize(button, 8);
            setTextColor(button, Qt::black);
            button->setCursor(Qt::PointingHandCursor);
            // Flat buttons keep their palette without a background colour.
            if (!button->isFlat()) {
                QPalette p = button->palette();
                p.setColor(QPalette::Button, QColor(239, 239, 239));
                button->setPalette(p);
            }
        } else if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
            // The drop-down list of a combo box is an item view, and it is left alone.
            if (view->parent() && view->parent()->inherits("QComboBox")) continue;
            setPointSize(view, 8);
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            // Labels drawn in pure red and labels showing a picture keep their font and colour.
            if (label->palette().color(QPalette::WindowText) == QColor(Qt::red)) continue;
            if (!label->pixmap().isNull()) continue;
            setPointSize(label, 8);
            setTextColor(label, Qt::black);
            // adjustSize is needed because the new font size changes the width of the text.
            label->adjustSize();
        } else if (auto* check = qobject_cast<QCheckBox*>(w)) {
            setPointSize(check, 7, false, true);
            setTextColor(check, QColor(0, 0, 128));
        } else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
            setPointSize(radio, 8);
            setTextColor(radio, QColor(0, 0, 128));
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            setPointSize(group, 8, group->font().bold());
        } else if (w->inherits("TNumericEdit")) {
            QFont f = w->font();
            f.setBold(false);
            w->setFont(f);
            if (auto* edit = qobject_cast<QLineEdit*>(w); edit && edit->text().isEmpty())
                edit->setText(QStringLiteral("0"));
        }
    }
}

void centerOverMain(QWidget* dialog)
{
    if (!dialog) return;
    if (QWidget* main = MainWindow::instance()) {
        // A dialog that chose its own size keeps it; the others take their layout's size.
        if (!dialog->testAttribute(Qt::WA_Resized)) dialog->adjustSize();
        const QRect m = main->frameGeometry();
        const QSize s = dialog->frameGeometry().size();
        // Example: a main frame at left 100 and 800 wide, with a dialog 400 wide, gives x = 100 +
        // (800 - 400) / 2 = 300.
        dialog->move(m.left() + (m.width() - s.width()) / 2, m.top() + (m.height() - s.height()) / 2);
    }
    // Runs even without a main window, so such a dialog is styled but not moved.
    applyFormStyle(dialog);
}
