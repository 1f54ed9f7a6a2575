import QtQuick 2.15
import QtWebChannel 1.15
import Canvas 1.0
import "qrc:/components"
import "qrc:/strings.js" as Strings
import "qrc:/assets.js" as Assets
import "qrc:/items.js" as Items
import "qrc:/qml-document-panel/document_panel_config.js" as Config
import "qrc:/qml-document-panel/DocumentWindowAddress.js" as Address
import "qrc:/qml-document-panel/DocumentIcons.js" as Icons

// A floating window over the board with one uploaded document in a web page of the service, and
// the presentation of it to the board's other hub: inviting, presenting, watching. Hub names come
// from other hubs and are shown as plain text, also inside sentences.
Item {
    id: window

    property url documentUri: ""
    property string title: ""
    property string mimeType: ""
    property string uid: ""
    property string connectedHubId: ""
    property string openingHubId: ""
    property var userPresences: []
    property int numberPages: 0
    property int currentPage: 0
    property var documentInvitation: null
    property bool initAsWhatching: false
    property string hubIdToWatch: ""
    property bool minimized: false
    property bool pptSlideMode: false
    property bool webEngineFullLoaded: false
    property bool loadingShown: true
    property bool loadErrorShown: false
    // The hub invited, for the bottom bar.
    property string invitedHubId: ""
    property string invitedHubName: ""
    // The page: the service's web page; tests put a page of their own in its place.
    property url pageSource: "qrc:/qml-document-panel/DocumentWebPage.qml"

    readonly property var hcm: typeof hubConnectionManager !== "undefined" ? hubConnectionManager : null
    readonly property var canvasManager: typeof CANVAS_MANAGER !== "undefined" ? CANVAS_MANAGER : null
    readonly property var documents: typeof DOCUMENT_MODEL_LIST !== "undefined" ? DOCUMENT_MODEL_LIST : null
    readonly property string ownHubId: typeof hubServiceManager !== "undefined" && hubServiceManager ? hubServiceManager.hubId : ""
    readonly property string ownHubName: typeof hubServiceManager !== "undefined" && hubServiceManager ? hubServiceManager.hubName : ""
    readonly property string workspaceId: canvasManager ? canvasManager.currentCanvasId : ""
    readonly property bool alone: !canvasManager || !canvasManager.connectedHubs || canvasManager.connectedHubs.length < 2
    readonly property bool isPowerPoint: mimeType === "ppt" || mimeType === "pptx"
    readonly property bool isSheet: mimeType === "xls" || mimeType === "xlsx"
    readonly property string counterIndicator: isPowerPoint ? "slide" : isSheet ? "sheet" : "page"
    readonly property bool isInviting: state === Config.documentWindowStatus.INVITING
    readonly property bool isRejected: state === Config.documentWindowStatus.REJECTED
    readonly property bool isWatching: state === Config.documentWindowStatus.WATCHING
    readonly property bool isPresenting: state === Config.documentWindowStatus.PRESENTING
    readonly property bool landscape: isPowerPoint || isSheet || !ipc.isPortrait
    readonly property real fullHeight: Units.dp(landscape ? 600 : 768)
    readonly property alias ipc: ipc
    readonly property alias returnTimer: returnTimer
    readonly property alias rejectTimer: rejectTimer
    readonly property bool inviteFileIdle: !hcm || hcm.workspaceInviteToFileStatus === undefined || hcm.workspaceInviteToFileStatus === -1

    signal closeWindow()
    signal focusOnDocument()
    signal endDemonstrationMode()
    signal hideDemonstrationButton()
    signal showDemonstrationButton()

    state: Config.documentWindowStatus.LOADING
    states: [
        State { name: Config.documentWindowStatus.LOADING },
        State { name: Config.documentWindowStatus.EDITING },
        State { name: Config.documentWindowStatus.INVITING },
        State { name: Config.documentWindowStatus.INVITING_TIMEOUT },
        State { name: Config.documentWindowStatus.INVITED_TIMEOUT },
        State { name: Config.documentWindowStatus.PRESENTING },
        State { name: Config.documentWindowStatus.WATCHING },
        State { name: Config.documentWindowStatus.REJECTED }
    ]

    width: Units.dp(landscape ? 800 : 514)
    height: minimized ? Units.dp(40) : fullHeight

    onStateChanged: {
        if (state === Config.documentWindowStatus.EDITING)
            ipc.setEditingMode()
        else if (state === Config.documentWindowStatus.PRESENTING)
            ipc.setPresentingMode()
        else if (state === Config.documentWindowStatus.WATCHING)
            ipc.setWatchingMode()
    }

    function minimize() { minimized = true }
    function restore() { minimized = false }
    function removeFocus() { focus = false }

    function cancelInvitation() {
        if (state !== Config.documentWindowStatus.INVITING)
            return
        state = Config.documentWindowStatus.INVITING_TIMEOUT
        returnTimer.restart()
    }

    function invitationRejected() {
        state = Config.documentWindowStatus.REJECTED
        rejectTimer.restart()
    }

    function acceptInvitation(hubId) {
        _dropInvitation()
        connectedHubId = hubId
        state = Config.documentWindowStatus.WATCHING
    }

    function inviteAccepted(hubId) {
        connectedHubId = hubId
        state = Config.documentWindowStatus.PRESENTING
    }

    function stopPresenting() {
        connectedHubId = ""
        if (state === Config.documentWindowStatus.LOADING)
            initAsWhatching = false
        else
            state = Config.documentWindowStatus.EDITING
    }

    function leavePresenting() {
        connectedHubId = ""
        state = Config.documentWindowStatus.EDITING
    }

    function otherHubOpeningDocument(hubId) {
        if (!isPowerPoint)
            return
        openingHubId = hubId
        endDemonstrationMode()
        hideDemonstrationButton()
    }

    function otherHubClosingDocument() {
        if (!isPowerPoint)
            return
        openingHubId = ""
        showDemonstrationButton()
    }

    function showErrorWhenLoadingDocument() {
        loadingShown = false
        loadErrorShown = true
    }

    function stopLoadingAnimation() {
        loadingShown = false
    }

    // The other hub of the board, as the canvas manager names it ({hubId, hubName}), or null.
    function otherBoardHub() {
        var hub = canvasManager ? canvasManager.hubConnectedExcludeHubId(ownHubId) : null
        return hub && hub.hubId && hub.hubName ? hub : null
    }

    function present() {
        if (alone || !inviteFileIdle)
            return
        var hub = otherBoardHub()
        if (!hub) {
            console.error("Error when getting hub information to present a document")
            return
        }
        _dropInvitation()
        documentInvitation = invitationComponent.createObject(window, { hubId: hub.hubId, hubName: hub.hubName })
    }

    function _dropInvitation() {
        if (documentInvitation)
            documentInvitation.destroy()
        documentInvitation = null
    }

    function _sendInvitation(hubId, hubName) {
        invitedHubId = hubId
        invitedHubName = hubName
        state = Config.documentWindowStatus.INVITING
        if (hcm)
            hcm.inviteToFile(hubId, workspaceId, uid, title)
        _dropInvitation()
    }

    function initialOf(name) {
        return name && name.length > 0 ? String(name).charAt(0).toUpperCase() : ""
    }

    // The document's row (found again when the list changes) and its hubs: the names below are
    // read while these are, so they follow the hubs that open and close the document, whose names
    // often come after the presence the page reports or the presentation's answer.
    readonly property var documentModel: documents && documents.length >= 0 && uid !== "" ? (documents.documentModelByFileUid(uid) || null) : null
    readonly property var hubsOnDocument: documentModel ? documentModel.hubsOnDocument : []

    function hubNameOf(hubId) {
        if (hubId === ownHubId)
            return ownHubName
        return documents && hubsOnDocument ? String(documents.hubConnectedByHubId(uid, hubId) || "") : ""
    }

    readonly property string otherViewers: documents && hubsOnDocument ? String(documents.hubConnectedExcludeHubId(uid, ownHubId) || "") : ""
    readonly property var otherPresence: userPresences.length >= 2 ? userPresences[1] : null
    readonly property string connectedHubName: hubNameOf(connectedHubId)

    IPCFacade {
        id: ipc
        objectName: "ipc"
        WebChannel.id: "ipc"
        isPPTX: window.isPowerPoint
        onDocumentLoadedFinished: {
            window.loadingShown = false
            if (window.initAsWhatching)
                window.acceptInvitation(window.hubIdToWatch)
            else
                window.state = Config.documentWindowStatus.EDITING
            window.webEngineFullLoaded = true
            ipc.sendGetPageDimensions()
        }
        onUserPresences: {
            var users = []
            try {
                var parsed = JSON.parse(presences)
                users = parsed && Array.isArray(parsed.users) ? parsed.users : []
            } catch (error) {
                console.warn("DocumentWindow: presences that are not JSON")
            }
            window.userPresences = users
            ipc.sendGetCurrentDocumentPage()
            ipc.sendGetPageCount()
        }
        onCurrentDocumentPage: window.currentPage = pageNumber
        onPageCount: window.numberPages = numPages
        onPresentationStart: window.pptSlideMode = true
        onPresentationEnd: window.pptSlideMode = false
    }

    MyTimer {
        id: returnTimer
        interval: 6000
        repeat: false
        onTriggered: {
            if (window.state === Config.documentWindowStatus.INVITING_TIMEOUT)
                window.state = Config.documentWindowStatus.EDITING
        }
    }
    MyTimer {
        id: rejectTimer
        interval: 6000
        repeat: false
        onTriggered: {
            if (window.state === Config.documentWindowStatus.REJECTED)
                window.state = Config.documentWindowStatus.EDITING
        }
    }

    Component {
        id: invitationComponent
        DocumentInvitation {
            objectName: "documentInvitation"
            anchors.centerIn: parent
            z: 20
            onInvite: window._sendInvitation(hubId, hubName)
            onCancel: window._dropInvitation()
        }
    }

    Rectangle {
        anchors.fill: parent
        color: "#ffffff"
        border.color: Items.documentWindow.barColor
    }

    // Any press on the window brings it forward; the press goes on.
    MouseArea {
        anchors.fill: parent
        z: 30
        propagateComposedEvents: true
        onPressed: {
            window.focusOnDocument()
            mouse.accepted = false
        }
    }

    // The top bar drags the window within its parent.
    Rectangle {
        id: topBar
        objectName: "topBar"
        width: parent.width
        height: Units.dp(40)
        color: Items.documentWindow.barColor
        MouseArea {
            anchors.fill: parent
            drag.target: window
            drag.minimumX: 0
            drag.minimumY: 0
            drag.maximumX: window.parent ? window.parent.width - window.width : 0
            drag.maximumY: window.parent ? window.parent.height - window.height : 0
        }
        Row {
            anchors.left: parent.left
            anchors.leftMargin: Units.dp(10)
            anchors.verticalCenter: parent.verticalCenter
            spacing: Units.dp(10)
            Image {
                objectName: "documentIcon"
                anchors.verticalCenter: parent.verticalCenter
                width: Units.dp(24)
                height: width
                sourceSize: Qt.size(width, height)
                source: Icons.iconFor(window.mimeType, false).asset
            }
            Text {
                objectName: "windowTitle"
                width: Units.dp(220)
                text: window.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: "Montserrat"
                font.bold: true
                font.pixelSize: Units.dp(14)
                color: Items.documentWindow.textColor
            }
            Text {
                objectName: "pagination"
                visible: window.numberPages > 0
                text: "<b>" + window.counterIndicator + " " + (window.currentPage + 1) + "</b> " + qsTr(Strings.LABEL_PAGE_OF) + " " + window.numberPages
                textFormat: Text.StyledText
                font.family: "Montserrat"
                font.pixelSize: Units.dp(13)
                color: Items.documentWindow.textColor
            }
            Text {
                objectName: "endSlideShow"
                visible: window.isPowerPoint && window.pptSlideMode && !window.isWatching
                text: qsTr(Strings.LABEL_END_SLIDE_SHOW)
                textFormat: Text.PlainText
                font.family: "Montserrat"
                font.underline: true
                font.pixelSize: Units.dp(13)
                color: Items.documentWindow.textColor
                MouseArea { anchors.fill: parent; onClicked: ipc.sendEndDemonstrationMode() }
            }
        }
        Row {
            anchors.right: parent.right
            anchors.rightMargin: Units.dp(10)
            anchors.verticalCenter: parent.verticalCenter
            spacing: Units.dp(10)
            Text {
                objectName: "minimizeButton"
                visible: window.webEngineFullLoaded
                text: window.minimized ? "\u25A1" : "\u2013"
                color: Items.documentWindow.textColor
                font.pixelSize: Units.dp(18)
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -Units.dp(6)
                    onClicked: window.minimized ? window.restore() : window.minimize()
                }
            }
            Image {
                objectName: "closeButton"
                width: Units.dp(20)
                height: width
                sourceSize: Qt.size(width, height)
                source: Assets.BUTTON_CLOSE.asset
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -Units.dp(6)
                    onClicked: window.closeWindow()
                }
            }
        }
    }

    Loader {
        id: pageLoader
        objectName: "pageLoader"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: topBar.bottom
        anchors.bottom: bottomBar.top
        visible: !window.minimized
        source: window.pageSource
        onLoaded: {
            item.ipc = ipc
            item.address = Address.withoutToken(window.documentUri)
        }
        onStatusChanged: {
            if (status === Loader.Error) {
                console.warn("DocumentWindow: the document's page cannot be made")
                window.showErrorWhenLoadingDocument()
            }
        }
        Connections {
            target: pageLoader.item
            ignoreUnknownSignals: true
            function onLoadStarted() {
                window.loadErrorShown = false
                window.loadingShown = true
            }
            function onLoadFailed() {
                console.warn("WebEngineLoadRequest.LoadFailedStatus")
                window.showErrorWhenLoadingDocument()
            }
            function onPageError(message) { window.showErrorWhenLoadingDocument() }
        }
    }

    // While watching, the page follows the presenter: no touch reaches it.
    Rectangle {
        objectName: "watchingLayer"
        anchors.fill: pageLoader
        visible: window.isWatching && !window.minimized
        color: "#80808080"
        MouseArea { anchors.fill: parent; onWheel: wheel.accepted = true }
    }

    Rectangle {
        objectName: "loadingCover"
        anchors.fill: pageLoader
        visible: window.loadingShown && !window.loadErrorShown && !window.minimized
        color: "#ffffff"
        Text {
            anchors.centerIn: parent
            text: qsTr(Strings.TEXT_IMPORTING)
            textFormat: Text.PlainText
            font.family: "Montserrat"
            font.pixelSize: Units.dp(16)
            color: "#2c2c38"
        }
    }
    Rectangle {
        objectName: "errorCover"
        anchors.fill: pageLoader
        visible: window.loadErrorShown && !window.minimized
        color: "#ffffff"
        Text {
            anchors.centerIn: parent
            width: parent.width - Units.dp(40)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: qsTr(Strings.TEXT_ERROR_LOADING_DOC)
            textFormat: Text.PlainText
            font.family: "Montserrat"
            font.pixelSize: Units.dp(16)
            color: "#2c2c38"
        }
    }

    // The layer that takes the touches while the invitation box shows.
    MouseArea {
        anchors.fill: parent
        z: 19
        visible: window.documentInvitation !== null
        onWheel: wheel.accepted = true
    }

    Rectangle {
        id: bottomBar
        objectName: "bottomBar"
        anchors.bottom: parent.bottom
        width: parent.width
        height: window.minimized ? 0 : Units.dp(56)
        visible: !window.minimized
        color: Items.documentWindow.barColor

        readonly property string kind: window.isInviting || window.isRejected || window.state === Config.documentWindowStatus.INVITING_TIMEOUT
                                       ? "invitation" : window.isPresenting ? "presenting" : window.isWatching ? "watching"
                                       : window.state === Config.documentWindowStatus.EDITING ? "editing" : ""

        // Editing: Present, and who views the document.
        Item {
            objectName: "editingBar"
            anchors.fill: parent
            visible: bottomBar.kind === "editing"
            enabled: window.inviteFileIdle
            Row {
                anchors.left: parent.left
                anchors.leftMargin: Units.dp(10)
                anchors.verticalCenter: parent.verticalCenter
                spacing: Units.dp(6)
                Repeater {
                    model: window.userPresences.length > 0 ? window.userPresences : [{ hubId: window.ownHubId, page: 0 }]
                    delegate: Rectangle {
                        width: Units.dp(28)
                        height: width
                        radius: width / 2
                        color: index === 0 ? "#f5a623" : "#0cc59b"
                        Text {
                            anchors.centerIn: parent
                            text: window.initialOf(window.hubNameOf(modelData.hubId))
                            textFormat: Text.PlainText
                            color: "#ffffff"
                            font.bold: true
                            font.pixelSize: Units.dp(13)
                        }
                    }
                }
                Text {
                    objectName: "viewersText"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Units.dp(300)
                    elide: Text.ElideRight
                    text: window.alone ? qsTr(Strings.LABEL_NO_HUBS_CONNECTED)
                        : window.userPresences.length < 2 ? qsTr(Strings.LABEL_NO_HUBS_VIEWING)
                        : window.otherViewers + " " + qsTr(Strings.LABEL_IS_VIEWING)
                    textFormat: Text.PlainText
                    font.bold: false
                    font.family: "Montserrat"
                    font.pixelSize: Units.dp(13)
                    color: Items.documentWindow.textColor
                }
            }
            MouseArea {
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                width: parent.width * 0.7
                enabled: window.userPresences.length === 2
                onClicked: goToBox.visible = !goToBox.visible
            }
            HubButton {
                objectName: "presentButton"
                anchors.right: parent.right
                anchors.rightMargin: Units.dp(10)
                anchors.verticalCenter: parent.verticalCenter
                width: Units.dp(110)
                height: Units.dp(36)
                textValue: qsTr(Strings.BUTTON_PRESENT)
                enabled: !window.alone
                onClicked: window.present()
            }
        }

        // Inviting, time-out, rejection: the invited hub and what became of the invitation.
        Item {
            objectName: "invitationBar"
            anchors.fill: parent
            visible: bottomBar.kind === "invitation"
            Row {
                anchors.left: parent.left
                anchors.leftMargin: Units.dp(10)
                anchors.verticalCenter: parent.verticalCenter
                spacing: Units.dp(8)
                Rectangle {
                    width: Units.dp(28)
                    height: width
                    radius: width / 2
                    color: "#0cc59b"
                    Text {
                        anchors.centerIn: parent
                        text: window.initialOf(window.invitedHubName)
                        textFormat: Text.PlainText
                        color: "#ffffff"
                        font.bold: true
                        font.pixelSize: Units.dp(13)
                    }
                }
                Text {
                    objectName: "invitationText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: window.isInviting ? qsTr(Strings.LABEL_INVITATION_SENT)
                        : window.isRejected ? qsTr(Strings.LABEL_INVITATION_REJECTED) : qsTr(Strings.LABEL_INVITATION_TIMEOUT)
                    textFormat: Text.PlainText
                    font.family: "Montserrat"
                    font.pixelSize: Units.dp(13)
                    color: Items.documentWindow.textColor
                }
            }
            HubButton {
                objectName: "cancelInvitationButton"
                anchors.right: parent.right
                anchors.rightMargin: Units.dp(10)
                anchors.verticalCenter: parent.verticalCenter
                visible: window.isInviting
                width: Units.dp(110)
                height: Units.dp(36)
                textValue: qsTr(Strings.BUTTON_CANCEL)
                onClicked: {
                    window.state = Config.documentWindowStatus.EDITING
                    if (window.hcm)
                        window.hcm.cancelInviteToFile()
                }
            }
        }

        // Presenting: who watches; Stop.
        Item {
            objectName: "presentingBar"
            anchors.fill: parent
            visible: bottomBar.kind === "presenting"
            // The watcher's part shows once the watching hub has the page open, often after the
            // presentation began: that is when the watcher needs the position.
            readonly property bool watcherShown: visible && window.userPresences.length >= 2
            onWatcherShownChanged: {
                if (watcherShown)
                    ipc.sendSendPresentationPosition()
            }
            Text {
                objectName: "presentingText"
                anchors.left: parent.left
                anchors.leftMargin: Units.dp(10)
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - Units.dp(140)
                elide: Text.ElideRight
                visible: !parent.watcherShown
                text: qsTr(Strings.LABEL_INVITATION_ACCEPTED)
                textFormat: Text.PlainText
                font.family: "Montserrat"
                font.pixelSize: Units.dp(13)
                color: Items.documentWindow.textColor
            }
            // Presenting, and to whom: a turning ring around a play sign, the watching hub's
            // initial and its name in bold.
            Row {
                objectName: "presentingRow"
                anchors.left: parent.left
                anchors.leftMargin: Units.dp(10)
                anchors.verticalCenter: parent.verticalCenter
                spacing: Units.dp(8)
                visible: parent.watcherShown
                Item {
                    objectName: "presentingSpinner"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Units.dp(28)
                    height: width
                    Image {
                        id: presentingRing
                        anchors.fill: parent
                        sourceSize: Qt.size(width, height)
                        source: Assets.ICON_INNER.asset
                        // The ring by its id: a bare "parent" in the animator names the window's
                        // parent, always visible, and a ring that turns while hidden still has the
                        // whole screen redrawn at every frame.
                        RotationAnimator on rotation {
                            objectName: "presentingRingTurn"
                            running: presentingRing.visible
                            from: 0
                            to: 360
                            duration: 1000
                            loops: Animation.Infinite
                        }
                    }
                    Image {
                        anchors.centerIn: parent
                        width: Units.dp(14)
                        height: width
                        sourceSize: Qt.size(width, height)
                        source: Assets.ICON_PLAY_SMALL.asset
                    }
                }
                Text {
                    objectName: "presentingLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr(Strings.LABEL_NOT_PRESENTING)
                    textFormat: Text.PlainText
                    font.family: "Montserrat"
                    font.pixelSize: Units.dp(13)
                    color: Items.documentWindow.textColor
                }
                Rectangle {
                    objectName: "watcherInitial"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Units.dp(28)
                    height: width
                    radius: width / 2
                    color: "#0cc59b"
                    Text {
                        anchors.centerIn: parent
                        text: window.initialOf(window.connectedHubName)
                        textFormat: Text.PlainText
                        color: "#ffffff"
                        font.bold: true
                        font.pixelSize: Units.dp(13)
                    }
                }
                Text {
                    objectName: "watcherName"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, Units.dp(140))
                    elide: Text.ElideRight
                    text: window.connectedHubName
                    textFormat: Text.PlainText
                    font.family: "Montserrat"
                    font.bold: true
                    font.pixelSize: Units.dp(13)
                    color: Items.documentWindow.textColor
                }
                Text {
                    objectName: "watchingLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr(Strings.LABEL_WATCHING)
                    textFormat: Text.PlainText
                    font.family: "Montserrat"
                    font.pixelSize: Units.dp(13)
                    color: Items.documentWindow.textColor
                }
            }
            HubButton {
                objectName: "stopButton"
                anchors.right: parent.right
                anchors.rightMargin: Units.dp(10)
                anchors.verticalCenter: parent.verticalCenter
                width: Units.dp(110)
                height: Units.dp(36)
                textValue: qsTr(Strings.BUTTON_STOP)
                onClicked: {
                    if (window.hcm)
                        window.hcm.stopFilePresentation(window.connectedHubId, window.workspaceId, window.uid, window.title)
                    window.state = Config.documentWindowStatus.EDITING
                }
            }
        }

        // Watching: who presents; Leave.
        Item {
            objectName: "watchingBar"
            anchors.fill: parent
            visible: bottomBar.kind === "watching"
            Text {
                objectName: "watchingText"
                anchors.left: parent.left
                anchors.leftMargin: Units.dp(10)
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - Units.dp(140)
                elide: Text.ElideRight
                visible: window.userPresences.length >= 2
                text: window.connectedHubName + " " + qsTr(Strings.LABEL_IS_PRESENTING)
                textFormat: Text.PlainText
                font.family: "Montserrat"
                font.pixelSize: Units.dp(13)
                color: Items.documentWindow.textColor
                // Who the watcher is told presents, for the whole-program tests.
                readonly property string shownText: visible ? text : ""
                onShownTextChanged: {
                    if (shownText !== "" && typeof TEST_MARKERS !== "undefined")
                        TEST_MARKERS.mark("DocumentWindow.watchingText", JSON.stringify(shownText))
                }
            }
            HubButton {
                objectName: "leaveButton"
                anchors.right: parent.right
                anchors.rightMargin: Units.dp(10)
                anchors.verticalCenter: parent.verticalCenter
                width: Units.dp(110)
                height: Units.dp(36)
                textValue: qsTr(Strings.BUTTON_LEAVE)
                onClicked: {
                    if (window.hcm)
                        window.hcm.leaveFilePresentation(window.connectedHubId, window.workspaceId, window.uid, window.title)
                    window.state = Config.documentWindowStatus.EDITING
                }
            }
        }
    }

    // The other hub, by its initial and name, its page, and Go to.
    Rectangle {
        id: goToBox
        objectName: "goToBox"
        visible: false
        anchors.bottom: bottomBar.top
        anchors.left: parent.left
        anchors.margins: Units.dp(10)
        width: Units.dp(336)
        height: Units.dp(56)
        radius: Units.dp(6)
        color: "#ffffff"
        border.color: "#e6e6e6"
        Rectangle {
            id: goToInitial
            objectName: "goToInitial"
            anchors.left: parent.left
            anchors.leftMargin: Units.dp(10)
            anchors.verticalCenter: parent.verticalCenter
            width: Units.dp(28)
            height: width
            radius: width / 2
            color: "#0cc59b"
            Text {
                anchors.centerIn: parent
                text: window.otherPresence ? window.initialOf(window.hubNameOf(window.otherPresence.hubId)) : ""
                textFormat: Text.PlainText
                color: "#ffffff"
                font.bold: true
                font.pixelSize: Units.dp(13)
            }
        }
        Text {
            objectName: "goToText"
            anchors.left: goToInitial.right
            anchors.leftMargin: Units.dp(8)
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - Units.dp(10 + 28 + 8 + 110)
            elide: Text.ElideRight
            text: window.otherPresence ? window.hubNameOf(window.otherPresence.hubId) + " " + qsTr(Strings.LABEL_ON) + " "
                                         + window.counterIndicator + " " + (Number(window.otherPresence.page) + 1) : ""
            textFormat: Text.PlainText
            font.family: "Montserrat"
            font.pixelSize: Units.dp(13)
            color: "#2c2c38"
        }
        HubButton {
            objectName: "goToButton"
            anchors.right: parent.right
            anchors.rightMargin: Units.dp(10)
            anchors.verticalCenter: parent.verticalCenter
            width: Units.dp(90)
            height: Units.dp(36)
            textValue: qsTr(Strings.BUTTON_GOTO)
            onClicked: {
                if (window.otherPresence)
                    ipc.sendSetCurrentDocumentPage(Number(window.otherPresence.page))
                goToBox.visible = false
            }
        }
    }
}
