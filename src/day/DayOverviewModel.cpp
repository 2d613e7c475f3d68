/*
 * Presents a DayOverview to Qt views as a flat table without copying its cells. setOverview swaps
 * in a new overview inside a model reset and caches its headers. Rows come from the overview,
 * columns from the cached headers, and each cell's text is fetched from the overview when a view
 * asks for it.
 */
#include "day/DayOverviewModel.h"

DayOverviewModel::DayOverviewModel(QObject* parent) : QAbstractTableModel(parent) {}

void DayOverviewModel::setOverview(DayOverview overview)
{
    beginResetModel();
    m_overview = std::move(overview);
    // The headers are cached inside the reset, so views that query columnCount and headerData
    // after endResetModel see the new overview.
    m_headers = m_overview.headers();
    endResetModel();
}

int DayOverviewModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent would be a cell, and cells have no children in a flat table.
    return parent.isValid() ? 0 : m_overview.rowCount();
}

int DayOverviewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_headers.size());
}

QVariant DayOverviewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole) return m_overview.cellText(index.row(), index.column());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(index.column() == 0 ? Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter)
                                                       : Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    return {};
}

QVariant DayOverviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return m_headers.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}
