#pragma once

#include "canvas/BoardKey.h"

// Which board the hub has open, as the canvas manager's parts ask it: the manager implements it.
// GUI thread only.
class OpenBoard
{
public:
    virtual ~OpenBoard();

    // The board on show (its workspace's id and its own); none without one.
    virtual BoardKey openBoard() const = 0;
};
