#include "db/SqlDialect.h"

#include "db/DataRoutines.h"
#include "db/Schema.h"
#include "db/Scramble.h"

#include <QHash>
#include <algorithm>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>

DbEngine dbEngine(const QSqlDatabase& db)
{
    return db.driverName() == QLatin1String("QPSQL") ? DbEngine::PostgreSQL : DbEngine::SQLite;
}

bool isPostgres(const QSqlDatabase& db) { return dbEngine(db) == DbEngine::PostgreSQL; }

namespace {

constexpr auto kCI = QRegularExpression::CaseInsensitiveOption;
constexpr auto kAll = QRegularExpression::DotMatchesEverythingOption;

QString ddlError(const QString& why, const QString& sql)
{
    return QStringLiteral("Die Tabellendefinition lässt sich nicht für PostgreSQL übertragen: %1").arg(why) +
           QLatin1Char('\n') + sql;
}

// Splits at commas that are outside parentheses and quotes.
QStringList splitTopLevel(const QString& body)
{
    QStringList parts;
    QString cur;
    int depth = 0;
    QChar quote;
    for (const QChar c : body) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('`')) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (c == QLatin1Char(',') && depth == 0) {
            parts << cur.trimmed();
            cur.clear();
            continue;
        }
        cur += c;
    }
    if (!cur.trimmed().isEmpty()) parts << cur.trimmed();
    return parts;
}

struct Name {
    QString written;  // as written, without quotes
    QString text;     // as written in the DDL (with its quotes)
    QString stored;   // as the engine keeps it: quoted exactly, unquoted in lower case
    int length = 0;   // characters taken from the definition
};

