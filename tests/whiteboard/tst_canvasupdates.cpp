// The canvas and the service's item updates: the updates and deletions held during a load applied
// after it, a stored item's newer version replacing its shape, the newest update of a shape held
// here waiting for the hold, and a picture's geometry held while it loads.
#include "CanvasFixture.h"
#include "tests/whiteboard/StoredShapes.h"
#include "whiteboard/ShapeFactory.h"
#include "whiteboard/items/ImageItem.h"
#include "whiteboard/shapes/ImageModel.h"
#include "whiteboard/shapes/TextModel.h"
#include "whiteboard/tools/MoveTool.h"

#include "tests/common/TestEnvironment.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

class TestCanvasUpdates : public QObject
{
    Q_OBJECT

private slots:
    // The canvas manager holds the service's updates and deletions while a board loads and hands
    // them over once the load has ended, in the order they came, the deletions last
    // (tst_canvasmanager's changesFromOtherHubsDuringLoad): each item then shows its newest
    // version, keeps its external id through each replacement, so that a deletion after an update
    // still finds it, and nothing of it is reported for storage.
    void heldChangesAppliedAfterTheLoad()
    {
        CanvasFixture f;
        f.canvas->setLoading(true);
        IShape* kept = f.add(storedRectangle("item-1", 1000));
        IShape* gone = f.add(storedRectangle("item-2", 1000, QPointF(500, 100)));
        const QUuid keptId = idOf(kept), goneId = idOf(gone);
        const QJsonDocument second = newerVersion(kept->model(), 2000, QPointF(10, 0));
        const QJsonDocument third = newerVersion(kept->model(), 3000, QPointF(50, 20));
        const QJsonDocument goneMoved = newerVersion(gone->model(), 2000, QPointF(10, 0));
        f.canvas->setLoading(false);

        QSignalSpy removed(f.canvas->engine(), &MoxelAPIImpl::shapeRemoved);
        QSignalSpy created(f.canvas->engine(), &MoxelAPIImpl::shapeCreated);
        f.canvas->updateItemWithInfo("item-1", second, 2000);
        f.canvas->updateItemWithInfo("item-1", third, 3000);
        f.canvas->updateItemWithInfo("item-2", goneMoved, 2000);
        f.canvas->deleteItemById("item-2");
        f.flushDeletions();
        IShape* updated = f.canvas->getShape(keptId);
        QVERIFY(updated && updated != kept);
        QCOMPARE(updated->model()->position(), QPointF(114, 84));
        QCOMPARE(updated->model()->modificationDate(), qint64(3000));
        QCOMPARE(updated->externalId(), QByteArray("item-1"));
        QVERIFY(!f.canvas->getShape(goneId));
        QVERIFY(!f.canvas->findShapeByExternalId("item-2"));
        QCOMPARE(f.canvas->getShapesNumber(), 1);
        // item-1 replaced twice, item-2 replaced and deleted: never reported for storage.
        QCOMPARE(removed.size(), 4);
        for (const auto& report : removed)
            QCOMPARE(report.at(1).toBool(), false);
        QCOMPARE(created.size(), 3);
        for (const auto& report : created)
            QCOMPARE(report.at(1).toBool(), false);
    }

    void updateItemWithInfo_data()
    {
        QTest::addColumn<qint64>("modified");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("newer replaces") << qint64(2000) << int(MoxelTypes::Drawed) << true;
        QTest::newRow("same date changes nothing") << qint64(1000) << int(MoxelTypes::Drawed) << false;
        QTest::newRow("older (undone) replaces") << qint64(999) << int(MoxelTypes::Drawed) << true;
        QTest::newRow("selected here is kept") << qint64(2000) << int(MoxelTypes::Selected) << false;
        QTest::newRow("grouped here is kept") << qint64(2000) << int(MoxelTypes::Grouped) << false;
    }

