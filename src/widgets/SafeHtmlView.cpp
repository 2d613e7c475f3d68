#include "widgets/SafeHtmlView.h"

#include <QRegularExpression>

QString withoutActiveContent(const QString& html)
{
    static const QRegularExpression elements(QStringLiteral("<(script|style)\\b[^>]*>.*?(</\\1\\s*>|$)"),
                                             QRegularExpression::CaseInsensitiveOption
                                                 | QRegularExpression::DotMatchesEverythingOption);
    QString out = html;
    out.remove(elements);
    return out;
}

SafeHtmlView::SafeHtmlView(QWidget* parent) : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setReadOnly(true);
    setUndoRedoEnabled(false);
}

void SafeHtmlView::showPage(const QString& html)
{
    m_refused = 0;
    setSearchPaths({});
    setHtml(withoutActiveContent(html));
}

QVariant SafeHtmlView::loadResource(int, const QUrl&)
{
    ++m_refused;
    // An empty answer that is not a null variant: the document then does not go and read the
    // file itself, as it does when the browser gives nothing back.
    return QVariant(QByteArray());
}
