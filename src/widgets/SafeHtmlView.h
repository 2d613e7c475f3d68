#pragma once
// A browser for HTML that comes from a server (the plan page of the exchange): it shows the
// page's text and tables only. Nothing is loaded from anywhere — no pictures, style sheets
// or files named by the page, local or remote — links are not followed, and scripts never
// run (the text engine has none).
#include <QTextBrowser>

class SafeHtmlView final : public QTextBrowser {
    Q_OBJECT
public:
    explicit SafeHtmlView(QWidget* parent = nullptr);
    // The page, with script and style elements and their content taken out.
    void showPage(const QString& html);
    QVariant loadResource(int type, const QUrl& name) override;

    // How many resources the page asked for (all refused).
    int refusedResources() const { return m_refused; }

private:
    int m_refused = 0;
};

// The page without script and style elements (their content included).
QString withoutActiveContent(const QString& html);
