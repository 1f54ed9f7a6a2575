// Two hubs' canvases in one room of the room server (tests/peers/socketio): what the user does on
// one canvas (a stroke drawn with the mouse, a drag, a deletion) is seen live on the other, and
// again after the server was killed and restarted, without a board switch.
#include "tests/canvas/SocketIOTestSupport.h"
#include "tests/common/OutputCapture.h"
#include "tests/common/TestEnvironment.h"
#include "tests/whiteboard/CanvasFixture.h"
#include "whiteboard/realtime/RealTimeCommand.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <QTest>

#include <memory>

namespace {

const QString kWorkspace = QStringLiteral("{3a7d6c1e-2b4f-4e8a-9c1d-5f6e7a8b9c0d}");
const QString kBoard = QStringLiteral("{9e8d7c6b-5a4f-4e3d-8c2b-1a0f9e8d7c6b}");

// One hub: a canvas in its own window, joined to the board's room through its own client.
struct Hub : SocketIOTest::ListeningHub
{
    explicit Hub(const QUrl& url, const QPoint& windowPos)
        : ListeningHub(url, QStringLiteral("TSY-TEST-0002"), kWorkspace, kBoard)
    {
        view.window->setPosition(windowPos);
        listener->setWhiteboardCanvas(view.canvas);
        view.canvas->setRealTimeListener(listener.get());
    }
    ~Hub()
    {
        view.canvas->setRealTimeListener(nullptr);
        listener->setWhiteboardCanvas(nullptr);
    }

    WhiteboardCanvas* canvas() const { return view.canvas; }

    CanvasFixture view { QSize(900, 600) };
};

bool waitForRoomSize(SocketIOStandIn& server, int size)
{
    return SocketIOTest::waitForRoomSize(server, kWorkspace + QLatin1Char('/') + kBoard, size);
}

// The action numbers of the commands the server relayed, in order.
QList<int> relayedActions(SocketIOStandIn& server)
{
    QList<int> actions;
    for (const QJsonValue& event : server.events(QStringLiteral("realtime-command"))) {
        const QJsonArray args = event.toObject().value(QStringLiteral("args")).toArray();
        const QJsonObject command = QJsonDocument::fromJson(args.first().toString().toUtf8()).object();
        actions << command.value(QStringLiteral("action")).toInt(-1);
    }
    return actions;
}

} // namespace

class TestLiveCanvases : public QObject
{
    Q_OBJECT

