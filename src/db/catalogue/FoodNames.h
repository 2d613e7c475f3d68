#pragma once
// German names of the catalogue foods, kept in data/food_names_de.tsv: one row per food with
// the columns NDB_No and german (a column "#english" holds the English name as a note for the
// translators and is not read). The database builder writes them into ABBREV.Bezeichnung and
// FOOD_DES.Desc_GER; the start-up migration gives them to databases built before.
#include <QByteArray>
#include <QHash>
#include <QString>

struct TsvFile;

class FoodNames {
public:
    FoodNames() = default;
    // Raises BuildError on a row without number or name, or a number given twice.
    explicit FoodNames(const TsvFile& table);

    bool isEmpty() const { return m_names.isEmpty(); }
    int size() const { return int(m_names.size()); }
    // The German name of a food; empty when the table has none.
    QString nameOf(const QString& number) const { return m_names.value(number); }
    const QHash<QString, QString>& all() const { return m_names; }

private:
    QHash<QString, QString> m_names;  // NDB_No -> German name
};

// The two name files as they are shipped: in the data folder for the database builder, and
// compiled into the program (resources ":/catalogue/...") for the start-up migration.
struct CatalogueNameData {
    QByteArray foodNames;     // food_names_de.tsv; empty when not delivered
    QByteArray measureNames;  // measure_names.tsv; empty when not delivered
    bool isEmpty() const { return foodNames.isEmpty() && measureNames.isEmpty(); }
    // Marks a database whose names came from exactly these files (dbinfo row kNamesVersionRow).
    QString version() const;
};
inline constexpr int kNamesVersionRow = 10;
CatalogueNameData embeddedCatalogueNames();
// Raises BuildError when a file exists but cannot be read.
CatalogueNameData catalogueNameFiles(const QString& dataDir);
