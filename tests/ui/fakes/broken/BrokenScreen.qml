import QtQuick 2.15

// A screen that is in the resources but does not load.
Item {
    property int count: "not a number"
    UnknownType {}
}
