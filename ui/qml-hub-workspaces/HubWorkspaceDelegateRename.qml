import QtQuick 2.15
import "qrc:/strings.js" as Strings
import "qrc:/qml-hub-workspaces/config-hub-workspaces-screen.js" as Config

// Renames a session: a new name of more than 3 characters that differs from the title.
HubWorkspaceDialog {
    id: rename

    property string uuid: ""
    property string title: ""
    property string description: ""

    signal renameButtonClicked(string newTitle)
    signal cancelButtonClicked()

    titleText: qsTr(Strings.LABEL_RENAME_WS)
    bodyText: qsTr(Strings.LABEL_GIVE_THIS_WS)
    fieldVisible: true
    fieldLabel: qsTr(Strings.TEXTFIELD_WS_NEW_NAME)
    fieldPlaceholder: title
    fieldMaximumLength: Config.renameMaxLength
    confirmText: qsTr(Strings.BUTTON_RENAME)
    confirmEnabled: fieldText !== title && fieldText.length >= Config.minimumNameLength

    Component.onCompleted: field.value = title === Strings.DEFAULT_WS_NAME ? "" : title
    onConfirmClicked: renameButtonClicked(fieldText)
    onCancelClicked: cancelButtonClicked()
}
