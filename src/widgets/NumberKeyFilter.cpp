/*
 * An event filter, owned by its line edit, that rewrites or swallows key presses before the field
 * sees them. Returning true consumes the key, and returning false lets the field handle it
 * normally.
 */
#include "widgets/NumberKeyFilter.h"

#include <QKeyEvent>
#include <QLineEdit>

// The field is the parent, so the filter is deleted together with the field.
NumberKeyFilter::NumberKeyFilter(QLineEdit* field, std::function<void()> onEnter)
    : QObject(field), m_onEnter(std::move(onEnter))
{
}

NumberKeyFilter* NumberKeyFilter::install(QLineEdit* field, std::function<void()> onEnter)
{
    auto* f = new NumberKeyFilter(field, std::move(onEnter));
    field->installEventFilter(f);
    return f;
}

bool NumberKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    auto* field = qobject_cast<QLineEdit*>(watched);
    // If the watched object is not a line edit, every key passes.
    if (!field) return false;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (m_onEnter) {
            m_onEnter();
            return true;
        }
        return false;
    }
    const QString text = key->text();
    // Keys without printable text (arrows, Backspace, Delete) and Ctrl shortcuts such as paste
    // pass untouched, so pasted text is not filtered.
    if (text.isEmpty() || !text.at(0).isPrint() || (key->modifiers() & Qt::ControlModifier)) return false;
    const QChar c = text.at(0);
    if (c == QLatin1Char(',')) {
        field->insert(QStringLiteral("."));
        return true;
    }
    // The unicode < 128 check limits digits to ASCII 0 to 9, so digits from other scripts are
    // refused.
    if ((c.isDigit() && c.unicode() < 128) || c == QLatin1Char('.')) return false;
    return true;  // any other character is not typed
}
