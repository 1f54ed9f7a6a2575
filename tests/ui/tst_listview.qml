import QtQuick 2.15
import QtTest 1.15
import "qrc:/components"

// The drop-down: choosing, setting and refusing values.
// The widgets need no main window: they take their design pixels from Units.
Item {
    id: testWindow
    width: 1920
    height: 1080

    Component {
        id: listComponent
        HubListView {
            x: 100; y: 100
            descriptionText: "Video resolution"
            model: ["640x480", "1280x720", "1920x1080"]
        }
    }

    TestCase {
        name: "ListView"
        when: windowShown

        function test_size() {
            var list = createTemporaryObject(listComponent, testWindow)
            compare(list.width, 464)
            compare(list.height, 24 + 4 + 49)
        }

        function test_settingAValueSelectsItsEntry() {
            var list = createTemporaryObject(listComponent, testWindow, { currentValue: "1280x720" })
            compare(list.combo.currentIndex, 1)
            list.currentValue = "1920x1080"
            compare(list.combo.currentIndex, 2)
            compare(list.displayText, "1920x1080")
        }

        function test_unknownValueFallsBackToTheCurrentEntry() {
            var list = createTemporaryObject(listComponent, testWindow, { currentValue: "1280x720" })
            list.currentValue = "800x600"
            compare(list.combo.currentIndex, 1)
            compare(list.currentValue, "1280x720")
        }

        function test_choosingAnEntry() {
            var list = createTemporaryObject(listComponent, testWindow, { currentValue: "640x480" })
            list.combo.popup.open()
            tryCompare(list.combo.popup, "opened", true)
            tryVerify(function () { return list.combo.popup.contentItem.itemAtIndex(2) !== null })
            var row = list.combo.popup.contentItem.itemAtIndex(2)
            compare(row.height, 36)
            mouseClick(row)
            tryCompare(list, "currentValue", "1920x1080")
        }

        function test_disabled() {
            var list = createTemporaryObject(listComponent, testWindow, { disabled: true })
            verify(!list.combo.enabled)
        }
    }
}
