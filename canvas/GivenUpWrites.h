#pragma once

#include "canvas/BoardKey.h"
#include "canvas/models/CanvasItem.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QUuid>

class BoardPersistence;
class OpenBoard;
class ServiceWrites;
class WhiteboardTarget;

// What a given-up write leaves on the board: the shapes it wrote put back as the service holds
// them. The service is asked, not guessed: the boards of the shapes given up in one turn of the
// event loop are read once each, and when the answer comes each shape on show takes the record as
// stored (a change undone), comes back from it (an erasure undone), or goes (a creation never
// stored). A shape with a newer change of the person's under way keeps it; a board no longer on
// show is left to its next load. GUI thread only.
class GivenUpWrites : public QObject
{
    Q_OBJECT

public:
    GivenUpWrites(const OpenBoard& board, const WhiteboardTarget& target, const BoardPersistence& persistence,
                  const ServiceWrites& writes);

    // The shape (its record, when it has one) is put back on board once the board is read.
    void putBack(const BoardKey& board, const QUuid& shape, const QByteArray& externalId);
    // A board's answer: true when it answers a read of this part's (the items are then read here,
    // and the caller deletes them).
    bool answered(quint64 request, const BoardKey& board, const CanvasItemsMap& items);
    bool failed(quint64 request, int error);
    // Boards still to be read, or whose read is on its way.
    int pending() const { return m_toRead.size() + m_reads.size(); }

private:
    struct Shape
    {
        QUuid id;
        QByteArray externalId;
    };
    void _read();
    void _putBack(const BoardKey& board, const QList<Shape>& shapes, const CanvasItemsMap& items);
    // Whether a write of the shape (or its record) is under way or waits: a newer change of it.
    bool _changedSince(const QUuid& shape, const QByteArray& externalId) const;

    const OpenBoard& m_board;
    const WhiteboardTarget& m_target;
    const BoardPersistence& m_store;
    const ServiceWrites& m_writes;
    QHash<BoardKey, QList<Shape>> m_toRead;
    QHash<quint64, QPair<BoardKey, QList<Shape>>> m_reads;
    bool m_scheduled = false;
};
