/*
 * Decides which workspace rows are visible and in what order. The setters store the hub id or the
 * search text and cause a new filter pass, in which filterAcceptsRow judges each row from its
 * roles in the source model.
 */
#include "hub/WorkspacesFilterProxyModel.h"

#include "hub/HubWorkspaceModelList.h"

#include <QRegExp>

WorkspacesFilterProxyModel::WorkspacesFilterProxyModel(const QString& ownHubId, QObject* parent)
    : QSortFilterProxyModel(parent)
    , m_ownHubId(ownHubId)
{
    // A proxy keeps the source order until sort() is called once, so sorting is switched on here.
    sort(0, Qt::AscendingOrder);
}

void WorkspacesFilterProxyModel::setOwnHubId(const QString& ownHubId)
{
    if (m_ownHubId == ownHubId)
        return;
    m_ownHubId = ownHubId;
    invalidateFilter();
}

void WorkspacesFilterProxyModel::setFilterString(const QString& string)
{
    setFilterRegExp(QRegExp(string, Qt::CaseInsensitive, QRegExp::FixedString));
}

void WorkspacesFilterProxyModel::setSortOrder(bool checked)
{
    sort(0, checked ? Qt::DescendingOrder : Qt::AscendingOrder);
}

bool WorkspacesFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QAbstractItemModel* model = sourceModel();
    const QModelIndex row = model->index(sourceRow, 0, sourceParent);
    const bool draft = model->data(row, HubWorkspaceModelList::DraftRole).toBool();
    // Ownership is tested before the search, so no text can bring up another hub's draft.
    if (draft && model->data(row, HubWorkspaceModelList::OwnerIdRole).toString() != m_ownHubId)
        return false;
    const QString title = model->data(row, HubWorkspaceModelList::TitleRole).toString();
    // The pattern is the typed text itself: "rest" finds this hub's draft "Plan" through its
    // prefix, but not a saved "Plan".
    const QString searched = filterRegExp().pattern();
    if (searched.isEmpty())
        return true;
    // The search text is matched literally (setFilterString), whatever was set otherwise.
    return (draft ? QStringLiteral("(Restored) ") + title : title).contains(searched, Qt::CaseInsensitive);
}
