#pragma once
// The plan exchange on the page "Interaktiv": "Online Gerichte" lists the plans other users
// offer on the exchange server (list plan_ep with check boxes: number, plan, author), a
// click on a row shows the plan on the sub-page "Info", "Upload" publishes the current
// user's plans, "Download" takes the ticked plans over into the category "Internet Import".
// The sub-page "Hilfe" explains both. Every request goes through ExchangeClient with the
// settings of the moment; the buttons are disabled while one runs.
#include <QWidget>

class QProgressBar;
class QPushButton;
class QTabWidget;
class SafeHtmlView;
class TListviewDB;

class PlanExchangePanel : public QWidget {
    Q_OBJECT
public:
    explicit PlanExchangePanel(QWidget* parent = nullptr);

    QPushButton* onlineGerichte = nullptr;  // "Online Gerichte"
    QPushButton* upload = nullptr;          // "Upload"
    QPushButton* download = nullptr;        // "Download"
    QProgressBar* progress = nullptr;
    TListviewDB* plan_ep = nullptr;         // offered plans; caption pid, then name and author
    SafeHtmlView* webplan = nullptr;        // the plan's page (placed on "Info")
    QTabWidget* subPages = nullptr;         // PageControl9, to bring "Info" forward

public Q_SLOTS:
    void OnlineGerichteClick();
    void plan_epClick();
    void UploadClick();
    void DownloadClick();

private:
    void setBusy(bool busy);
};

// The short help of the sub-page "Hilfe".
QString planExchangeHelpText();
