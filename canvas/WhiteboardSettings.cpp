/*
 * Copies the drawing settings by value from the configuration into a plain struct, and from there
 * into a whiteboard through its setters, so the struct keeps no link to either.
 */
#include "canvas/WhiteboardSettings.h"

#include "app/AppConfiguration.h"
#include "whiteboard/WhiteboardCanvas.h"

WhiteboardSettings WhiteboardSettings::fromConfiguration(AppConfiguration* configuration)
{
    WhiteboardSettings settings;
    // A null configuration leaves the member initializers in force, so smoothFactor stays 0.3 and
    // fingers 5.
    if (configuration) {
        settings.resourceMonitor = configuration->resourceMonitor();
        settings.smoothFactor = configuration->smoothFactor();
        settings.smoothStretchSize = configuration->smoothStretchSize();
        settings.smoothBackwardMatch = configuration->smoothBackwardMatch();
        settings.fingers = configuration->fingers();
    }
    return settings;
}

void WhiteboardSettings::applyTo(WhiteboardCanvas& whiteboard) const
{
    whiteboard.setShowResourceMonitor(resourceMonitor);
    whiteboard.setSmoothFactor(smoothFactor);
    whiteboard.setSmoothStretchSize(smoothStretchSize);
    whiteboard.setSmoothBackwardMatch(smoothBackwardMatch);
    whiteboard.setFingers(quint16(fingers));
}
