#pragma once

#include "tests/hub/ServiceLedger.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

// The convergence test's judge: what three hubs showed and made (their drivers' events and
// dumps) against what the service holds and remembers (ServiceLedger). The test drives the hubs and
// says when to look; the oracle says what is wrong, counts it and tells the story of each fault:
// what the service did to the records and by whose request, what each hub made and heard.
class ConvergenceOracle
{
public:
    // The faults it counts; each must end at 0.
    struct Tally
    {
        // A stored item a hub does not show; a change a hub made that the service never stored; a
        // deletion at the service that no person asked for.
        int lost = 0;
        // Two records of one shape; a record made by a hub that did not make its shape.
        int duplicated = 0;
        // A shape on another board than the one it was made on; a hub on another board than asked.
        int misplaced = 0;
        // A shape shown otherwise than it is stored.
        int different = 0;
        // Shown but not stored, listed but marked removed or hidden, a drawing of another hub still
        // open, an erasure the service never carried out.
        int ghosts = 0;
        // Held (Locked) or in another passing state at rest, with no hub holding it; a hub with a
        // lock or an action that never ends; a hub that does not come to rest.
        int stuck = 0;

        void add(const Tally& other);
        int total() const { return lost + duplicated + misplaced + different + ghosts + stuck; }
        QString text() const;
    };

    // Every hub's events so far, in order (the driver's "EVENT" lines).
    using EventsOf = std::function<const QList<QJsonObject>&(int hub)>;
    // The digest of the picture the service serves at an address.
    using ServedDigest = std::function<QString(const QString& url)>;

    ConvergenceOracle(const ServiceLedger& ledger, const std::array<QString, 3>& hubIds, EventsOf events, ServedDigest served);

    // A seed starts: its events are those from `from` on, per hub.
    void beginSeed(double start, const std::array<int, 3>& from);
    // A check at rest starts now.
    void checkStarts(double at) { m_checks.append(at); }
    int checks() const { return m_checks.size(); }

    QString boardName(const QString& board) const;
    int hubIndex(const QString& hubId) const;

    // ---- at rest ----------------------------------------------------------------------------

    // Two records of one shape on one board: each pair counted once over the run.
    Tally checkDuplicates(const QString& when);
    // A hub's open board as it stands (its dump), against the service's record of that board.
    Tally compareScreen(int hub, const QJsonObject& dump, const QString& when);

    // ---- at the end of a seed (the ledger read again) -----------------------------------------

    struct DeletionCounts
    {
        int compared = 0;
        int erasures = 0;
        int undos = 0;
        int boards = 0;
        int settled = 0;
        // Deletions a person asked for (an erasure, an undo or redo, a board's deletion), by record:
        // their times.
        QHash<QString, QList<double>> byPerson;
    };

    struct MadeCounts
    {
        int erasures = 0;
        int moves = 0;
        int drags = 0;
        int groups = 0;
        int restyles = 0;
        int texts = 0;
        int excused = 0;
        // Places let go at, and styles given, before the shape's record existed, followed by a
        // later one stored.
        int superseded = 0;
    };

    // The service's records against its journal, and against the boards the shapes were made on.
    Tally checkRecords();
    // Every record created in this seed was created by the hub that made its shape.
    Tally checkMakers(int* compared);
    // Every deletion the service performed in this seed, matched to what a hub made.
    Tally checkDeletions(DeletionCounts* counts);
    // What the hubs made against what the service acknowledged from them.
    Tally checkMade(const DeletionCounts& deletions, MadeCounts* counts);

    // ---- reports ----------------------------------------------------------------------------

    // What the service did to a record, and by whose request.
    QString recordHistory(const QString& record) const;
    // Every record of a shape, with its history.
    QString shapeHistory(const QString& shape) const;
    // What every hub made or said of a shape.
    QString shapeEvents(const QString& shape) const;
    // What the hub heard and made of a shape (and of the records named), and its marks meanwhile.
    QString hubHistory(int hub, const QString& shape, const QStringList& items = QStringList()) const;

private:
    // Events of this seed, per hub.
    QList<QJsonObject> _seedEvents(int hub) const;
    // The hub that made each shape (drawn, placed, stroked or written), over the whole run, with
    // the board it was made on.
    QHash<QString, QPair<int, QString>> _makers() const;
    // The start of the first check after the time, or the end of time.
    double _checkAfter(double at) const;
    bool _deletedBetween(const QString& record, double from, double to) const;
    bool _isSettlement(const QString& record, const QString& shape, const QString& board, double at) const;
    void _checkErasure(int hub, const QJsonObject& event, Tally* tally) const;

    const ServiceLedger& m_ledger;
    const std::array<QString, 3> m_hubIds;
    const EventsOf m_events;
    const ServedDigest m_served;
    std::array<int, 3> m_from { 0, 0, 0 };
    double m_seedStart = 0;
    QList<double> m_checks;
    // Records already counted as one shape's duplicate.
    QSet<QString> m_duplicatesSeen;
};
