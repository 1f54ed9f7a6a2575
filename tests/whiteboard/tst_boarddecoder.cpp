#include "app/WorkerExecutorPool.h"
#include "tests/common/OutputCapture.h"
#include "tests/common/TestEnvironment.h"
#include "tests/whiteboard/ShapeJsonGenerator.h"
#include "tests/whiteboard/ShapeTestSupport.h"
#include "whiteboard/BoardDecoder.h"
#include "whiteboard/shapes/ImageCache.h"
#include "whiteboard/shapes/PenModel.h"
#include "whiteboard/shapes/ShapeJsonReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <map>

namespace {

QString dataFolder()
{
    return sourceTree() + QStringLiteral("/tests/whiteboard/data");
}

ShapeServices services()
{
    static ImageCache pictures;
    return ShapeServices { &WorkerExecutorPool::instance(), &pictures };
}

// Long enough for a loaded machine; the waits end as soon as their signal arrives.
constexpr int signalWait = 60000;

QByteArray describe(const ShapeModel& model)
{
    return shapeJsonText(model, QJsonDocument::Compact);
}

// A board as the service gives it: the golden shapes, generated ones, and items to skip.
QStringList board(int generated)
{
    QStringList contents;
    const QStringList names = QDir(dataFolder() + "/golden").entryList(QDir::Files, QDir::Name);
    for (const QString& name : names)
        contents.append(QString::fromUtf8(readWholeFile(dataFolder() + "/golden/" + name)));
    contents.append(QStringLiteral("not json"));
    contents.append(QStringLiteral("{\"type\": 3}"));
    contents.append(QString::fromUtf8(readWholeFile(dataFolder() + "/hostile/scale-zero.json")));
    ShapeJsonGenerator generator(99);
    for (int i = 0; i < generated; ++i)
        contents.append(QString::fromUtf8(generator.valid()));
    return contents;
}

QStringList strokes(int count, int points)
{
    QStringList contents;
    for (int i = 0; i < count; ++i) {
        PenModel pen;
        for (int p = 0; p < points; ++p)
            pen.addPoint(QPointF(i + p * 0.5, p));
        pen.finish();
        contents.append(QString::fromUtf8(shapeJsonText(pen, QJsonDocument::Compact)));
    }
    return contents;
}

// What a receiver keeps: the models by index, and on which thread each arrived.
struct Receiver
{
    std::map<int, std::unique_ptr<ShapeModel>> models;
    QList<int> order;
    bool allOnReceiverThread = true;
    int finished = 0;

    void connectTo(BoardDecoder& decoder)
    {
        QObject::connect(&decoder, &BoardDecoder::shapeDecoded, &decoder, [this](int index, ShapeModel* model) {
            allOnReceiverThread = allOnReceiverThread && model->thread() == QThread::currentThread();
            order.append(index);
            models[index].reset(model);
        });
        QObject::connect(&decoder, &BoardDecoder::finished, &decoder, [this] { ++finished; });
    }
};

} // namespace

// Decoding a board's items on the worker pool, handed over in order on the GUI thread.
class TestBoardDecoder : public QObject
{
    Q_OBJECT

private slots:
    // The models are those one reader makes of each item on its own, in the items' order, on
    // this thread; skipped items leave their places empty.
    void decodesInOrder_data()
    {
        QTest::addColumn<int>("workers");
        QTest::newRow("one worker") << 1;
        QTest::newRow("one per core") << 0;
    }

