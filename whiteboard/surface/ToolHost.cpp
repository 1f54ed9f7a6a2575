/*
 * Defines the destructor out of line, giving the interface's vtable one home.
 */
#include "whiteboard/surface/ToolHost.h"

ToolHost::~ToolHost() = default;
