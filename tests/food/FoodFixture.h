#pragma once
// Helpers shared by the food tests: a database with the mini catalogue, one user and the
// nutrient lists loaded, plus small writers for own foods, day and plan entries.
#include "TestSupport.h"

#include "db/DataRoutines.h"
#include "food/Nutrients.h"
#include "food/OwnFoods.h"

#include <QMap>

struct FoodFixture {
    TestDatabase database;
    RecordingMessages msgs;
    int uid = 0;

    FoodFixture()
    {
        database.addMiniCatalogue();
        database.exec(QStringLiteral("INSERT INTO FD_GROUP (FdGrp_Cd, FdGrp_Desc, FdGrp_Desc_GER, autoid, uid) "
                                     "VALUES ('6010','Own','Eigene Gerichte',3,0)"));
        uid = database.addUser(QStringLiteral("Anna"));
        loadNutrientVocabulary(database.db());
    }

    // Editor rows of all active nutrients with the given values (others "0").
    static NutrientEditorRows rows(const QMap<QString, QString>& values)
    {
        NutrientEditorRows r = fillNutrientEditor(nutrients().ActiveNutrients, {});
        for (NutrientEditorRow& row : r)
            if (values.contains(row.number)) row.value = values.value(row.number);
        return r;
    }

    // Saves an own food of the user and returns its number (empty when refused).
    QString ownFood(const QString& german, const QMap<QString, QString>& values, int owner = -1)
    {
        OwnFoodInput in{german, german + QStringLiteral(" en"), QStringLiteral("Obst und Fruchtsäfte"), rows(values)};
        return saveNewOwnFood(in, owner < 0 ? uid : owner).number;
    }

    QString value(const QString& sql, const QVariantList& params = {}) const
    {
        return db_getcount(database.db(), sql, params);
    }
    double nutrient(const QString& number, const QString& nutr) const
    {
        return value(QStringLiteral("SELECT Nutr_Val FROM NUT_DATA WHERE NDB_NO=? AND Nutr_No=?"), {number, nutr})
            .toDouble();
    }
    void dayEntry(const QString& number) const
    {
        database.exec(QStringLiteral("INSERT INTO DAY_ALL (uid, datum) VALUES (?, '2024-05-01')"), {uid});
        database.exec(QStringLiteral("INSERT INTO DAY_LM (dayid, uid, NDB_NO, menge) VALUES "
                                     "((SELECT MAX(dayid) FROM DAY_ALL), ?, ?, 100)"),
                      {uid, number});
    }
    void planEntry(const QString& number) const
    {
        database.exec(QStringLiteral("INSERT INTO EP_ALL (uid, Planname) VALUES (?, 'Plan')"), {uid});
        database.exec(QStringLiteral("INSERT INTO EP_LM (eplanindex, uid, NDB_NO, menge) VALUES "
                                     "((SELECT MAX(eplanindex) FROM EP_ALL), ?, ?, 100)"),
                      {uid, number});
    }
};
