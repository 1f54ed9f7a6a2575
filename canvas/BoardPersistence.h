#pragma once

class PersistenceAPI;

// The persistence the canvas manager's parts store and load through: handed in or made later, so
// a part asks for it each time. The manager implements it. GUI thread only.
class BoardPersistence
{
public:
    virtual ~BoardPersistence();

    // Null until one is set or started.
    virtual PersistenceAPI* persistence() const = 0;
};
