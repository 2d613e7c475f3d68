#pragma once
// The nutrient catalogue source: a ZIP archive (a Java archive) holding one XML record per
// food under usda_sr24/<number>.xml and the list of current foods usda_sr24/foods.index
// ("number|name" a line). A record looks like
//   <food uid="01001" name="Butter, salted" ...>
//     <measure amount="1.0" name="cup" grams="227.0"/> ...
//     <nutrient amount="717.0" name="Energy"/> ...
//   </food>
// with amounts per 100 g of the food.
#include <QByteArray>
#include <QList>
#include <QString>

struct SourceMeasure {
    double amount = 1;  // how many of the measure
    QString name;       // "cup", "tbsp", "slice (1 oz)", ...
    double grams = 0;   // weight of that many measures
};

struct SourceNutrient {
    QString name;       // short name of the source ("Energy", "B1 (Thiamine)", ...)
    double amount = 0;  // per 100 g, in the nutrient's unit
};

struct SourceFood {
    QString number;  // five-digit food number
    QString name;
    QList<SourceMeasure> measures;
    QList<SourceNutrient> nutrients;
};

struct SourceIndexEntry {
    QString number;
    QString name;
};

// Parses one food record; raises BuildError naming the archive and the entry when the XML is
// damaged, the root is not a food, or an amount or weight is not a number.
SourceFood parseFoodRecord(const QByteArray& xml, const QString& archiveName, const QString& entryName);
// Parses the list of current foods; raises BuildError on a line without "number|name" or with
// a number that is not five digits.
QList<SourceIndexEntry> parseFoodIndex(const QByteArray& text, const QString& archiveName, const QString& entryName);

// Read access to the archive. Every failure raises BuildError naming the file.
class CatalogueSource {
public:
    explicit CatalogueSource(const QString& archiveFile);
    ~CatalogueSource();
    CatalogueSource(const CatalogueSource&) = delete;
    CatalogueSource& operator=(const CatalogueSource&) = delete;

    QString fileName() const { return m_file; }
    // The current foods, in the order of foods.index.
    QList<SourceIndexEntry> currentFoods();
    // The record of one food.
    SourceFood readFood(const QString& number);
    // The raw bytes of an entry; raises BuildError when the entry is missing or unreadable.
    QByteArray readEntry(const QString& entryName);

    static QString folder() { return QStringLiteral("usda_sr24/"); }

private:
    QString m_file;
    struct zip* m_zip = nullptr;
};
