/*
 * Defines the destructor of ToolHost out of line, in one place.
 */
#include "whiteboard/canvas/ToolHost.h"

ToolHost::~ToolHost() = default;