    // A stored item's other version replaces its shape (reported, not to be stored), keeping the
    // external id, also an older one that undo put back; the version shown already, or one the
    // local user holds, changes nothing.
    void updateItemWithInfo()
    {
        QFETCH(qint64, modified);
        QFETCH(int, state);
        QFETCH(bool, replaced);
        CanvasFixture f;
        IShape* shape = f.add(storedRectangle("item-1", 1000));
        const QUuid id = idOf(shape);
        const QJsonDocument update = newerVersion(shape->model(), modified, QPointF(30, 40));
        shape->setCurrentState(state);
        QSignalSpy removed(f.canvas->engine(), &MoxelAPIImpl::shapeRemoved);
        QSignalSpy created(f.canvas->engine(), &MoxelAPIImpl::shapeCreated);
        f.canvas->updateItemWithInfo("item-1", update, modified);
        f.flushDeletions();
        QCOMPARE(removed.size(), replaced ? 1 : 0);
        QCOMPARE(created.size(), replaced ? 1 : 0);
        IShape* now = f.canvas->getShape(id);
        QVERIFY(now);
        QCOMPARE(now != shape, replaced);
        QCOMPARE(now->model()->position(), replaced ? QPointF(94, 104) : QPointF(64, 64));
        QCOMPARE(now->externalId(), QByteArray("item-1"));
        if (replaced) {
            QCOMPARE(created.first().at(1).toBool(), false);
            QVERIFY(!now->createByUser());
        }
    }

    void heldUpdateWaitsForTheHold_data()
    {
        QTest::addColumn<QString>("held"); // how the shape is held here
        QTest::addColumn<bool>("changedHere"); // the user changes it before letting go
        QTest::newRow("selected, let go unchanged") << "selected" << false;
        QTest::newRow("selected, moved here meanwhile") << "selected" << true;
        QTest::newRow("open in its editor, closed unchanged") << "editing" << false;
        QTest::newRow("open in its editor, changed meanwhile") << "editing" << true;
    }

    // Another hub's update of a shape held here waits: the shape keeps still under the hand, and the
    // newest update is applied when the hold ends, unless the user changed the shape meanwhile
    // (that change is written after it, and stands).
    void heldUpdateWaitsForTheHold()
    {
        QFETCH(QString, held);
        QFETCH(bool, changedHere);
        CanvasFixture f;
        IShape* shape = f.add(storedRectangle("item-1", 1000));
        const QUuid id = idOf(shape);
        if (held == "selected")
            shape->setCurrentState(MoxelTypes::Selected);
        else
            shape->setEditing(true);
        f.canvas->updateItemWithInfo("item-1", newerVersion(shape->model(), 1500, QPointF(10, 10)), 1500);
        f.canvas->updateItemWithInfo("item-1", newerVersion(shape->model(), 2000, QPointF(30, 40)), 2000);
        f.flushDeletions();
        QCOMPARE(f.canvas->getShape(id), shape);
        QCOMPARE(shape->model()->position(), QPointF(64, 64));
        if (changedHere)
            shape->model()->setPosition(QPointF(200, 200));
        if (held == "selected")
            shape->setCurrentState(MoxelTypes::Drawed);
        else
            shape->setEditing(false);
        QTest::qWait(0);
        QCoreApplication::processEvents();
        f.flushDeletions();
        IShape* now = f.canvas->getShape(id);
        QVERIFY(now);
        QCOMPARE(now != shape, !changedHere);
        QCOMPARE(now->model()->position(), changedHere ? QPointF(200, 200) : QPointF(94, 104));
        QCOMPARE(now->model()->modificationDate(), changedHere ? 1000.0 : 2000.0);
    }

