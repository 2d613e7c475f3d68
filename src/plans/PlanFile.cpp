#include "plans/PlanFile.h"

#include "core/Spreadsheet.h"
#include "day/DayProtocol.h"
#include "db/DataRoutines.h"
#include "db/Database.h"
#include "db/DatabaseFiles.h"
#include "db/Platform.h"
#include "db/Scramble.h"

#include <QFile>
#include <QSaveFile>
#include <QSqlQuery>
#include <QStringDecoder>

#include <cmath>

namespace {

QSqlDatabase db() { return mainDatabase(); }

const QString kSeparator = QStringLiteral("!#!");
const QString kClosing = QStringLiteral("!");
const QString kHeaderColumns = QStringLiteral("planname,rubrik,beschreibung,uid");
const QString kEntryColumns = QStringLiteral("eplanindex,ndb_no,menge,zeit,uid");
// The heaviest amount an entry may have (grams).
constexpr double kMaxAmount = 100000;

QString quoted(const QString& text)
{
    QString t = escapePlanFileText(text);
    t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

QString amountText(double grams) { return QString::number(grams, 'g', 15); }

// One line of the file taken apart: its column names (lower case) with their values, and for
// entry lines the pieces after the value list.
struct PlanFileLine {
    QString columns;
    QStringList values;
    QStringList tail;   // the pieces after ")" split at "!#!" (the first one is what stood before the first separator)
};

// Reads "(c1,c2,...) VALUES (v1,v2,...)<tail>". Values are quoted ("" for a quote) or bare.
bool parseLine(const QString& line, PlanFileLine* out)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('('))) return false;
    const qsizetype close = t.indexOf(QLatin1Char(')'));
    if (close < 0) return false;
    out->columns = t.mid(1, close - 1).remove(QLatin1Char(' ')).toLower();
    qsizetype i = close + 1;
    while (i < t.size() && t.at(i).isSpace()) ++i;
    if (t.mid(i, 6).compare(QLatin1String("VALUES"), Qt::CaseInsensitive) != 0) return false;
    i += 6;
    while (i < t.size() && t.at(i).isSpace()) ++i;
    if (i >= t.size() || t.at(i) != QLatin1Char('(')) return false;
    ++i;
    out->values.clear();
    for (;;) {
        while (i < t.size() && t.at(i) == QLatin1Char(' ')) ++i;
        if (i >= t.size()) return false;
        QString value;
        if (t.at(i) == QLatin1Char('"')) {
            ++i;
            for (;;) {
                if (i >= t.size()) return false;
                if (t.at(i) == QLatin1Char('"')) {
                    if (i + 1 < t.size() && t.at(i + 1) == QLatin1Char('"')) {
                        value += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += t.at(i++);
            }
            while (i < t.size() && t.at(i) == QLatin1Char(' ')) ++i;
        } else {
            const qsizetype start = i;
            while (i < t.size() && t.at(i) != QLatin1Char(',') && t.at(i) != QLatin1Char(')')) ++i;
            value = t.mid(start, i - start).trimmed();
        }
        out->values << unescapePlanFileText(value);
        if (i >= t.size()) return false;
        if (t.at(i) == QLatin1Char(',')) {
            ++i;
            continue;
        }
        if (t.at(i) == QLatin1Char(')')) {
            ++i;
            break;
        }
        return false;
    }
    out->tail = t.mid(i).split(kSeparator);
    return out->values.size() == out->columns.count(QLatin1Char(',')) + 1;
}

struct HeaderValues {
    QString name, rubrik, description;
};

bool readHeader(const QString& line, HeaderValues* h)
{
    PlanFileLine l;
    if (!parseLine(line, &l) || l.columns != kHeaderColumns) return false;
    h->name = l.values.at(0).trimmed();
    h->rubrik = l.values.at(1).trimmed();
    h->description = l.values.at(2);
    return !h->name.isEmpty();
}

struct EntryValues {
    double grams = 0;
    QString time;
    QString foodName;
};

// The entry's values; false with the German reason when the line is not a usable entry.
bool readEntry(const QString& line, EntryValues* e, QString* reason)
{
    PlanFileLine l;
    if (!parseLine(line, &l) || l.columns != kEntryColumns || l.tail.size() < 2 || !l.tail.at(0).trimmed().isEmpty()) {
        *reason = QStringLiteral("kein Eintrag eines Plans");
        return false;
    }
    bool ok = false;
    e->grams = l.values.at(2).toDouble(&ok);
    if (!ok || !std::isfinite(e->grams) || e->grams <= 0 || e->grams > kMaxAmount) {
        *reason = QStringLiteral("ungültige Menge \"%1\"").arg(l.values.at(2));
        return false;
    }
    e->time = normalizeTimeText(l.values.at(3));
    if (e->time.isEmpty()) {
        *reason = QStringLiteral("ungültige Uhrzeit \"%1\"").arg(l.values.at(3));
        return false;
    }
    e->foodName = unescapePlanFileText(l.tail.at(1)).trimmed();
    return true;
}

// The food of that German name among the catalogue and the user's own foods (the last match
// counts); empty when there is none.
QString foodByName(const QString& name, qint64 uid)
{
    if (name.isEmpty()) return {};
    const QStringList numbers =
        db_getlist(db(),
                   QStringLiteral("SELECT NDB_NO FROM ABBREV WHERE (Bezeichnung=? OR Bezeichnung=?) AND (uid=0 OR uid=?) "
                                  "ORDER BY NDB_NO"),
                   QStringLiteral("NDB_NO"), {scramble(name), name, uid});
    return numbers.isEmpty() ? QString() : numbers.last().trimmed();
}

// The name itself when no plan (of any user) has it, else the name followed by 1, 2, ...
QString freeFileName(const QString& name)
{
    auto taken = [](const QString& n) {
        return db_getcount(db(), QStringLiteral("SELECT COUNT(*) FROM EP_ALL WHERE Planname=?"), {n}).toInt() > 0;
    };
    if (!taken(name)) return name;
    for (int i = 1;; ++i) {
        const QString candidate = name + QString::number(i);
        if (!taken(candidate)) return candidate;
    }
}

QString unknownFoodMessage(const QString& plan, const QString& food)
{
    return QStringLiteral("Der Plan \"%1\" enthält mind. ein Lebensmittel (%2), das nicht in Ihrer Datenbank ist. "
                          "Bitte importieren Sie erst\ndie entsprechende Lebensmitteldatei. Import abgebrochen.")
        .arg(plan, food);
}

}  // namespace

