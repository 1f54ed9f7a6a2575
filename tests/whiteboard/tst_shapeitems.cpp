/*
 * Checks how whiteboard items are made and how they behave once they stand on a canvas. JSON or a
 * bare type goes through the ShapeFactory singleton to become a model and an item; the item takes
 * its place and look from the model, and setters and finished gestures write back to the model and
 * are reported by signals, which the tests count with spies. Groups, rich text, picture loading
 * and parallel synchronisation build on the same path. Items must be gone before the canvas they
 * stand on, which is why the canvas is declared first, and models are deleted later than their
 * items, so tests of ownership have to flush pending deletions.
 */
#include "tests/common/TestEnvironment.h"
#include "whiteboard/ShapeFactory.h"
#include "whiteboard/items/GroupedShape.h"
#include "whiteboard/items/ImageItem.h"
#include "whiteboard/items/LineItem.h"
#include "whiteboard/items/OfficeDocumentItem.h"
#include "whiteboard/items/PenItem.h"
#include "whiteboard/items/PostItItem.h"
#include "whiteboard/items/SafeRichText.h"
#include "whiteboard/items/ShapeSynchronizer.h"
#include "whiteboard/items/TextItem.h"
#include "whiteboard/painters/ImagePainter.h"
#include "whiteboard/painters/ItemPainter.h"
#include "whiteboard/shapes/ImageModel.h"
#include "whiteboard/shapes/LineModel.h"
#include "whiteboard/shapes/PenModel.h"
#include "whiteboard/shapes/PostItModel.h"
#include "whiteboard/shapes/RectangleModel.h"
#include "whiteboard/shapes/TextModel.h"

#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <memory>

namespace {

// Text that does not parse gives an empty object and no error, so a typing mistake in a test's
// JSON shows up as an item without a type.
QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(text).object();
}

// A line item placed at (x, y) whose line runs across its frame.
IShape* lineAt(QQuickItem* canvas, double x, double y)
{
    // The points are measured from the frame's corner, not from the canvas. In the 100 by 80 frame
    // the line runs from (36,36) to (64,44), which leaves 36 units free on each side.
    auto* model = new LineModel;
    model->setPosition(QPointF(x, y));
    model->setSize(QSizeF(100, 80));
    model->setStartPoint(QPointF(36, 36));
    model->setEndPoint(QPointF(64, 44));
    model->setLineColor(Qt::black);
    return ShapeFactory::getInstance().createItem(model, canvas);
}

// Counts the calls of afterTransform, which sends no signal a spy could catch.
class CountingLine : public LineItem
{
public:
    using LineItem::LineItem;
    int afterTransforms = 0;
    void afterTransform() override { ++afterTransforms; }
};

} // namespace

class TestShapeItems : public QObject
{
    Q_OBJECT

private slots:
    // An item without a model must still answer its getters, with end-of-range values for type and
    // state and -1 for the width, instead of reaching through a null pointer.
    void plainShapeHasNoModel()
    {
        IShape shape;
        QCOMPARE(shape.type(), MoxelTypes::MAX_SHAPE_TYPE);
        QCOMPARE(shape.currentState(), MoxelTypes::MAX_SHAPE_STATE);
        QCOMPARE(shape.lineWidth(), -1);
        QCOMPARE(shape.text(), QStringLiteral("Shape"));
        QVERIFY(!shape.isValid());
        // Read as a property, the type is a plain number. 18 lies just past 17, the office
        // document, so it cannot be mistaken for a real type.
        QCOMPARE(shape.property("type").toInt(), 18);
    }

    void factoryModels_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("modelClass");
        QTest::addColumn<int>("type");

