#pragma once
// Plans published on the exchange server and fetched from it (page "Interaktiv").
//
// The upload sends the user's plans one after the other and stops at the first request that
// fails, naming it; a plan with an own food is refused and the others go on. A download
// checks every record of the plan (known food of the catalogue or of the user, amount,
// time) before it creates the plan, and then stores head and entries at once.
#include "db/Platform.h"
#include "online/PlanExchange.h"

#include <QString>
#include <QStringList>

// The category of fetched plans; created on first use.
inline constexpr char kInternetImport[] = "Internet Import";

// The author shown with uploaded plans: first name, a blank, the first letter of the last
// name and a point; what is set of it when one is missing.
QString exchangeAuthor(const QString& firstName, const QString& lastName);

struct PlanUploadResult {
    bool ok = false;         // every plan was sent or known to the server already
    int sent = 0;            // plans sent
    int known = 0;           // plans the server had already (same fingerprint)
    QStringList refused;     // plans with own foods, not sent
    QString error;           // the first failure, German (then the upload stopped)
};
// Publishes the user's plans: "delete", then for each plan "getident" and, when the server
// does not know it, "insertpname" and one "insertfoods" per entry. Plans with own foods get
// the error box "Plan "<name>" kann nicht ins Internet gestellt werden, da er selbst
// eingegebene Lebensmittel enthält". progress runs over the plans.
PlanUploadResult uploadPlans(ExchangeClient& client, const QString& uid, const QString& author, IProgress& progress);

struct PlanDownloadResult {
    bool ok = false;
    QString planId;          // the new plan
    QString name;            // its name (the offered one or followed by 1, 2, ...)
    QString error;           // German; nothing was stored
};
// Fetches the offered plan and stores it for the user in "Internet Import".
PlanDownloadResult downloadPlan(ExchangeClient& client, const QString& uid, const OfferedPlan& plan);
