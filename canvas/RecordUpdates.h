#pragma once

#include "canvas/ServiceWrite.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>

class ServiceWrites;

// The updates of each record this hub has under way, in the order the person made them. One update
// of a record is on its way at a time, a first attempt or a retry alike: a later one waits behind
// it (ServiceWrites keeps it) and is sent when it is answered, so the service stores a record's
// updates in the order they were made, whatever order the requests would reach it in. Kept here
// per record while any update of it is on its way, waits behind one or waits to be tried again:
// - the state last sent, which a refused update is tried again with (never an older one);
// - whether its writes met: one was refused and waits to be tried again, or was sent while
//   another of the record was on its way, or waits behind one; with the newest version answered.
//   Their answers set no version on the shape (which state each stored only its announcement
//   tells), and another hub's announcement of the record waits until they are all answered.
// GUI thread only.
class RecordUpdates
{
public:
    explicit RecordUpdates(ServiceWrites& writes);

    // The update (of one record) waits behind one of its record on its way: true, nothing to send.
    bool waitBehind(ServiceWrite* update);
    // An update is about to be sent: for each record it carries, the state last sent; a retry
    // waiting for the record is older and goes.
    void sending(const ServiceWrite& update);
    // A refused update of the record waits to be tried again, with this state.
    QJsonObject failed(const QByteArray& externalId, const QJsonObject& sentState);
    // An update of the record is answered (version: the one answered, 0 for none). alone: no other
    // update of it met this one; met: updates of it met, and none is on its way, behind or to be
    // tried again any more: newest is the newest version they were answered with.
    struct Answer
    {
        bool alone = true;
        bool met = false;
        qint64 newest = 0;
    };
    Answer answered(const QByteArray& externalId, qint64 version);
    // The record's update waiting behind, once none of it is on its way; null when there is none.
    ServiceWrite* next(const QByteArray& externalId) const;
    // The record's writes are over (it was deleted): nothing of them is kept.
    void forget(const QByteArray& externalId);
    // An update of the record is given up: true, with the newest version answered, when the writes
    // that met are over with it.
    bool givenUp(const QByteArray& externalId, qint64* newest);

    bool met(const QByteArray& externalId) const { return m_met.contains(externalId); }

private:
    void _meet(const QByteArray& externalId);
    // Another update of the record is on its way, behind one, or waits to be tried again.
    bool _underWay(const QByteArray& externalId) const;

    ServiceWrites& m_writes;
    QHash<QByteArray, qint64> m_met;
    QHash<QByteArray, QJsonObject> m_lastSent;
};
