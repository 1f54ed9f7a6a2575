/*
 * Defines the interface's virtual destructor out of line, in one source.
 */
#include "canvas/OpenBoard.h"

OpenBoard::~OpenBoard() = default;
