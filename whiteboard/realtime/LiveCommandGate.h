#pragma once

#include <QString>

// What the live-command listener asks of the board's owner: which board its commands belong to,
// and whether a received command counts for the board on show. The owner decides in one place,
// with what it knows of the board's room (whether its join is confirmed).
class LiveCommandGate
{
public:
    virtual ~LiveCommandGate();

    // The board on show, which every command sent names ("board"); empty without one.
    virtual QString boardOnShow() const = 0;
    // Whether a received command that names board (empty: it names none) counts now. One that is
    // refused is dropped and touches nothing; the gate says why in the log.
    virtual bool admits(const QString& board) const = 0;
};
