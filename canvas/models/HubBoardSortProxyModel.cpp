/*
 * Sorts the rows of a HubBoardModelList by position and passes on the list's length and cancel
 * signals. setSourceList attaches the list, and the sort it starts calls lessThan to compare two
 * rows.
 */
#include "canvas/models/HubBoardSortProxyModel.h"

#include "canvas/models/HubBoardModelList.h"

HubBoardSortProxyModel::HubBoardSortProxyModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{
    setSortRole(HubBoardModelList::PositionRole);
}

HubBoardSortProxyModel::~HubBoardSortProxyModel()
{
    // Disconnecting a handle that was never connected does nothing, so this also holds when no
    // list was set.
    disconnect(m_lengthRelay);
    disconnect(m_cancelRelay);
    if (m_source)
        m_source->setSortProxy(nullptr);
}

void HubBoardSortProxyModel::setSourceList(HubBoardModelList* list)
{
    // Without this, setting the same list twice would relay each signal twice.
    disconnect(m_lengthRelay);
    disconnect(m_cancelRelay);
    m_source = list;
    if (list) {
        m_lengthRelay = connect(list, &HubBoardModelList::lengthChanged, this, &HubBoardSortProxyModel::lengthChanged);
        m_cancelRelay = connect(list, &HubBoardModelList::cancelMove, this, &HubBoardSortProxyModel::cancelMove);
    }
    setSourceModel(list);
    if (list)
        list->setSortProxy(this);
    // A sort proxy keeps the source order until sort names a column; from then on lessThan
    // decides.
    sort(0, Qt::AscendingOrder);
}

int HubBoardSortProxyModel::length() const
{
    return m_source ? m_source->rowCount() : 0;
}

bool HubBoardSortProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const int l = sourceModel()->data(left, sortRole()).toInt();
    const int r = sourceModel()->data(right, sortRole()).toInt();
    // With -1 and 3, -1 is never less and 3 always is; two -1 rows are equal, which keeps the
    // ordering strict.
    return l != -1 && (r == -1 || l < r);
}
