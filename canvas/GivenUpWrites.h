#pragma once

#include "canvas/BoardKey.h"
#include "canvas/models/CanvasItem.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QUuid>

class BoardPersistence;
class OpenBoard;
class QTimer;
class ServiceWrites;
class WhiteboardTarget;

// What a given-up write leaves on the board: the shapes it wrote put back as the service holds
// them. The service is asked, not guessed: the board is read for those shapes' items alone (one
// read of a board on its way at a time; shapes given up meanwhile wait for the next), and each
// shape given up that the board shows takes the record as stored (a change undone), comes back
// from it (an erasure undone), or goes (a creation never stored). They are put back for
// turnBudgetMs at most per turn of the event loop, less when other sliced work shares the turn.
// A shape with a newer change of the person's under way keeps it; a board no longer on show is left
// to its next load. GUI thread only.
class GivenUpWrites : public QObject
{
    Q_OBJECT

public:
    // The time the shapes put back may take in one turn of the event loop, at most (one is put back
    // each turn whatever it takes).
    static constexpr int turnBudgetMs = 6;

    GivenUpWrites(const OpenBoard& board, const WhiteboardTarget& target, const BoardPersistence& persistence,
                  const ServiceWrites& writes);
    ~GivenUpWrites() override;

    // The shape (its record, when it has one) is put back on board once the board is read.
    void putBack(const BoardKey& board, const QUuid& shape, const QByteArray& externalId);
    // A board's answer: true when it answers a read of this part's. The items of the shapes to put
    // back are taken out of items (read as they are put back, then deleted); the caller deletes the
    // rest (none, unless the persistence could not leave the other shapes out).
    bool answered(quint64 request, const BoardKey& board, CanvasItemsMap& items);
    bool failed(quint64 request, int error);
    // The service announced a change of the record (another hub's, or an undo's): it is newer than
    // what a read asked for before it says, and its shape is not put back from that read.
    void announced(const QByteArray& externalId);
    // Shapes still to be read or put back, and reads on their way.
    int pending() const;

private:
    struct Shape
    {
        QUuid id;
        QByteArray externalId;
    };
    // A shape to put back and the service's item of it (none: no record), owned here until the
    // shape is put back.
    struct Stored
    {
        QUuid id;
        QByteArray externalId;
        CanvasItem* item = nullptr;
    };
    struct Read
    {
        BoardKey board;
        QList<Shape> shapes;
    };
    // Asks for the boards whose shapes wait and that have no read on its way.
    void _read();
    void _putBackSome();
    void _putBackOne(const BoardKey& board, const Stored& stored);
    // The items of shapes no longer to be put back go.
    void _dropToPutBack();
    // Whether a write of the shape (or its record) is under way or waits: a newer change of it.
    bool _changedSince(const QUuid& shape, const QByteArray& externalId) const;

    const OpenBoard& m_board;
    const WhiteboardTarget& m_target;
    const BoardPersistence& m_store;
    const ServiceWrites& m_writes;
    QHash<BoardKey, QList<Shape>> m_toRead;
    QHash<quint64, Read> m_reads;
    // What each answered read puts back, in turns.
    BoardKey m_putBackBoard;
    QList<Stored> m_toPutBack;
    QTimer* m_readTimer;
    QTimer* m_putBackTimer;
};
