#pragma once

#include "app/Logging.h"

// A log line of one of the canvas's parts, labelled with the canvas operation it belongs to
// (CANVAS_LOG_WARN("addImage") reads "WhiteboardCanvas::addImage"): the canvas's log reads the
// same whichever of its parts does the work.
#define CANVAS_LOG_WARN(operation) tessary::log::line(qWarning(), "WARN", "WhiteboardCanvas::" operation)
#define CANVAS_LOG_INFO(operation) tessary::log::line(qInfo(), "INFO", "WhiteboardCanvas::" operation)
