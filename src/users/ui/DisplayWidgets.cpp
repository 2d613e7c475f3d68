/*
 * Implements the three display widgets. The field and the share bar paint through the same display
 * routines for the screen and for picture(), so an exported image matches what is shown. The BMI
 * bar instead renders once per setBmi into a cached image, which paintEvent only copies.
 */
#include "users/ui/DisplayWidgets.h"

#include "users/DisplayGeometry.h"

#include <QPainter>
#include <cmath>

TAnzeigeFeld::TAnzeigeFeld(QWidget* parent) : QWidget(parent), LabelFont(QStringLiteral("Arial"), 7)
{
    setMinimumSize(40, 18);
}

void TAnzeigeFeld::setText(const QString& text)
{
    m_text = text;
    update();
}

double TAnzeigeFeld::textAsDouble()
{
    if (m_text.trimmed().isEmpty()) setText(QStringLiteral("0"));
    return display::displayTextAsDouble(m_text);
}

int TAnzeigeFeld::textAsInteger() { return int(std::nearbyint(textAsDouble())); }

void TAnzeigeFeld::setTextAsDouble(double value) { setText(display::displayTextOfDouble(value)); }

QImage TAnzeigeFeld::picture() const
{
    QImage img(size(), QImage::Format_RGB32);
    QPainter p(&img);
    display::paintDisplayField(p, size(), m_text, Einheit, backGroundColor, LabelFont);
    return img;
}

void TAnzeigeFeld::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    display::paintDisplayField(p, size(), m_text, Einheit, backGroundColor, LabelFont);
}

TAnteilAnzeige::TAnteilAnzeige(QWidget* parent) : QWidget(parent) { setMinimumSize(100, 18); }

void TAnteilAnzeige::clear()
{
    anteile.clear();
    colors.clear();
    update();
}

void TAnteilAnzeige::addAnteil(const QColor& color, double value)
{
    colors << color;
    // addAnteil does not repaint; call printGraph once all shares are added.
    anteile << value;
}

double TAnteilAnzeige::sumAnteile() const
{
    double s = 0;
    for (double v : anteile) s += v;
    return s;
}

void TAnteilAnzeige::printGraph() { update(); }

QImage TAnteilAnzeige::picture() const
{
    QImage img(size(), QImage::Format_RGB32);
    QPainter p(&img);
    display::paintShareBar(p, size(), anteile, colors, backGroundColor, font());
    return img;
}

void TAnteilAnzeige::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    display::paintShareBar(p, size(), anteile, colors, backGroundColor, font());
}

TBmiBar::TBmiBar(QWidget* parent) : QWidget(parent)
{
    setFixedSize(display::kBmiBarSize);
    // The bar starts out rendered for a BMI of 0 until setBmi is called.
    m_image = display::renderBmiBar(0);
}

void TBmiBar::setBmi(double bmi)
{
    m_bmi = bmi;
    // The image is rendered at the widget's size and kept, so paintEvent only copies it.
    m_image = display::renderBmiBar(bmi, size());
    update();
}

void TBmiBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, m_image);
}
