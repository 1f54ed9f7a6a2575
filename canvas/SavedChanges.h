#pragma once

#include <QObject>

class BoardPersistence;
class ServiceWrites;
class WriteRetryQueue;

// When the board's changes count as saved: every write of this hub's has ended (ServiceWrites). A
// save of the workspace or the board is answered once nothing is unsaved: saved, or failed when a
// change was given up meanwhile. And the program's end, which stores what it can: the writes
// waiting for a retry are sent at once, and those on their way are waited for within the exit's
// deadline. GUI thread only.
class SavedChanges : public QObject
{
    Q_OBJECT

public:
    enum class Save { Canvas, Board };

    SavedChanges(ServiceWrites& writes, WriteRetryQueue& retries, const BoardPersistence& persistence);

    // A save asked for: answered (answered) once nothing is unsaved, at once when nothing is.
    void answerOnceStored(Save save);
    // The end: the retries go at once, and the writes on their way are waited for until shortly
    // before the exit's deadline (waitMs when none is set).
    void storeBeforeTheEnd(int waitMs);

signals:
    void answered(SavedChanges::Save save, bool saved);

private:
    void _answer();

    ServiceWrites& m_writes;
    WriteRetryQueue& m_retries;
    const BoardPersistence& m_store;
    bool m_waiting = false;
    Save m_save = Save::Canvas;
    bool m_failed = false;
};
