// The German name files of the data folder (food names, household measure labels): no common
// English food word left outside brand names, every German food name unique, and a German
// name that differs from the English one wherever the name is more than a brand or proper
// name. The checks run on a small table of faults first, then on the delivered files.
#include "db/catalogue/TsvFile.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {
QString dataDir() { return QStringLiteral(KALVERA_SOURCE_DIR "/data"); }

// Common English words of food names that are no German words (words that both languages
// use, such as "Butter", "Snack", "Sauce", "Bacon", "light" or "Pie", are not listed).
const QSet<QString>& englishWords()
{
    static const QSet<QString> words = [] {
        const char* list[] = {
            "apple", "apples", "cheese", "chicken", "raw", "cooked", "boiled", "fried", "roasted", "baked", "broiled",
            "braised", "stewed", "steamed", "grilled", "simmered", "with", "without", "and", "or", "of", "the", "from",
            "skin", "meat", "beef", "pork", "lamb", "veal", "fish", "milk", "cream", "bread", "egg", "eggs", "water",
            "sugar", "salt", "juice", "soup", "canned", "frozen", "dried", "fresh", "whole", "flour", "oil", "fat",
            "lean", "only", "prepared", "unprepared", "drained", "solids", "liquids", "sweetened", "unsweetened",
            "enriched", "unenriched", "salted", "unsalted", "regular", "low", "reduced", "plain", "powder", "rice",
            "beans", "peas", "wheat", "ground", "sliced", "chopped", "diced", "made", "added", "potato", "potatoes",
            "tomato", "tomatoes", "onion", "onions", "turkey", "ham", "sausage", "breast", "leg", "wing", "thigh",
            "boneless", "seeds", "yogurt", "cereal", "cookies", "cake", "nuts", "vegetables", "fruit", "heavy", "cup", "cups", "slice", "piece", "pieces", "large", "medium", "small", "each",
            "serving", "package", "container", "tablespoon", "teaspoon", "tbsp", "tsp", "yield", "excluding",
            "refuse", "weight", "net", "ready", "cook", "to", "commercial", "pastry", "dry", "uncooked", "mixed",
            "melted", "packed", "heated", "flavored", "imitation", "fortified", "unfortified", "nonfat", "lowfat",
            "skim", "skinless",
        };
        QSet<QString> s;
        for (const char* w : list) s.insert(QString::fromLatin1(w));
        return s;
    }();
    return words;
}

// A brand or product name of the catalogue is written in capitals ("KRAFT VELVEETA").
bool isBrandWord(const QString& word)
{
    int letters = 0;
    for (const QChar c : word) {
        if (!c.isLetter()) continue;
        if (c.isLower()) return false;
        ++letters;
    }
    return letters >= 2;
}

QStringList wordsOf(const QString& text)
{
    static const QRegularExpression split(QStringLiteral("[^\\p{L}\\p{N}'&.-]+"));
    QStringList out;
    for (const QString& w : text.split(split, Qt::SkipEmptyParts)) out << w;
    return out;
}

// Words the English name writes with a capital inside the name, or every word of a name
// written in capitals throughout: product and proper names ("crackers, Wheat Thins",
// "Fish, salmon, Atlantic", "Wheat Thins") that a German name may keep.
QSet<QString> properNamesOf(const QString& english)
{
    QSet<QString> out;
    const QStringList words = wordsOf(english);
    const auto capital = [&](int i) { return words.at(i).at(0).isUpper() || !words.at(i).at(0).isLetter(); };
    bool allCapitalised = true;
    for (int i = 0; i < words.size(); ++i) {
        if (capital(i) && i > 0) out.insert(words.at(i));
        // A small word inside a name in capitals ("Red and White", "A to Z's").
        if (!capital(i) && i > 0 && i + 1 < words.size() && capital(i - 1) && capital(i + 1)) out.insert(words.at(i));
        allCapitalised = allCapitalised && capital(i);
    }
    if (allCapitalised && words.size() > 1) out.insert(words.value(0));
    return out;
}

// English terms that German uses as they are.
const QStringList& loanPhrases()
{
    static const QStringList phrases = {
        QStringLiteral("Baked Beans"), QStringLiteral("Boston Cream Pie"), QStringLiteral("Corned Beef"),
        QStringLiteral("Cream Soda"),  QStringLiteral("Jelly Beans"),      QStringLiteral("Mixed Pickles"),
        QStringLiteral("Pulled Pork"), QStringLiteral("Tonic Water")};
    return phrases;
}

