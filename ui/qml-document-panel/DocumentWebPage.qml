import QtQuick 2.15
import QtWebEngine 1.10
import QtWebChannel 1.15
import Canvas 1.0
import Moxel 1.0

// The document's page of the cloud service in a web view, talking to the window through the web
// channel "ipc". Only the service's https pages are shown; the API token reaches them in a
// request header for the service's own origin (DocumentWebProfile), never in the address.
Item {
    id: page

    property url address: ""
    property var ipc: null
    readonly property string apiToken: typeof hubServiceManager !== "undefined" && hubServiceManager
                                       && typeof hubServiceManager.token === "function" ? hubServiceManager.token() : ""
    readonly property bool allowed: profile.isServicePage(address)

    signal loadStarted()
    signal loadFailed()
    signal pageError(string message)

    WebEngineView {
        id: view
        objectName: "webview"
        anchors.fill: parent
        profile: DocumentWebProfile {
            id: profile
            apiToken: page.apiToken
        }
        webChannel: WebChannel { registeredObjects: page.ipc ? [page.ipc] : [] }
        url: page.allowed ? page.address : ""

        onLoadingChanged: {
            if (loadRequest.status === WebEngineLoadRequest.LoadStartedStatus)
                page.loadStarted()
            else if (loadRequest.status === WebEngineLoadRequest.LoadFailedStatus)
                page.loadFailed()
        }
        onNavigationRequested: {
            if (request.isMainFrame && !profile.isServicePage(request.url))
                request.action = WebEngineNavigationRequest.IgnoreRequest
        }
        onJavaScriptConsoleMessage: {
            if (message.indexOf("HUB:error:") >= 0)
                page.pageError(message)
        }
        onAuthenticationDialogRequested: {
            if (request.type !== AuthenticationDialogRequest.AuthenticationTypeProxy)
                return
            request.accepted = true
            var proxy = typeof PROXY_CONTROL !== "undefined" ? PROXY_CONTROL : null
            request.dialogAccept(proxy ? proxy.user : "", proxy ? proxy.password : "")
        }
    }

    Component.onCompleted: {
        if (String(address) !== "" && !allowed) {
            console.warn("DocumentWindow: a document page outside the cloud service is not shown")
            loadFailed()
        }
    }
}