    void decodesInOrder()
    {
        QFETCH(int, workers);
        MessageCapture quiet(QtWarningMsg, MessageCapture::PassOn::No);
        const QStringList contents = board(3000);
        const int idle = WorkerExecutorPool::instance().idleCount();
        BoardDecoder decoder(services(), workers);
        Receiver receiver;
        receiver.connectTo(decoder);
        QSignalSpy finished(&decoder, &BoardDecoder::finished);
        decoder.decode(contents);
        QVERIFY(decoder.isDecoding());
        QVERIFY(receiver.order.isEmpty());
        QVERIFY(finished.wait(signalWait));

        QList<int> expectedOrder;
        for (int i = 0; i < contents.size(); ++i) {
            const std::unique_ptr<ShapeModel> expected = ShapeJsonReader::readModel(contents.at(i));
            const auto found = receiver.models.find(i);
            QCOMPARE(found != receiver.models.end(), expected != nullptr);
            if (expected) {
                expectedOrder.append(i);
                QCOMPARE(describe(*found->second), describe(*expected));
            }
        }
        QCOMPARE(receiver.order, expectedOrder);
        QVERIFY(receiver.allOnReceiverThread);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), expectedOrder.size());
        QCOMPARE(finished.at(0).at(1).toInt(), contents.size() - expectedOrder.size());
        QVERIFY(!decoder.isDecoding());
        // The golden shapes are among them, so most of the board was read.
        QVERIFY(expectedOrder.size() > contents.size() / 4);
        const int borrowed = workers > 0 ? workers : QThread::idealThreadCount();
        QTRY_COMPARE_WITH_TIMEOUT(WorkerExecutorPool::instance().idleCount(), std::max(idle, borrowed), signalWait);
    }

    void emptyBoard()
    {
        BoardDecoder decoder(services());
        QSignalSpy finished(&decoder, &BoardDecoder::finished);
        decoder.decode(QStringList());
        QCOMPARE(finished.count(), 0);
        QVERIFY(finished.wait(signalWait));
        QCOMPARE(finished.at(0), (QVariantList { 0, 0 }));
    }

    // The workers are through before this thread looks, and it first deletes what was deleted
    // later (as QTest::qWait and a nested loop do, between two passes over the events): the last
    // notice still arrives, and the board is finished.
    void workersThroughBeforeTheThreadLooks()
    {
        const int idle = WorkerExecutorPool::instance().idleCount();
        BoardDecoder decoder(services(), 1);
        Receiver receiver;
        receiver.connectTo(decoder);
        decoder.decode(strokes(3, 10));
        QElapsedTimer waited;
        waited.start();
        while (WorkerExecutorPool::instance().idleCount() < std::max(idle, 1) && waited.elapsed() < signalWait)
            QThread::msleep(1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_COMPARE_WITH_TIMEOUT(receiver.finished, 1, 5000);
        QCOMPARE(receiver.order, (QList<int> { 0, 1, 2 }));
    }

    // Closing the board while it loads: nothing more arrives, and the workers go back.
    void cancelledWhileDecoding()
    {
        const int idle = WorkerExecutorPool::instance().idleCount();
        BoardDecoder decoder(services(), 2);
        Receiver receiver;
        receiver.connectTo(decoder);
        QObject::connect(&decoder, &BoardDecoder::shapeDecoded, &decoder, [&] {
            if (receiver.order.size() == 5)
                decoder.cancel();
        });
        decoder.decode(strokes(400, 400));
        QTRY_VERIFY_WITH_TIMEOUT(!decoder.isDecoding(), signalWait);
        QCOMPARE(receiver.order, (QList<int> { 0, 1, 2, 3, 4 }));
        QTRY_COMPARE_WITH_TIMEOUT(WorkerExecutorPool::instance().idleCount(), std::max(idle, 2), signalWait);
        QCoreApplication::processEvents();
        QCOMPARE(receiver.order.size(), 5);
        QCOMPARE(receiver.finished, 0);
    }

    // The decoder goes away with its board: the workers finish on their own.
    void destroyedWhileDecoding()
    {
        const int idle = WorkerExecutorPool::instance().idleCount();
        auto decoder = std::make_unique<BoardDecoder>(services(), 3);
        decoder->decode(strokes(300, 400));
        QThread::msleep(5);
        decoder.reset();
        QTRY_COMPARE_WITH_TIMEOUT(WorkerExecutorPool::instance().idleCount(), std::max(idle, 3), signalWait);
    }

    // A second board replaces the first: only its models arrive.
    void aNewBoardReplacesTheOld()
    {
        const int idle = WorkerExecutorPool::instance().idleCount();
        BoardDecoder decoder(services(), 2);
        Receiver receiver;
        receiver.connectTo(decoder);
        QSignalSpy finished(&decoder, &BoardDecoder::finished);
        decoder.decode(strokes(200, 300));
        const QStringList second = strokes(3, 10);
        decoder.decode(second);
        QVERIFY(finished.wait(signalWait));
        QCOMPARE(receiver.order, (QList<int> { 0, 1, 2 }));
        QCOMPARE(describe(*receiver.models[2]), second.at(2).toUtf8());
        // Once the first board's workers are back, nothing of it is left to arrive.
        QTRY_COMPARE_WITH_TIMEOUT(WorkerExecutorPool::instance().idleCount(), std::max(idle, 2), signalWait);
        QCoreApplication::processEvents();
        QCOMPARE(receiver.order.size(), 3);
        QCOMPARE(finished.count(), 1);
    }
};

TESSARY_TEST_MAIN(TestBoardDecoder, QCoreApplication)
#include "tst_boarddecoder.moc"