QString escapePlanFileText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('#') && (i == 0 || i + 1 == text.size() || text.at(i - 1) == QLatin1Char('!') ||
                                           text.at(i + 1) == QLatin1Char('!')))
            out += QStringLiteral("\\#");
        else
            out += c;
    }
    return out;
}

QString unescapePlanFileText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            const QChar n = text.at(i + 1);
            if (n == QLatin1Char('\\') || n == QLatin1Char('r') || n == QLatin1Char('n') || n == QLatin1Char('#')) {
                out += n == QLatin1Char('r') ? QChar(u'\r') : n == QLatin1Char('n') ? QChar(u'\n') : n;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString planFileProposedName(const QString& userName) { return userName.trimmed() + QStringLiteral("_plaene.dat"); }

PlanFileExport planFileOf(const QString& uid)
{
    PlanFileExport r;
    QStringList lines;
    QSqlQuery heads = db_query(db(),
                               QStringLiteral("SELECT eplanindex, Planname, Rubrik, Beschreibung FROM EP_ALL WHERE uid=? "
                                              "ORDER BY eplanindex"),
                               {uid.trimmed().toLongLong()});
    struct Head {
        qint64 id;
        QString name, rubrik, description;
    };
    QList<Head> plans;
    while (heads.next())
        plans.append({heads.value(0).toLongLong(), heads.value(1).toString().trimmed(), heads.value(2).toString().trimmed(),
                      heads.value(3).toString()});
    heads.finish();
    if (plans.isEmpty()) {
        r.error = QStringLiteral("Sie haben noch keine Ernährungspläne erstellt.");
        return r;
    }
    for (const Head& p : plans) {
        lines << QStringLiteral("(Planname,Rubrik,Beschreibung,uid) VALUES (%1,%2,%3,$UID)")
                     .arg(quoted(p.name), quoted(p.rubrik), quoted(p.description));
        QSqlQuery q = db_query(db(),
                               QStringLiteral("SELECT l.NDB_NO, l.menge, l.zeit, a.Bezeichnung FROM EP_LM l "
                                              "LEFT JOIN ABBREV a ON a.NDB_NO = l.NDB_NO "
                                              "WHERE l.eplanindex=? ORDER BY l.\"index\""),
                               {p.id});
        while (q.next()) {
            const QString number = q.value(0).toString().trimmed();
            lines << QStringLiteral("(eplanindex,NDB_NO,menge,zeit,uid) VALUES ($PLANINDEX,\"$NDB_NO\",%1,%2,$UID)")
                             .arg(amountText(q.value(1).toDouble()), quoted(q.value(2).toString().trimmed())) +
                         kSeparator + escapePlanFileText(unscramble(q.value(3).toString()).trimmed()) + kSeparator +
                         escapePlanFileText(number);
        }
        lines << kClosing;
    }
    r.plans = int(plans.size());
    for (const QString& line : lines) r.bytes += toWindows1252(line) + "\r\n";
    r.ok = true;
    return r;
}

bool exportPlanFile(const QString& uid, const QString& fileName, QString* error)
{
    const PlanFileExport file = planFileOf(uid);
    if (!file.ok) {
        if (error) *error = file.error;
        return false;
    }
    QSaveFile out(fileName);
    // A user's plans are customer data: readable by the owner only.
    if (!out.open(QIODevice::WriteOnly) || !out.setPermissions(ownerOnlyPermissions()) ||
        out.write(file.bytes) != file.bytes.size() || !out.commit()) {
        if (error) *error = QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden.").arg(fileName);
        return false;
    }
    return true;
}

PlanFileImportResult importPlanFileBytes(const QByteArray& bytes, const QString& uid)
{
    PlanFileImportResult r;
    const qint64 user = uid.trimmed().toLongLong();
    if (user <= 0) {
        r.error = QStringLiteral("Bitte wählen Sie erst einen Benutzer aus.");
        return r;
    }
    // The file is Windows-1252; a file saved as UTF-8 by an editor reads as well.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (utf8.hasError()) text = fromWindows1252(bytes);
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r'))) l.chop(1);

    qsizetype i = 0;
    while (i < lines.size()) {
        const QString headerLine = lines.at(i);
        if (headerLine.trimmed().isEmpty()) break;
        HeaderValues head;
        if (!readHeader(headerLine, &head)) {
            r.error = QStringLiteral("Zeile %1 der Datei ist kein Anfang eines Ernährungsplans. Import abgebrochen.")
                          .arg(i + 1);
            return r;
        }
        ++i;
        const QString name = freeFileName(head.name);
        QList<SqlStatement> statements;
        if (!head.rubrik.isEmpty() &&
            db_getcount(db(), QStringLiteral("SELECT COUNT(*) FROM ERubriken WHERE Rubrik=?"), {head.rubrik}).toInt() == 0)
            statements.append({QStringLiteral("INSERT INTO ERubriken (Rubrik) VALUES (?)"), {head.rubrik}});
        statements.append({QStringLiteral("INSERT INTO EP_ALL (uid, Planname, Beschreibung, Rubrik, bild, sum_menge) "
                                          "VALUES (?,?,?,?,?,?)"),
                           {user, name, head.description, head.rubrik, QString(), 0.0}});
        for (; i < lines.size() && lines.at(i).trimmed() != kClosing; ++i) {
            if (lines.at(i).trimmed().isEmpty()) continue;
            EntryValues e;
            QString reason;
            if (!readEntry(lines.at(i), &e, &reason)) {
                r.error = QStringLiteral("Der Plan \"%1\" hat in Zeile %2 einen ungültigen Eintrag (%3). Import abgebrochen.")
                              .arg(head.name)
                              .arg(i + 1)
                              .arg(reason);
                return r;
            }
            const QString food = foodByName(e.foodName, user);
            if (food.isEmpty()) {
                r.error = unknownFoodMessage(head.name, e.foodName);
                return r;
            }
            statements.append(
                {QStringLiteral("INSERT INTO EP_LM (eplanindex, uid, NDB_NO, menge, zeit) VALUES ("
                                "(SELECT MAX(eplanindex) FROM EP_ALL WHERE uid=? AND Planname=?),?,?,?,?)"),
                 {user, name, user, food, e.grams, e.time}});
        }
        ++i;  // the closing line
        QString error;
        if (!db_sendAtomic(db(), statements, &error)) {
            r.error = QStringLiteral("Der Plan \"%1\" konnte nicht gespeichert werden: %2").arg(head.name, error);
            return r;
        }
        r.imported << name;
    }
    r.completed = true;
    return r;
}

PlanFileImportResult importPlanFile(const QString& fileName, const QString& uid)
{
    PlanFileImportResult r;
    QFile file(fileName);
    // A plan file is small; anything far larger is not one.
    constexpr qint64 kMaxFileBytes = qint64(64) * 1024 * 1024;
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes) {
        r.error = QStringLiteral("Die Datei \"%1\" konnte nicht gelesen werden.").arg(fileName);
        messages().error(r.error);
        return r;
    }
    r = importPlanFileBytes(file.readAll(), uid);
    if (r.completed)
        messages().plain(QStringLiteral("Ernährungspläne erfolgreich importiert."));
    else
        messages().error(r.error);
    return r;
}
