import QtQuick 2.15

// One standard folder in the chooser's side column.
DriveListCell {}
