#pragma once
// A label that shows one of two texts for a status: current (textCaseTrue, green) or not
// current (textCaseFalse, colorCaseFalse).
#include <QColor>
#include <QLabel>

class TStatusLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(bool Status READ Status WRITE setStatus)

public:
    explicit TStatusLabel(QWidget* parent = nullptr);

    QString textCaseTrue;
    QString textCaseFalse = QStringLiteral("Anzeige nicht aktuell, klicken sie auf \"Tag berechnen\"");
    QColor colorCaseTrue = QColor(9, 145, 54);
    QColor colorCaseFalse = Qt::red;

    bool Status() const { return m_status; }
    void setStatus(bool status);

private:
    bool m_status = true;
};
