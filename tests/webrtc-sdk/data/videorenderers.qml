import QtQuick 2.15
import KVRTC 1.0

Row {
    width: 600
    height: 200
    VideoRenderer { width: 200; height: 200; source: videoSource; fillMode: VideoRenderer.PreserveAspectFit }
    VideoRenderer { width: 200; height: 200; source: videoSource; fillMode: VideoRenderer.Stretch }
    VideoRenderer { width: 200; height: 200; source: videoSource; fillMode: VideoRenderer.PreserveAspectCrop }
}
