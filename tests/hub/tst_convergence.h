#pragma once

// The convergence test's three hubs and the service they share: the hubs driven, the checks at
// rest (tst_convergence.cpp), and the scenes that provoke the faults (ConvergenceScenes.cpp).

#include "tests/common/SocketIOStandIn.h"
#include "tests/common/TcpRelay.h"
#include "tests/hub/ConvergenceOracle.h"
#include "tests/hub/HubPeers.h"
#include "tests/hub/ServiceLedger.h"
#include "tests/hub/SyncHubProcess.h"

#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QPoint>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>

#include <array>
#include <functional>
#include <memory>

class TestConvergence : public QObject
{
    Q_OBJECT

private:
    using Tally = ConvergenceOracle::Tally;
    using Record = ServiceLedger::Record;

    // A refused write is tried again after this long on every hub (doubling).
    static constexpr int kRetryDelayMs = 200;

    // A rectangle a hub drew and the service stored: its shape, record and board.
    struct OwnShape
    {
        QString shape;
        QString external;
        QString board;
    };

    // The outcome of one command a hub was sent.
    struct Outcome
    {
        QString op;
        // A move or drag of a shape another hub holds, sent on purpose: most are refused.
        bool contest = false;
        QString result; // "made", or why not
    };

    HubPeers m_peers;
    SocketIOStandIn m_realtime;
    QTemporaryDir m_folder;
    std::array<TestHubAccount, 3> m_accounts;
    std::array<std::unique_ptr<TcpRelay>, 3> m_relays;
    std::array<std::unique_ptr<SyncHubProcess>, 3> m_hubs;
    QString m_workspace;
    std::unique_ptr<ServiceLedger> m_ledger;
    // The workspace's boards in order, as the service last listed them.
    QStringList m_boards;
    // The board each hub was last asked to show, as the test sends the commands; and as the hub
    // took them (its switches made, its boards switched while a shape was held), with the index of
    // the next event of the hub to read for it.
    std::array<QString, 3> m_asked;
    std::array<QString, 3> m_expected;
    std::array<int, 3> m_expectedRead { 0, 0, 0 };
    // Shape numbers go on over the seeds of one run, so that shape ids stay unique.
    std::array<int, 3> m_drawn { 0, 0, 0 };
    int m_boardTitles = 3;
    int m_texts = 0;
    // Per hub: the numbers of the commands sent, with what they were.
    std::array<QHash<int, Outcome>, 3> m_sent;
    int m_seq = 0;
    int m_seqAtSeedStart = 0;
    // Where this seed's events start, per hub.
    std::array<int, 3> m_from { 0, 0, 0 };
    std::unique_ptr<ConvergenceOracle> m_oracle;
    // The digest of the picture the service serves, by address.
    QHash<QString, QString> m_served;
    // Per hub, how it stood when a wait for rest gave up on it (empty: it came to rest).
    std::array<QString, 3> m_stuck;
    int m_liveSeen = 0;
    int m_selectionsChanged = 0;
    // The hubs' deadline for an item addition in this seed.
    int m_deadlineMs = 500;
    // What the failure scenes found themselves (the oracle judges the rest).
    Tally m_sceneTally;

    // ---- the hubs ---------------------------------------------------------------------------

    int sendTo(int hub, QJsonObject command, bool contest = false);

    int waitForOutcome(int hub, int seq, const std::function<bool(const QJsonObject&)>& predicate, int timeoutMs);

    QJsonObject dumpOf(int hub);

    static QString logName(int hub);

    QString boardName(const QString& board) const { return m_oracle->boardName(board); }

    static QString unrest(const QJsonObject& dump);

    bool rest(std::array<QJsonObject, 3>* dumps, QString* why);

    QString ended() const;

    Tally checkAtRest(const QString& when);

    Tally compareHub(int n, const QJsonObject& dump, const QString& when);

    QString servedDigest(const QString& url);

    QMap<QString, int> outcomes(int* sent, int* made, int* contested, int* contestMade);

    // ---- moving the hubs ----------------------------------------------------------------------
    // (ConvergenceScenes.cpp: switches, and the choreographies of the faults the run provokes)

    bool switchTo(int hub, const QString& board, int timeoutMs = 30000);
    // Whether the hub got through every command sent it before, within timeoutMs.
    bool getThrough(int hub, int timeoutMs);

    void answerLate(const char* method, int delayMs);

    void slowBatchThenRefused(const QJsonObject& rule, int delayMs);

    int neighbourOf(int hub, QRandomGenerator& random) const;

    void leaveWhileAnotherDraws(int drawer, int leaver, QRandomGenerator& random);

    bool selectWhileAnotherChanges(int hub, bool restyle, QRandomGenerator& random);

    bool strokeStoredTwice(int deadlineMs, QRandomGenerator& random);

    bool strokeStoredTwice(int drawer, int watcher, const QPoint& from, int deadlineMs);

    bool switchWhileAnotherDraws(QRandomGenerator& random);

    // A shape stored twice whose two records two hubs hear of in opposite orders (ConvergenceOrderScenes.cpp).
    bool recordsHeardInTwoOrders(int deadlineMs, QRandomGenerator& random);

    void holdAcrossSwitch(QRandomGenerator& random);

    int storedShapes(int hub);

    bool batchesAnsweredOutOfOrder(bool erase, QRandomGenerator& random);

    void dragGroup(QRandomGenerator& random);

    void deleteBoardUnderAnother(int deleter, QRandomGenerator& random);

    static QJsonObject randomStyle(QRandomGenerator& random);

    // ---- writes that fail (ConvergenceFailureScenes.cpp) ---------------------------------------

    QString itemsPath(const QString& board) const;

    void scriptUpdatesOf(int hub, const OwnShape& own, QJsonObject rule);

    // Every hub through its commands and the service still; false (said in the log) when not.
    bool settle();

    // A rectangle drawn on the hub's board and stored (empty when it was not within 30 s).
    OwnShape drawStored(int hub, const QPoint& at);

    int eventNaming(int hub, const char* key, const QString& shape, int from, int timeoutMs);

    bool refusedForGood(QRandomGenerator& random);

    bool undoRightAfterMove(QRandomGenerator& random);

    bool pictureCancelledAfterUpload(QRandomGenerator& random);

    bool quitWithRetryWaiting(QRandomGenerator& random);

    bool closeUpdatesOfOneRecord(QRandomGenerator& random);

private slots:
    void initTestCase();

    void cleanupTestCase();

    void everyHubShowsTheServicesRecord_data();

    void everyHubShowsTheServicesRecord();
};
