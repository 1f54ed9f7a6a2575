import QtQml 2.15

// The hub controller as the request, invite, join, workspace list and board screens see it:
// its states are plain properties, its operations record into callLog, its signals are emitted
// by the tests. Published in place of the runner's fake with testSupport.setContextValue.
QtObject {
    property int callStatus: -1
    property int workspaceStatus: -1
    property int workspaceInviteStatus: -1
    property string callhubidOtherpeer: ""
    property string callhubnameOtherpeer: ""

    signal servicesConnectionError()
    signal callConnected(string hubId)
    signal inviteHubIdSameAsUser(string hubId)
    signal inviteHubIdNotExist(string hubId)
    signal inviteHubIdDisconnected(string hubId, string hubName)
    signal inviteHubIdConnected(string hubId, string hubName)
    signal inviteRequest(string hubName, string hubId, string workspaceId)
    signal inviteCanceled(string hubName)
    signal inviteAccepted(string hubName)
    signal inviteRefused(string hubName, int code)
    signal joinHubIdSameAsUser(string hubId)
    signal joinHubIdNotExist(string hubId)
    signal joinHubIdDisconnected(string hubId, string hubName)
    signal joinHubIdConnected(string hubId, string hubName)
    signal joinRefused(string hubId, int code)
    signal joinRequest(string hubId, string hubName)
    signal joinCanceled(string hubId)
    signal workspaceJoined(string workspaceId)
    signal workspaceClosed(string workspaceId)
    signal boardCreated(string workspaceId, var boardInfo)
    signal boardUpdated(string workspaceId, var boardInfo)
    signal boardNameExists()
    signal boardCannotBeDeleted(string workspaceId, string boardId)
    signal boardDeleted(string workspaceId, string boardId)
    signal boardOpened(string workspaceId, string boardId, var boardInfo)
    signal boardClosed(string workspaceId, string boardId, string hubId)
    // The canvas container: a board this hub asked for, by its position.
    signal boardCreatedSuccesfully(int pageOrder)

    function _record(name, args) { callLog.record("hubConnectionManager." + name, args || []) }

    function inviteToHub(hubId, workspaceId) { _record("inviteToHub", [hubId, workspaceId]) }
    function cancelInvite() { _record("cancelInvite") }
    function acceptInvite(hubId, hubName, workspaceId) { _record("acceptInvite", [hubId, hubName, workspaceId]) }
    function rejectInvite(hubId) { _record("rejectInvite", [hubId]) }
    function joinToHub(hubId) { _record("joinToHub", [hubId]) }
    function cancelJoin() { _record("cancelJoin") }
    function acceptJoin(hubId, hubName, workspaceId) { _record("acceptJoin", [hubId, hubName, workspaceId]) }
    function rejectJoinByUser(hubId) { _record("rejectJoinByUser", [hubId]) }
    function closeWorkspace(uuid) { _record("closeWorkspace", [uuid]) }
    function requestWorkspaceInformation(workspaceId) { _record("requestWorkspaceInformation", [workspaceId]) }
    function addBoard(workspaceId, name) { _record("addBoard", [workspaceId, name]) }
    function duplicateBoard(workspaceId, boardId, name) { _record("duplicateBoard", [workspaceId, boardId, name]) }
    function updateBoard(workspaceId, boardId, name, position) { _record("updateBoard", [workspaceId, boardId, name, position]) }
    function deleteBoard(workspaceId, boardId) { _record("deleteBoard", [workspaceId, boardId]) }
    function openBoard(workspaceId, boardId) { _record("openBoard", [workspaceId, boardId]) }
    function closeBoard(workspaceId, boardId) { _record("closeBoard", [workspaceId, boardId]) }
}
