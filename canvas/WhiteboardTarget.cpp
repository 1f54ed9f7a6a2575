/*
 * Defines the interface's virtual destructor out of line, anchoring its vtable in this file.
 */
#include "canvas/WhiteboardTarget.h"

WhiteboardTarget::~WhiteboardTarget() = default;
