#pragma once
// The grouped overview "Gruppierte Übersicht" of one food, one day or one plan: the box
// "Basis Werte", one box per nutrient category, the same values as a table, and the tab
// "Zusammenfassung", a page with the gauges and chart of the day or plan page, the basis
// box and the entries, which can be saved as a picture and printed. The values come from
// GroupedOverview; the dialog only shows them.
#include "food/GroupedOverview.h"
#include "core/ReportHtml.h"

#include <QDialog>
#include <QImage>
#include <QList>

#include <functional>

class QCheckBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTextBrowser;
class TNutDef;
class TOstListview;

// What the summary page shows beside the values.
struct GroupedOverviewContext {
    QString userName;
    // The share gauges and pie chart of the page showing the day or plan (none for a food).
    std::function<QList<QImage>()> pictures;
    // The day's or plan's entries (none for a food).
    ReportTable entries;
};

class GroupedOverviewDialog : public QDialog {
    Q_OBJECT
public:
    GroupedOverviewDialog(const GroupedOverviewRequest& request, const GroupedOverviewContext& context,
                          QWidget* parent = nullptr);

    const GroupedOverviewRequest& request() const { return m_request; }
    const GroupedOverview& overview() const { return m_overview; }
    // The file of the summary page (empty before the tab was opened).
    QString summaryFile() const { return m_summaryFile; }

    QLabel* Label_titel = nullptr;
    QCheckBox* CheckBox1 = nullptr;        // "auf 100g umrechnen" (dishes only)
    QPushButton* nullWerte = nullptr;      // "0 Werte einblenden" / "0 Werte ausblenden"
    QTabWidget* PageControl1 = nullptr;    // "Übersicht", "Tabelle", "Zusammenfassung"
    TNutDef* basis = nullptr;              // "Basis Werte"
    QList<TNutDef*> boxes;                 // one per category
    TOstListview* werte = nullptr;         // "Nährstoff", "Wert"
    QTextBrowser* WebBrowser1 = nullptr;   // the summary page
    QSpinBox* Edit_breite = nullptr;       // width of the page, 792 at start
    QPushButton* Aktualisieren = nullptr;
    QPushButton* SpeichernBMP = nullptr;
    QPushButton* SpeichernJPG = nullptr;
    QPushButton* Drucken = nullptr;
    QPushButton* Schliessen = nullptr;

    // The summary page as a picture at the chosen width and its whole height.
    QImage summaryPicture() const;

public Q_SLOTS:
    // Reads the values and fills boxes and table (on showing, after the zero switch and the
    // dish box).
    void rebuild();
    void nullWerteClick();
    void CheckBox1Click();
    // Writes and shows the summary page; false when it could not be written (shown).
    bool buildSummary();
    void AktualisierenClick();
    // Save the page as a picture; false when cancelled or failed.
    bool SpeichernBMPClick();
    bool SpeichernJPGClick();
    bool DruckenClick();

private:
    void setBusyState(bool busy);
    // loadCats: one category's box.
    void loadCats(int category, TNutDef* box);
    bool savePicture(const QString& extension, const QString& filter);
    QString summaryHtml() const;

    GroupedOverviewRequest m_request;
    GroupedOverviewContext m_context;
    GroupedOverview m_overview;
    QGridLayout* m_grid = nullptr;
    QString m_summaryFile;
    QString m_summaryHtml;
};
