import QtQuick 2.15

// One hub's window for the requests between two hubs: its invite and join screens and the
// prompts of other hubs' requests, answered as the program's hosts answer them. The owner's
// answer to a join request is chosen by the test (ask, notActive, busy).
Item {
    id: host
    width: 1920
    height: 1080

    property string workspaceId: ""
    property string joinAnswer: "ask"
    property int invitationTimeout: 15000
    property var inviteScreen: null
    property var joinScreen: null
    property var prompt: null
    property int promptsShown: 0

    function _create(url, properties) {
        var component = Qt.createComponent(url)
        if (component.status !== Component.Ready) {
            console.warn(component.errorString())
            return null
        }
        return component.createObject(host, properties || {})
    }

    function openInvite() {
        var screen = _create("qrc:/HubInviteScreen.qml")
        screen.inviteButtonClicked.connect(function (hubId) { hubConnectionManager.inviteToHub(hubId, host.workspaceId) })
        screen.cancelClicked.connect(function () {
            hubConnectionManager.cancelInvite()
            screen.destroy()
        })
        inviteScreen = screen
        return screen
    }

    function openJoin() {
        var screen = _create("qrc:/HubJoinWorkspace.qml")
        screen.joinButtonClicked.connect(function (hubId) { hubConnectionManager.joinToHub(hubId) })
        screen.cancelClicked.connect(function () { hubConnectionManager.cancelJoin() })
        joinScreen = screen
        return screen
    }

    // Window position of the centre of the named item in the screen or prompt.
    function centreOf(screen, name) {
        var item = name === "" ? screen : _find(screen, name)
        if (!item)
            return Qt.point(-1, -1)
        return item.mapToItem(host, item.width / 2, item.height / 2)
    }

    function _find(item, name) {
        if (item.objectName === name)
            return item
        for (var i = 0; i < item.children.length; ++i) {
            var found = _find(item.children[i], name)
            if (found)
                return found
        }
        return null
    }

    function errorText(screen) {
        var message = screen.inviteErrorScreen || screen.joinErrorScreen
        return message && message.visible && message.opacity === 1 ? message.textValue : ""
    }

    Connections {
        target: hubConnectionManager
        function onInviteRequest(hubName, hubId, workspaceId) {
            var prompt = host._create("qrc:/HubIncomingInvite.qml", { hubName: hubName, hubId: hubId, workspaceId: workspaceId,
                                                                      timeout: host.invitationTimeout })
            prompt.connectionAccepted.connect(function () {
                hubConnectionManager.acceptInvite(hubId, hubName, workspaceId)
                prompt.destroy()
            })
            prompt.connectionRejected.connect(function () {
                hubConnectionManager.rejectInvite(hubId)
                prompt.destroy()
            })
            host.prompt = prompt
            ++host.promptsShown
        }
        function onJoinRequest(hubId, hubName) {
            if (host.joinAnswer === "notActive") {
                hubConnectionManager.rejectJoinByNotActive(hubId)
                return
            }
            if (host.joinAnswer === "busy") {
                hubConnectionManager.rejectJoinByBusy(hubId)
                return
            }
            var prompt = host._create("qrc:/HubConfirmationRequestJoin.qml", { hubName: hubName, hubId: hubId })
            prompt.connectionAccepted.connect(function () {
                hubConnectionManager.acceptJoin(hubId, hubName, host.workspaceId)
                prompt.destroy()
            })
            prompt.connectionRejected.connect(function () {
                hubConnectionManager.rejectJoinByUser(hubId)
                prompt.destroy()
            })
            host.prompt = prompt
            ++host.promptsShown
        }
    }
}
