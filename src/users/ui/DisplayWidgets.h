#pragma once
// The display pieces of the calculator pages: the read-only display field, the share bar of
// the diet targets and the BMI colour bar. Drawing and geometry live in DisplayGeometry.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QWidget>

// A read-only field drawn as a picture: background, Text + Einheit centred, black frame.
class TAnzeigeFeld : public QWidget {
    Q_OBJECT
public:
    explicit TAnzeigeFeld(QWidget* parent = nullptr);

    QString Text() const { return m_text; }
    void setText(const QString& text);  // repaints
    QString Einheit;                    // unit suffix
    QColor backGroundColor = Qt::white;
    QFont LabelFont;                    // Arial, 7 point
    // The text's number; an empty text is first set to "0"; a text that is not a number gives -1.
    double textAsDouble();
    int textAsInteger();
    void setTextAsDouble(double value);
    // The field as drawn.
    QImage picture() const;

    QSize sizeHint() const override { return QSize(70, 22); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

// The shares of the day's energy as coloured segments from left to right.
class TAnteilAnzeige : public QWidget {
    Q_OBJECT
public:
    explicit TAnteilAnzeige(QWidget* parent = nullptr);

    QList<double> anteile;
    QList<QColor> colors;
    QColor backGroundColor = Qt::white;

    void clear();
    void addAnteil(const QColor& color, double value);
    double sumAnteile() const;
    void printGraph();
    QImage picture() const;

    QSize sizeHint() const override { return QSize(300, 22); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The BMI colour bar, 380 × 40 pixels, with the marker of the user's new BMI.
class TBmiBar : public QWidget {
    Q_OBJECT
public:
    explicit TBmiBar(QWidget* parent = nullptr);
    void setBmi(double bmi);
    double bmi() const { return m_bmi; }
    const QImage& picture() const { return m_image; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_bmi = 0;
    QImage m_image;
};