// The identifier at the start of the text.
Name leadingName(const QString& text)
{
    static const QRegularExpression re(QStringLiteral(R"re(^\s*("([^"]+)"|`([^`]+)`|\[([^\]]+)\]|([A-Za-z_][A-Za-z0-9_$]*)))re"));
    const auto m = re.match(text);
    if (!m.hasMatch()) return {};
    Name n;
    n.length = int(m.capturedEnd(0));
    if (!m.captured(5).isEmpty()) {
        n.text = n.written = m.captured(5);
        n.stored = n.text.toLower();
    } else {
        n.written = n.stored = m.captured(2) + m.captured(3) + m.captured(4);
        n.text = QLatin1Char('"') + n.stored + QLatin1Char('"');
    }
    return n;
}

struct PgType {
    QString text;
    bool integer = false;
};

PgType mapType(const QString& words, const QString& size, DdlMode mode, bool* ok)
{
    *ok = true;
    const QString w = words.simplified().toUpper();
    const QString collated = QStringLiteral(" COLLATE \"C\"");
    if (w == u"INTEGER" || w == u"INT") return {QStringLiteral("INTEGER"), true};
    if (w == u"BIGINT") return {QStringLiteral("BIGINT"), true};
    if (w == u"REAL" || w == u"DOUBLE" || w == u"DOUBLE PRECISION" || w == u"FLOAT")
        return {QStringLiteral("DOUBLE PRECISION")};
    if (w == u"TEXT" && size.isEmpty()) return {QStringLiteral("TEXT") + collated};
    if ((w == u"CHAR" || w == u"VARCHAR" || w == u"CHARACTER") && !size.isEmpty())
        return {QStringLiteral("VARCHAR") + size + collated};
    if (mode == DdlMode::Strict) {
        *ok = false;
        return {};
    }
    // SQLite's affinity rules, for tables that only older databases hold.
    if (w.contains(QLatin1String("INT"))) return {QStringLiteral("BIGINT"), true};
    if (w.contains(QLatin1String("CHAR")) || w.contains(QLatin1String("CLOB")) || w.contains(QLatin1String("TEXT")))
        return {QStringLiteral("TEXT") + collated};
    if (w.contains(QLatin1String("BLOB"))) return {QStringLiteral("BYTEA")};
    if (w.contains(QLatin1String("REAL")) || w.contains(QLatin1String("FLOA")) || w.contains(QLatin1String("DOUB")) ||
        w.contains(QLatin1String("NUMERIC")) || w.contains(QLatin1String("DECIMAL")))
        return {QStringLiteral("DOUBLE PRECISION")};
    return {QStringLiteral("TEXT") + collated};  // no type, dates, booleans: kept as text
}

const QStringList& constraintWords()
{
    static const QStringList w{QStringLiteral("CONSTRAINT"), QStringLiteral("PRIMARY"), QStringLiteral("NOT"),
                               QStringLiteral("NULL"),       QStringLiteral("UNIQUE"),  QStringLiteral("CHECK"),
                               QStringLiteral("DEFAULT"),    QStringLiteral("COLLATE"), QStringLiteral("REFERENCES"),
                               QStringLiteral("GENERATED"),  QStringLiteral("AS")};
    return w;
}

struct ColumnDef {
    Name name;
    PgType type;
    QString constraints;  // translated
    bool integerKey = false;
};

ColumnDef translateColumn(const QString& def, DdlMode mode, const QString& sql)
{
    ColumnDef c;
    c.name = leadingName(def);
    if (c.name.length == 0) throw DbError(ddlError(QStringLiteral("Spaltenname fehlt"), sql), def);
    QString rest = def.mid(c.name.length);
    // Type: the words up to the first constraint word, then an optional size.
    static const QRegularExpression word(QStringLiteral(R"re(^\s*([A-Za-z]+))re"));
    static const QRegularExpression size(QStringLiteral(R"re(^\s*(\(\s*\d+\s*(,\s*\d+\s*)?\)))re"));
    QStringList words;
    for (;;) {
        const auto m = word.match(rest);
        if (!m.hasMatch() || constraintWords().contains(m.captured(1).toUpper())) break;
        words << m.captured(1);
        rest = rest.mid(m.capturedEnd(0));
    }
    QString sz;
    if (const auto m = size.match(rest); m.hasMatch()) {
        sz = m.captured(1).remove(QLatin1Char(' '));
        rest = rest.mid(m.capturedEnd(0));
    }
    bool ok = false;
    c.type = mapType(words.join(QLatin1Char(' ')), sz, mode, &ok);
    if (!ok)
        throw DbError(ddlError(QStringLiteral("unbekannter Spaltentyp \"%1%2\" der Spalte %3 (bekannt: INTEGER, "
                                              "REAL, DOUBLE, TEXT, CHAR(n), VARCHAR(n))")
                                   .arg(words.join(QLatin1Char(' ')), sz, c.name.text),
                               sql),
                      def);
    rest = rest.trimmed();
    static const QRegularExpression collate(QStringLiteral(R"re(\bCOLLATE\s+\w+)re"), kCI);
    if (collate.match(rest).hasMatch()) {
        if (mode == DdlMode::Strict)
            throw DbError(ddlError(QStringLiteral("COLLATE in Spalte %1").arg(c.name.text), sql), def);
        rest.remove(collate);
    }
    static const QRegularExpression autoinc(QStringLiteral(R"re(\bAUTOINCREMENT\b)re"), kCI);
    rest.remove(autoinc);
    static const QRegularExpression primary(QStringLiteral(R"re(\bPRIMARY\s+KEY(\s+(ASC|DESC))?\b)re"), kCI);
    if (c.type.integer && primary.match(rest).hasMatch()) {
        // SQLite's INTEGER PRIMARY KEY takes the next number when none is given.
        rest.remove(primary);
        c.integerKey = true;
        rest = QStringLiteral("GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY ") + rest;
    }
    c.constraints = rest.simplified();
    return c;
}

QStringList translateCreateTable(const QRegularExpressionMatch& m, DdlMode mode, const QString& sql)
{
    const Name table = leadingName(m.captured(2));
    const QStringList parts = splitTopLevel(m.captured(3));
    QStringList defs;
    QString keyColumn;
    bool hasRowid = false;
    static const QRegularExpression tableConstraint(QStringLiteral(R"re(^(CONSTRAINT|PRIMARY\s+KEY|UNIQUE|CHECK|FOREIGN\s+KEY)\b)re"),
                                                    kCI);
    for (const QString& part : parts) {
        if (tableConstraint.match(part).hasMatch()) {
            defs << part;
            continue;
        }
        const ColumnDef c = translateColumn(part, mode, sql);
        if (c.integerKey) keyColumn = c.name.stored;
        if (c.name.stored.compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0) hasRowid = true;
        QString d = c.name.text + QLatin1Char(' ') + c.type.text;
        if (!c.constraints.isEmpty()) d += QLatin1Char(' ') + c.constraints;
        defs << d;
    }
    // SQLite numbers the rows of every table; "ORDER BY rowid" keeps the order of insertion.
    if (keyColumn.isEmpty() && !hasRowid) defs << QStringLiteral("rowid BIGINT GENERATED BY DEFAULT AS IDENTITY");
    QStringList out;
    out << QStringLiteral("CREATE TABLE %1%2 (%3)").arg(m.captured(1).isEmpty() ? QString() : QStringLiteral("IF NOT EXISTS "),
                                                       table.text, defs.join(QStringLiteral(", ")));
    if (!keyColumn.isEmpty())
        out << QStringLiteral("CREATE TRIGGER kv_key_%1 AFTER INSERT ON %2 REFERENCING NEW TABLE AS new_rows "
                              "FOR EACH STATEMENT EXECUTE FUNCTION kv_follow_key('%3')")
                   .arg(table.stored.toLower(), table.text, keyColumn);
    return out;
}

// A text as an SQL literal (single quotes doubled).
QString literal(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// The characters QString::trimmed() removes.
QString trimmedCharacters()
{
    QString s;
    for (char32_t c = 0; c < 0x3001; ++c)
        if (QChar::isSpace(c)) s += QChar(char16_t(c));
    return s;
}
}  // namespace

QStringList translateDdl(const QString& sqliteDdl, DbEngine engine, DdlMode mode)
{
    if (engine == DbEngine::SQLite) return {sqliteDdl};
    static const QRegularExpression create(
        QStringLiteral(R"re(^\s*CREATE\s+TABLE\s+(IF\s+NOT\s+EXISTS\s+)?("[^"]+"|[A-Za-z_][A-Za-z0-9_]*)\s*\((.*)\)\s*;?\s*$)re"),
        kCI | kAll);
    static const QRegularExpression addColumn(
        QStringLiteral(R"re(^\s*ALTER\s+TABLE\s+("[^"]+"|[A-Za-z_][A-Za-z0-9_]*)\s+ADD\s+(COLUMN\s+)?(.*?)\s*;?\s*$)re"),
        kCI | kAll);
    if (const auto m = create.match(sqliteDdl); m.hasMatch()) return translateCreateTable(m, mode, sqliteDdl);
    if (const auto m = addColumn.match(sqliteDdl); m.hasMatch()) {
        const ColumnDef c = translateColumn(m.captured(3), mode, sqliteDdl);
        if (c.integerKey) throw DbError(ddlError(QStringLiteral("neuer Schlüssel"), sqliteDdl), sqliteDdl);
        QString d = c.name.text + QLatin1Char(' ') + c.type.text;
        if (!c.constraints.isEmpty()) d += QLatin1Char(' ') + c.constraints;
        return {QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(m.captured(1), d)};
    }
    return {sqliteDdl};
}

QStringList sqlFunctionStatements(const QSqlDatabase& db)
{
    if (!isPostgres(db)) return {};
    // Case folding independent of the database's locale: ICU's root rules when the server
    // has them, else the C.UTF-8 rules of the C library.
    QString folding = QStringLiteral("default");
    {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT collname FROM pg_collation WHERE collname IN ('und-x-icu', 'C.utf8', 'C.UTF-8') "
                                  "ORDER BY collname = 'und-x-icu' DESC")) &&
            q.next())
            folding = q.value(0).toString();
    }
    const QString ws = literal(trimmedCharacters());
    // translate() looks each character up by walking its alphabet from the front: with the
    // pairs ordered by how often food names use the plain character, a name is decoded about
    // three times faster than in alphabet order.
    static const QString frequency = QStringLiteral(
        " earniotsdlcuhmgpbfkwz,vySKBMGRHFWAEPLTCDONIZUVJ-()/.0123456789\"xqjQXY;:!?+\u20AC");
    QList<int> order;
    for (int k = 0; k < plainAlphabet().size(); ++k) order << k;
    auto rank = [&](int k) {
        const qsizetype r = frequency.indexOf(plainAlphabet().at(k));
        return r < 0 ? frequency.size() + k : r;
    };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return rank(a) < rank(b); });
    QString from, to;
    for (int k : order) {
        from += scrambledAlphabet().at(k);
        to += plainAlphabet().at(k);
    }
    const QString body = QStringLiteral(
        "SELECT CASE WHEN left(btrim(t, %1), 6) = %2 "
        "THEN translate(btrim(substr(btrim(t, %1), 7), %1), %3, %4) ELSE btrim(t, %1) END")
                             .arg(ws, literal(scrambleMarker()), literal(from), literal(to));
    return {
        // The readable form of a stored text (scrambled names begin with the marker). Not
        // declared STRICT, so that the planner inlines it into the statement (NULL gives
        // NULL all the same).
        QStringLiteral("CREATE OR REPLACE FUNCTION unscramble(t text) RETURNS text LANGUAGE sql IMMUTABLE "
                       "PARALLEL SAFE AS $kv$ %1 $kv$")
            .arg(body),
        // The readable form, case-folded, for searches and name order.
        QStringLiteral("CREATE OR REPLACE FUNCTION kv_fold(t text) RETURNS text LANGUAGE sql IMMUTABLE "
                       "PARALLEL SAFE AS $kv$ SELECT lower(unscramble(t) COLLATE \"%1\") $kv$")
            .arg(folding),
        // SQLite's instr: position of the first occurrence, 0 when none.
        QStringLiteral("CREATE OR REPLACE FUNCTION instr(s text, sub text) RETURNS integer LANGUAGE sql IMMUTABLE "
                       "STRICT PARALLEL SAFE AS $kv$ SELECT strpos(s, sub) $kv$"),
        // After rows with explicit keys, the key generator continues above the largest one.
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION kv_follow_key() RETURNS trigger LANGUAGE plpgsql AS $kv$\n"
            "DECLARE\n"
            "  seq text := pg_get_serial_sequence(format('%I.%I', TG_TABLE_SCHEMA, TG_TABLE_NAME), TG_ARGV[0]);\n"
            "  top bigint; cur bigint; called boolean;\n"
            "BEGIN\n"
            "  EXECUTE format('SELECT max(%I) FROM new_rows', TG_ARGV[0]) INTO top;\n"
            "  IF top IS NULL OR seq IS NULL THEN RETURN NULL; END IF;\n"
            "  EXECUTE format('SELECT last_value, is_called FROM %s', seq) INTO cur, called;\n"
            "  IF top > cur OR (top = cur AND NOT called) THEN PERFORM setval(seq, top, true); END IF;\n"
            "  RETURN NULL;\n"
            "END $kv$"),
    };
}

DbFailure classifyFailure(const QSqlError& error, DbEngine engine)
{
    if (error.type() == QSqlError::NoError) return DbFailure::None;
    const QString code = error.nativeErrorCode();
    if (engine == DbEngine::PostgreSQL) {
        if (code == u"23505") return DbFailure::Duplicate;
        // A lock held longer than lock_timeout is not worth waiting for again.
        if (code == u"40001" || code == u"40P01") return DbFailure::Conflict;
        return DbFailure::Other;
    }
    bool ok = false;
    const int n = code.toInt(&ok);
    if (!ok) return DbFailure::Other;
    // Extended result codes: SQLITE_CONSTRAINT_UNIQUE 2067, _PRIMARYKEY 1555.
    if (n == 2067 || n == 1555) return DbFailure::Duplicate;
    if ((n & 0xff) == 19 && error.databaseText().contains(QLatin1String("UNIQUE"))) return DbFailure::Duplicate;
    if ((n & 0xff) == 5 || (n & 0xff) == 6) return DbFailure::Conflict;  // BUSY, LOCKED
    return DbFailure::Other;
}

QList<DbColumnInfo> db_tableColumns(const QSqlDatabase& db, const QString& table)
{
    QList<DbColumnInfo> out;
    QSqlQuery q(db);
    if (isPostgres(db)) {
        q.prepare(QStringLiteral("SELECT column_name, upper(data_type), column_default, data_type, "
                                 "is_nullable = 'NO' AND column_default IS NULL AND is_identity = 'NO' FROM "
                                 "information_schema.columns WHERE table_schema = current_schema() AND table_name = ? "
                                 "AND column_name <> 'rowid' ORDER BY ordinal_position"));
        q.addBindValue(table.toLower());
        if (!q.exec()) throw DbError(q.lastError().text(), q.lastQuery());
        while (q.next()) {
            const QString def = q.value(2).toString();
            // Typed, so that "COALESCE(?, default)" does not make the value an integer.
            out.append({q.value(0).toString(), q.value(1).toString(),
                        def.isEmpty() ? QString() : QStringLiteral("CAST(%1 AS %2)").arg(def, q.value(3).toString()),
                        q.value(4).toBool()});
        }
        return out;
    }
    QString quoted = table;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    if (!q.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(quoted))) throw DbError(q.lastError().text(), q.lastQuery());
    while (q.next()) {
        const QString type = q.value(2).toString().toUpper();
        const bool rowidKey = q.value(5).toInt() > 0 && type == u"INTEGER";
        out.append({q.value(1).toString(), type, q.value(4).toString(),
                    q.value(3).toInt() == 1 && q.value(4).isNull() && !rowidKey});
    }
    return out;
}

bool db_hasTable(const QSqlDatabase& db, const QString& table)
{
    const QString sql = isPostgres(db)
                            ? QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE "
                                             "table_schema = current_schema() AND table_name = lower(?)")
                            : QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND "
                                             "name = ? COLLATE NOCASE");
    return db_getcount(db, sql, {table}).toInt() > 0;
}

namespace {
// Column names of the schema's tables in their written spelling, by lower-case table name
// and lower-case column name.
const QHash<QString, QHash<QString, QString>>& schemaColumnSpelling()
{
    static const QHash<QString, QHash<QString, QString>> map = [] {
        QHash<QString, QHash<QString, QString>> m;
        static const QRegularExpression create(QStringLiteral(R"re(^\s*CREATE\s+TABLE\s+(\S+)\s*\((.*)\)\s*$)re"),
                                               kCI | kAll);
        for (const QString& s : schemaStatements()) {
            const auto match = create.match(s);
            if (!match.hasMatch()) continue;
            QHash<QString, QString>& columns = m[match.captured(1).toLower()];
            for (const QString& part : splitTopLevel(match.captured(2))) {
                const Name n = leadingName(part);
                if (n.length > 0) columns.insert(n.written.toLower(), n.written);
            }
        }
        return m;
    }();
    return map;
}
}  // namespace

int restoreColumnNames(QStringList& names, const QString& sql)
{
    static const QRegularExpression ident(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
    static const QRegularExpression alias(QStringLiteral("\\bAS\\s+([A-Za-z_][A-Za-z0-9_]*)"), kCI);
    QHash<QString, QString> spelled;
    // An alias names the result column; other mentions only when there is none.
    for (auto it = alias.globalMatch(sql); it.hasNext();) {
        const QString w = it.next().captured(1);
        if (!spelled.contains(w.toLower())) spelled.insert(w.toLower(), w);
    }
    QList<const QHash<QString, QString>*> tables;  // schema tables the statement names
    for (auto it = ident.globalMatch(sql); it.hasNext();) {
        const QString w = it.next().captured(0);
        const QString key = w.toLower();
        if (!spelled.contains(key)) spelled.insert(key, w);
        if (const auto t = schemaColumnSpelling().constFind(key); t != schemaColumnSpelling().constEnd())
            tables << &t.value();
    }
    int hidden = -1;
    for (int i = 0; i < names.size(); ++i) {
        QString& n = names[i];
        if (n != n.toLower()) continue;  // a quoted name keeps its case
        if (n == u"rowid" && !spelled.contains(n)) {
            hidden = i;
            continue;
        }
        if (const auto it = spelled.constFind(n); it != spelled.constEnd()) {
            n = it.value();
            continue;
        }
        // "SELECT *": the spelling of the schema's table
        for (const QHash<QString, QString>* t : std::as_const(tables)) {
            if (const auto c = t->constFind(n); c != t->constEnd()) {
                n = c.value();
                break;
            }
        }
    }
    return hidden;
}
