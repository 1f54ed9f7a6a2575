import QtQuick 2.15

// The row of the home screen's large launch buttons.
Row {
}
