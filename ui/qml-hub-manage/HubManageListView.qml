import QtQuick 2.15
import "qrc:/components"

// A drop-down list of the settings pages, with a bold label and a grey divisor.
HubListView {
    property url comboIcon: ""

    boldLabel: true
    divisorColor: "#a0a0a8"
    comboIconSource: comboIcon
}
