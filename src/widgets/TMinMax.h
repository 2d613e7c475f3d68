#pragma once
// Band gauge: the band from the minimum to the maximum dose and a line at the reached amount.
#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

class TMinMax : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor MinMaxPosLineColor MEMBER MinMaxPosLineColor)
    Q_PROPERTY(QColor isPosColor MEMBER isPosColor)
    Q_PROPERTY(QColor backGroundColor MEMBER backGroundColor)
    Q_PROPERTY(QString Einheit MEMBER Einheit)
    Q_PROPERTY(QString Caption MEMBER Caption)
    Q_PROPERTY(double isPos MEMBER isPos)
    Q_PROPERTY(double maxPos MEMBER maxPos)
    Q_PROPERTY(double minPos MEMBER minPos)

public:
    explicit TMinMax(QWidget* parent = nullptr);

    QColor MinMaxPosLineColor = Qt::red;
    QColor isPosColor = QColor(9, 145, 54);
    QColor backGroundColor = Qt::white;
    QString Einheit;
    QString Caption;
    double isPos = 0;
    double maxPos = 0;
    double minPos = 0;
    QFont LabelFont;

    void printGraph(const QString& caption, double minimum, double maximum, double reached);
    // A range with a lower bound only (HDL): the band runs to the right edge and its end is
    // labelled "ohne Obergrenze".
    void printGraphWithoutMaximum(const QString& caption, double minimum, double reached);
    bool hasMaximum() const { return !m_open; }
    void rePaintGraph();

    QSize sizeHint() const override { return {420, 56}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_open = false;
};
