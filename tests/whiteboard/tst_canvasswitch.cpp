// A board switch on the canvas (removeAllShapes) while something of the board left is still on
// its way: a selection held in a drag, strokes released and still finishing, pictures being read
// or downloaded. Whatever arrives later must not land on the next board, be reported for storage
// there, release an undo/redo hold there, or leave the canvas holding freed shapes. And a tool
// change on the same board while strokes still finish: they land on their board all the same.
#include "CanvasFixture.h"
#include "tests/common/CloudClientSettings.h"
#include "tests/common/CloudStandIn.h"
#include "tests/common/TestEnvironment.h"
#include "tests/whiteboard/PictureServing.h"
#include "whiteboard/items/GroupedShape.h"
#include "whiteboard/shapes/ImageCache.h"
#include "whiteboard/shapes/ImageModel.h"
#include "whiteboard/tools/DrawingTool.h"
#include "whiteboard/tools/MoveTool.h"

#include <QGuiApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

constexpr int settleWait = 20000;

IShape* childShape(WhiteboardCanvas* canvas, const QUuid& id)
{
    for (IShape* shape : canvas->findChildren<IShape*>()) {
        if (QUuid(shape->id()) == id)
            return shape;
    }
    return nullptr;
}

} // namespace

class TestCanvasSwitch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(m_cloud.start(), qPrintable(m_cloud.errorText()));
        QVERIFY(m_files.isValid());
        m_picture = m_files.filePath(QStringLiteral("picture.png"));
        QVERIFY(QImage::fromData(PictureServing::pngOf(QSize(1600, 1200), Qt::darkCyan)).save(m_picture));
    }

    void init()
    {
        m_cloud.reset();
        ImageCache::instance().clear();
    }

    void heldAcrossASwitch_data()
    {
        QTest::addColumn<QString>("held");
        QTest::newRow("group held in a drag") << "group";
        QTest::newRow("single shape held in a drag") << "single";
        QTest::newRow("stroke released, still finishing") << "stroke";
        QTest::newRow("two-point shape and stroke released together") << "strokes";
        QTest::newRow("stroke released, tool changed, still finishing") << "stroke, tool changed";
        QTest::newRow("other hub's stroke ended, still finishing") << "remote stroke";
        QTest::newRow("picture file still being read") << "file";
        QTest::newRow("picture from a web address still downloading") << "web picture";
        QTest::newRow("stored picture still downloading") << "stored picture";
        QTest::newRow("other hub's picture still downloading") << "announced picture";
    }

    // After the switch and once whatever was on its way has had its time, the new board holds
    // nothing, nothing was reported for storage, no undo/redo hold was released on it, no action
    // is counted, and the tools still work (a freed shape held anywhere would crash them).
    void heldAcrossASwitch()
    {
        QFETCH(QString, held);
        PictureServing::servePicture(m_cloud, "/pictures/done.png", PictureServing::pngOf(QSize(64, 48), Qt::red));
        m_cloud.script({ { "method", "GET" }, { "path", "/pictures/late.png" }, { "times", -1 }, { "delayMs", 400 },
                         { "status", 200 }, { "headers", QJsonObject { { "Content-Type", "image/png" } } },
                         { "bodyBase64", QString::fromLatin1(PictureServing::pngOf(QSize(64, 48), Qt::red).toBase64()) } });
        auto downloader = std::make_unique<PictureDownloader>(cloudClientSettings(m_cloud), &ImageCache::instance());
        CanvasFixture f;
        QVERIFY(f.exposed());
        f.canvas->setPictureDownloader(downloader.get());

        QPointer<GroupedShape> group;
        QList<QPointer<IShape>> finishing;
        // The tool that drew a stroke still finishing, replaced meanwhile.
        QPointer<WhiteboardTool> replaced;
        std::function<bool()> settled = [] { return true; };
        if (held == "group" || held == "single") {
            QList<IShape*> shapes = { f.stroke(100, 140, 200), f.stroke(300, 340, 200), f.stroke(500, 540, 200) };
            f.canvas->setCurrentShape(MoxelTypes::Move);
            auto* tool = qobject_cast<MoveTool*>(f.canvas->currentTool());
            const QPointF end = held == "group" ? QPointF(600, 210) : QPointF(150, 210);
            if (held == "single")
                QTest::ignoreMessage(QtInfoMsg, QRegularExpression("DELETING CURRENT SELECTION"));
            tool->pressEvent(QPointF(90, 190), 0);
            tool->moveEvent(end, 0);
            tool->releaseEvent(end, 0);
            group = tool->group();
            QCOMPARE(bool(group), held == "group");
            // The gesture area's press: the selection is held and dragged.
            IShape* target = group ? static_cast<IShape*>(group.data()) : tool->single();
            QVERIFY(target);
            target->setCurrentState(MoxelTypes::Selected);
            f.canvas->shapeClicked(target);
            target->setPosition(target->position() + QPointF(30, 40));
        } else if (held.startsWith("stroke") || held == "remote stroke") {
            if (held == "remote stroke") {
                const QUuid id = QUuid::createUuid();
                QVERIFY(f.canvas->startDrawing(id.toString(), MoxelTypes::Pen, { 100, 100 }, Qt::red, 4, Qt::transparent));
                f.canvas->updateDrawing(id.toString(), MoxelTypes::Pen, { 300, 200 });
                finishing << childShape(f.canvas, id);
                f.canvas->endDrawing(id.toString(), MoxelTypes::Pen, { 300, 200 }, true);
            } else {
                WhiteboardTool* tool = f.canvas->currentTool();
                QSignalSpy started(tool, &WhiteboardTool::shapeStart);
                tool->pressEvent(QPointF(100, 100), 0);
                tool->moveEvent(QPointF(300, 200), 0);
                if (held == "strokes") {
                    tool->pressEvent(QPointF(100, 400), 1);
                    tool->moveEvent(QPointF(300, 500), 1);
                }
                for (const QList<QVariant>& start : qAsConst(started))
                    finishing << qvariant_cast<IShape*>(start.at(0));
                tool->releaseEvent(QPointF(300, 200), 0);
                if (held == "strokes")
                    tool->releaseEvent(QPointF(300, 500), 1);
                if (held.endsWith("tool changed")) {
                    replaced = tool;
                    f.canvas->setCurrentShape(MoxelTypes::Line);
                }
            }
            for (const QPointer<IShape>& item : qAsConst(finishing))
                QVERIFY(item && !f.canvas->holds(item));
            // Finished, the stroke would be on the board; dropped, its item is gone.
            auto ended = std::make_shared<int>(0);
            for (const QPointer<IShape>& item : qAsConst(finishing))
                connect(item, &IShape::shapeEnded, this, [ended] { ++*ended; });
            settled = [ended, finishing] {
                for (const QPointer<IShape>& item : finishing) {
                    if (item && *ended < finishing.size())
                        return false;
                }
                return true;
            };
        } else if (held == "file") {
            f.canvas->addImage(QUrl::fromLocalFile(m_picture), QPointF(100, 100));
        } else if (held == "web picture") {
            f.canvas->addImage(QUrl(m_cloud.baseUrl() + "/pictures/late.png"), QPointF(100, 100));
        } else if (held == "stored picture") {
            auto* model = new ImageModel();
            model->setUrl(m_cloud.baseUrl() + "/pictures/late.png");
            model->setExternalId("item-late");
            model->setPosition(QPointF(10, 20));
            model->setSize(QSizeF(320, 240));
            f.canvas->addImageByModelWithUrl(model, false, false);
        } else if (held == "announced picture") {
            f.canvas->addImage(QUuid::createUuid().toString(), QUrl(m_cloud.baseUrl() + "/pictures/late.png"),
                               QPointF(10, 10), QSizeF(50, 50), "item-announced", 1);
        }
        if (held.contains("picture") || held == "file") {
            QCOMPARE(f.canvas->pendingPictureCount(), 1);
            settled = [&f, &downloader] {
                return f.canvas->pendingPictureCount() == 0 && downloader->runningCount() == 0;
            };
        }

        QList<QPointer<IShape>> board;
        for (IShape* shape : f.canvas->shapes())
            board << shape;
        QSignalSpy created(f.canvas->engine(), &MoxelAPIImpl::shapeCreated);
        QSignalSpy unlocks(f.canvas->engine(), &MoxelAPIImpl::unlockUndoRedo);
        f.canvas->setLoading(true);
        f.canvas->removeAllShapes();
        const int unlocksAtTheSwitch = unlocks.size();
        const bool actionAfterTheSwitch = f.canvas->actionInProgress();
        QCOMPARE(f.canvas->getShapesNumber(), 0);

        QTRY_VERIFY_WITH_TIMEOUT(settled(), settleWait);
        // The board left is disposed of a slice at a time.
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(board.cbegin(), board.cend(), [](const QPointer<IShape>& shape) {
            return shape.isNull();
        }), settleWait);
        // A drag of the group that ends now, and the tool of the board left going.
        if (group)
            group->dragFinished(group->position() + QPointF(10, 10), true);
        f.canvas->setCurrentShape(MoxelTypes::Pen);
        f.canvas->setLoading(false);
        CanvasFixture::flushDeletions();

        QCOMPARE(f.canvas->getShapesNumber(), 0);
        QCOMPARE(created.size(), 0);
        QCOMPARE(unlocks.size(), unlocksAtTheSwitch);
        QVERIFY(!actionAfterTheSwitch);
        QVERIFY(!f.canvas->actionInProgress());
        QVERIFY(!group);
        for (const QPointer<IShape>& item : qAsConst(finishing))
            QVERIFY(!item);
        QVERIFY2(!replaced, "the replaced tool outlives the board it drew on");
        QCOMPARE(f.looseItems(), 0);

        // The next board is drawn on as usual.
        IShape* next = f.stroke(100, 300, 600);
        QVERIFY(next);
        QCOMPARE(f.canvas->getShapesNumber(), 1);
    }

    void toolChangeWhileStrokesFinish_data()
    {
        QTest::addColumn<int>("strokes"); // released together, one per finger
        QTest::addColumn<int>("changes"); // tool changes before they have finished
        QTest::newRow("one stroke, tool changed") << 1 << 1;
        QTest::newRow("two strokes, tool changed twice") << 2 << 2;
    }

    // Strokes released and still finishing (their worker, their first frame) when the tool is
    // changed on the same board: each lands on the board once finished and is reported to be
    // stored, and the tool that drew them goes once they have. (The board left meanwhile is
    // heldAcrossASwitch's "stroke released, tool changed, still finishing".)
    void toolChangeWhileStrokesFinish()
    {
        QFETCH(int, strokes);
        QFETCH(int, changes);
        CanvasFixture f;
        QVERIFY(f.exposed());
        QPointer<WhiteboardTool> pen = f.canvas->currentTool();
        QSignalSpy started(pen.data(), &WhiteboardTool::shapeStart);
        QSignalSpy created(f.canvas->engine(), &MoxelAPIImpl::shapeCreated);
        for (int n = 0; n < strokes; ++n) {
            pen->pressEvent(QPointF(100, 100 + 200 * n), quint8(n));
            pen->moveEvent(QPointF(300, 200 + 200 * n), quint8(n));
            pen->moveEvent(QPointF(500, 150 + 200 * n), quint8(n));
        }
        for (int n = 0; n < strokes; ++n)
            pen->releaseEvent(QPointF(500, 150 + 200 * n), quint8(n));
        QList<QPointer<IShape>> finishing;
        for (const QList<QVariant>& start : qAsConst(started))
            finishing << qvariant_cast<IShape*>(start.at(0));
        QCOMPARE(finishing.size(), strokes);
        for (const QPointer<IShape>& item : qAsConst(finishing))
            QVERIFY2(item && !f.canvas->holds(item), "the stroke finished before the tool changed");
        f.canvas->setCurrentShape(MoxelTypes::Line);
        if (changes > 1)
            f.canvas->setCurrentShape(MoxelTypes::Move);
        // The gestures of the tool replaced end with it: undo and redo are not held meanwhile.
        QVERIFY(!f.canvas->actionInProgress());

        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(finishing.cbegin(), finishing.cend(), [&f](const QPointer<IShape>& item) {
            return !item || f.canvas->holds(item);
        }), 10000);
        for (const QPointer<IShape>& item : qAsConst(finishing)) {
            QVERIFY2(item, "a stroke finished after the tool change was dropped");
            QVERIFY(f.canvas->holds(item));
            QVERIFY(item->isVisible());
            QCOMPARE(item->currentState(), MoxelTypes::Drawed);
        }
        QCOMPARE(f.canvas->getShapesNumber(), strokes);
        QCOMPARE(created.size(), strokes);
        for (const QList<QVariant>& report : qAsConst(created))
            QCOMPARE(report.at(1).toBool(), true);
        QTRY_VERIFY2(!pen, "the replaced tool outlives its strokes");
        QVERIFY(!f.canvas->actionInProgress());
    }

private:
    CloudStandIn m_cloud;
    QTemporaryDir m_files;
    QString m_picture;
};

TESSARY_TEST_MAIN(TestCanvasSwitch, QGuiApplication)
#include "tst_canvasswitch.moc"
