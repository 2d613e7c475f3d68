/*
 * Attaches popup menus to chart views and energy-share bars, and runs the save commands behind
 * them. Each command renders a picture with the functions of ChartPictures and stamps it as its
 * kind requires. savePicture then proposes a name from the current user, the day shown on the day
 * page and a kind tag. It asks for a target, writes a JPEG and shows an error or an info message.
 * The menu lambdas hold QPointers, so a destroyed panel is not touched.
 */
#include "reports/ui/ChartImageMenus.h"

#include "core/Settings.h"
#include "widgets/MessageBoxes.h"
#include "day/ui/DayInputPage.h"
#include "day/ui/DayPages.h"
#include "day/ui/NutrientSumPanel.h"
#include "widgets/TStatusImage.h"
#include "reports/ChartImages.h"
#include "reports/ReportFiles.h"
#include "reports/ui/ChartPictures.h"
#include "reports/ui/ReportOutput.h"
#include "users/KalveraUser.h"

#include <QAction>
#include <QChartView>
#include <QMenu>
#include <QPointer>

namespace {
// The background colour is read from the colorpanel setting on every save.
QColor background() { return QColor(appSettings().colorpanel); }

QString shownDay()
{
    DayInputPage* page = dayInputPage();
    // Without a day input page, the day part of the proposed name is empty.
    return page ? page->currentDate() : QString();
}

// Asks for the picture's name and writes it; false when cancelled or failed.
bool savePicture(QWidget* owner, const QImage& image, const QString& kind, const QString& done)
{
    // Without a current user, the user part of the proposed name is empty.
    const QString proposed = proposedImageName(hasCurrentUser() ? currentUser().Username : QString(), shownDay(), kind);
    const QString target = chooseSaveTarget(owner ? owner->window() : nullptr, QStringLiteral("Grafik speichern"),
                                            proposed, QStringLiteral(".jpg"), QStringLiteral("JPEG-Bilder (*.jpg)"));
    if (target.isEmpty()) return false;
    QString error;
    if (!saveJpeg(image, target, &error)) {
        showError(error);
        return false;
    }
    showInfo(done);
    return true;
}

void addMenu(QWidget* control, const QList<std::pair<QString, std::function<void()>>>& commands)
{
    // The menu is a child of the control and is deleted with it. The actions use the control as
    // their context, so their lambdas stop running once the control is gone.
    control->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* menu = new QMenu(control);
    menu->setObjectName(control->objectName() + QStringLiteral("_popup"));
    for (const auto& [caption, run] : commands) {
        QAction* a = menu->addAction(caption);
        QObject::connect(a, &QAction::triggered, control, run);
    }
    // The click position is mapped from control coordinates to the screen, so the menu opens at
    // the mouse.
    QObject::connect(control, &QWidget::customContextMenuRequested, menu,
                     [control, menu](const QPoint& pos) { menu->popup(control->mapToGlobal(pos)); });
}
}  // namespace

bool saveChartImage(QChartView* chart)
{
    if (!chart) return false;
    // The chart picture is always stamped. The combined picture, by contrast, is stamped only when
    // werbung1 is set.
    return savePicture(chart, stampedImage(chartPicture(chart, background())), QStringLiteral("grf"),
                       QStringLiteral("Diagramme gespeichert."));
}

bool saveStatusBarImage(NutrientSumPanel* panel)
{
    if (!panel) return false;
    return savePicture(panel, stampedImage(statusBarPicture(panel, background())), QStringLiteral("tp"),
                       QStringLiteral("Diagramme gespeichert."));
}

bool saveCombinedImage(NutrientSumPanel* panel)
{
    if (!panel) return false;
    QImage picture = barsAndPiePicture(panel, background());
    if (appSettings().werbung1) picture = stampedImage(picture);
    return savePicture(panel, picture, QStringLiteral("gbl"), QStringLiteral("Diagramm gespeichert."));
}

void installChartImageMenu(QChartView* chart, NutrientSumPanel* panel)
{
    if (!chart) return;
    QPointer<QChartView> view(chart);
    QPointer<NutrientSumPanel> sums(panel);
    addMenu(chart, {{QStringLiteral("Diagramm speichern [JPG]"), [view] { saveChartImage(view); }},
                    {QStringLiteral("Balken+Kreisdiagramm speichern [JPG]"), [sums] {
                         // If the given panel was null or has been destroyed, the day page's sum
                         // display is used. If that is missing too, saveCombinedImage gets null
                         // and returns false.
                         NutrientSumPanel* p = sums ? sums.data() : (dayInputPage() ? dayInputPage()->sums : nullptr);
                         saveCombinedImage(p);
                     }}});
}

void installSumPanelMenus(NutrientSumPanel* panel)
{
    if (!panel) return;
    // The pie is the panel's titelgraph, so its combined picture uses this same panel.
    installChartImageMenu(panel->titelgraph, panel);
    QPointer<NutrientSumPanel> sums(panel);
    // Missing bars are skipped. Each bar gets the same two commands, which act on the whole panel
    // rather than on that one bar.
    for (TStatusImage* bar : {panel->maxKcalImg, panel->kh_status, panel->eiw_status, panel->fett_status}) {
        if (!bar) continue;
        addMenu(bar, {{QStringLiteral("Grafik speichern [JPG]"), [sums] { saveStatusBarImage(sums); }},
                      {QStringLiteral("Balken+Kreisdiagramm speichern [JPG]"), [sums] { saveCombinedImage(sums); }}});
    }
}
