import QtQuick 2.15
import "qrc:/strings.js" as Strings

// Deletes a session of this hub for every hub.
HubWorkspaceDialog {
    property string uuid: ""
    property string hubName: ""

    signal deleteButtonClicked()
    signal cancelButtonClicked()

    titleText: qsTr(Strings.LABEL_DELETE_WS)
    bodyText: qsTr(Strings.LABEL_THIS_WILL_DELETE).arg(hubName)
    confirmText: qsTr(Strings.BUTTON_DELETE_WS)
    confirmIsDanger: true

    onConfirmClicked: deleteButtonClicked()
    onCancelClicked: cancelButtonClicked()
}