    // Draws a pen stroke on the hub's window from..to: the other hub must show it while the mouse
    // is still down, and hold it as a finished shape once it is released. *id: the stroke's id.
    void drawStroke(Hub& from, Hub& to, const QPoint& start, const QPoint& end, QByteArray* id)
    {
        QWindow* window = from.view.window.get();
        from.canvas()->setCurrentShape(MoxelTypes::Pen);
        const int shapesBefore = to.canvas()->getShapesNumber();
        QTest::mousePress(window, Qt::LeftButton, {}, start);
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(window, start + (end - start) * step / 10);
        // Live on the other hub: its remote drawing is open, nothing is stored there yet.
        QTRY_COMPARE_WITH_TIMEOUT(to.canvas()->remoteDrawingCount(), 1, 10000);
        QCOMPARE(to.canvas()->getShapesNumber(), shapesBefore);
        QTest::mouseRelease(window, Qt::LeftButton, {}, end);
        // A pen stroke is finished on its worker thread, then stored.
        QTRY_VERIFY_WITH_TIMEOUT(from.canvas()->item() != nullptr, 10000);
        *id = from.canvas()->item()->id();
        QTRY_VERIFY_WITH_TIMEOUT(to.canvas()->getShape(QUuid(*id)) != nullptr, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(to.canvas()->remoteDrawingCount(), 0, 10000);
    }

private slots:
    void initTestCase()
    {
        qputenv("QML_NO_TOUCH_COMPRESSION", "1");
        m_serialised = std::make_unique<SerialisedMessages>();
    }

    // A stroke, a drag and a deletion on hub A are seen on hub B; the server is killed and
    // restarted and both hubs are back in the room without a board switch.
    void strokeDragAndDeleteBetweenTwoCanvases()
    {
        SocketIOStandIn server;
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        Hub a(server.plainUrl(), QPoint(0, 0));
        Hub b(server.plainUrl(), QPoint(950, 0));
        QVERIFY(a.view.exposed() && b.view.exposed());
        QVERIFY(a.waitConnected() && b.waitConnected());
        a.join();
        b.join();
        QVERIFY(waitForRoomSize(server, 2));

        QByteArray strokeId;
        drawStroke(a, b, QPoint(100, 100), QPoint(400, 250), &strokeId);
        if (QTest::currentTestFailed())
            return;
        IShape* onA = a.canvas()->getShape(QUuid(strokeId));
        IShape* onB = b.canvas()->getShape(QUuid(strokeId));
        QVERIFY(onA && onB);
        QCOMPARE(onB->position(), onA->position());
        QVERIFY(!onB->createByUser());

        // A drag: locked on B while A holds it, moved with each step, released at the end.
        QVERIFY(!b.canvas()->actionInProgress());
        a.canvas()->lock(onA);
        QVERIFY(a.canvas()->actionInProgress());
        QTRY_COMPARE_WITH_TIMEOUT(onB->currentState(), MoxelTypes::Locked, 10000);
        const QPointF start = onA->position();
        for (int step = 1; step <= 3; ++step) {
            onA->setPosition(start + QPointF(40 * step, 10 * step));
            a.canvas()->updatePosition(onA, 999, 999);
        }
        QTRY_COMPARE_WITH_TIMEOUT(onB->position(), start + QPointF(120, 30), 10000);
        a.canvas()->endUpdatePosition(onA);
        a.canvas()->unlock(onA);
        QVERIFY(!a.canvas()->actionInProgress());
        QTRY_COMPARE_WITH_TIMEOUT(onB->currentState(), MoxelTypes::Drawed, 10000);
        QCOMPARE(onB->model()->position(), start + QPointF(120, 30));
        QVERIFY(!b.canvas()->actionInProgress());

        // A deletion to be stored goes out as an unlock and a delete; B drops the shape. The
        // drag's commands are all at the server first (its unlock, A's last, has come there): B
        // showing the drag's end does not say so, and one of them recorded after the clear would
        // count as the deletion's.
        QTRY_VERIFY_WITH_TIMEOUT(relayedActions(server).contains(int(RealTimeAction::Unlock)), 10000);
        server.clearReceived();
        a.canvas()->deleteItem(onA, true);
        QTRY_VERIFY_WITH_TIMEOUT(b.canvas()->getShape(QUuid(strokeId)) == nullptr, 10000);
        QCOMPARE(relayedActions(server),
                 (QList<int> { int(RealTimeAction::Unlock), int(RealTimeAction::Delete) }));

        // The server dies and comes back: the hubs rejoin the room by themselves, and B's strokes
        // reach A.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Connection to .* lost"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Connection to .* lost"));
        server.kill();
        QTRY_VERIFY_WITH_TIMEOUT(!a.client->isConnected() && !b.client->isConnected(), 10000);
        QVERIFY2(server.restart(), qPrintable(server.errorText()));
        QVERIFY(waitForRoomSize(server, 2));
        QByteArray second;
        drawStroke(b, a, QPoint(200, 300), QPoint(500, 320), &second);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(a.canvas()->getShape(QUuid(second)));
    }

    void cleanupTestCase() { m_serialised.reset(); }

private:
    std::unique_ptr<SerialisedMessages> m_serialised;
};

TESSARY_TEST_MAIN(TestLiveCanvases, QGuiApplication)
#include "tst_livecanvases.moc"
