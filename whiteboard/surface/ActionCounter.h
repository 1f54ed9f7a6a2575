#pragma once

#include <QMutex>

class WhiteboardCanvas;

// The user actions under way on the canvas (a tool's gestures, a picture being placed, a lock this
// hub holds, an upload the canvas manager waits for): while any is, undo and redo stay locked. An action of
// the canvas's own is told to the engine's listeners as it starts and ends (lockUndoRedo,
// unlockUndoRedo); the canvas says actionInProgressChanged when the count leaves or comes back to
// zero. The mutex guards the count only; the change signal goes out after it is released, so that
// a receiver may call straight back into the counter.
class ActionCounter
{
public:
    explicit ActionCounter(WhiteboardCanvas& canvas);

    bool inProgress() const;
    // An action of the canvas's own starts or ends, told to the engine's listeners.
    void started();
    void ended();
    // One more, or one fewer, told to no listener: the canvas manager's own holds (an upload).
    void set(bool inProgress);

private:
    // Counts one more (up) or one fewer (never below zero); whether the count left or came back to
    // zero.
    bool _count(bool up);

    WhiteboardCanvas& m_canvas;
    mutable QMutex m_mutex;
    int m_count = 0;
};
