import QtQuick 2.15
import KVRTC 1.0

// The call view's two pictures side by side, and a strip the test recolours to make the window
// draw a frame for a reason of its own.
Row {
    width: 404
    height: 200
    VideoRenderer { objectName: "remote"; width: 200; height: 200; source: remoteSource; fillMode: VideoRenderer.Stretch }
    VideoRenderer { objectName: "local"; width: 200; height: 200; source: localSource; fillMode: VideoRenderer.Stretch }
    Rectangle { objectName: "other"; width: 4; height: 200; color: "black" }
}
