import QtQuick 2.15

// The engine's touch filter of a board item, which sends presses outside the item's drawn area to
// what lies under them; here every press stays with the item's touch area.
Item {
    property var targetTouchArea: null
    property var targetShape: null
    property var whiteboardCanvas: null
}
