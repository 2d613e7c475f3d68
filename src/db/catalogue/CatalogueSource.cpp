/*
 * Reads food data out of a ZIP archive through libzip and turns the bytes into records.
 * CatalogueSource opens the archive once in its constructor and discards it in its destructor.
 * readEntry is the one path to an entry's bytes: it checks the size, the length read and the CRC.
 * currentFoods and readFood build entry names below folder() and hand those bytes to
 * parseFoodIndex and parseFoodRecord, which take plain byte arrays and need no archive. Each
 * failure throws BuildError, and its message names the archive and the entry.
 */
#include "db/catalogue/CatalogueSource.h"

#include "db/catalogue/BuildError.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <array>
#include <cmath>
#include <zip.h>

namespace {
// Builds the "archive, entry" phrase that every parser error message puts in place of %1.
QString recordName(const QString& archiveName, const QString& entryName)
{
    return QStringLiteral("\"%1\", Eintrag \"%2\"").arg(archiveName, entryName);
}

// Reads a non-negative, finite number. A missing attribute yields 0 when it is optional and throws
// when it is required. The text is trimmed first, so " 227.0 " gives 227; text that does not
// convert, a non-finite value and a negative value all throw.
double numberAttribute(const QXmlStreamAttributes& attrs, const QString& name, const QString& where, bool required)
{
    const QStringView v = attrs.value(name);
    // An absent attribute gives a null view, which is how missing is told apart from present.
    if (v.isNull()) {
        if (!required) return 0;
        throw BuildError(QStringLiteral("Der Datensatz %1 ist fehlerhaft: das Attribut \"%2\" fehlt.").arg(where, name));
    }
    bool ok = false;
    const double d = v.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d) || d < 0)
        throw BuildError(QStringLiteral("Der Datensatz %1 ist fehlerhaft: \"%2\" ist keine gültige Zahl (Attribut \"%3\").")
                             .arg(where, v.toString(), name));
    return d;
}

