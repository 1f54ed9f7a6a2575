#pragma once

class SharedModel;

// The open board's shared model (its items over the persistence), as the canvas manager's parts
// reach it: made and deleted with each board, so a part asks for it each time. The manager
// implements it. GUI thread only.
class BoardSharedModel
{
public:
    virtual ~BoardSharedModel();

    // Null while no board is open.
    virtual SharedModel* sharedModel() const = 0;
};
