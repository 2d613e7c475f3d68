/*
 * The status switches the text and its WindowText colour together, and the constructor applies the
 * true case.
 */
#include "widgets/TStatusLabel.h"

TStatusLabel::TStatusLabel(QWidget* parent) : QLabel(parent) { setStatus(true); }

void TStatusLabel::setStatus(bool status)
{
    m_status = status;
    setText(status ? textCaseTrue : textCaseFalse);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, status ? colorCaseTrue : colorCaseFalse);
    setPalette(pal);
}
