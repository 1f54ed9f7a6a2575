#pragma once

#include "canvas/BoardKey.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QUuid>

// One write of this hub's to the service: a shape's creation (its picture's or document's upload
// first), an update or a deletion of one record, or a batch of updates or deletions on one board.
// It carries everything its answer needs, since an answer names nothing but the write's request
// number: the board, each shape with its record and the state written, and where it stands.
//
// Where a write stands, and what holds then (each state has one keeper):
// - Waiting: a change of a shape whose record is not known yet; nothing is sent. Kept by
//   LocalChanges under the shape, one per shape (an erasure replaces a change), until the record
//   is known and the change is sent, or the shape goes.
// - InFlight: sent as request (never 0), and kept by WritesInFlight under that number, and by
//   nobody else, until an answer or error naming the number ends it. A creation that may have
//   been stored already is looked up first: then its request is the board's retrieval, and
//   lookingUp is set.
// - ToRetry: refused, or its outcome unknown (no answer in time); kept by WriteRetryQueue under
//   its key (the shape's id; a deletion's record), with request 0, until the queue sends it
//   again (InFlight once more), or it is dropped because what it writes is gone or stored, or
//   an update of the record sent since overtook it. An update keeps the state the person let
//   the shape go in; a creation takes the shape as it stands when it is sent.
// - Behind: an update of a record that has an update (or a batch carrying it) on its way; kept
//   by WritesInFlight under the record, with request 0, the newest state only, until no update of
//   the record is on its way any more: then it is sent (InFlight). The service takes a record's
//   updates one at a time, so it stores them in the order the person made them.
// - Answered, GivenUp: kept by nobody; a given-up write is reported (writeFailed).
struct ServiceWrite
{
    enum Kind { Create, Update, Delete };
    enum State { Waiting, InFlight, ToRetry, Behind, Answered, GivenUp };

    // A shape the write carries: its record (empty for a creation) and the state written (empty
    // for a deletion). recordGone: the record was deleted (here or elsewhere) while the write was
    // on its way, so a failure of it is not tried again: the deletion wins.
    struct Shape
    {
        QUuid id;
        QByteArray externalId;
        QJsonObject state;
        bool recordGone = false;
    };

    Kind kind = Update;
    State state = Waiting;
    BoardKey board;
    QList<Shape> shapes;
    quint64 request = 0;
    // Sent attempts so far (a look-up is none).
    int attempts = 0;
    // Refused once (or unanswered): its change counts as unsaved until it is stored.
    bool retried = false;
    // A creation whose earlier attempt may have been stored (its answer did not come in time):
    // the board is looked up for its record before it is sent again.
    bool mayBeStored = false;
    bool lookingUp = false;

    bool isBatch() const { return shapes.size() > 1; }
    bool carries(const QUuid& shape) const;
    bool carriesRecord(const QByteArray& externalId) const;
    QStringList externalIds() const;
    // The key under which a write waits to be tried again: the shape's id text, or a deletion's
    // record with "delete:" before it.
    QByteArray retryKey() const;

    static ServiceWrite single(Kind kind, const BoardKey& board, const QUuid& shape, const QByteArray& externalId,
                               const QJsonObject& state = QJsonObject());
};
