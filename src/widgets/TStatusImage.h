#pragma once
// Status gauge: a bar for the actual value against a mark for the maximum, with the part
// above the maximum in its own colour (energy of the day, energy shares of the nutrients).
#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QWidget>

class TStatusImage : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor maxPosLineColor MEMBER maxPosLineColor)
    Q_PROPERTY(QColor isPosColor MEMBER isPosColor)
    Q_PROPERTY(QColor backGroundColor MEMBER backGroundColor)
    Q_PROPERTY(QColor overHeadColor MEMBER overHeadColor)
    Q_PROPERTY(QString Einheit MEMBER Einheit)
    Q_PROPERTY(QString Caption MEMBER Caption)
    Q_PROPERTY(int isPos READ isPos)
    Q_PROPERTY(int maxPos READ maxPos)
    Q_PROPERTY(bool procentValue MEMBER procentValue)
    Q_PROPERTY(bool captionPosTop MEMBER captionPosTop)

public:
    explicit TStatusImage(QWidget* parent = nullptr);

    QColor maxPosLineColor = QColor(255, 87, 87);
    QColor isPosColor = QColor(9, 145, 54);
    QColor backGroundColor = Qt::white;
    QColor overHeadColor = Qt::red;
    QString Einheit;
    QString Caption;
    bool procentValue = false;   // 0 to 100 scale
    bool captionPosTop = false;  // caption at the top right (else bottom right)
    QFont LabelFont;

    int isPos() const { return m_isPos; }
    int maxPos() const { return m_maxPos; }
    double actualValue() const { return m_actual; }
    double maximumValue() const { return m_maximum; }

    // Draws the gauge for a maximum and an actual value.
    void printGraph(double maximum, double actual);
    // Draws again with the last values (after a change of size or colours).
    void rePaintGraph();
    // The gauge as a picture, and saved to a file (format by the extension; BMP or JPEG).
    QImage image() const;
    bool saveToBMP(const QString& fileName) const;
    bool saveImg(const QString& fileName) const;

    QSize sizeHint() const override { return {260, 44}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintOn(QPainter& p, const QSize& size) const;
    double m_maximum = 0;
    double m_actual = 0;
    int m_isPos = 0;
    int m_maxPos = 0;
};
