#pragma once

#include "canvas/BoardKey.h"
#include "canvas/BoardVisits.h"

// Which board the hub has open, as the canvas manager's parts ask it: the manager implements it.
// GUI thread only.
class OpenBoard
{
public:
    virtual ~OpenBoard();

    // The board on show (its workspace's id and its own); none without one.
    virtual BoardKey openBoard() const = 0;
    // The visits of the boards shown: the one on show, and the fate of what belongs to another.
    virtual const BoardVisits& visits() const = 0;
};
