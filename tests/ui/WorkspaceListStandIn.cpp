/*
 * Keeps workspaces in memory and answers the calls a workspace list screen makes, so that a test
 * can fill the list and check what was asked of it. Rows live in m_list, and m_proxy sorts and
 * filters them on top, so what a caller sees in order comes from the proxy while edits go to the
 * list beneath. Calls that filter, sort or change a workspace first pass through _record, which
 * reports them by name and arguments to m_log when one is set.
 */
#include "tests/ui/WorkspaceListStandIn.h"

#include "canvas/models/HubPresence.h"
#include "canvas/models/HubWorkspaceModel.h"

#include <QMetaObject>

WorkspaceListStandIn::WorkspaceListStandIn(QObject* parent)
    : QObject(parent)
    , m_proxy(QStringLiteral("1234567"))
{
    m_proxy.setSourceModel(&m_list);
    // Rows added after a sort was chosen are placed by it at once, so add() needs no sort of its
    // own.
    m_proxy.setDynamicSortFilter(true);
    sortByLastModifiedTs();
}

// Keys left out of values give empty strings, false or 0.
void WorkspaceListStandIn::add(const QVariantMap& values)
{
    HubWorkspaceModel workspace;
    workspace.setUuid(values.value(QStringLiteral("uuid")).toString());
    workspace.setTittle(values.value(QStringLiteral("title")).toString());
    workspace.setDescription(values.value(QStringLiteral("description")).toString());
    workspace.setDraft(values.value(QStringLiteral("draft")).toBool());
    workspace.setIsOpen(values.value(QStringLiteral("isOpen")).toBool());
    workspace.setOwnerId(values.value(QStringLiteral("ownerId")).toString());
    workspace.setOwnerUserId(values.value(QStringLiteral("ownerUserId")).toString());
    workspace.setCreationTs(values.value(QStringLiteral("creationTs")).toLongLong());
    workspace.setLastModificationTs(values.value(QStringLiteral("lastModificationTs")).toLongLong());
    // The workspace goes in before its hubs, since each presence is attached to it by uuid.
    m_list.addWorkspace(workspace);
    int n = 0;
    for (const QVariant& name : values.value(QStringLiteral("hubs")).toList()) {
        HubPresence presence;
        // Numbered from 1 in each call: two names give hub-1 and hub-2, and the next workspace
        // starts at hub-1 again.
        presence.setHubId(QStringLiteral("hub-%1").arg(++n));
        presence.setHubName(name.toString());
        m_list.addHubPresence(workspace.uuid(), presence);
    }
}

// Takes the first row until none is left; unlike removeWorkspace, it records nothing and emits no
// signal.
void WorkspaceListStandIn::clear()
{
    while (m_list.rowCount() > 0)
        m_list.removeWorkspaceAt(0);
}

// Read through the proxy, so filtered-out workspaces are missing and the order is the one chosen
// last.
QStringList WorkspaceListStandIn::titles() const
{
    QStringList titles;
    for (int row = 0; row < m_proxy.rowCount(); ++row)
        titles.append(m_proxy.index(row, 0).data(HubWorkspaceModelList::TitleRole).toString());
    return titles;
}

void WorkspaceListStandIn::setFilterString(const QString& text)
{
    _record(QStringLiteral("setFilterString"), { text });
    m_proxy.setFilterString(text);
}

// The control's orders: newest first by time, names alphabetically whatever their case.
void WorkspaceListStandIn::sortByLastModifiedTs()
{
    _record(QStringLiteral("sortByLastModifiedTs"));
    m_proxy.setSortRole(HubWorkspaceModelList::LastModificationTsRole);
    m_proxy.setSortOrder(true);
}

void WorkspaceListStandIn::sortByCreatedTs()
{
    _record(QStringLiteral("sortByCreatedTs"));
    m_proxy.setSortRole(HubWorkspaceModelList::CreationTsRole);
    m_proxy.setSortOrder(true);
}

void WorkspaceListStandIn::sortByWorkspaceName()
{
    _record(QStringLiteral("sortByWorkspaceName"));
    m_proxy.setSortCaseSensitivity(Qt::CaseInsensitive);
    m_proxy.setSortRole(HubWorkspaceModelList::TitleRole);
    m_proxy.setSortOrder(false);
}

// Only recorded: the row keeps its old title and description.
void WorkspaceListStandIn::updateWorkspace(const QString& uuid, const QString& title, const QString& description)
{
    _record(QStringLiteral("updateWorkspace"), { uuid, title, description });
}

void WorkspaceListStandIn::duplicateWorkspace(const QString& uuid, const QString& title, const QString& description)
{
    // No copy is added to the list.
    _record(QStringLiteral("duplicateWorkspace"), { uuid, title, description });
}

void WorkspaceListStandIn::removeWorkspace(const QString& uuid)
{
    _record(QStringLiteral("removeWorkspace"), { uuid });
    m_list.removeWorkspace(uuid);
    // Emitted after the row is gone, so a directly connected slot finds the list already without
    // it; emitted for an unknown uuid too.
    emit workspaceDeleted(uuid);
}

void WorkspaceListStandIn::leaveWorkspace(const QString& uuid)
{
    _record(QStringLiteral("leaveWorkspace"), { uuid });
    m_list.removeWorkspace(uuid);
    emit workspaceLeft(uuid);
}

int WorkspaceListStandIn::numHubConnectedToAWorkspace(const QString& uuid) const
{
    // Searches the list itself, not the proxy, so a workspace hidden by the filter is still
    // counted.
    for (int row = 0; row < m_list.rowCount(); ++row) {
        const QModelIndex index = m_list.index(row, 0);
        if (index.data(HubWorkspaceModelList::UuidRole).toString() == uuid)
            return index.data(HubWorkspaceModelList::ConnectedHubsRole).toList().size();
    }
    return 0;
}

// The log is called by method name, so it needs an invokable record(QString, QVariantList).
// removeWorkspace arrives there as "workspacesListControl.removeWorkspace" with the uuid as its
// one argument.
void WorkspaceListStandIn::_record(const QString& name, const QVariantList& arguments)
{
    if (m_log)
        QMetaObject::invokeMethod(m_log, "record", Q_ARG(QString, QStringLiteral("workspacesListControl.") + name),
                                  Q_ARG(QVariantList, arguments));
}
