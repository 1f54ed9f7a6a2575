// Two hubs' live-command listeners over the room server (tests/peers/socketio): what one hub's
// canvas sends is applied on the other's, both ways, and again after the server was killed and
// restarted, without a board switch.
#include "tests/canvas/SocketIOTestSupport.h"
#include "tests/common/OutputCapture.h"
#include "tests/common/TestEnvironment.h"
#include "tests/whiteboard/RealTimeTestSupport.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <memory>

using namespace RealTimeTest;

namespace {

const QString kWorkspace = QStringLiteral("{0b9d3c52-8f0e-4c41-9a57-3d7c8f2e6a10}");
const QString kBoard = QStringLiteral("{6f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9}");

// One hub: its client, its listener and the canvas the listener applies commands to.
struct Hub : SocketIOTest::ListeningHub
{
    explicit Hub(const QUrl& url)
        : ListeningHub(url, QStringLiteral("TSY-TEST-0001"), kWorkspace, kBoard)
    {
        listener->setWhiteboardCanvas(&canvas);
    }

    ~Hub() { listener->setWhiteboardCanvas(nullptr); }

    bool waitForCalls(int count)
    {
        QElapsedTimer timer;
        timer.start();
        while (canvas.calls.size() < count && timer.elapsed() < 10000)
            QTest::qWait(10);
        return canvas.calls.size() >= count;
    }

    RecordingCanvas canvas;
};

bool waitForRoomSize(SocketIOStandIn& server, int size)
{
    return SocketIOTest::waitForRoomSize(server, kWorkspace + QLatin1Char('/') + kBoard, size);
}

} // namespace

class TestSocketIORealTimeListener : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The client's network threads log beside the test.
        m_serialised = std::make_unique<SerialisedMessages>();
    }

    // A stroke, a drag and a text edit of one hub appear on the other, in order, on the GUI
    // thread; the sender's own canvas hears nothing of them.
    void commandsBetweenTwoHubs()
    {
        SocketIOStandIn server;
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        Hub a(server.secureUrl());
        Hub b(server.secureUrl());
        QVERIFY(a.waitConnected() && b.waitConnected());
        a.join();
        b.join();
        QVERIFY(waitForRoomSize(server, 2));

        QList<QThread*> threads;
        b.canvas.onCall = [&](const QString&) { threads.append(QThread::currentThread()); };
        const QByteArray stroke = strokeId.toUtf8();
        const QByteArray text = textId.toUtf8();
        a.listener->onShapeUpdated(stroke, MoxelTypes::Pen, QPointF(121.75, 338.125));
        a.listener->onShapeEnded(stroke, MoxelTypes::Pen, QPointF(130.5, 330));
        a.listener->sendLock(text);
        a.listener->sendPosition(text, MoxelTypes::Text, QPointF(10.7, -3.9));
        a.listener->sendEndPosition(text, MoxelTypes::Text, QPointF(11.2, -4));
        a.listener->sendUnlock(text);
        const QString edited = QString::fromUtf8("Grüße, 你好 🎉 \"q\"\n");
        a.listener->sendText(text, MoxelTypes::Text, edited);
        a.listener->sendDelete(text);
        QVERIFY(b.waitForCalls(8));
        QCOMPARE(b.canvas.calls, (QStringList { call({ "updateDrawing", strokeId, "1", "(121,338)" }),
                                                call({ "endDrawing", strokeId, "1", "(130,330)" }),
                                                call({ "applyLock", textId }),
                                                call({ "applyPosition", textId, "15", "(10,-3)" }),
                                                call({ "applyEndPosition", textId, "15", "(11,-4)" }),
                                                call({ "applyUnlock", textId }),
                                                call({ "applyText", textId, "15", edited }),
                                                call({ "applyDelete", textId, "silent" }) }));
        QCOMPARE(threads.count(qApp->thread()), 8);

        // And back.
        b.listener->sendLockMultiple(selectionUuids());
        QVERIFY(a.waitForCalls(1));
        QCOMPARE(a.canvas.calls, QStringList { call({ "applyLockMultiple", selection.join('|') }) });
        QCOMPARE(b.canvas.calls.size(), 8);
    }

    // The server goes away and comes back on the same port with no rooms: both hubs are in the
    // room again without anyone opening a board, and commands flow as before.
    void roomJoinedAgainAfterTheServerRestarts()
    {
        SocketIOStandIn server;
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        Hub a(server.plainUrl());
        Hub b(server.plainUrl());
        QVERIFY(a.waitConnected() && b.waitConnected());
        a.join();
        b.join();
        QVERIFY(waitForRoomSize(server, 2));
        a.listener->sendLock(textId.toUtf8());
        QVERIFY(b.waitForCalls(1));

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Connection to .* lost"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Connection to .* lost"));
        server.kill();
        QTRY_VERIFY(!a.client->isConnected() && !b.client->isConnected());
        QVERIFY2(server.restart(), qPrintable(server.errorText()));
        QVERIFY(waitForRoomSize(server, 2));
        QCOMPARE(server.events("connect-to-room").size(), 2);

        a.listener->sendUnlock(textId.toUtf8());
        QVERIFY(b.waitForCalls(2));
        b.listener->sendLock(rectangleId.toUtf8());
        QVERIFY(a.waitForCalls(1));
        QCOMPARE(b.canvas.calls, (QStringList { call({ "applyLock", textId }), call({ "applyUnlock", textId }) }));
        QCOMPARE(a.canvas.calls, QStringList { call({ "applyLock", rectangleId }) });
    }

    // Another hub's malformed command is logged and touches nothing; the next one is applied.
    void malformedCommandFromTheRoom()
    {
        SocketIOStandIn server;
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        Hub hub(server.plainUrl());
        QVERIFY(hub.waitConnected());
        hub.join();
        QVERIFY(waitForRoomSize(server, 1));
        const QString room = kWorkspace + QLatin1Char('/') + kBoard;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Command dropped, no valid \"action\""));
        server.push("realtime-command", { "{\"type\":1,\"uuid\":\"" + strokeId + "\",\"x\":1,\"y\":2}" }, room);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("No json received"));
        server.push("realtime-command", { "[1,2]" }, room);
        server.push("realtime-command", { QString::fromUtf8(readWholeFile(dataFolder() + "/13-unlock.json")) }, room);
        QVERIFY(hub.waitForCalls(1));
        QCOMPARE(hub.canvas.calls, QStringList { call({ "applyUnlock", textId }) });
    }

    void cleanupTestCase()
    {
        m_serialised.reset();
    }

private:
    static QString call(const QStringList& parts) { return parts.join(' '); }

    std::unique_ptr<SerialisedMessages> m_serialised;
};

TESSARY_TEST_MAIN(TestSocketIORealTimeListener, QCoreApplication)
#include "tst_socketiorealtimelistener.moc"
