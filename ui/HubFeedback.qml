import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/components"
import "qrc:/strings.js" as Strings
import "qrc:/items.js" as Items
import "qrc:/assets.js" as Assets
import "qrc:/constants.js" as Constants
import "qrc:/config-hub.js" as ConfigHub
import "qrc:/config-hub-feedback.js" as Config
import "qrc:/components/EmailAddress.js" as Email

// The feedback form over the whole window: name, work e-mail address, comment and, when asked
// for, the system logs. The main window sends what the form hands it and answers with the success
// screen or a message; a failed submission keeps the form as it was.
Item {
    id: form

    readonly property var hcm: typeof hubConnectionManager !== "undefined" ? hubConnectionManager : null
    readonly property var boardHost: typeof mainWindow !== "undefined" && mainWindow ? mainWindow.hubBoardComponent : null
    readonly property alias firstName: firstNameField.value
    readonly property alias lastName: lastNameField.value
    readonly property alias email: emailField.value
    readonly property alias comment: commentArea.text
    property bool attachSystemLogs: false
    readonly property int charactersRemaining: Config.feedbackForm.commentLength - commentArea.length
    readonly property bool complete: firstNameField.filled && lastNameField.filled && emailField.filled
                                     && commentArea.text.trim().length > 0
    readonly property bool submitting: hcm !== null && !!hcm.submittingFeedback
    readonly property bool successShown: success.visible

    signal cancelClicked()
    signal sendFeedbackClicked(string firstName, string lastName, string email, string comment, bool attachLogs)
    signal emailCheckFailed()
    signal minimunCharsOnCommentFailed()

    function loadSuccessScreen() {
        success.visible = true
    }

    // The address goes out as it was checked: trimmed, one address.
    function send() {
        if (!complete || submitting)
            return
        var address = Email.checked(emailField.value)
        if (address === "") {
            emailCheckFailed()
            return
        }
        if (commentArea.text.length < Constants.FEEDBACK_FORM_MIN_LENGTH) {
            minimunCharsOnCommentFailed()
            return
        }
        sendFeedbackClicked(firstNameField.value, lastNameField.value, address, commentArea.text, attachSystemLogs)
    }

    function cancel() {
        if (boardHost && boardHost.boardScreenState === ConfigHub.boardScreenStates.feedback)
            boardHost.boardScreenState = ConfigHub.boardScreenStates.initial
        cancelClicked()
    }

    anchors.fill: parent
    z: 500

    Component.onCompleted: {
        if (typeof mainWindow !== "undefined" && mainWindow)
            mainWindow.feedbackWindow = form
        firstNameField.input.forceActiveFocus()
    }

    Connections {
        target: form.hcm
        ignoreUnknownSignals: true
        function onCallConnected() { form.cancelClicked() }
        function onServicesConnectionError() { form.cancelClicked() }
    }

    // Takes every touch meant for what lies behind.
    MouseArea {
        anchors.fill: parent
        onWheel: wheel.accepted = true
    }

    Rectangle {
        anchors.fill: parent
        color: Config.feedbackForm.overlayColor
        opacity: Config.feedbackForm.overlayOpacity
    }

    Text {
        id: title
        x: Units.dp(Config.feedbackForm.titleLeft)
        y: Units.dp(Config.feedbackForm.titleTop)
        text: qsTr(Strings.LABEL_GIVE_FEEDBACK)
        textFormat: Text.PlainText
        color: Config.feedbackForm.textColor
        font.family: "Montserrat"
        font.weight: Font.Light
        font.pixelSize: Units.dp(Config.feedbackForm.titleFontSize)
    }

    Text {
        anchors.left: title.left
        anchors.top: title.bottom
        anchors.topMargin: Units.dp(Config.feedbackForm.descriptionTop)
        width: Units.dp(Config.feedbackForm.descriptionWidth)
        height: Units.dp(Config.feedbackForm.descriptionHeight)
        text: qsTr(Strings.LABEL_FEEDBACK_DESCRIPTION)
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        color: Config.feedbackForm.textColor
        font.family: "Montserrat"
        font.pixelSize: Units.dp(Config.feedbackForm.descriptionFontSize)
    }

    Image {
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.rightMargin: Units.dp(Config.feedbackForm.logoMargin)
        anchors.topMargin: Units.dp(Config.feedbackForm.logoMargin)
        width: Units.dp(Config.feedbackForm.logoWidth)
        height: Units.dp(Config.feedbackForm.logoHeight)
        sourceSize: Qt.size(width, height)
        fillMode: Image.PreserveAspectFit
        source: Assets.ICON_LARGE.asset
    }

    HubFormField {
        id: firstNameField
        objectName: "firstNameField"
        x: Units.dp(Config.feedbackForm.fieldLeft)
        y: Units.dp(Config.feedbackForm.fieldTop)
        width: Units.dp(Config.feedbackForm.nameWidth)
        inputHeight: Units.dp(Config.feedbackForm.fieldHeight)
        labelText: qsTr(Strings.TEXTFIELD_NAME)
        placeholderText: qsTr(Strings.PLACEHOLDER_NAME)
        maximumLength: Config.feedbackForm.firstNameLength
        nextItem: lastNameField.input
        previousItem: commentArea
    }

    HubFormField {
        id: lastNameField
        objectName: "lastNameField"
        anchors.left: firstNameField.right
        anchors.leftMargin: Units.dp(Config.feedbackForm.nameSpacing)
        y: firstNameField.y
        width: Units.dp(Config.feedbackForm.nameWidth)
        inputHeight: Units.dp(Config.feedbackForm.fieldHeight)
        labelText: " "
        placeholderText: qsTr(Strings.PLACEHOLDER_LAST_NAME)
        maximumLength: Config.feedbackForm.lastNameLength
        nextItem: emailField.input
        previousItem: firstNameField.input
    }

    HubFormField {
        id: emailField
        objectName: "emailField"
        anchors.left: lastNameField.right
        anchors.leftMargin: Units.dp(Config.feedbackForm.emailSpacing)
        y: firstNameField.y
        width: Units.dp(Config.feedbackForm.emailWidth)
        inputHeight: Units.dp(Config.feedbackForm.fieldHeight)
        labelText: qsTr(Strings.TEXTFIELD_EMAIL)
        placeholderText: qsTr(Strings.PLACEHOLDER_EMAIL)
        nextItem: commentArea
        previousItem: lastNameField.input
    }

    Item {
        id: commentBox
        x: firstNameField.x
        y: firstNameField.y + Units.dp(Config.feedbackForm.commentTop) + Units.dp(Config.feedbackForm.fieldHeight)
        width: Units.dp(Config.feedbackForm.commentWidth)
        height: Units.dp(Config.feedbackForm.commentHeight)

        Text {
            id: commentLabel
            anchors.left: parent.left
            anchors.top: parent.top
            text: qsTr(Strings.TEXTFIELD_COMMENT)
            textFormat: Text.PlainText
            color: Config.feedbackForm.textColor
            font.family: "Montserrat"
            font.weight: Font.Light
            font.pixelSize: Units.dp(Config.feedbackForm.counterFontSize)
        }

        Row {
            anchors.right: parent.right
            anchors.top: parent.top
            Text {
                text: qsTr(Strings.LABEL_CHARS_REMAINING) + ": "
                textFormat: Text.PlainText
                color: Config.feedbackForm.textColor
                font.family: "Montserrat"
                font.pixelSize: Units.dp(Config.feedbackForm.counterFontSize)
            }
            Text {
                objectName: "charactersRemaining"
                text: String(form.charactersRemaining)
                textFormat: Text.PlainText
                color: Config.feedbackForm.textColor
                font.family: "Montserrat"
                font.bold: true
                font.pixelSize: Units.dp(Config.feedbackForm.counterFontSize)
            }
        }

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: Units.dp(Config.feedbackForm.commentAreaHeight)
            color: "transparent"
            border.color: Config.feedbackForm.commentBorderColor
            border.width: 1

            Flickable {
                id: commentFlick
                anchors.fill: parent
                anchors.margins: Units.dp(8)
                contentHeight: commentArea.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds

                TextArea.flickable: TextArea {
                    id: commentArea
                    objectName: "commentArea"
                    placeholderText: qsTr(Strings.PLACEHOLDER_COMMENT)
                    placeholderTextColor: Items.TextfieldMain.placeholderColor
                    color: Config.feedbackForm.textColor
                    font.family: "Montserrat"
                    font.pixelSize: Units.dp(Config.feedbackForm.commentFontSize)
                    wrapMode: TextEdit.WrapAnywhere
                    verticalAlignment: TextEdit.AlignTop
                    textFormat: TextEdit.PlainText
                    selectByMouse: true
                    background: Item {}
                    padding: 0
                    KeyNavigation.tab: firstNameField.input
                    KeyNavigation.backtab: emailField.input
                    // At most the limit: what is typed or pasted beyond it is cut.
                    onTextChanged: {
                        if (length > Config.feedbackForm.commentLength) {
                            var position = Math.min(cursorPosition, Config.feedbackForm.commentLength)
                            remove(Config.feedbackForm.commentLength, length)
                            cursorPosition = position
                        }
                    }
                }
            }
        }
    }

    Row {
        id: logsCheck
        objectName: "logsCheck"
        anchors.left: commentBox.left
        anchors.top: commentBox.bottom
        anchors.topMargin: Units.dp(Config.feedbackForm.checkTop)
        spacing: Units.dp(12)

        Rectangle {
            objectName: "logsCheckBox"
            width: Units.dp(Config.feedbackForm.checkSize)
            height: width
            radius: Units.dp(4)
            color: form.attachSystemLogs ? Config.feedbackForm.checkColor : "transparent"
            border.color: form.attachSystemLogs ? Config.feedbackForm.checkColor : Config.feedbackForm.checkBorderColor
            border.width: 1
            Image {
                anchors.fill: parent
                visible: form.attachSystemLogs
                sourceSize: Qt.size(width, height)
                source: Assets.CHECKBOX_ON.asset
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr(Strings.LABEL_INCLUDE_LOGS)
            textFormat: Text.PlainText
            color: Config.feedbackForm.textColor
            font.family: "Montserrat"
            font.pixelSize: Units.dp(Config.feedbackForm.checkLabelFontSize)
        }
    }
    MouseArea {
        anchors.fill: logsCheck
        onClicked: form.attachSystemLogs = !form.attachSystemLogs
    }

    Row {
        anchors.right: commentBox.right
        anchors.top: commentBox.bottom
        anchors.topMargin: Units.dp(Config.feedbackForm.buttonsTop)
        spacing: Units.dp(Config.feedbackForm.buttonSpacing)

        HubButton {
            objectName: "cancelButton"
            width: Units.dp(Config.feedbackForm.cancelWidth)
            height: Units.dp(Config.feedbackForm.buttonHeight)
            textValue: qsTr(Strings.BUTTON_CANCEL)
            backgroundColor: Items.ButtonOutline_2.enabledState.backgroundColor
            borderColor: Items.ButtonOutline_2.enabledState.borderColor
            textColor: Items.ButtonOutline_2.enabledState.textColor
            borderWidth: Items.ButtonOutline_2.enabledState.borderWidth
            pressedBackgroundColor: Items.ButtonOutline_2.pressedState.backgroundColor
            pressedBorderColor: Items.ButtonOutline_2.pressedState.borderColor
            pressedTextColor: Items.ButtonOutline_2.pressedState.textColor
            onClicked: form.cancel()
        }
        HubButton {
            objectName: "sendButton"
            width: Units.dp(Config.feedbackForm.sendWidth)
            height: Units.dp(Config.feedbackForm.buttonHeight)
            textValue: qsTr(Strings.BUTTON_SEND_FEEDBACK)
            enabled: form.complete
            spinning: form.submitting
            onClicked: form.send()
        }
    }

    // The thanks, over the form.
    Item {
        id: success
        objectName: "successScreen"
        anchors.fill: parent
        visible: false

        MouseArea {
            anchors.fill: parent
            onWheel: wheel.accepted = true
        }
        Rectangle {
            anchors.fill: parent
            color: Config.feedbackForm.overlayColor
        }
        // The text keeps its size: where it wraps to more lines than its area holds (six in
        // Montserrat), the area grows downwards and the button stays below it, the two centred
        // together, so that no line is drawn under the button at any scale.
        Item {
            anchors.centerIn: parent
            width: thanks.width
            height: thanks.height + Units.dp(Config.feedbackForm.successButtonTop) + successOk.height

            Text {
                id: thanks
                objectName: "successText"
                width: Units.dp(Config.feedbackForm.successTextWidth)
                height: Math.max(Units.dp(Config.feedbackForm.successTextHeight), implicitHeight)
                text: qsTr(Strings.LABEL_FEEDBACK)
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                color: Config.feedbackForm.textColor
                font.family: "Montserrat"
                font.pixelSize: Units.dp(Config.feedbackForm.successFontSize)
            }
            HubButton {
                id: successOk
                objectName: "successOkButton"
                anchors.top: thanks.bottom
                anchors.topMargin: Units.dp(Config.feedbackForm.successButtonTop)
                anchors.horizontalCenter: parent.horizontalCenter
                width: Units.dp(Config.feedbackForm.successButtonWidth)
                height: Units.dp(Config.feedbackForm.buttonHeight)
                textValue: qsTr(Strings.BUTTON_OK)
                onClicked: {
                    if (form.boardHost)
                        form.boardHost.boardScreenState = ConfigHub.boardScreenStates.initial
                    form.cancelClicked()
                }
            }
        }
    }
}
