#include "canvas/navigation/MoxelApiListenerImpl.h"
#include "canvas/navigation/NavigationPanel.h"
#include "canvas/navigation/VisibleAreaItem.h"

#include "app/StandardPaths.h"
#include "tests/common/TestEnvironment.h"
#include "tests/whiteboard/MixedBoard.h"
#include "whiteboard/WhiteboardCanvas.h"
#include "whiteboard/items/IShape.h"
#include "whiteboard/shapes/ImageModel.h"
#include "whiteboard/shapes/MoxelTypes.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <functional>
#include <memory>

// The board's navigation panel on a real canvas in the frame of the canvas screen: the frame
// follows the visible area and a touch moves it; the picture is the board, made again after
// each change of its content (not while it loads, once more after changes made during an
// export), replaced file by file in the private temporary folder; an export still running when
// the panel goes is cancelled and leaves no file.
class TestNavigationPanel : public QObject
{
    Q_OBJECT

    std::unique_ptr<QQuickView> m_view;
    QPointer<WhiteboardCanvas> m_canvas;
    QPointer<NavigationPanel> m_panel;

    QObject* harness() const { return m_view->rootObject(); }
    QQuickItem* frame() const { return harness()->property("frame").value<QQuickItem*>(); }

    static QStringList pictureFiles()
    {
        return QDir(firstStandardLocation(QStandardPaths::TempLocation))
            .entryList({ NavigationPanel::pictureNamePrefix + QStringLiteral("*") }, QDir::Files);
    }

    static void flushDeletions()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // A thick black stroke across the board's middle, added as the service would.
    void addStroke(double y = 500)
    {
        QVector<QPointF> points;
        for (double x = 100; x <= 1900; x += 20)
            points.append(QPointF(x, y));
        m_canvas->addShapeFromModel(MixedBoard::stroke(points, Qt::black, 40), false, true);
    }

    bool waitForPictures(QSignalSpy& pictures, int count)
    {
        return QTest::qWaitFor([&] { return pictures.count() >= count; }, 20000);
    }

    void makePanel()
    {
        m_panel = new NavigationPanel(m_canvas);
        m_canvas->setApiListener(m_panel->listener());
        harness()->setProperty("panel", QVariant::fromValue<QObject*>(m_panel.data()));
        QMetaObject::invokeMethod(harness(), "attach");
    }

private slots:
    void initTestCase()
    {
        m_view = std::make_unique<QQuickView>();
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->setSource(QUrl::fromLocalFile(QFINDTESTDATA("data/NavigationHarness.qml")));
        QVERIFY2(m_view->status() == QQuickView::Ready, qPrintable(m_view->errors().isEmpty() ? QString() : m_view->errors().first().toString()));
        m_view->resize(1200, 800);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }

    void init()
    {
        auto* board = harness()->findChild<QQuickItem*>(QStringLiteral("board"));
        m_canvas = new WhiteboardCanvas(board);
        m_canvas->setSize(QSizeF(2000, 1000));
        m_canvas->setVisibleAreaSize(QSizeF(1000, 500));
        m_canvas->setVisibleAreaPos(QPointF(0, 0));
        harness()->setProperty("canvas", QVariant::fromValue<QObject*>(m_canvas.data()));
        harness()->setProperty("reports", QVariantList());
        makePanel();
    }

    void cleanup()
    {
        delete m_panel;
        harness()->setProperty("panel", QVariant::fromValue<QObject*>(nullptr));
        harness()->setProperty("canvas", QVariant::fromValue<QObject*>(nullptr));
        delete m_canvas;
        flushDeletions();
        QVERIFY2(pictureFiles().isEmpty(), qPrintable(pictureFiles().join(' ')));
    }

    void startsEmpty()
    {
        QVERIFY(!m_panel->picture());
        QVERIFY(!m_panel->isExporting());
        QCOMPARE(m_panel->visibleAreaItem()->parentItem(), m_panel.data());
        QCOMPARE(m_panel->visibleAreaItem()->z(), std::numeric_limits<double>::max());
        QCOMPARE(m_panel->listener()->parent(), nullptr);
    }

