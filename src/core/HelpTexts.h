#pragma once
// The help texts of the help popups: table help, one row per control (cname: the control's
// object name; the program shows variant 0). Read once at start-up and kept for the run.
#include <QHash>
#include <QSqlDatabase>
#include <QString>

// The texts of variant 0 by control name. A missing table or a failing read gives no texts.
QHash<QString, QString> readHelpTexts(const QSqlDatabase& db);

// The texts read at start-up (empty before loadHelpTexts).
void loadHelpTexts(const QSqlDatabase& db);
QString helpText(const QString& controlName);
