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
// what the service did to the records and by whose request, what each hub made, wrote and heard.
//
// It holds every change to what it must be. The final record of every shape, on every board,
// holds key by key what the newest action of a person on the shape stored, in the service's order:
// a change a hub made, the shape's creation, an undo or a redo; a later write no person made
// (a retry, a state sent again) that alters it is a change taken back. A change or a creation a
// hub made reached the service from that hub, unless a person's action that came after it (an
// erasure, an undo or redo, the board's deletion) took the shape away before the hub could store
// it, or the same hub's next change of it replaced it before any write of it went through. Every
// excuse is written to the log with the action that explains it; nothing else is excused. Each
// hub's screen is compared with the service at rest, and also once each load it asked for has
// ended and as each switch leaves a board, for the shapes the service left still around then.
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
        // A record that ends otherwise than the newest action of a person on its shape left it: a
        // write no person made (a retry, a state sent again) took a person's change back.
        int overwritten = 0;

        void add(const Tally& other);
        int total() const { return lost + duplicated + misplaced + different + ghosts + stuck + overwritten; }
        QString text() const;
    };

    // Every hub's events so far, in order (the driver's "EVENT" lines).
    using EventsOf = std::function<const QList<QJsonObject>&(int hub)>;
    // The digest of the picture the service serves at an address.
    using ServedDigest = std::function<QString(const QString& url)>;

    ConvergenceOracle(const ServiceLedger& ledger, const std::array<QString, 3>& hubIds, EventsOf events, ServedDigest served);

    // A seed starts: its events are those from `from` on, per hub; deadlineMs is the hubs' deadline
    // for an item addition, which bounds how long a change may take to reach the service.
    void beginSeed(double start, const std::array<int, 3>& from, int deadlineMs);
    // A check at rest is made now: the hubs and the service came to rest (or were given up on).
    void restedAt(double at) { m_checks.append(at); }
    int checks() const { return m_checks.size(); }

    QString boardName(const QString& board) const;
    int hubIndex(const QString& hubId) const;

    // ---- at rest ----------------------------------------------------------------------------

    // Two records of one shape on one board: each pair counted once over the run. A hub settles
    // two records only on the board it shows and with no undo under way there (a deletion then
    // would take the person's redo): a pair on a board that no hub shows (shownBoards), or that
    // has steps to redo, waits for the next check.
    Tally checkDuplicates(const QString& when, const QSet<QString>& shownBoards);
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
    };

    struct MadeCounts
    {
        int erasures = 0;
        int moves = 0;
        int drags = 0;
        // Shapes let go in group drags.
        int groups = 0;
        int restyles = 0;
        int texts = 0;
        // Never stored: a person's action took the shape away first (named in the log).
        int excused = 0;
        // Never stored: replaced by the same hub's next change of the kind, made before any write of
        // it went through, which the service stored (named in the log).
        int superseded = 0;
        // Never stored: given up by the hub after the change, and the person told.
        int givenUp = 0;
    };

    struct GivenUpCounts
    {
        // Writes the hubs gave up, and the messages they showed the person of them.
        int writes = 0;
        int told = 0;
    };

    struct FinalCounts
    {
        int records = 0;
        // Records whose newest change was taken back by a person's undo or redo.
        int undone = 0;
    };

    struct ScreenCounts
    {
        // Screens taken once a load had ended, and as a switch left the board.
        int loaded = 0;
        int leaving = 0;
        // Shapes compared, and shapes left out because the service changed them around then.
        int shapes = 0;
        int unsettled = 0;
    };

    // The service's records against its journal, and against the boards the shapes were made on.
    Tally checkRecords();
    // Every record created in this seed was created by the hub that made its shape.
    Tally checkMakers(int* compared);
    // Every deletion the service performed in this seed, matched to what a hub made.
    Tally checkDeletions(DeletionCounts* counts);
    // Every write a hub gave up in this seed was told to the person, on that hub, within the time
    // its messages gather (a write given up untold is a change lost without a word).
    Tally checkGivenUp(GivenUpCounts* counts);
    // Every change the hubs made in this seed reached the service from them (after checkDeletions).
    Tally checkMade(MadeCounts* counts);
    // The final record of every shape, on every board, holds what the newest action of a person
    // on it stored (after checkDeletions).
    Tally checkFinalRecords(FinalCounts* counts);
    // Each hub's screen after its loads and as it left boards, against the service's record then.
    Tally checkScreens(ScreenCounts* counts);
    // Shapes made in this seed that never reached the service, excused (by checkRecords).
    int creationsExcused() const { return m_creationsExcused; }

    // ---- reports ----------------------------------------------------------------------------

    // What the service did to a record, and by whose request.
    QString recordHistory(const QString& record) const;
    // Every record of a shape, with its history.
    QString shapeHistory(const QString& shape) const;
    // What every hub made or said of a shape.
    QString shapeEvents(const QString& shape) const;
    // What the hub heard and made of a shape (and of the records named), and its marks meanwhile.
    QString hubHistory(int hub, const QString& shape, const QStringList& items = QStringList()) const;
    // The item writes of the shape the hub asked of the service from the time on, and their fate.
    QString writesOf(int hub, const QString& shape, const QString& board, double since) const;

private:
    // A person's change of a shape, as a hub made it, and the step of the service that first
    // stored it from that hub (none: -1).
    struct Change
    {
        enum Kind { Place, Style, Text };
        int hub = -1;
        int event = -1;
        QString op;
        Kind kind = Place;
        QString shape;
        // The shape's record as the hub knew it then (empty: none yet).
        QString external;
        QString board;
        double since = 0;
        double at = 0;
        // What it gave: {"x", "y"}, the style, {"text"}; and in words.
        QJsonObject value;
        QString what;
        QString record;
        int step = -1;
    };
    // A person's action on a board, at the service: when (0: none), and what it was in words.
    struct Action
    {
        double at = 0;
        QString what;
    };
    // A deletion a person asked for: the step of the record's history, when, where, what.
    struct PersonDeletion
    {
        int index = -1;
        double at = 0;
        QString board;
        QString what;
    };

    // This seed's changes (or the whole run's), each with the step that first stored it.
    QList<Change> _changes(bool wholeRun) const;
    static bool _stores(const Change& change, const ServiceLedger::Step& step);
    bool _touches(const ServiceLedger::Write& write, const QString& shape) const;
    Action _boardDeletion(const QString& board) const;
    Action _firstRemoval(const QString& shape, const QString& board, double from) const;
    QString _takenFirst(int hub, const QString& shape, const QString& board, double since, double at, bool creation) const;
    // The hub gave up a write of the shape after the time (its creation, or an update), once the
    // service had refused every try of it, and told the person: when, in words (empty when not).
    QString _givenUp(int hub, const QString& shape, double at, bool creation) const;
    // Events of this seed, per hub.
    QList<QJsonObject> _seedEvents(int hub) const;
    // The hub that made each shape (drawn, placed, stroked or written), over the whole run, with
    // the board it was made on.
    QHash<QString, QPair<int, QString>> _makers() const;
    // The first check at rest after the time, or the end of time.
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
    // The hubs' deadline for an item addition; how long before and after a screen the service must
    // stay still on a shape for it to be compared.
    double m_deadlineMs = 0;
    double m_screenQuietMs = 0;
    int m_creationsExcused = 0;
    // Records already counted as one shape's duplicate; records counted as overwritten, with the
    // action they should hold.
    QSet<QString> m_duplicatesSeen;
    QSet<QString> m_overwrittenSeen;
    // The deletions people asked for, over the run, by record.
    QHash<QString, QList<PersonDeletion>> m_personDeletions;
};
