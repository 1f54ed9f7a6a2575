import QtQuick 2.15
import "qrc:/components"
import "qrc:/strings.js" as Strings
import "qrc:/qml-hub-manage/config-hub-manage.js" as ManageConfig

// The hub information page: the hub's name (editable), its ID and the software version.
Column {
    id: page

    readonly property var serviceManager: typeof hubServiceManager !== "undefined" ? hubServiceManager : null
    readonly property var connectionManager: typeof hubConnectionManager !== "undefined" ? hubConnectionManager : null
    readonly property string hubName: serviceManager ? serviceManager.hubName : ""
    readonly property alias nameField: nameField
    property bool modified: false

    // A name that differs from the hub's, once trimmed, and is not blank.
    function _checkModified() {
        var name = nameField.inputText.trim()
        modified = name !== "" && name !== hubName
    }

    // Blank names are emptied; the first pair of adjacent blanks becomes one.
    function _tidy() {
        var text = nameField.inputText
        var tidied = text.trim() === "" ? "" : text.replace(/\s\s/, " ")
        if (tidied !== text)
            nameField.inputText = tidied
    }

    function save() {
        if (!modified || !serviceManager)
            return
        var name = nameField.inputText.trim()
        serviceManager.hubName = name
        if (connectionManager)
            connectionManager.setXmppHubName(name)
        _checkModified()
    }

    width: Units.dp(ManageConfig.info.width)
    spacing: Units.dp(ManageConfig.info.spacing)

    HubManageTextfield {
        id: nameField
        objectName: "hubNameField"
        fieldWidth: page.width
        labelText: qsTr(Strings.TEXTFIELD_SETTINGS_HUB_NAME)
        placeholderText: qsTr(Strings.PLACEHOLDER_SETTINGS_HUB_NAME)
        maximumLength: ManageConfig.info.hubNameMaxLength
        inputText: page.hubName
        onTextChanged: {
            page._tidy()
            page._checkModified()
        }
    }

    HubManageTextfield {
        objectName: "hubIdField"
        fieldWidth: page.width
        enabled: false
        labelText: qsTr(Strings.TEXTFIELD_SETTINGS_HUB_ID)
        inputText: page.serviceManager ? page.serviceManager.hubId : ""
    }

    HubManageTextfield {
        objectName: "versionField"
        fieldWidth: page.width
        enabled: false
        labelText: qsTr(Strings.LABEL_SOFTWARE_VERSION)
        inputText: typeof VERSION_NUMBER !== "undefined" ? VERSION_NUMBER : ""
    }

    Connections {
        target: page.serviceManager
        ignoreUnknownSignals: true
        function onHubNameChanged() { page._checkModified() }
    }
}
