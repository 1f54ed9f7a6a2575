import QtQuick 2.15
import QtQuick.Layouts 1.15
import "qrc:/components"
import "qrc:/strings.js" as Strings
import "qrc:/qml-hub-manage/config-hub-manage.js" as ManageConfig

// The proxy page: the type and the fields it uses. Saving belongs to the settings screen.
Column {
    id: page

    readonly property bool proxySupport: typeof PROXY_SUPPORT !== "undefined" && !!PROXY_SUPPORT
    readonly property var proxyControl: proxySupport && typeof PROXY_CONTROL !== "undefined" ? PROXY_CONTROL : null
    readonly property var proxyHelper: proxySupport && typeof PROXY_HELPER !== "undefined" ? PROXY_HELPER : null
    readonly property int type: proxyHelper && typeList.currentValue !== "" ? proxyHelper.getProxyType(typeList.currentValue) : 0
    readonly property alias user: userField.inputText
    readonly property alias host: hostField.inputText
    readonly property alias password: passwordField.inputText
    readonly property alias port: portField.inputText
    readonly property alias pac: pacField.inputText
    readonly property alias typeList: typeList
    readonly property bool modified: proxyControl !== null
                                     && (type !== proxyControl.type || user !== proxyControl.user
                                         || host !== proxyControl.ip || password !== proxyControl.password
                                         || port !== proxyControl.port || pac !== proxyControl.pac)

    function _uses(fields) {
        return proxyControl !== null && fields.indexOf(type) >= 0
    }

    // The stored settings, shown afresh each time the page comes up.
    function reload() {
        if (!proxyControl || !proxyHelper)
            return
        typeList.currentValue = proxyHelper.getProxyString(proxyControl.type)
        userField.inputText = proxyControl.user
        hostField.inputText = proxyControl.ip
        passwordField.inputText = proxyControl.password
        portField.inputText = proxyControl.port
        pacField.inputText = proxyControl.pac
    }

    anchors.left: parent ? parent.left : undefined
    anchors.leftMargin: Units.dp(ManageConfig.proxy.leftMargin)
    width: 2 * Units.dp(ManageConfig.proxy.fieldWidth) + Units.dp(ManageConfig.proxy.rowSpacing)
    spacing: Units.dp(ManageConfig.proxy.spacing)

    onVisibleChanged: if (visible) reload()
    Component.onCompleted: reload()

    RowLayout {
        width: page.width
        spacing: Units.dp(ManageConfig.proxy.rowSpacing)
        HubManageListView {
            id: typeList
            objectName: "proxyTypeList"
            Layout.preferredWidth: Units.dp(ManageConfig.proxy.fieldWidth)
            descriptionText: qsTr(Strings.LABEL_PROXY_TYPE)
            model: page.proxyHelper ? page.proxyHelper.proxyTypeList : []
            disabled: page.proxyHelper === null
        }
        HubManageTextfield {
            id: userField
            objectName: "proxyUserField"
            fieldWidth: Units.dp(ManageConfig.proxy.fieldWidth)
            labelText: qsTr(Strings.LABEL_PROXY_USER)
            enabled: page._uses(ManageConfig.proxyFields.credentials)
        }
    }
    RowLayout {
        width: page.width
        spacing: Units.dp(ManageConfig.proxy.rowSpacing)
        HubManageTextfield {
            id: hostField
            objectName: "proxyHostField"
            fieldWidth: Units.dp(ManageConfig.proxy.fieldWidth)
            labelText: qsTr(Strings.LABEL_PROXY_HOST)
            enabled: page._uses(ManageConfig.proxyFields.address)
        }
        HubManageTextfield {
            id: passwordField
            objectName: "proxyPasswordField"
            fieldWidth: Units.dp(ManageConfig.proxy.fieldWidth)
            labelText: qsTr(Strings.LABEL_PROXY_PASSWORD)
            echoMode: TextInput.Password
            enabled: page._uses(ManageConfig.proxyFields.credentials)
        }
    }
    RowLayout {
        width: page.width
        spacing: Units.dp(ManageConfig.proxy.rowSpacing)
        HubManageTextfield {
            id: portField
            objectName: "proxyPortField"
            fieldWidth: Units.dp(ManageConfig.proxy.fieldWidth)
            labelText: qsTr(Strings.LABEL_PROXY_PORT)
            enabled: page._uses(ManageConfig.proxyFields.address)
        }
        HubManageTextfield {
            id: pacField
            objectName: "proxyPacField"
            fieldWidth: Units.dp(ManageConfig.proxy.fieldWidth)
            labelText: qsTr(Strings.LABEL_PROXY_AUTO)
            enabled: page._uses(ManageConfig.proxyFields.pac)
        }
    }
}
