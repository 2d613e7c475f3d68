#pragma once
// Program-wide notifications between pages that must not know each other:
// a page that changes shared state emits, the pages that show it refill.
#include <QObject>

class AppEvents : public QObject {
    Q_OBJECT
public:
    static AppEvents& instance();

Q_SIGNALS:
    void userChanged();                         // CurrentUser was switched or reloaded
    void userDataChanged();                     // profile values or diet targets of the current user changed
    void foodsChanged();                        // own foods, dishes or groups were added, changed or removed
    void personalListChanged();                 // the personal food list of the current user changed
    void dayChanged(const QString& dayId);      // entries or sums of a day changed
    void daysRecalculated();                    // a bulk recalculation finished
};
