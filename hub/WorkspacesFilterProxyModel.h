#pragma once

#include <QSortFilterProxyModel>
#include <QString>

// The workspace list as the screens see it (WORKSPACES_LIST_MODEL): sorted on one role chosen
// by its owner, and filtered by the search text, which is matched literally and without regard
// to case against the title, or against "(Restored) " and the title for a draft. A draft of
// another hub is never shown.
class WorkspacesFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    // ownHubId: this hub's id, the owner of the drafts that are shown.
    explicit WorkspacesFilterProxyModel(const QString& ownHubId = QString(), QObject* parent = nullptr);

    QString ownHubId() const { return m_ownHubId; }
    void setOwnHubId(const QString& ownHubId);

    Q_INVOKABLE void setFilterString(const QString& string);
    // Descending when checked, else ascending.
    Q_INVOKABLE void setSortOrder(bool checked);
    // For the owner, after a workspace stopped being a draft.
    using QSortFilterProxyModel::invalidateFilter;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QString m_ownHubId;
};