// The English words of a German text outside brand and product names and loan phrases. With
// glossesAllowed, text in round brackets is skipped: food names quote the English original
// there ("Rührkuchen (Pound Cake)"); measure labels translate their brackets too.
QStringList englishWordsIn(const QString& german, const QString& english, bool glossesAllowed = false)
{
    static const QRegularExpression gloss(QStringLiteral("\\([^()]*\\)"));
    QString text = german;
    if (glossesAllowed) text.remove(gloss);
    for (const QString& phrase : loanPhrases()) text.remove(phrase);
    const QSet<QString> proper = properNamesOf(english);
    QStringList found;
    for (QString w : wordsOf(text)) {
        if (isBrandWord(w) || proper.contains(w)) continue;
        while (w.endsWith(QLatin1Char('.'))) w.chop(1);
        if (englishWords().contains(w.toLower())) found << w;
    }
    return found;
}

// A name that is only brand or proper names: capitals, numbers and capitalised words that are
// no common English words. Such a name may stay as it is.
bool onlyBrandOrProperName(const QString& name)
{
    const QSet<QString> proper = properNamesOf(name);
    for (const QString& w : wordsOf(name)) {
        if (isBrandWord(w) || !w.at(0).isLetter() || proper.contains(w)) continue;
        if (w.at(0).isLower() || englishWords().contains(w.toLower())) return false;
    }
    return true;
}

struct NameFault {
    QString what;  // "englisch", "doppelt", "unübersetzt"
    QString detail;
};

// All faults of a table of food names (number, English, German).
QList<NameFault> foodNameFaults(const QList<QStringList>& rows)
{
    QList<NameFault> faults;
    QHash<QString, QString> owner;
    for (const QStringList& r : rows) {
        const QString& number = r.at(0);
        const QString& english = r.at(1);
        const QString& german = r.at(2);
        const QStringList words = englishWordsIn(german, english, true);
        if (!words.isEmpty()) faults.append({QStringLiteral("englisch"), number + QStringLiteral(": ") + words.join(u' ')});
        const QString key = german.toCaseFolded();
        if (owner.contains(key))
            faults.append({QStringLiteral("doppelt"), owner.value(key) + QStringLiteral(", ") + number + QStringLiteral(": ") + german});
        owner.insert(key, number);
        if (german.compare(english, Qt::CaseInsensitive) == 0 && !onlyBrandOrProperName(english))
            faults.append({QStringLiteral("unübersetzt"), number + QStringLiteral(": ") + german});
    }
    return faults;
}

// All faults of a table of measure names (English, German, German plural).
QList<NameFault> measureNameFaults(const QList<QStringList>& rows)
{
    QList<NameFault> faults;
    for (const QStringList& r : rows)
        for (const QString& german : {r.at(1), r.at(2)}) {
            const QStringList words = englishWordsIn(german, r.at(0));
            if (!words.isEmpty()) faults.append({QStringLiteral("englisch"), r.at(0) + QStringLiteral(": ") + words.join(u' ')});
        }
    return faults;
}

QStringList describe(const QList<NameFault>& faults)
{
    QStringList out;
    for (const NameFault& f : faults) out << f.what + QStringLiteral(" ") + f.detail;
    return out;
}

QStringList kinds(const QList<NameFault>& faults)
{
    QStringList out;
    for (const NameFault& f : faults) out << f.what;
    return out;
}

// The rows of a data file with the named columns, or a skip when it is not delivered yet.
bool readColumns(const QString& file, const QStringList& columns, QList<QStringList>* rows)
{
    if (!QFileInfo::exists(file)) return false;
    const TsvFile t = readTsvFile(file);
    QList<int> index;
    for (const QString& c : columns) index << t.requireColumn(c);
    for (const QStringList& r : t.rows) {
        QStringList row;
        for (int i : index) row << r.at(i).trimmed();
        rows->append(row);
    }
    return true;
}
}  // namespace

