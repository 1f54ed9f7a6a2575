/*
 * Defines the interface's destructor out of line, which every implementer's destruction also runs.
 */
#include "canvas/BoardPersistence.h"

BoardPersistence::~BoardPersistence() = default;