    // Item JSON that makes no model: a warning, nothing changes.
    void updateWithoutModel()
    {
        CanvasFixture f;
        f.add(storedRectangle("item-1", 1000));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Impossible to retrieve a CanvasModel"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*"));
        f.canvas->updateItemWithInfo("item-1", QJsonDocument::fromJson("{\"type\":99}"), 1);
        QCOMPARE(f.canvas->getShapesNumber(), 1);
    }

    // A picture's new geometry: an update for a picture not on the board yet, or still loading,
    // is held until the picture has loaded, then given to its model once; a loaded picture is
    // moved in place and its scale reset, never replaced.
    void pictureGeometryHold()
    {
        CanvasFixture f;
        auto* update = new ImageModel;
        update->setExternalId("picture-1");
        update->setPosition(QPointF(300, 200));
        update->setSize(QSizeF(640, 480));
        update->setRotation(30);
        update->setModificationDate(5000);
        f.canvas->updateItemWithInfo("picture-1", jsonOf(update), 5000);
        QVERIFY(f.canvas->hasPendingImageGeometry("picture-1"));

        auto* loaded = new ImageModel;
        loaded->setExternalId("picture-1");
        bool applied = false, deleted = true;
        f.canvas->applyPendingImageGeometry(loaded, &applied, &deleted);
        QVERIFY(applied);
        QVERIFY(!deleted);
        QCOMPARE(loaded->position(), QPointF(300, 200));
        QCOMPARE(loaded->size(), QSizeF(640, 480));
        QCOMPARE(loaded->rotation(), 30.0);
        QVERIFY(!f.canvas->hasPendingImageGeometry("picture-1"));
        f.canvas->applyPendingImageGeometry(loaded, &applied, &deleted);
        QVERIFY(!applied);

        // On the board (its picture not read: an empty model), Drawed: moved in place, held too.
        loaded->setPosition(QPointF(10, 10));
        loaded->setSize(QSizeF(100, 100));
        loaded->setRotation(0);
        loaded->setModificationDate(4000);
        loaded->setCurrentState(MoxelTypes::Drawed);
        IShape* picture = f.add(loaded);
        QVERIFY(picture);
        picture->QQuickItem::setScale(2);
        QSignalSpy removed(f.canvas->engine(), &MoxelAPIImpl::shapeRemoved);
        f.canvas->updateItemWithInfo("picture-1", jsonOf(update), 5000);
        QCOMPARE(f.canvas->getShape(idOf(picture)), picture);
        QCOMPARE(removed.size(), 0);
        QCOMPARE(picture->model()->position(), QPointF(300, 200));
        QCOMPARE(picture->model()->size(), QSizeF(640, 480));
        QCOMPARE(picture->model()->rotation(), 30.0);
        QCOMPARE(picture->scale(), 1.0);
        QCOMPARE(f.canvas->hasPendingImageGeometry("picture-1"), !static_cast<ImageModel*>(loaded)->isLoaded());

        // Held by another hub (its gesture's lock came before the update): moved in place all the
        // same; the hold's end brings nothing back.
        picture->setCurrentState(MoxelTypes::Locked);
        update->setPosition(QPointF(500, 400));
        update->setModificationDate(6000);
        f.canvas->updateItemWithInfo("picture-1", jsonOf(update), 6000);
        QCOMPARE(picture->model()->position(), QPointF(500, 400));
        delete update;
    }

    // The geometry held for a picture still on its way goes with the board: on a later visit the
    // same record's picture shows where the load read it, not where an old update had it.
    void pictureGeometryGoesWithTheBoard()
    {
        CanvasFixture f;
        auto* update = new ImageModel;
        update->setExternalId("picture-1");
        update->setPosition(QPointF(300, 200));
        update->setSize(QSizeF(640, 480));
        update->setModificationDate(5000);
        f.canvas->updateItemWithInfo("picture-1", jsonOf(update), 5000);
        delete update;
        QVERIFY(f.canvas->hasPendingImageGeometry("picture-1"));
        f.canvas->removeAllShapes();
        QVERIFY(!f.canvas->hasPendingImageGeometry("picture-1"));

        ImageModel loaded;
        loaded.setExternalId("picture-1");
        loaded.setPosition(QPointF(10, 20));
        loaded.setSize(QSizeF(100, 50));
        bool applied = true, deleted = true;
        f.canvas->applyPendingImageGeometry(&loaded, &applied, &deleted);
        QVERIFY(!applied);
        QCOMPARE(loaded.position(), QPointF(10, 20));
        QCOMPARE(loaded.size(), QSizeF(100, 50));
    }
};

TESSARY_TEST_MAIN(TestCanvasUpdates, QGuiApplication)
#include "tst_canvasupdates.moc"
