#include "network/rest/responses/AddItemResponse.h"
#include "network/rest/responses/CopyBoardResponse.h"
#include "network/rest/responses/CreateWorkspaceResponse.h"
#include "network/rest/responses/DuplicateWorkspaceResponse.h"
#include "network/rest/responses/LoginResponse.h"
#include "network/rest/responses/CreateBoardResponse.h"
#include "network/rest/responses/DeleteBoardResponse.h"
#include "network/rest/responses/GetBoardResponse.h"
#include "network/rest/responses/GrantAccessResponse.h"
#include "network/rest/responses/LockResponse.h"
#include "network/rest/responses/RedoResponse.h"
#include "network/rest/responses/UndoResponse.h"
#include "network/rest/responses/UnlockResponse.h"
#include "network/rest/responses/UpdateBoardResponse.h"
#include "tests/common/TestEnvironment.h"
#include "tests/network/RestTestSupport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QTest>

using namespace Plovant;

// The board endpoints, board locks, undo and redo against the cloud stand-in.
class TestBoards : public RestTest
{
    Q_OBJECT

private:
    QString m_workspace;
    QString m_board;

    // Makes a further board in the test's workspace and returns its id. Nothing is checked here:
    // after a failure argument(0) holds an error code, and value gives a default-constructed
    // HubBoardInfo.
    QString newBoard(const QString& title)
    {
        return answerOf(api().createBoard(m_workspace, title, "")).argument(0).value<HubBoardInfo>().uuid();
    }

    // "PUT lock <board>" for each lock or unlock request the stand-in received.
    QStringList lockRequests()
    {
        QStringList result;
        for (const RecordedRequest& request : standIn().requests()) {
            // A path such as /canvas/api/.../boards/ID/lock ends in the operation with the board
            // id just before it, so the last element selects the request and the one before names
            // the board. Requests of other kinds are passed over.
            const QList<QByteArray> path = request.path.split('/');
            if (path.last() == "lock" || path.last() == "unlock")
                result.append(QString::fromUtf8(request.method + ' ' + path.last() + ' ' + path.at(path.size() - 2)));
        }
        return result;
    }

    QString lockedBy(const QString& board)
    {
        // Asks the service, not the client's own count. A free board gives an empty string, so a
        // missing board needs a text of its own or it would pass as unlocked.
        for (const QJsonValue& value : m_fixture.state().value("boards").toArray())
            if (value.toObject().value("uuid").toString() == board)
                return value.toObject().value("lockedBy").toString();
        return "no such board";
    }

private slots:
    void initTestCase() { QVERIFY(m_fixture.start()); }

    // Qt Test calls init before each test function and again before each data row, so no row sees
    // boards, locks or scripts left by another.
    void init()
    {
        m_fixture.resetWithWorkspace(&m_workspace, &m_board);
    }

