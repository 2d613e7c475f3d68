#pragma once
// The overview of all days' sums as a table model: the list "Übersicht" shows it without
// copying its 70 000 cells into items, and sorts by nothing (the days stay in date order).
#include "day/DaySummaries.h"

#include <QAbstractTableModel>

class DayOverviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DayOverviewModel(QObject* parent = nullptr);

    // Replaces the shown overview (a model reset).
    void setOverview(DayOverview overview);
    const DayOverview& overview() const { return m_overview; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // Display: the cell text; the values are right-aligned, the date left.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    DayOverview m_overview;
    QStringList m_headers;
};