    // At a fifth of the board's width the frame is the visible area at a fifth of its size.
    void frameFollowsTheVisibleArea()
    {
        QCOMPARE(m_panel->size(), QSizeF(400, 200));
        QSignalSpy changed(m_panel.data(), &NavigationPanel::visibleAreaChanged);
        m_canvas->setVisibleAreaSize(QSizeF(1000, 500));
        m_canvas->setVisibleAreaPos(QPointF(500, 250));
        QCOMPARE(m_panel->visibleAreaItem()->position(), QPointF(100, 50));
        QCOMPARE(m_panel->visibleAreaItem()->size(), QSizeF(200, 100));
        QCOMPARE(m_panel->visibleAreaPos(), QPointF(100, 50));
        QCOMPARE(m_panel->visibleAreaSize(), QSizeF(200, 100));
        // Every write is announced, an unchanged one too.
        changed.clear();
        m_panel->setVisibleAreaPos(QPointF(100, 50));
        m_panel->setVisibleAreaSize(QSizeF(200, 100));
        QCOMPARE(changed.count(), 2);
    }

    void pressAndDragMoveTheVisibleArea_data()
    {
        QTest::addColumn<bool>("touch");
        QTest::newRow("mouse") << false;
        QTest::newRow("finger") << true;
    }

