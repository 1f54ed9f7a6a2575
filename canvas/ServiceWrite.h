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
// number: the board, each shape with its record and the state written.
//
// A write is an object with a life of its own: ServiceWrites makes it, owns it, moves it from one
// place to the next and ends it; nobody else keeps it, copies it or deletes it. Its state says
// where it stands, and ServiceWrites reads it to take the write out of that place when it moves.
// Between its making and its end it stands in exactly one place:
// - Waiting: a change of a shape whose record is not known yet; nothing is sent. One per shape (an
//   erasure takes the place of a change), until the record is known and it is sent.
// - InFlight: sent under request (never 0), until an answer or error naming that number. A creation
//   that may have been stored already is looked up first: then its request is the board's
//   retrieval, and lookingUp is set.
// - ToRetry: refused, or its outcome unknown (no answer in time), with request 0, under its retry
//   key (the shape's id; a deletion's record), until the retry queue sends it again.
// - Behind: an update of a record that has an update (or a batch carrying it) on its way, the
//   newest state only, until no update of the record is on its way; then it is sent. The service
//   takes a record's updates one at a time, so it stores them in the order the person made them.
// - Answered: taken out of flight by its answer, for as long as that answer's handler decides what
//   becomes of it (never beyond the handler).
//
// It ends exactly once, in one of two ways for the person:
// - stored: its answer says the service holds it (End::Stored); or what it would store no longer
//   exists or is carried by a newer change of the person's (End::Dropped: the shape was erased,
//   here or by another hub, or a newer write of it replaced it). Nothing of the person's is lost.
// - given up (End::GivenUp): the service does not hold it and will not, whatever the cause (its
//   attempts spent, the retry queue full, its board deleted, the program ending). It is given up
//   through LocalChanges::giveUp and nowhere else, which puts the shape back as the service holds
//   it (read from the service), lets go of everything the write held (announcements held behind
//   it, its record's overlapping writes, its upload's hold, the undo or redo waiting for it), and
//   tells the person once.
// While a write lives, its change is unsaved: the board reports "not saved" until every write of
// it has ended.
class ServiceWrite
{
public:
    enum Kind { Create, Update, Delete };
    enum State { Waiting, InFlight, ToRetry, Behind, Answered };
    // Why a write is given up.
    enum class Cause {
        // Refused (or unanswered) at every attempt.
        AttemptsSpent,
        // The retry queue is full: the oldest write in it goes.
        QueueFull,
        // Its board was deleted: there is nowhere to store it.
        BoardGone,
        // Nothing could be sent: the shape it writes is no longer known, or the persistence
        // sent nothing.
        Unsendable,
        // A picture's upload failed: the picture goes, and the upload's own message tells.
        UploadFailed,
        // The program ends before it is stored.
        Ending
    };

    // A shape the write carries: its record (empty for a creation) and the state written (empty
    // for a deletion), the newest the person made. sent: the states its attempts sent, the last
    // one last (a record that a look-up finds holds one of them, unless another hub changed it
    // since). recordGone: the record was deleted (here or elsewhere) while the write was on its
    // way, so a failure of it is not tried again: the deletion wins.
    struct Shape
    {
        QUuid id;
        QByteArray externalId;
        QJsonObject state;
        QList<QJsonObject> sent;
        bool recordGone = false;
    };

    ServiceWrite(Kind kind, const BoardKey& board, const QList<Shape>& shapes);
    ServiceWrite(const ServiceWrite&) = delete;
    ServiceWrite& operator=(const ServiceWrite&) = delete;

    State state() const { return m_state; }
    // Its turn among the writes waiting to be tried again (ToRetry): the lower, the older.
    quint64 retrySequence() const { return m_retrySequence; }

    Kind kind = Update;
    BoardKey board;
    QList<Shape> shapes;
    // Sent attempts so far (a look-up is none).
    int attempts = 0;
    // Refused once (or unanswered), and tried again since.
    bool retried = false;
    // A creation whose earlier attempt may have been stored (its answer did not come in time):
    // the board is looked up for its record before it is sent again.
    bool mayBeStored = false;
    bool lookingUp = false;
    // Sent through the service's bulk requests, whose answer names no version.
    bool bulk = false;
    // A creation whose shape's later change went to a record of it on its own (the record was
    // heard of while the creation was tried again): that change carries the shape as it then
    // stood, and the state the creation keeps, older, is not written after it.
    bool overtaken = false;

    bool isBatch() const { return shapes.size() > 1; }
    const Shape& first() const { return shapes.first(); }
    Shape& first() { return shapes.first(); }
    QStringList externalIds() const;
    // The key under which a write waits to be tried again: the shape's id text, or a deletion's
    // record with "delete:" before it.
    QByteArray retryKey() const;
    // What the write changes, in a few words of the log: "update of {shape} (record) on board b".
    QString describe() const;

private:
    friend class ServiceWrites;

    // Given by ServiceWrites when it takes the write in: unique among the hub's writes.
    quint64 m_number = 0;
    State m_state = Waiting;
    // The request of its attempt on its way (InFlight); 0 otherwise.
    quint64 m_request = 0;
    // ServiceWrites' own: where in the retry order the write stands (ToRetry).
    quint64 m_retrySequence = 0;
};
