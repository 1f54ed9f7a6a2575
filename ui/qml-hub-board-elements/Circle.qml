import QtQuick 2.15

// A round rectangle of the given diameter.
Rectangle {
    property real diameter: 50

    width: diameter
    height: diameter
    radius: diameter / 2
}