    void boardLifecycle()
    {
        Answer answer = answerOf(api().createBoard(m_workspace, "Second \"board\"", "notes"));
        QCOMPARE(answer.signal, QByteArray("boardCreated"));
        const HubBoardInfo created = answer.argument(0).value<HubBoardInfo>();
        QCOMPARE(created.title(), QString("Second \"board\""));
        QCOMPARE(created.pageOrder(), 2);
        RecordedRequest sent = m_fixture.onlyRequest();
        QCOMPARE(sent.method + ' ' + sent.path, "POST /canvas/api/sec/hub/workspaces/" + m_workspace.toUtf8() + "/boards");
        QCOMPARE(sent.body, QByteArray("{\"description\":\"notes\",\"title\":\"Second \\\"board\\\"\"}"));

        answer = answerOf(api().createBoard(m_workspace, "Second \"board\"", ""));
        QCOMPARE(answer.signal, QByteArray("errorCreatingBoard"));
        QCOMPARE(answer.argument(0).toInt(), 412);

        // Two creates are on record by now; without clearing, onlyRequest would find three after
        // the copy and return an empty record.
        standIn().clearRequests();
        answer = answerOf(api().copyBoard(m_workspace, created.uuid(), "Copy", "of the second"));
        QCOMPARE(answer.signal, QByteArray("boardCopied"));
        const QString copy = answer.argument(0).value<HubBoardInfo>().uuid();
        sent = m_fixture.onlyRequest();
        QCOMPARE(sent.path, "/canvas/api/sec/hub/workspaces/" + m_workspace.toUtf8() + "/boards/copy");
        QCOMPARE(sent.body, R"({"description":"of the second","sourceBoardUuid":")" + created.uuid().toUtf8() + R"(","title":"Copy"})");

        standIn().clearRequests();
        answer = answerOf(api().updateBoard(m_workspace, copy, "Copy, renamed", -1));
        QCOMPARE(answer.signal, QByteArray("boardUpdated"));
        QCOMPARE(answer.argument(0).value<HubBoardInfo>().title(), QString("Copy, renamed"));
        sent = m_fixture.onlyRequest();
        QCOMPARE(sent.method, QByteArray("PUT"));
        QCOMPARE(sent.body, QByteArray(R"({"pageOrder":-1,"title":"Copy, renamed"})"));
        // Takes the title of board 2, so the update is refused as a whole and the 0 sent as page
        // order has no effect either.
        answer = answerOf(api().updateBoard(m_workspace, copy, "Second \"board\"", 0));
        QCOMPARE(answer.signal, QByteArray("errorUpdatingBoard"));
        QCOMPARE(answer.argument(0).toInt(), 412);

        // The copy is board 3, after the workspace's first board and the "Second" one; neither the
        // -1 nor the refused update moved it.
        answer = answerOf(api().getBoard(m_workspace, copy));
        QCOMPARE(answer.signal, QByteArray("boardRetrieved"));
        QCOMPARE(answer.argument(0).value<HubBoardInfo>().pageOrder(), 3);

        standIn().clearRequests();
        answer = answerOf(api().deleteBoard(m_workspace, copy));
        QCOMPARE(answer.signal, QByteArray("boardDeleted"));
        QCOMPARE(m_fixture.onlyRequest().method, QByteArray("DELETE"));
        answer = answerOf(api().deleteBoard(m_workspace, copy));
        QCOMPARE(answer.signal, QByteArray("errorDeletingBoard"));
        QCOMPARE(answer.argument(0).toInt(), 404);
    }

    void boardOutcomes_data()
    {
        // QFETCH must name the same types as these columns. A plain literal streamed into a row is
        // stored as a QString, so values for the signal column are wrapped in QByteArray by hand.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QJsonObject>("rule");
        QTest::addColumn<QByteArray>("signal");
        QTest::addColumn<int>("code");

        // Script paths leave out the /canvas/api that recorded paths begin with. The prefix covers
        // the board requests of the workspace, so the method picks the operation.
        auto answer = [](const char* method, int status, const QJsonValue& body) {
            return answerRule(method, "/sec/hub/workspaces/", status, body);
        };
        const QJsonObject drop = dropRule("/sec/hub/workspaces/");
        const QJsonObject noPageOrder { { "uuid", "b" }, { "title", "t" }, { "description", "" }, { "creationTs", 1 },
                                        { "lastModificationTs", 1 }, { "thumbnailInfo", QJsonValue() } };

        QTest::newRow("get of a JSON array gives 600") << "get" << answer("GET", 200, QJsonArray { 1 }) << QByteArray("errorRetrievingBoard") << 600;
        QTest::newRow("get of a board without pageOrder gives 600") << "get" << answer("GET", 200, noPageOrder) << QByteArray("errorRetrievingBoard") << 600;
        QTest::newRow("get of an unknown board gives 404") << "get" << QJsonObject() << QByteArray("errorRetrievingBoard") << 404;
        QTest::newRow("get unreachable gives 0") << "get" << drop << QByteArray("errorRetrievingBoard") << 0;
        QTest::newRow("create answered with text gives 600") << "create" << answer("POST", 201, "ok") << QByteArray("errorCreatingBoard") << 600;
        QTest::newRow("copy of an unknown board gives 404") << "copy" << QJsonObject() << QByteArray("errorCopyingBoard") << 404;
        QTest::newRow("update refused with 500") << "update" << answer("PUT", 500, "") << QByteArray("errorUpdatingBoard") << 500;
        QTest::newRow("delete unreachable gives 0") << "delete" << drop << QByteArray("errorDeletingBoard") << 0;
        // Redirects are not followed: a 3xx answer is no success.
        auto redirect = [](const char* method) {
            return QJsonObject { { "method", method }, { "pathPrefix", "/sec/hub/workspaces/" }, { "status", 302 },
                                 { "headers", QJsonObject { { "Location", "https://elsewhere.test/moved" } } }, { "body", "" } };
        };
        QTest::newRow("delete redirected gives 302") << "delete" << redirect("DELETE") << QByteArray("errorDeletingBoard") << 302;
        QTest::newRow("get redirected gives 302") << "get" << redirect("GET") << QByteArray("errorRetrievingBoard") << 302;
        QTest::newRow("update redirected gives 302") << "update" << redirect("PUT") << QByteArray("errorUpdatingBoard") << 302;
    }

