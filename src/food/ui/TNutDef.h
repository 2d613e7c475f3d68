#pragma once
// A panel that paints itself: a header band with a caption above content lines. The
// grouped overview shows one per nutrient category and the box "Basis Werte" in it; its
// picture goes into the summary page.
#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

class TNutDef : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString CaptionHeader READ CaptionHeader WRITE setCaptionHeader)
    Q_PROPERTY(QString CaptionInfo READ CaptionInfo WRITE setCaptionInfo)
    Q_PROPERTY(int LineSpacing MEMBER LineSpacing)
    Q_PROPERTY(int HeaderFontSize MEMBER HeaderFontSize)
    Q_PROPERTY(QColor HeaderColorBackgr MEMBER HeaderColorBackgr)
    Q_PROPERTY(QColor ContentColorBackgr MEMBER ContentColorBackgr)
    Q_PROPERTY(QColor ContentFontColor MEMBER ContentFontColor)
    Q_PROPERTY(QColor HeaderFontColor MEMBER HeaderFontColor)
    Q_PROPERTY(bool HeaderFontBold MEMBER HeaderFontBold)

public:
    explicit TNutDef(QWidget* parent = nullptr);

    QString CaptionHeader() const { return m_header; }
    void setCaptionHeader(const QString& text);
    // Content lines, each followed by "|"; a last part without "|" is not shown.
    QString CaptionInfo() const { return m_info; }
    void setCaptionInfo(const QString& text);
    // The lines shown.
    QStringList lines() const;

    int LineSpacing = 2;
    int HeaderFontSize = 10;        // points
    QColor HeaderColorBackgr = QColor(9, 91, 149);
    QColor ContentColorBackgr = QColor(250, 250, 250);
    QColor ContentFontColor = Qt::black;
    QColor HeaderFontColor = Qt::white;
    bool HeaderFontBold = true;

    // Height of the header band and the distance of the content lines, in pixels.
    int headerHeight() const;
    int lineStep() const;  // content font size + LineSpacing + 6

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The panel as painted, at its size (at its size hint when it was never laid out).
    QImage picture() const;
    bool savetoJPEG(const QString& fileName) const;
    bool savetoBMP(const QString& fileName) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintPanel(QPainter& painter, const QRect& area) const;
    QFont headerFont() const;
    QFont contentFont() const;
    QString m_header;
    QString m_info;
};
