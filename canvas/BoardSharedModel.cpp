/*
 * Gives the interface's virtual destructor its one definition, outside the header.
 */
#include "canvas/BoardSharedModel.h"

BoardSharedModel::~BoardSharedModel() = default;
