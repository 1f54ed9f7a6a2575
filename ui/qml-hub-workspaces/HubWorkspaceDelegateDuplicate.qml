import QtQuick 2.15
import "qrc:/strings.js" as Strings

// Copies a session under a new name, proposed as the title followed by "(1)".
HubWorkspaceDialog {
    id: duplicate

    property string uuid: ""
    property string title: ""
    property string description: ""

    signal duplicateButtonClicked(string newName)
    signal cancelButtonClicked()

    titleText: qsTr(Strings.LABEL_DUPLICATE_WS)
    bodyText: qsTr(Strings.LABEL_GIVE_WS)
    fieldVisible: true
    fieldLabel: qsTr(Strings.TEXTFIELD_WORKSPACE_NEW_NAME)
    fieldPlaceholder: title
    confirmText: qsTr(Strings.BUTTON_CONFIRM)
    confirmEnabled: fieldText !== ""

    Component.onCompleted: field.value = title + "(1)"
    onConfirmClicked: duplicateButtonClicked(fieldText)
    onCancelClicked: cancelButtonClicked()
}
