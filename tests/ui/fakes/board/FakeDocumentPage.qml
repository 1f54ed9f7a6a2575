import QtQuick 2.15

// The document window's page without a web engine: it records the address it is given; the
// test raises its load signals and the channel's signals itself.
Item {
    property url address: ""
    property var ipc: null

    signal loadStarted()
    signal loadFailed()
    signal pageError(string message)

    onAddressChanged: callLog.record("page.address", [String(address)])
}