// CRC-32 of ZIP entries (polynomial 0xEDB88320); the archive library does not check it for
// every kind of entry, and a damaged record must not be read as a valid one.
quint32 crc32Of(const QByteArray& data)
{
    // The table is built once, on the first call, as a function-local static. Each entry is the
    // result of eight shift-and-xor steps on one byte value.
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // This is the reflected CRC-32 loop: start with all ones, fold each byte in through the table
    // entry picked by the low byte, then invert. Empty data gives 0xFFFFFFFF ^ 0xFFFFFFFF = 0.
    quint32 c = 0xFFFFFFFFu;
    for (const char b : data) c = table[(c ^ quint8(b)) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Record numbers and index numbers share this pattern, so both accept exactly five ASCII digits:
// "01001" passes, while "1001" and "010011" do not.
const QRegularExpression& foodNumberPattern()
{
    static const QRegularExpression re(QStringLiteral("^[0-9]{5}$"));
    return re;
}
}  // namespace

SourceFood parseFoodRecord(const QByteArray& xml, const QString& archiveName, const QString& entryName)
{
    const QString where = recordName(archiveName, entryName);
    SourceFood food;
    QXmlStreamReader r(xml);
    // inFood is true between the food start and end tags. seenFood stays true afterwards, so any
    // start element after the first food, including a second food, throws.
    bool inFood = false, seenFood = false;
    while (!r.atEnd()) {
        const QXmlStreamReader::TokenType t = r.readNext();
        if (t == QXmlStreamReader::StartElement) {
            const QStringView tag = r.name();
            const QXmlStreamAttributes a = r.attributes();
            if (!inFood) {
                if (tag != u"food" || seenFood)
                    throw BuildError(QStringLiteral("Der Datensatz %1 ist fehlerhaft: unerwartetes Element \"%2\".")
                                         .arg(where, tag.toString()));
                inFood = seenFood = true;
                // Only uid and name are read from the food element; other attributes are ignored.
                food.number = a.value(QLatin1String("uid")).toString().trimmed();
                food.name = a.value(QLatin1String("name")).toString().trimmed();
                if (!foodNumberPattern().match(food.number).hasMatch())
                    throw BuildError(
                        QStringLiteral("Der Datensatz %1 ist fehlerhaft: \"%2\" ist keine gültige Lebensmittelnummer.")
                            .arg(where, food.number));
                if (food.name.isEmpty())
                    throw BuildError(QStringLiteral("Der Datensatz %1 ist fehlerhaft: der Name fehlt.").arg(where));
            } else if (tag == u"measure") {
                SourceMeasure m;
                m.amount = numberAttribute(a, QStringLiteral("amount"), where, false);
                // A missing amount arrives here as 0 and becomes 1, so a measure without an amount
                // counts as one of it.
                if (m.amount <= 0) m.amount = 1;
                // simplified() turns runs of blanks into one blank, the form that MeasureLabels
                // compares names in.
                m.name = a.value(QLatin1String("name")).toString().simplified();
                m.grams = numberAttribute(a, QStringLiteral("grams"), where, true);
                if (m.name.isEmpty())
                    throw BuildError(QStringLiteral("Der Datensatz %1 ist fehlerhaft: eine Haushaltsmenge hat keinen Namen.")
                                         .arg(where));
                food.measures << m;
            } else if (tag == u"nutrient") {
                SourceNutrient n;
                n.name = a.value(QLatin1String("name")).toString().trimmed();
                n.amount = numberAttribute(a, QStringLiteral("amount"), where, true);
                if (n.name.isEmpty())
                    throw BuildError(QStringLiteral("Der Datensatz %1 ist fehlerhaft: ein Nährstoff hat keinen Namen.")
                                         .arg(where));
                food.nutrients << n;
            } else {
                throw BuildError(QStringLiteral("Der Datensatz %1 ist fehlerhaft: unerwartetes Element \"%2\".")
                                     .arg(where, tag.toString()));
            }
        } else if (t == QXmlStreamReader::EndElement && r.name() == u"food") {
            // The parse continues after the food ends so that trailing elements or XML errors are
            // still caught.
            inFood = false;
        }
    }
    // The reader stops at its first error and then reports atEnd. The loop therefore ends, and the
    // error is raised here with its line and column.
    if (r.hasError())
        throw BuildError(QStringLiteral("Der Datensatz %1 ist fehlerhaft (Zeile %2, Spalte %3): %4")
                             .arg(where)
                             .arg(r.lineNumber())
                             .arg(r.columnNumber())
                             .arg(r.errorString()));
    // Input that ends without any food element is rejected, even when the reader found no syntax
    // error.
    if (!seenFood) throw BuildError(QStringLiteral("Der Datensatz %1 ist leer.").arg(where));
    return food;
}

// Splits the text on '\n' and trims each line, which also drops a '\r' from CRLF line ends. Blank
// lines are skipped but still counted, so the 1-based line number in an error matches the file.
// For example, "01001|Butter, salted" gives {"01001", "Butter, salted"}.
QList<SourceIndexEntry> parseFoodIndex(const QByteArray& text, const QString& archiveName, const QString& entryName)
{
    QList<SourceIndexEntry> out;
    const QList<QByteArray> lines = text.split('\n');
    for (int n = 0; n < lines.size(); ++n) {
        const QString line = QString::fromUtf8(lines.at(n)).trimmed();
        if (line.isEmpty()) continue;
        const int bar = int(line.indexOf(QLatin1Char('|')));
        const QString number = bar < 0 ? QString() : line.left(bar).trimmed();
        if (bar < 0 || !foodNumberPattern().match(number).hasMatch())
            throw BuildError(QStringLiteral("Die Liste %1 ist in Zeile %2 fehlerhaft: \"%3\".")
                                 .arg(recordName(archiveName, entryName))
                                 .arg(n + 1)
                                 .arg(line.left(80)));
        // The name is everything after the first bar; it may hold more bars or be empty.
        out.append({number, line.mid(bar + 1).trimmed()});
    }
    // A list made only of blank lines throws.
    if (out.isEmpty())
        throw BuildError(QStringLiteral("Die Liste %1 enthält keine Lebensmittel.").arg(recordName(archiveName, entryName)));
    return out;
}

// The existence check comes first so that a missing file gets its own message instead of libzip's.
// ZIP_CHECKCONS asks libzip for extra consistency checks on the archive.
CatalogueSource::CatalogueSource(const QString& archiveFile) : m_file(archiveFile)
{
    if (!QFileInfo(archiveFile).isFile())
        throw BuildError(QStringLiteral("Die Quelldatei der Nährwerttabelle \"%1\" fehlt.").arg(archiveFile));
    int err = 0;
    m_zip = zip_open(QFile::encodeName(archiveFile).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!m_zip) {
        // Turns libzip's integer error code into text; zip_error_fini frees what that needed.
        zip_error_t ze;
        zip_error_init_with_code(&ze, err);
        const QString why = QString::fromUtf8(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        throw BuildError(QStringLiteral("Die Quelldatei der Nährwerttabelle \"%1\" ist beschädigt oder kein ZIP-Archiv: %2")
                             .arg(archiveFile, why));
    }
}

CatalogueSource::~CatalogueSource()
{
    // zip_discard closes the archive without writing anything back.
    if (m_zip) zip_discard(m_zip);
}

// Looks the entry up by its exact name. The entry must report a size, and that size may be at most
// 64 MiB (67108864 bytes), before a buffer of that size is allocated. The whole entry is read in
// one zip_fread; a short read counts as damage. Last, the data's CRC is compared when the archive
// supplies one.
QByteArray CatalogueSource::readEntry(const QString& entryName)
{
    const QByteArray name = entryName.toUtf8();
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(m_zip, name.constData(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        throw BuildError(QStringLiteral("In der Quelldatei \"%1\" fehlt der Eintrag \"%2\".").arg(m_file, entryName));
    if (st.size > 64u * 1024u * 1024u)
        throw BuildError(QStringLiteral("Der Eintrag \"%2\" der Quelldatei \"%1\" ist zu groß.").arg(m_file, entryName));
    zip_file_t* f = zip_fopen(m_zip, name.constData(), 0);
    if (!f)
        throw BuildError(QStringLiteral("Der Eintrag \"%2\" der Quelldatei \"%1\" kann nicht geöffnet werden: %3")
                             .arg(m_file, entryName, QString::fromUtf8(zip_strerror(m_zip))));
    QByteArray data(qsizetype(st.size), Qt::Uninitialized);
    const zip_int64_t got = zip_fread(f, data.data(), st.size);
    QString why;
    // The error text is taken before zip_fclose frees the handle it comes from.
    if (got < 0 || zip_uint64_t(got) != st.size) why = QString::fromUtf8(zip_file_strerror(f));
    zip_fclose(f);
    if (got < 0 || zip_uint64_t(got) != st.size)
        throw BuildError(QStringLiteral("Der Eintrag \"%2\" der Quelldatei \"%1\" ist beschädigt: %3")
                             .arg(m_file, entryName, why));
    // An entry with no CRC in its stat data skips this comparison.
    if ((st.valid & ZIP_STAT_CRC) && crc32Of(data) != st.crc)
        throw BuildError(QStringLiteral("Der Eintrag \"%2\" der Quelldatei \"%1\" ist beschädigt (Prüfsumme falsch).")
                             .arg(m_file, entryName));
    return data;
}

QList<SourceIndexEntry> CatalogueSource::currentFoods()
{
    const QString entry = folder() + QStringLiteral("foods.index");
    return parseFoodIndex(readEntry(entry), m_file, entry);
}

// The number is only pasted into the entry name: readFood("01001") reads "usda_sr24/01001.xml".
// The record's own uid must then equal the number, so a record stored under another food's name
// throws.
SourceFood CatalogueSource::readFood(const QString& number)
{
    const QString entry = folder() + number + QStringLiteral(".xml");
    SourceFood food = parseFoodRecord(readEntry(entry), m_file, entry);
    if (food.number != number)
        throw BuildError(QStringLiteral("Der Datensatz \"%1\", Eintrag \"%2\", trägt die Nummer \"%3\" statt \"%4\".")
                             .arg(m_file, entry, food.number, number));
    return food;
}