    void boardOutcomes()
    {
        QFETCH(QString, operation);
        QFETCH(QJsonObject, rule);
        QFETCH(QByteArray, signal);
        QFETCH(int, code);
        if (!rule.isEmpty())
            standIn().script(rule);
        const QString unknown = "00000000-0000-4000-8000-000000000000";
        // Stays null for an operation no branch knows; answerOf then returns an empty signal and
        // the comparison fails instead of crashing.
        NetworkAPIResponse* response = nullptr;
        if (operation == "get")
            response = api().getBoard(m_workspace, unknown);
        else if (operation == "create")
            response = api().createBoard(m_workspace, "New", "");
        else if (operation == "copy")
            response = api().copyBoard(m_workspace, unknown, "Copy", "");
        else if (operation == "update")
            response = api().updateBoard(m_workspace, m_board, "t", 0);
        else if (operation == "delete")
            response = api().deleteBoard(m_workspace, m_board);
        const Answer answer = answerOf(response);
        QCOMPARE(answer.signal, signal);
        QCOMPARE(answer.answers, 1);
        QCOMPARE(answer.argument(0).toInt(), code);
    }

    // A connection that closes before any answer leaves the request undone or done: a request that
    // creates something goes out once and fails rather than risk doing it twice.
    void creatingRequestsGoOutOnce_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("signal");
        // The first argument differs by signal: a code of 0, or false for itemAdded. An invalid
        // QVariant marks undoError and redoError, whose arguments are not compared.
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("create a workspace") << "createWorkspace" << QByteArray("errorCreatingWorkspace") << QVariant(0);
        QTest::newRow("duplicate a workspace") << "duplicateWorkspace" << QByteArray("errorDuplicatingWorkspace") << QVariant(0);
        QTest::newRow("add an item") << "addItem" << QByteArray("itemAdded") << QVariant(false);
        QTest::newRow("create a board") << "createBoard" << QByteArray("errorCreatingBoard") << QVariant(0);
        QTest::newRow("copy a board") << "copyBoard" << QByteArray("errorCopyingBoard") << QVariant(0);
        QTest::newRow("undo") << "undo" << QByteArray("undoError") << QVariant();
        QTest::newRow("redo") << "redo" << QByteArray("redoError") << QVariant();
        QTest::newRow("sign in") << "login" << QByteArray("loginError") << QVariant(0);
    }

    void creatingRequestsGoOutOnce()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, signal);
        QFETCH(QVariant, expected);
        // The stand-in reads each request whole, then closes the connection without answering.
        standIn().script({ { "method", "POST" }, { "pathPrefix", "/" }, { "action", "drop" }, { "times", -1 } });
        NetworkAPIResponse* response = nullptr;
        if (operation == "createWorkspace")
            response = api().createWorkspace("t", "d", 10, 10);
        else if (operation == "duplicateWorkspace")
            response = api().duplicateWorkspace(m_workspace, "t", "d");
        else if (operation == "addItem")
            response = api().addItem(m_workspace, m_board, "{}");
        else if (operation == "createBoard")
            response = api().createBoard(m_workspace, "t", "d");
        else if (operation == "copyBoard")
            response = api().copyBoard(m_workspace, m_board, "t", "d");
        else if (operation == "undo")
            response = api().undo(m_workspace, m_board.toUtf8());
        else if (operation == "redo")
            response = api().redo(m_workspace, m_board.toUtf8());
        else if (operation == "login")
            response = api().login(CloudStandIn::password, CloudStandIn::serialNumber);
        const Answer answer = answerOf(response);
        QCOMPARE(answer.signal, signal);
        QCOMPARE(answer.answers, 1);
        if (expected.isValid())
            QCOMPARE(answer.argument(0), expected);
        // init left the record empty, so 1 means a single try. If the network layer quietly sent
        // the request again after the closed connection, this would be 2 or more.
        QCOMPARE(standIn().requests().size(), 1);
    }

    void locksAreCountedPerBoard()
    {
        const QByteArray a = m_board.toUtf8();
        const QByteArray b = newBoard("B").toUtf8();
        standIn().clearRequests();
        // An out parameter: lockBoard and unlockBoard use it to say whether a request went out,
        // and set it back to false when none did. A call that only changes the count returns null
        // and has no answer to wait for.
        bool sent = false;

        Answer answer = answerOf(api().lockBoard(m_workspace, a, sent));
        QVERIFY(sent);
        QCOMPARE(answer.signal, QByteArray("locked"));
        QCOMPARE(answer.argument(0).toBool(), true);
        // The count for a goes from 1 to 2 at the client alone; the service hears only of the
        // first lock and the last unlock.
        QVERIFY(!api().lockBoard(m_workspace, a, sent));
        QVERIFY(!sent);
        // Another board is locked at the service too, not hidden behind the first one's count.
        QCOMPARE(answerOf(api().lockBoard(m_workspace, b, sent)).argument(0).toBool(), true);
        QVERIFY(sent);
        QCOMPARE(api().lockCountOf(a), 2);
        QCOMPARE(lockedBy(m_board), QString("hub-test-1"));

        // Count 2 to 1: still held, so nothing is sent. The unlock further down takes it from 1 to
        // 0 and does go out, and the one after that finds 0 and sends nothing.
        QVERIFY(!api().unlockBoard(m_workspace, a, sent));
        QVERIFY(!sent);
        answer = answerOf(api().unlockBoard(m_workspace, b, sent));
        QVERIFY(sent);
        QCOMPARE(answer.signal, QByteArray("unlocked"));
        QCOMPARE(answer.argument(0).toBool(), true);
        QCOMPARE(answerOf(api().unlockBoard(m_workspace, a, sent)).argument(0).toBool(), true);
        QVERIFY(sent);
        QVERIFY(!api().unlockBoard(m_workspace, a, sent));
        QVERIFY(!sent);
        QCOMPARE(api().lockCountOf(a), 0);

        // Seven calls, four requests: the second lock of a, its first unlock and its surplus
        // unlock stayed at the client.
        QCOMPARE(lockRequests(), QStringList({ "PUT lock " + a, "PUT lock " + b, "PUT unlock " + b, "PUT unlock " + a }));
        QCOMPARE(lockedBy(m_board), QString());
        QCOMPARE(lockedBy(QString::fromUtf8(b)), QString());
    }

    void resetReleasesEveryBoardHeld()
    {
        const QByteArray a = m_board.toUtf8();
        const QByteArray b = newBoard("B").toUtf8();
        bool sent = false;
        QCOMPARE(answerOf(api().lockBoard(m_workspace, a, sent)).argument(0).toBool(), true);
        QCOMPARE(answerOf(api().lockBoard(m_workspace, b, sent)).argument(0).toBool(), true);
        api().lockBoard(m_workspace, b, sent);
        standIn().clearRequests();

        // Fetching a board makes the client let go of the locks it holds, on b as well as on the
        // board fetched. Although b was locked twice, one unlock is expected for it.
        QCOMPARE(answerOf(api().getBoard(m_workspace, m_board)).signal, QByteArray("boardRetrieved"));
        // The unlocks run on their own with no response to wait on here, so the test polls until
        // both are recorded.
        QTRY_COMPARE_WITH_TIMEOUT(lockRequests().size(), 2, 15000);
        const QStringList released = lockRequests();
        QCOMPARE(QSet<QString>(released.begin(), released.end()), QSet<QString>({ "PUT unlock " + a, "PUT unlock " + b }));
        QCOMPARE(api().lockCountOf(b), 0);
        QTRY_COMPARE_WITH_TIMEOUT(lockedBy(QString::fromUtf8(b)), QString(), 15000);
        // Waits for the client to be idle, so the lock below cannot overtake an unlock still under
        // way.
        QTRY_COMPARE_WITH_TIMEOUT(api().pendingCount(), 0, 15000);

        // Nothing is held any more: the next lock goes to the service again.
        QVERIFY(api().lockBoard(m_workspace, a, sent) && sent);
    }

    void refusedLockIsNotCounted_data()
    {
        QTest::addColumn<QJsonObject>("rule");
        QTest::newRow("409 from another hub's lock") << QJsonObject();
        // A 200 with an empty body is a success status but not the answer that grants a lock, so
        // going by success alone would count a lock nobody holds.
        QTest::newRow("200 is no lock") << QJsonObject { { "method", "PUT" }, { "pathPrefix", "/sec/hub/" }, { "status", 200 }, { "body", "" } };
    }

    void refusedLockIsNotCounted()
    {
        QFETCH(QJsonObject, rule);
        const QByteArray a = m_board.toUtf8();
        // The grant comes first, so that the second hub can reach the workspace it locks in. Its
        // lock then stays at the service although the client that took it ends with this block.
        if (rule.isEmpty()) {
            // The second hub holds the board.
            PlovantAPI other(cloudClientSettings(standIn()));
            other.setApiToken(standIn().issueToken("TSY-TEST-0002"));
            QCOMPARE(answerOf(api().grantAccess(m_workspace, "hub-test-2")).signal, QByteArray("boardUpdated"));
            bool otherSent = false;
            QCOMPARE(answerOf(other.lockBoard(m_workspace, a, otherSent)).argument(0).toBool(), true);
        } else {
            standIn().script(rule);
        }
        standIn().clearRequests();

        bool sent = false;
        const Answer answer = answerOf(api().lockBoard(m_workspace, a, sent));
        QVERIFY(sent);
        QCOMPARE(answer.argument(0).toBool(), false);
        QCOMPARE(api().lockCountOf(a), 0);
        QVERIFY(!api().unlockBoard(m_workspace, a, sent));
        QVERIFY(!sent);
        QCOMPARE(lockRequests(), QStringList({ "PUT lock " + a }));
    }

    void lockRefusedLocallyIsNotCounted()
    {
        bool sent = false;
        // As a path element ".." would turn workspaces/W/boards/../lock into workspaces/W/lock, a
        // different address. The client therefore answers false by itself, and neither the count
        // nor the service's record changes.
        const Answer answer = answerOf(api().lockBoard(m_workspace, QByteArray(".."), sent));
        QCOMPARE(answer.argument(0).toBool(), false);
        QCOMPARE(api().lockCountOf(".."), 0);
        QCOMPARE(standIn().requests().size(), 0);
    }

    void bracedBoardIdFillsThePath()
    {
        bool sent = false;
        // Braces are not allowed bare in a URL path and go out as %7B and %7D, so the id stays one
        // path element. No board has this id, so the answer is false; the path is what is tested.
        const Answer answer = answerOf(api().lockBoard(m_workspace, "{6f1c2a9e-0000-4000-8000-000000000001}", sent));
        QCOMPARE(answer.argument(0).toBool(), false);
        QCOMPARE(m_fixture.onlyRequest().path,
                 "/canvas/api/sec/hub/workspaces/" + m_workspace.toUtf8() + "/boards/%7B6f1c2a9e-0000-4000-8000-000000000001%7D/lock");
    }

    void undoAndRedo_data()
    {
        QTest::addColumn<bool>("redo");
        QTest::addColumn<QJsonObject>("rule");
        QTest::addColumn<bool>("withChange");
        QTest::addColumn<QByteArray>("signal");
        // True in the rows that expect undoError or redoError. A 412 only says that there is
        // nothing to do, has a signal of its own and leaves no warning.
        QTest::addColumn<bool>("logged");

        const QJsonObject status500 { { "method", "POST" }, { "pathPrefix", "/sec/hub/" }, { "status", 500 }, { "body", "" } };
        const QJsonObject drop { { "method", "POST" }, { "pathPrefix", "/sec/hub/" }, { "action", "drop" }, { "times", -1 } };
        QTest::newRow("undo 204") << false << QJsonObject() << true << QByteArray("undoActionPerformed") << false;
        QTest::newRow("undo 412, nothing to undo") << false << QJsonObject() << false << QByteArray("noUndoCommands") << false;
        QTest::newRow("undo 500") << false << status500 << true << QByteArray("undoError") << true;
        QTest::newRow("undo unreachable") << false << drop << true << QByteArray("undoError") << true;
        QTest::newRow("redo 204") << true << QJsonObject() << true << QByteArray("redoActionPerformed") << false;
        QTest::newRow("redo 412, nothing to redo") << true << QJsonObject() << false << QByteArray("noRedoCommands") << false;
        QTest::newRow("redo 500") << true << status500 << true << QByteArray("redoError") << true;
    }

    void undoAndRedo()
    {
        QFETCH(bool, redo);
        QFETCH(QJsonObject, rule);
        QFETCH(bool, withChange);
        QFETCH(QByteArray, signal);
        QFETCH(bool, logged);

        if (withChange) {
            QCOMPARE(answerOf(api().addItem(m_workspace, m_board, "{}")).argument(0).toBool(), true);
            if (redo)
                QCOMPARE(answerOf(api().undo(m_workspace, m_board.toUtf8())).signal, QByteArray("undoActionPerformed"));
        }
        // Scripted after the preparation: the rules match any POST under /sec/hub/ and would hit
        // addItem and the first undo too.
        if (!rule.isEmpty())
            standIn().script(rule);
        standIn().clearRequests();

        MessageCapture warnings;
        const Answer answer = redo ? answerOf(api().redo(m_workspace, m_board.toUtf8())) : answerOf(api().undo(m_workspace, m_board.toUtf8()));
        QCOMPARE(answer.signal, signal);
        QCOMPARE(answer.answers, 1);
        QCOMPARE(warnings.contains(redo ? "Impossible to redo action: " : "Impossible to undo action: "), logged);

        const RecordedRequest sent = standIn().requests().value(0);
        QCOMPARE(sent.method + ' ' + sent.path,
                 "POST /canvas/api/sec/hub/workspaces/" + m_workspace.toUtf8() + "/boards/" + m_board.toUtf8() + (redo ? "/redo" : "/undo"));
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(sent.bodyLength, 0);
        if (signal.endsWith("ActionPerformed")) {
            // The board is fetched again to see the effect: one item was added, so 0 are left
            // after the undo and 1 is back after the redo. The failure rows skip this.
            const HubBoardInfo board = answerOf(api().getBoard(m_workspace, m_board)).argument(0).value<HubBoardInfo>();
            QCOMPARE(board.items().size(), redo ? 1 : 0);
        }
    }
};

TESSARY_TEST_MAIN(TestBoards, QCoreApplication)
#include "tst_boards.moc"
