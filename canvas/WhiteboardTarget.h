#pragma once

class WhiteboardCanvas;

// The whiteboard that shows the open board, the target the canvas manager's parts load items
// into and apply changes to. It is made and deleted with each board, so a part asks for it each
// time and keeps no pointer across turns of the event loop. The manager implements it. GUI thread
// only.
class WhiteboardTarget
{
public:
    virtual ~WhiteboardTarget();

    // Null while no board is shown.
    virtual WhiteboardCanvas* whiteboard() const = 0;
};