    // The pointer becomes the centre of the visible area; the release asks for the rebound.
    void pressAndDragMoveTheVisibleArea()
    {
        QFETCH(bool, touch);
        m_canvas->setVisibleAreaPos(QPointF(0, 0));
        const QPoint origin = frame()->mapToScene(QPointF(0, 0)).toPoint();
        const QPoint press = origin + QPoint(300, 150);
        const QPoint drag = origin + QPoint(200, 120);
        if (touch) {
            // Registered with the application for good: never deleted.
            static QTouchDevice* device = QTest::createTouchDevice();
            QTest::touchEvent(m_view.get(), device).press(0, press);
            QCOMPARE(m_canvas->visibleAreaPos(), QPointF(1000, 500));
            QTest::touchEvent(m_view.get(), device).move(0, drag);
            QCOMPARE(m_canvas->visibleAreaPos(), QPointF(500, 350));
            QTest::touchEvent(m_view.get(), device).release(0, drag);
        } else {
            QTest::mousePress(m_view.get(), Qt::LeftButton, {}, press);
            QCOMPARE(m_canvas->visibleAreaPos(), QPointF(1000, 500));
            QTest::mouseMove(m_view.get(), drag);
            QCOMPARE(m_canvas->visibleAreaPos(), QPointF(500, 350));
            QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, drag);
        }
        QCOMPARE(m_panel->visibleAreaPos(), QPointF(100, 70));
        const QVariantList reports = harness()->property("reports").toList();
        QVERIFY(reports.size() >= 3);
        QCOMPARE(reports.first().toMap().value("rebound").toBool(), false);
        QCOMPARE(reports.last().toMap().value("rebound").toBool(), true);
        QCOMPARE(reports.last().toMap().value("x").toDouble(), 500.0);
    }

    // The picture is the board at the panel's size, under the frame; the next change replaces it
    // and its file.
    void pictureFollowsTheBoard()
    {
        QSignalSpy pictures(m_panel.data(), &NavigationPanel::pictureChanged);
        addStroke();
        QVERIFY(m_panel->isExporting());
        QVERIFY(waitForPictures(pictures, 1));
        const QString first = m_panel->picturePath();
        QCOMPARE(QFileInfo(first).absolutePath(), QFileInfo(firstStandardLocation(QStandardPaths::TempLocation)).absoluteFilePath());
        QVERIFY(QFileInfo(first).fileName().startsWith(NavigationPanel::pictureNamePrefix));
        const QImage image(first);
        QCOMPARE(image.size(), QSize(400, 200));
        // The stroke across the middle of the board, the rest white.
        QVERIFY(qGray(image.pixel(200, 100)) < 80);
        QCOMPARE(image.pixelColor(200, 20), QColor(Qt::white));

        IShape* shown = m_panel->picture();
        QVERIFY(shown);
        QCOMPARE(shown->parentItem(), m_panel.data());
        QCOMPARE(shown->position(), QPointF(0, 0));
        QCOMPARE(qobject_cast<ImageModel*>(shown->model())->path(), first);
        QVERIFY(shown->z() < m_panel->visibleAreaItem()->z());

        QPointer<IShape> old(shown);
        addStroke(900);
        QVERIFY(waitForPictures(pictures, 2));
        flushDeletions();
        QVERIFY(!old);
        QVERIFY(m_panel->picturePath() != first);
        QVERIFY(!QFile::exists(first));
        QCOMPARE(pictureFiles().size(), 1);
        QVERIFY(qGray(QImage(m_panel->picturePath()).pixel(200, 180)) < 80);
    }

    // The frame is a blue line of two pixels over the picture.
    void frameIsDrawnOverThePicture()
    {
        QSignalSpy pictures(m_panel.data(), &NavigationPanel::pictureChanged);
        addStroke();
        QVERIFY(waitForPictures(pictures, 1));
        // The frame from (100, 0) to (300, 100) in the panel: its bottom edge lies on the stroke's
        // picture (y 96 to 104), its left edge on white.
        m_canvas->setVisibleAreaPos(QPointF(500, 0));
        const QColor blue(QStringLiteral("#2970db"));
        QTRY_VERIFY_WITH_TIMEOUT([&] {
            const QImage shot = m_view->grabWindow();
            const QPoint panelAt = m_panel->mapToScene(QPointF(0, 0)).toPoint();
            return shot.pixelColor(panelAt + QPoint(100, 50)) == blue && shot.pixelColor(panelAt + QPoint(101, 50)) == blue
                && shot.pixelColor(panelAt + QPoint(102, 50)) == QColor(Qt::white) && shot.pixelColor(panelAt + QPoint(150, 99)) == blue
                && qGray(shot.pixel(panelAt + QPoint(150, 102))) < 80;
        }(), 10000);
    }

    // Only content changes render the board again.
    void reportsThatRefresh_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<bool>("refreshes");
        const char* names[] = { "created", "updated", "removed", "several removed", "transformed", "several transformed",
                                "resized", "selection", "cleared", "background", "text", "lock", "unlock" };
        const bool refreshes[] = { true, true, true, true, true, true, true, false, true, false, false, false, false };
        for (int slot = 0; slot < 13; ++slot)
            QTest::newRow(names[slot]) << slot << refreshes[slot];
    }

    void reportsThatRefresh()
    {
        QFETCH(int, slot);
        QFETCH(bool, refreshes);
        MoxelApiListenerImpl* listener = m_panel->listener();
        const std::function<void()> reports[] = {
            [&] { listener->onShapeCreated({}, true); },
            [&] { listener->onShapeUpdated({}, true); },
            [&] { listener->onShapeRemoved({}, true); },
            [&] { listener->onMultipleShapesRemoved({}, true); },
            [&] { listener->onShapeTransformed({}, true); },
            [&] { listener->onMultipleShapesTransformed({}, true); },
            [&] { listener->onShapeResized({}, true); },
            [&] { listener->onSelectionUpdated({}); },
            [&] { listener->onCleared(); },
            [&] { listener->onBackgroundChanged({}); },
            [&] { listener->onTextShapeChanged(nullptr, true); },
            [&] { listener->onLockUndoRedo(); },
            [&] { listener->onUnlockUndoRedo(); },
        };
        reports[slot]();
        QCOMPARE(m_panel->isExporting(), refreshes);
        if (refreshes) {
            QSignalSpy pictures(m_panel.data(), &NavigationPanel::pictureChanged);
            QVERIFY(waitForPictures(pictures, 1));
        }
    }

    // The engine's own reports reach the panel: clearing the board renders it again.
    void clearingTheBoardRefreshes()
    {
        QSignalSpy pictures(m_panel.data(), &NavigationPanel::pictureChanged);
        addStroke();
        QVERIFY(waitForPictures(pictures, 1));
        m_canvas->clean(true);
        QVERIFY(m_panel->isExporting());
        QVERIFY(waitForPictures(pictures, 2));
        QCOMPARE(QImage(m_panel->picturePath()).pixelColor(200, 100), QColor(Qt::white));
    }

    // A panel without a size yet makes its first picture when it gets one; a resize makes a
    // picture of the new size.
    void pictureAtThePanelsSize()
    {
        m_panel->setSize(QSizeF(0, 0));
        QSignalSpy pictures(m_panel.data(), &NavigationPanel::pictureChanged);
        addStroke();
        QVERIFY(!m_panel->isExporting());
        m_panel->setSize(QSizeF(300, 150));
        QVERIFY(m_panel->isExporting());
        QVERIFY(waitForPictures(pictures, 1));
        QCOMPARE(QImage(m_panel->picturePath()).size(), QSize(300, 150));
        m_panel->setSize(QSizeF(400, 200));
        QVERIFY(waitForPictures(pictures, 2));
        QCOMPARE(QImage(m_panel->picturePath()).size(), QSize(400, 200));
        QCOMPARE(m_panel->picture()->size(), QSizeF(400, 200));
    }

    // While the board loads nothing is rendered; the manager's refresh after the load is.
    void nothingWhileLoading()
    {
        m_canvas->setLoading(true);
        addStroke();
        QVERIFY(!m_panel->isExporting());
        m_canvas->setLoading(false);
        QSignalSpy pictures(m_panel.data(), &NavigationPanel::pictureChanged);
        m_panel->refreshImage();
        QVERIFY(m_panel->isExporting());
        QVERIFY(waitForPictures(pictures, 1));
        QVERIFY(qGray(QImage(m_panel->picturePath()).pixel(200, 100)) < 80);
    }

    // Ten changes during an export start no export of their own; one more follows it, which
    // shows the last of them.
    void changesDuringAnExportAreShownOnceAfterIt()
    {
        QSignalSpy pictures(m_panel.data(), &NavigationPanel::pictureChanged);
        m_panel->refreshImage();
        QVERIFY(m_panel->isExporting());
        for (int change = 0; change < 10; ++change)
            addStroke(50 + change * 10);
        addStroke(900);
        QVERIFY(waitForPictures(pictures, 1));
        QVERIFY(m_panel->isExporting());
        QVERIFY(waitForPictures(pictures, 2));
        QVERIFY(!m_panel->isExporting());
        QVERIFY(qGray(QImage(m_panel->picturePath()).pixel(200, 180)) < 80);
    }

    // A picture that cannot be made (larger than any picture may be) leaves the earlier one and
    // its file.
    void failedExportKeepsThePicture()
    {
        QSignalSpy pictures(m_panel.data(), &NavigationPanel::pictureChanged);
        addStroke();
        QVERIFY(waitForPictures(pictures, 1));
        const QString shown = m_panel->picturePath();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("NavigationPanel::_exportEnded"));
        // The new size asks for a picture.
        m_panel->setSize(QSizeF(20000, 10));
        QVERIFY(m_panel->isExporting());
        QTRY_VERIFY(!m_panel->isExporting());
        QCOMPARE(m_panel->picturePath(), shown);
        QVERIFY(QFile::exists(shown));
        QCOMPARE(pictures.count(), 1);
        QCOMPARE(pictureFiles(), QStringList { QFileInfo(shown).fileName() });
    }

    // The panel going away during an export: cancelled, no handler reaches it, no file stays.
    void goingAwayCancelsTheExport()
    {
        QSignalSpy pictures(m_panel.data(), &NavigationPanel::pictureChanged);
        addStroke();
        QVERIFY(waitForPictures(pictures, 1));
        addStroke(900);
        QVERIFY(m_panel->isExporting());
        delete m_panel;
        QVERIFY(pictureFiles().isEmpty());
        // Whatever the exporter had queued went with it; the canvas's reports find no panel.
        flushDeletions();
        addStroke(700);
        flushDeletions();
        QVERIFY(pictureFiles().isEmpty());
        makePanel();
    }

    void cleanupTestCase() { m_view.reset(); }
};

int main(int argc, char* argv[])
{
    TestEnvironment::instance();
    // As the program runs: every touch move is delivered.
    qputenv("QML_NO_TOUCH_COMPRESSION", "1");
    QGuiApplication app(argc, argv);
    qmlRegisterUncreatableMetaObject(MoxelTypes::staticMetaObject, "Moxel", 1, 0, "MoxelTypes", QString());
    TestNavigationPanel test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_navigationpanel.moc"
