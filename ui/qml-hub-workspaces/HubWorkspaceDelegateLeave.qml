import QtQuick 2.15
import "qrc:/strings.js" as Strings

// Removes another hub's session from this hub's list only.
HubWorkspaceDialog {
    property string uuid: ""
    property string hubName: ""

    signal leaveButtonClicked()
    signal cancelButtonClicked()

    titleText: qsTr(Strings.LABEL_REMOVE_WS)
    bodyText: qsTr(Strings.LABEL_THIS_WILL_REMOVE).arg(hubName)
    confirmText: qsTr(Strings.BUTTON_REMOVE_WS)

    onConfirmClicked: leaveButtonClicked()
    onCancelClicked: cancelButtonClicked()
}
