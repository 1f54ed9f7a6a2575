#pragma once

#include <QtGlobal>

class AppConfiguration;
class WhiteboardCanvas;

// What each board's whiteboard takes from the settings file: the pen's smoothing, the fingers
// that draw at once and the resource monitor. Without a configuration, the file's defaults.
struct WhiteboardSettings
{
    bool resourceMonitor = false;   // "conf/resMonitor"
    qreal smoothFactor = 0.3;       // "conf/smoothFactor"
    int smoothStretchSize = 10;     // "conf/smoothStretchSize"
    int smoothBackwardMatch = 2;    // "conf/smoothBackwardMatch"
    int fingers = 5;                // "app/fingers"

    // Read when a board opens (configuration may be null).
    static WhiteboardSettings fromConfiguration(AppConfiguration* configuration);
    void applyTo(WhiteboardCanvas& whiteboard) const;
};
