import QtQuick 2.15
import QtTest 1.15
import "qrc:/components"

// Labelled fields: focus, selection, errors, divisor colours, the read-only form and the edit menu.
// The widgets need no main window: they take their design pixels from Units.
Item {
    id: testWindow
    width: 1920
    height: 1080

    Component {
        id: textfieldComponent
        HubTextfield {
            x: 100; y: 100
            labelText: "Workspace ID"
            unfocusDivisorColor: "#111111"
            focusDivisorColor: "#222222"
            filledDivisorColor: "#333333"
        }
    }
    Component { id: formFieldComponent; HubFormField { x: 100; y: 400; labelText: "Your name" } }
    Component { id: elsewhereComponent; TextInput { x: 800; y: 800; width: 100; height: 30 } }

    UiTestCase {
        name: "Textfields"
        when: windowShown

        function test_focusSelectsAllAndLeavingClearsTheError() {
            var field = createTemporaryObject(textfieldComponent, testWindow, { value: "123456" })
            var elsewhere = createTemporaryObject(elsewhereComponent, testWindow)
            var left = signalSpyFor(field, "focusLeft")
            field.errorText = "Wrong"
            field.input.forceActiveFocus()
            compare(field.input.selectedText, "123456")
            compare(field.errorText, "", "gaining focus clears the error")
            field.errorText = "Wrong again"
            verify(findChild(field, "errorBox").visible)
            elsewhere.forceActiveFocus()
            compare(field.errorText, "")
            compare(left.count, 1)
            compare(field.input.selectedText, "")
            verify(!findChild(field, "errorBox").visible)
        }

        function test_textChangesAreReported() {
            var field = createTemporaryObject(textfieldComponent, testWindow)
            var changed = signalSpyFor(field, "textChanged")
            field.input.forceActiveFocus()
            keyClick(Qt.Key_4)
            keyClick(Qt.Key_2)
            compare(field.value, "42")
            compare(changed.count, 2)
            compare(field.length, 2)
            verify(field.filled)
            field.value = "   "
            verify(!field.filled, "blanks do not fill a field")
        }

        function test_divisorColour_data() {
            return [
                { tag: "focused", focus: true, filledDivisor: false, text: "", colour: "#222222" },
                { tag: "filled, without filledDivisor", focus: false, filledDivisor: false, text: "12", colour: "#222222" },
                { tag: "empty, without filledDivisor", focus: false, filledDivisor: false, text: "", colour: "#111111" },
                { tag: "filled, with filledDivisor", focus: false, filledDivisor: true, text: "12", colour: "#333333" },
                { tag: "blank, with filledDivisor", focus: false, filledDivisor: true, text: "  ", colour: "#111111" }
            ]
        }

        function test_divisorColour(data) {
            var field = createTemporaryObject(textfieldComponent, testWindow, { value: data.text, filledDivisor: data.filledDivisor })
            var elsewhere = createTemporaryObject(elsewhereComponent, testWindow)
            if (data.focus)
                field.input.forceActiveFocus()
            else
                elsewhere.forceActiveFocus()
            verify(Qt.colorEqual(field.divisorColor, data.colour), field.divisorColor)
        }

        function test_disabledFieldShowsReadOnlyText() {
            var field = createTemporaryObject(textfieldComponent, testWindow, { value: "v1.1.0.13", enabled: false })
            var label = findChild(field, "readOnlyLabel")
            verify(label.visible)
            compare(label.text, "v1.1.0.13")
            compare(label.elide, Text.ElideRight)
            verify(!field.input.visible)
            compare(label.textFormat, Text.PlainText)
        }

        function test_editMenu() {
            var field = createTemporaryObject(textfieldComponent, testWindow, { value: "hello" })
            var menu = null
            for (var i = 0; i < field.children.length; ++i)
                if (field.children[i].longPress !== undefined)
                    menu = field.children[i]
            verify(menu !== null)
            compare(menu.visible, false)
            field.input.forceActiveFocus()
            verify(menu.visible, "a selection shows the menu")
            compare(menu.width, 200)
            compare(menu.height, 48)
            compare(menu.y, field.input.y - 48 - 5)
            mouseClick(findChild(menu, "copyButton"))
            compare(field.input.selectedText, "")
            verify(!menu.visible)
            menu.longPress = true
            verify(menu.visible)
            verify(!findChild(menu, "cutButton").enabled, "nothing to cut after a long press")
            keyClick(Qt.Key_A)
            verify(!menu.longPress, "typing ends the long press")
            menu.longPress = true
            mouseClick(findChild(menu, "selectAllButton"))
            compare(field.input.selectedText, field.value)
        }

        function test_formField() {
            var first = createTemporaryObject(formFieldComponent, testWindow)
            var second = createTemporaryObject(formFieldComponent, testWindow, { y: 500, previousItem: first.input })
            first.nextItem = second.input
            compare(first.input.maximumLength, 32767)
            second.maximumLength = 25
            compare(second.input.maximumLength, 25)
            first.input.forceActiveFocus()
            keyClick(Qt.Key_Tab)
            verify(second.input.activeFocus, "tab moves on")
            keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
            verify(first.input.activeFocus, "back-tab moves back")
            first.errorText = "Required"
            verify(findChild(first, "errorBox").visible)
            second.input.forceActiveFocus()
            compare(first.errorText, "")
        }
    }
}