class TestNameData : public QObject {
    Q_OBJECT

private slots:
    void foodChecks_data()
    {
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("german");
        QTest::addColumn<QStringList>("faults");
        QTest::newRow("good") << "Apples, raw, with skin" << "Apfel, roh, mit Schale" << QStringList{};
        QTest::newRow("brand kept, words translated")
            << "KRAFT VELVEETA Pasteurized Process Cheese Spread, reduced fat"
            << "KRAFT VELVEETA Schmelzkäsezubereitung, fettreduziert" << QStringList{};
        QTest::newRow("English word left") << "Cheese, cheddar, sharp" << "Cheese, Cheddar, würzig" << QStringList{"englisch"};
        QTest::newRow("product name kept") << "Crackers, Wheat Thins" << "Cracker, Wheat Thins" << QStringList{};
        QTest::newRow("product name alone") << "Wheat Thins" << "Wheat Thins" << QStringList{};
        QTest::newRow("English original in brackets") << "Cake, pound, commercially prepared"
                                                      << "Kuchen, Rührkuchen (Pound Cake), industriell hergestellt"
                                                      << QStringList{};
        QTest::newRow("small word of a product name")
            << "CAMPBELL'S Red and White, Tomato Soup" << "CAMPBELL'S Red and White, Tomatensuppe" << QStringList{};
        QTest::newRow("and outside a name") << "Peas and carrots, frozen" << "Erbsen and Möhren, tiefgekühlt"
                                            << QStringList{"englisch"};
        QTest::newRow("loan phrase") << "Beef, cured, corned beef, canned" << "Rind, gepökelt, Corned Beef, Konserve"
                                     << QStringList{};
        QTest::newRow("English word in lower case") << "Apples, raw" << "Äpfel, raw" << QStringList{"englisch"};
        QTest::newRow("untranslated") << "Hummus, commercial" << "Hummus, commercial"
                                      << QStringList{"englisch", "unübersetzt"};
        QTest::newRow("untranslated without listed word") << "Tamales, homemade" << "Tamales, homemade"
                                                          << QStringList{"unübersetzt"};
        QTest::newRow("brand only may stay") << "CAMPBELL'S V8" << "CAMPBELL'S V8" << QStringList{};
        QTest::newRow("proper name may stay") << "Nutella" << "Nutella" << QStringList{};
        QTest::newRow("German word that is English too") << "Butter, salted" << "Butter, gesalzen" << QStringList{};
    }
    void foodChecks()
    {
        QFETCH(QString, english);
        QFETCH(QString, german);
        QFETCH(QStringList, faults);
        QCOMPARE(kinds(foodNameFaults({{QStringLiteral("01001"), english, german}})), faults);
    }

    void duplicateGermanNames()
    {
        const QList<NameFault> f = foodNameFaults({{"01001", "Butter, salted", "Butter, gesalzen"},
                                                   {"01002", "Butter, whipped, with salt", "butter, Gesalzen"},
                                                   {"01003", "Butter oil, anhydrous", "Butterschmalz"}});
        QCOMPARE(describe(f), QStringList{"doppelt 01001, 01002: butter, Gesalzen"});
    }

    void measureChecks()
    {
        const QList<NameFault> f = measureNameFaults({{"cup, chopped", "Tasse, gehackt", "Tassen, gehackt"},
                                                      {"package (net weight, 5 oz)", "Packung (Nettogewicht 5 oz)", ""},
                                                      {"package (yield from 1 lb ready-to-cook turkey)", "Packung (yield from 1 lb)", ""},
                                                      {"cup, chopped", "Tasse chopped", ""},
                                                      {"toaster pastry", "toaster pastry", ""},
                                                      {"each", "Stück", "each"}});
        QCOMPARE(describe(f), (QStringList{"englisch package (yield from 1 lb ready-to-cook turkey): yield from",
                                           "englisch cup, chopped: chopped", "englisch toaster pastry: pastry",
                                           "englisch each: each"}));
    }

    // The delivered files. Until the translators deliver them the checks are skipped.
    void deliveredFoodNames()
    {
        QList<QStringList> rows;
        if (!readColumns(dataDir() + QStringLiteral("/food_names_de.tsv"),
                         {QStringLiteral("NDB_No"), QStringLiteral("#english"), QStringLiteral("german")}, &rows))
            QSKIP("data/food_names_de.tsv ist noch nicht geliefert");
        QVERIFY(rows.size() >= 7906);
        const QStringList faults = describe(foodNameFaults(rows));
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 Fehler, z. B.:\n").arg(faults.size()) +
                                              faults.mid(0, 40).join(u'\n')));
    }

    void deliveredMeasureNames()
    {
        QList<QStringList> rows;
        if (!readColumns(dataDir() + QStringLiteral("/measure_names.tsv"),
                         {QStringLiteral("english"), QStringLiteral("german"), QStringLiteral("german_plural")}, &rows))
            QSKIP("data/measure_names.tsv ist noch nicht geliefert");
        QVERIFY(rows.size() >= 1800);
        const QStringList faults = describe(measureNameFaults(rows));
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 Fehler, z. B.:\n").arg(faults.size()) +
                                              faults.mid(0, 40).join(u'\n')));
    }
};

QTEST_APPLESS_MAIN(TestNameData)
#include "tst_namedata.moc"