        // Pen and highlight share one model class, so the type number has to survive creation; the
        // class alone would not tell them apart.
        QTest::newRow("highlight is a pen model of type 7") << QByteArray(R"({"type": 7, "points": [{"x": 1, "y": 2}]})")
                                                            << "PenModel" << 7;
        QTest::newRow("rectangle") << QByteArray(R"({"type": 2})") << "RectangleModel" << 2;
        QTest::newRow("arrow") << QByteArray(R"({"type": 6})") << "ArrowModel" << 6;
        QTest::newRow("post-it") << QByteArray(R"({"type": 16, "text": "x"})") << "PostItModel" << 16;
        QTest::newRow("office document") << QByteArray(R"({"type": 17})") << "OfficeDocumentModel" << 17;
    }

    void factoryModels()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, modelClass);
        QFETCH(int, type);
        std::unique_ptr<ShapeModel> model(ShapeFactory::getInstance().create(QJsonDocument::fromJson(text).object()));
        QVERIFY(model);
        // The factory returns the base type, so the class is read from the meta-object, which
        // gives the name of the actual object.
        QCOMPARE(QString::fromLatin1(model->metaObject()->className()), modelClass);
        QCOMPARE(model->type(), type);
    }

    void factoryRefusesTypesWithoutAModel_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("type");
        QTest::newRow("polygon") << QByteArray(R"({"type": 3})") << 3;
        // A missing type is reported as type 0.
        QTest::newRow("no type") << QByteArray(R"({"uuid": "{00000000-0000-0000-0000-000000000001}"})") << 0;
        // The eraser can be made as an item, with a pen model, as emptyItems shows, but never from
        // JSON: it is a tool and not something a board stores.
        QTest::newRow("eraser") << QByteArray(R"({"type": 9})") << 9;
    }

    void factoryRefusesTypesWithoutAModel()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, type);
        // The test also fails if the announced warning does not appear. The "$" ties the number to
        // the end of the message, so 3 is not satisfied by 30.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("ShapeFactory::create Error parsing model: %1$").arg(type)));
        QVERIFY(!ShapeFactory::getInstance().create(QJsonDocument::fromJson(text).object()));
    }

    // A negative width refuses the whole item; it is neither clamped nor replaced by a default.
    void factoryDropsARefusedItem()
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refused, size out of range")));
        QVERIFY(!ShapeFactory::getInstance().create(json(R"({"type": 2, "size": {"width": -5, "height": 10}})")));
    }

    void pictureAddressIsNeverOpenedAsALocalFile()
    {
        // The "url" names a picture that exists on this machine: it must still not be read.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("secret.png"));
        // The file really exists and can be read, so an attempt to load it would succeed and show.
        // Its size, 64 by 32, differs from the 300 by 200 in the JSON, so reading it would also
        // change the size checked below.
        QImage(64, 32, QImage::Format_ARGB32).save(file);
        QJsonObject object = json(R"({"type": 8, "size": {"width": 300, "height": 200}})");
        object.insert(QStringLiteral("url"), file);
        std::unique_ptr<ShapeModel> model(ShapeFactory::getInstance().create(object));
        auto* picture = qobject_cast<ImageModel*>(model.get());
        QVERIFY(picture);
        // The address is kept as text, while path, picture data and loaded state stay empty.
        QCOMPARE(picture->url(), file);
        QVERIFY(picture->path().isEmpty());
        QVERIFY(picture->picture().isEmpty());
        QVERIFY(!picture->isLoaded());
        QCOMPARE(picture->size(), QSizeF(300, 200));
    }

    void smoothAlgorithmKeepsTheOnlyOne()
    {
        ShapeFactory& factory = ShapeFactory::getInstance();
        // A value outside the range leaves the setting at 0. The factory is shared by the whole
        // program, so a value that stuck would reach the tests that run later.
        factory.setSmoothAlgorithm(1);
        QCOMPARE(factory.smoothAlgorithm(), 0);
        factory.setSmoothAlgorithm(-4);
        QCOMPARE(factory.smoothAlgorithm(), 0);
    }

    void emptyItems_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("itemClass");
        QTest::addColumn<QString>("modelClass");

        QTest::newRow("pen") << int(MoxelTypes::Pen) << "PenItem" << "PenModel";
        QTest::newRow("highlight") << int(MoxelTypes::Highlight) << "PenItem" << "PenModel";
        QTest::newRow("rectangle") << int(MoxelTypes::Rectangle) << "RectangleItem" << "RectangleModel";
        QTest::newRow("ellipse") << int(MoxelTypes::Ellipse) << "EllipseItem" << "EllipseModel";
        QTest::newRow("line") << int(MoxelTypes::Line) << "LineItem" << "LineModel";
        QTest::newRow("arrow") << int(MoxelTypes::Arrow) << "ArrowItem" << "ArrowModel";
        QTest::newRow("image") << int(MoxelTypes::Image) << "ImageItem" << "ImageModel";
        QTest::newRow("eraser") << int(MoxelTypes::Eraser) << "EraserItem" << "PenModel";
        QTest::newRow("text") << int(MoxelTypes::Text) << "TextItem" << "TextModel";
        QTest::newRow("post-it") << int(MoxelTypes::PostIt) << "PostItItem" << "PostItModel";
        QTest::newRow("office document") << int(MoxelTypes::OfficeDocument) << "OfficeDocumentItem" << "OfficeDocumentModel";
        // An empty class name means that the factory makes no item for the type. Groups are
        // constructed directly, as the group tests below do.
        QTest::newRow("polygon") << int(MoxelTypes::Polygon) << "" << "";
        QTest::newRow("group") << int(MoxelTypes::GroupedShape) << "" << "";
    }

    void emptyItems()
    {
        QFETCH(int, type);
        QFETCH(QString, itemClass);
        QFETCH(QString, modelClass);
        QQuickItem canvas;
        std::unique_ptr<IShape> item(ShapeFactory::getInstance().createItem(MoxelTypes::ShapeType(type), &canvas));
        if (itemClass.isEmpty()) {
            QVERIFY(!item);
            return;
        }
        QVERIFY(item);
        QCOMPARE(QString::fromLatin1(item->metaObject()->className()), itemClass);
        // An item made from a bare type already has a model of the class its type calls for, so
        // callers need not create one.
        QCOMPARE(QString::fromLatin1(item->model()->metaObject()->className()), modelClass);
        QCOMPARE(item->parentItem(), &canvas);
        // A model not placed yet does not move the item to the "not placed" marker.
        QVERIFY(std::isfinite(item->x()) && std::abs(item->x()) < 1e7 && std::isfinite(item->width()));
        // A pen item made for drawing starts with a frame that grows with its points.
        if (type == MoxelTypes::Pen)
            QVERIFY(static_cast<PenModel*>(item->model())->growFrame());
    }

    void itemTakesItsPlaceFromTheModel()
    {
        QQuickItem canvas;
        std::unique_ptr<ShapeModel> model(ShapeFactory::getInstance().create(json(R"({"type": 2, "position": {"x": 10, "y": 20},
            "size": {"width": 100, "height": 50}, "rotation": 30, "creationDate": 1234, "lineWidth": 7,
            "startPoint": {"x": 36, "y": 36}, "endPoint": {"x": 64, "y": 14}})")));
        // release() hands the model over to the item, which deletes it; keeping it in the
        // unique_ptr as well would delete it twice.
        std::unique_ptr<IShape> item(ShapeFactory::getInstance().createItem(model.release(), &canvas));
        QCOMPARE(item->position(), QPointF(10, 20));
        QCOMPARE(QSizeF(item->width(), item->height()), QSizeF(100, 50));
        QCOMPARE(item->rotation(), 30.0);
        // The creation date serves as the stacking order, so newer items lie above older ones.
        QCOMPARE(item->z(), 1234.0);
        QCOMPARE(item->lineWidth(), 7);
        QCOMPARE(item->currentState(), MoxelTypes::Drawed);
        QVERIFY(item->isValid());
        // The scene rectangle ignores the rotation: at 30 degrees it is still the unturned frame
        // at (10,20).
        QCOMPARE(item->sceneRect(), QRectF(10, 20, 100, 50));
    }

    void modelOfTheWrongClassIsNeitherUsedNorDeleted()
    {
        QQuickItem canvas;
        auto* line = new LineModel;
        // The type claims a pen while the object is a line model. The factory picks the item's
        // class by type, so a PenItem meets a model that it cannot use.
        line->setType(MoxelTypes::Pen);
        QPointer<LineModel> watch(line);
        std::unique_ptr<IShape> item(ShapeFactory::getInstance().createItem(line, &canvas));
        QCOMPARE(QString::fromLatin1(item->metaObject()->className()), QStringLiteral("PenItem"));
        // The item makes its own PenModel, and the line model stays the property of the caller.
        QVERIFY(item->model() != line);
        QVERIFY(qobject_cast<PenModel*>(item->model()));
        item.reset();
        // Models are deleted with a delay, so without this flush the pointer would still be set
        // even if the item had wrongly scheduled the line for deletion.
        flushDeletions();
        QVERIFY(watch);
        delete line;
    }

    void itemDeletesItsModelLater()
    {
        // The pointer is declared outside the block so that it can watch the model after item and
        // canvas are gone; a QPointer turns null when its object is deleted.
        QPointer<ShapeModel> model;
        {
            QQuickItem canvas;
            std::unique_ptr<IShape> item(lineAt(&canvas, 0, 0));
            model = item->model();
        }
        // The model outlives its item until the pending deletions run, so a pointer to it still
        // held during the item's destruction stays valid.
        QVERIFY(model);
        flushDeletions();
        QVERIFY(!model);
    }

    void propertyChangesAreReported()
    {
        QQuickItem canvas;
        std::unique_ptr<IShape> item(lineAt(&canvas, 0, 0));
        // The spy is attached after creation, so the changes made while the item was set up are
        // not counted.
        QSignalSpy updated(item.get(), &IShape::updated);
        item->setLineWidth(9);
        item->setBrushColor(Qt::green);
        QCOMPARE(updated.count(), 2);
        QCOMPARE(updated.at(0).at(0).toString(), QString::fromLatin1(item->id()));
        // The report carries the properties themselves, already with the new value, so a receiver
        // need not ask the item.
        QCOMPARE(updated.at(0).at(1).value<ShapeProperties>().lineWidth(), 9);
        QCOMPARE(updated.at(0).at(2).toBool(), true);
        // A change marks the item for synchronisation.
        QVERIFY(item->synchronizePending());
    }

    void settingTheSameAlphaLeavesTheModelAlone()
    {
        QQuickItem canvas;
        std::unique_ptr<IShape> item(lineAt(&canvas, 0, 0));
        item->setLineColor(QColor(10, 20, 30, 200));
        QSignalSpy changed(item->model(), &ShapeModel::lineColorChanged);
        // The alpha is already 200, so the model must not announce a change; an announcement would
        // count as an edit and be passed on.
        item->setAlphaLevel(200);
        QCOMPARE(changed.count(), 0);
        item->setAlphaLevel(100);
        QCOMPARE(changed.count(), 1);
        // Only the alpha is replaced; red, green and blue stay as they were.
        QCOMPARE(item->lineColor(), QColor(10, 20, 30, 100));
        QCOMPARE(item->alphaLevel(), 100);
    }

    void repeatedDragReportsOnce()
    {
        QQuickItem canvas;
        std::unique_ptr<IShape> item(lineAt(&canvas, 0, 0));
        QSignalSpy transformed(item.get(), &IShape::trasformed);
        item->dragFinished(QPointF(40, 50));
        // The model already stands at (40,50), so the second report of the same place sends no
        // signal.
        item->dragFinished(QPointF(40, 50));
        QCOMPARE(transformed.count(), 1);
        QCOMPARE(item->model()->position(), QPointF(40, 50));
        QCOMPARE(item->position(), QPointF(40, 50));
        QCOMPARE(transformed.at(0).at(1).value<ShapeTransform>().position(), QPointF(40, 50));
    }

    void removedItemOnlyReportsRemoval()
    {
        QQuickItem canvas;
        std::unique_ptr<IShape> item(lineAt(&canvas, 0, 0));
        // The item is marked before the spies exist, so the two signals counted below come from
        // the two gestures alone.
        item->markRemoved();
        QSignalSpy removed(item.get(), &IShape::removed);
        QSignalSpy transformed(item.get(), &IShape::trasformed);
        item->dragFinished(QPointF(40, 50));
        item->pinchFinished(2.0, 0.0);
        // Each gesture on a removed item answers with one removal in place of its transformation,
        // and the model keeps its old position.
        QCOMPARE(removed.count(), 2);
        QCOMPARE(transformed.count(), 0);
        QCOMPARE(item->model()->position(), QPointF(0, 0));
    }

    void pinchAfterAGestureRotation()
    {
        QQuickItem canvas;
        auto* model = new LineModel;
        model->setPosition(QPointF(0, 0));
        model->setSize(QSizeF(100, 80));
        model->setStartPoint(QPointF(36, 36));
        model->setEndPoint(QPointF(64, 44));
        CountingLine item(&canvas, model);
        // The item is built without the factory, so the test has to wire it up itself. The
        // connection must come before emitAllChanged, or the model's values would be announced to
        // nobody.
        item.connectModel();
        model->emitAllChanged();
        QSignalSpy transformed(&item, &IShape::trasformed);
        // The gesture has turned the item already.
        item.QQuickItem::setRotation(30);
        // The rotation passed is 0, yet the model ends at 30: the angle the item has already been
        // turned to counts, not the argument alone.
        item.pinchFinished(1.0, 0.0);
        QCOMPARE(model->rotation(), 30.0);
        QCOMPARE(model->scale(), 1.0);
        QCOMPARE(model->size(), QSizeF(100, 80));
        QCOMPARE(transformed.count(), 1);
        const ShapeTransform t = transformed.at(0).at(1).value<ShapeTransform>();
        QCOMPARE(t.scale(), 1.0);
        QCOMPARE(t.rotation(), 30.0);
        QCOMPARE(item.afterTransforms, 1);
        // The same scale and rotation again: nothing, not even afterTransform.
        item.pinchFinished(1.0, 30.0);
        // Neither scale nor rotation differs from the model now, so there is no signal and no
        // second afterTransform.
        QCOMPARE(transformed.count(), 1);
        QCOMPARE(item.afterTransforms, 1);
    }

    void pinchScalesAboutTheCentre()
    {
        QQuickItem canvas;
        std::unique_ptr<IShape> item(lineAt(&canvas, 100, 100));
        // The qualified call sets the scale of the plain Qt Quick item, as a running gesture does,
        // without going through the shape's own code.
        item->QQuickItem::setScale(2);
        item->pinchFinished(2.0, 0.0);
        // The size has taken up the scale, so the item goes back to 1; otherwise it would be drawn
        // four times as large.
        QCOMPARE(item->scale(), 1.0);
        QCOMPARE(item->model()->size(), QSizeF(200, 160));
        // The frame at (100,100) with size 100 by 80 has its centre at (150,140). At 200 by 160
        // the corner must be at (150 - 100, 140 - 80) = (50,60) for the centre to stay.
        QCOMPARE(item->model()->position(), QPointF(50, 60));
        // Points inside the frame grow with it: (64,44) times 2 is (128,88).
        QCOMPARE(static_cast<FixedShapeModel*>(item->model())->endPoint(), QPointF(128, 88));
    }

    void groupKeepsItsMembersInOrder()
    {
        QQuickItem canvas;
        QList<IShape*> items { lineAt(&canvas, 10, 10), lineAt(&canvas, 200, 40), lineAt(&canvas, 60, 300) };
        GroupedShape group(&canvas);
        // The factory refuses groups, so the group is built directly and must be given its model
        // before it is placed or filled.
        group.createDefaultModel();
        QCOMPARE(group.type(), MoxelTypes::GroupedShape);
        group.setPosition(QPointF(5, 5));
        group.setWidth(400);
        group.setHeight(400);
        QCOMPARE(group.position(), QPointF(5, 5));
        QList<QPointF> places;
        for (IShape* item : items) {
            // The place on the canvas is noted before the item joins, for comparison after its
            // parent has changed.
            places << item->mapToItem(&canvas, QPointF(0, 0));
            group.addMember(item);
        }
        QList<QUuid> ids;
        for (int i = 0; i < items.size(); ++i) {
            ids << QUuid(items[i]->id());
            QCOMPARE(items[i]->currentState(), MoxelTypes::Grouped);
            QCOMPARE(items[i]->parentItem(), &group);
            // A member's position now counts from the group's corner, so joining has to take off
            // the group's offset for the item to stay where it was seen.
            QCOMPARE(items[i]->mapToItem(&canvas, QPointF(0, 0)), places[i]);
        }
        QCOMPARE(group.memberIds(), ids);
        QVERIFY(!group.pinchEnabled());
        QCOMPARE(group.minRotation(), 0.0);
        // The point lies in an empty corner, away from the members' lines: the whole frame of a
        // group can be hit, not just its contents.
        QVERIFY(group.isInHitArea(QPointF(399, 1), -1));

        LineItem stranger;
        // An item that is no member is refused, and the list of members stays as it was.
        QVERIFY(!group.removeMember(&stranger, false));
        QCOMPARE(group.memberIds(), ids);

        // Back on the canvas, at the model's place.
        QVERIFY(group.removeMember(items[1], true));
        QCOMPARE(items[1]->parentItem(), &canvas);
        QCOMPARE(items[1]->currentState(), MoxelTypes::Drawed);
        // The place comes from the model, which kept canvas coordinates while the item was in the
        // group.
        QCOMPARE(items[1]->position(), QPointF(200, 40));
        QCOMPARE(group.members().size(), 2);
        for (IShape* item : items) {
            // Members leave before they are deleted, so the group keeps no pointer to a deleted
            // item. The second item has already left, and removing it again changes nothing.
            group.removeMember(item, true);
            delete item;
        }
        QVERIFY(group.isEmpty());
    }

    void recolouringTheGroupRecoloursItsMembers()
    {
        QQuickItem canvas;
        QList<IShape*> items { lineAt(&canvas, 10, 10), lineAt(&canvas, 200, 40) };
        GroupedShape group(&canvas);
        group.createDefaultModel();
        // A QSignalSpy is a QObject and can be neither copied nor moved, so the vector holds
        // pointers to the spies.
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (IShape* item : items) {
            group.addMember(item);
            spies.push_back(std::make_unique<QSignalSpy>(item, &IShape::updated));
        }
        QSignalSpy groupUpdated(&group, &IShape::updated);
        const QColor groupColour = group.lineColor();
        group.setLineColor(Qt::blue);
        group.setLineWidth(12);
        for (int i = 0; i < items.size(); ++i) {
            QCOMPARE(items[i]->lineColor(), QColor(Qt::blue));
            QCOMPARE(items[i]->lineWidth(), 12);
            // Two updates for each member: one for the colour and one for the width.
            QCOMPARE(spies[i]->count(), 2);
        }
        // The group only passes the change on: it reports nothing itself and keeps its own colour,
        // so a receiver does not get the same edit twice.
        QCOMPARE(groupUpdated.count(), 0);
        QCOMPARE(group.lineColor(), groupColour);
        for (IShape* item : items) {
            group.removeMember(item, true);
            delete item;
        }
    }

    void groupDragReportsEveryMemberOnce()
    {
        QQuickItem canvas;
        QList<IShape*> items { lineAt(&canvas, 10, 10), lineAt(&canvas, 200, 40), lineAt(&canvas, 60, 300) };
        GroupedShape group(&canvas);
        group.createDefaultModel();
        group.setPosition(QPointF(0, 0));
        group.setWidth(400);
        group.setHeight(400);
        for (IShape* item : items)
            group.addMember(item);
        QSignalSpy multiple(&group, &IShape::multipleTrasformed);
        QSignalSpy single(items[0], &IShape::trasformed);
        // The base class moves the group as the mouse would, without a report; dragFinished then
        // writes the result into the members' models.
        group.QQuickItem::setPosition(QPointF(50, 70));
        group.dragFinished(QPointF(50, 70));
        group.dragFinished(QPointF(50, 70));
        QCOMPARE(multiple.count(), 1);
        const auto ids = multiple.at(0).at(0).value<QList<QUuid>>();
        const auto transforms = multiple.at(0).at(1).value<QList<ShapeTransform>>();
        QCOMPARE(ids.size(), 3);
        // The two lists belong together by index: the transform at i is that of the id at i.
        QCOMPARE(transforms.size(), ids.size());
        // Members moved with the group; a grouped member reports nothing itself.
        QCOMPARE(single.count(), 0);
        // The group moved by (50,70), so (10,10) becomes (60,80), and the third member goes from
        // (60,300) to (110,370).
        QCOMPARE(items[0]->model()->position(), QPointF(60, 80));
        QCOMPARE(items[2]->model()->position(), QPointF(110, 370));
        for (IShape* item : items) {
            group.removeMember(item, true);
            delete item;
        }
    }

    void textItems()
    {
        QQuickItem canvas;
        std::unique_ptr<IShape> text(ShapeFactory::getInstance().createItem(MoxelTypes::Text, &canvas));
        auto* item = qobject_cast<TextItem*>(text.get());
        QVERIFY(item && item->textItem());
        QVERIFY(!item->hasContent());
        QSignalSpy changed(item, &IShape::textChanged);
        // Changed without telling persistence: nothing to report.
        item->setText(QStringLiteral("<p><b>Agenda</b></p>"), false);
        QVERIFY(item->hasContent());
        QCOMPARE(changed.count(), 0);
        // The added blank makes this a different text from the one already set, so the call is a
        // real change and is reported.
        item->setText(QStringLiteral("<p><b>Agenda</b> </p>"), true);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(1).toBool(), true);
        const QString shown = item->textItem()->property("text").toString();
        // The text box shows a rewritten form of the HTML in which bold has become a font-weight
        // style, so the check looks for that style and not for the tag.
        QVERIFY(shown.contains(QStringLiteral("font-weight:600")));
        // The shown HTML is parsed back to plain text, since its markup need not match what was
        // set.
        QCOMPARE(QTextDocumentFragment::fromHtml(shown).toPlainText().trimmed(), QStringLiteral("Agenda"));
        QCOMPARE(item->drawData().backgroundColor, QColor(Qt::transparent));

        std::unique_ptr<IShape> note(ShapeFactory::getInstance().createItem(MoxelTypes::PostIt, &canvas));
        QCOMPARE(note->drawData().backgroundColor, QColor(QStringLiteral("#ffe401")));
        QSignalSpy resized(note.get(), &IShape::resized);
        // Position, size and text arrive in one call and give one resized signal, not one for each
        // part.
        static_cast<PostItItem*>(note.get())->resizeFinished(QPointF(5, 6), QSizeF(300, 200), QStringLiteral("x"));
        QCOMPARE(resized.count(), 1);
        QCOMPARE(note->position(), QPointF(5, 6));
        QCOMPARE(note->width(), 300.0);
    }

    // Showing that something does not load needs proof that it could have. A plain Text item first
    // loads the picture, then a second one marks the moment by which the text box would have
    // loaded it too.
    void textFromOtherHubsLoadsNoPicture()
    {
        // The same rich text in a plain engine's Text item loads its picture; in a text box it
        // does not.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("big.png"));
        QImage picture(300, 300, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(file));
        const QString html = QStringLiteral("<p>a</p><img src=\"%1\">").arg(QUrl::fromLocalFile(file).toString());

        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick 2.15\nText { textFormat: Text.RichText; width: 400 }", QUrl());
        std::unique_ptr<QObject> plain(component.create());
        plain->setProperty("text", html);
        // Loading is not immediate, so the height is polled until the 300 pixel picture is in.
        QTRY_VERIFY(plain->property("implicitHeight").toDouble() >= 300);

        QQuickItem canvas;
        std::unique_ptr<IShape> text(ShapeFactory::getInstance().createItem(MoxelTypes::Text, &canvas));
        text->setSize(QSizeF(436, 400));
        text->setText(html, false);
        QQuickItem* shown = static_cast<TextItem*>(text.get())->textItem();
        QVERIFY(shown);
        // A picture of the test's own, asked for after the text box's: once it is in, the text
        // box's would be too.
        const QString later = dir.filePath(QStringLiteral("later.png"));
        // The marker uses a second file, so it has to be loaded afresh and cannot be served from
        // the picture already in memory.
        QVERIFY(picture.save(later));
        std::unique_ptr<QObject> marker(component.create());
        marker->setProperty("text", QStringLiteral("<p>a</p><img src=\"%1\">").arg(QUrl::fromLocalFile(later).toString()));
        QTRY_VERIFY(marker->property("implicitHeight").toDouble() >= 300);
        // Without the picture only a line of text is left, far below 100 pixels, while the picture
        // alone would add 300.
        QVERIFY2(shown->property("implicitHeight").toDouble() < 100, qPrintable(shown->property("implicitHeight").toString()));
    }

    void richTextKeepsItsTextAndLosesItsResources_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("kept");

        // Reading /dev/zero never ends, so a renderer that followed this address would hang
        // instead of merely showing a wrong picture.
        QTest::newRow("picture") << "<p>before<img src=\"file:///dev/zero\">after</p>" << "beforeafter";
        QTest::newRow("remote picture") << "<p>x<img src=\"https://example.test/p.png\" width=50></p>" << "x";
        QTest::newRow("block background") << "<p style=\"background-image: url(/dev/zero)\">text</p>" << "text";
        QTest::newRow("table background") << "<table background=\"/dev/zero\"><tr><td background=\"/dev/zero\">cell</td></tr></table>"
                                          << "cell";
        QTest::newRow("style sheet link") << "<html><head><link rel=\"stylesheet\" href=\"/dev/zero\"></head><body>styled</body></html>"
                                          << "styled";
        QTest::newRow("plain formatting") << "<p><b>bold</b> and <i>italic</i></p>" << "bold and italic";
    }

    // Two things are checked: no address or picture tag is left in the result, and the readable
    // text has survived the cleaning.
    void richTextKeepsItsTextAndLosesItsResources()
    {
        QFETCH(QString, html);
        QFETCH(QString, kept);
        const QString safe = SafeRichText::withoutResources(html);
        QVERIFY2(!safe.contains(QStringLiteral("dev/zero")) && !safe.contains(QStringLiteral("example.test"))
                     && !safe.contains(QStringLiteral("<img")),
                 qPrintable(safe));
        QTextDocument document;
        document.setHtml(safe);
        // QTextDocument stands a replacement character in for each embedded object; it is removed
        // so that only real text is compared.
        QCOMPARE(document.toPlainText().remove(QChar::ObjectReplacementCharacter).trimmed(), kept);
    }

    void officeDocument()
    {
        QQuickItem canvas;
        std::unique_ptr<IShape> item(ShapeFactory::getInstance().createItem(MoxelTypes::OfficeDocument, &canvas));
        auto* document = qobject_cast<OfficeDocumentItem*>(item.get());
        // A document counts as valid even before it has an address.
        QVERIFY(document->isValid());
        QSignalSpy url(document, &OfficeDocumentItem::urlChanged);
        // The address is set on the model, not on the item, so the signal and the property below
        // show that the item passes it on.
        static_cast<OfficeDocumentModel*>(document->model())->setUrl(QStringLiteral("https://example.test/doc"));
        QCOMPARE(url.count(), 1);
        QCOMPARE(document->property("url").toString(), QStringLiteral("https://example.test/doc"));
        QSignalSpy resized(document, &IShape::resized);
        document->resizeFinished(QPointF(3, 4), QSizeF(640, 480), false);
        QCOMPARE(resized.count(), 1);
        // The flag given to resizeFinished must reach the signal unchanged, so that receivers can
        // tell the two kinds of resize apart.
        QCOMPARE(resized.at(0).at(2).toBool(), false);
        QCOMPARE(QSizeF(document->width(), document->height()), QSizeF(640, 480));
    }

    void picturesDecodeOnAWorker()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("photo.png"));
        QImage photo(120, 80, QImage::Format_RGB32);
        photo.fill(Qt::darkCyan);
        QVERIFY(photo.save(file));
        QQuickItem canvas;
        std::unique_ptr<IShape> item(ShapeFactory::getInstance().createItem(new ImageModel(file), &canvas));
        // The size is known as soon as the item exists, before the pixels are decoded, so layout
        // need not wait for the worker.
        QCOMPARE(QSizeF(item->width(), item->height()), QSizeF(120, 80));
        QVERIFY(item->isValid());
        QVERIFY(item->isInHitArea(QPointF(119, 79), -1));
        // The picture is 120 wide: 119 is inside the frame and 121 just outside.
        QVERIFY(!item->isInHitArea(QPointF(121, 79), -1));
        const auto painter = std::static_pointer_cast<ImagePainter>(item->painter());
        // The worker's result arrives through the event loop, so the test has to keep it turning
        // while it waits.
        QTRY_VERIFY(painter->hasPicture());
        QCOMPARE(painter->pictureSize(), QSize(120, 80));
        QVERIFY(item->drawData().loaded);
    }

    void boardLoadTessellatesInParallel()
    {
        QQuickItem canvas;
        QList<IShape*> items;
        for (int i = 0; i < 40; ++i)
            items << lineAt(&canvas, i * 10, i * 5);
        QVERIFY(std::all_of(items.begin(), items.end(), [](IShape* item) { return item->synchronizePending(); }));
        // The call returns only when the work is done, since the results are checked directly
        // afterwards with no event loop in between.
        ShapeSynchronizer::synchronizeAll(items, 4);
        for (IShape* item : items) {
            QVERIFY(!item->synchronizePending());
            // The computed geometry now waits in the painter until it is taken for drawing, while
            // the item itself has nothing left to synchronise.
            QVERIFY(std::static_pointer_cast<GeometryPainter>(item->painter())->hasPending());
        }
        // The items are deleted by hand while the canvas is still alive.
        qDeleteAll(items);
    }
};

TESSARY_TEST_MAIN(TestShapeItems, QGuiApplication)
#include "tst_shapeitems.moc"
