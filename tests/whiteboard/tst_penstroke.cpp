/*
 * Draws pen strokes through PenItem, PenModel and PenPainter and checks their points, frames,
 * vertices, pixels and use of pooled workers. Points go in on the GUI thread, tasks on a lent
 * worker process them, and the render thread draws the result, so most outcomes are awaited
 * through shapeEnded or polled with QTRY. The cases share one worker pool, whose idle count is
 * noted before the first stroke and compared with later. Two cases call the painter directly,
 * without an item or a window.
 */
#include "tests/common/TestEnvironment.h"
#include "app/WorkerExecutorPool.h"
#include "whiteboard/ShapeFactory.h"
#include "whiteboard/items/PenItem.h"
#include "whiteboard/painters/PenPainter.h"
#include "whiteboard/painters/ShapeNodes.h"
#include "whiteboard/shapes/PenModel.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPointer>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QSGOpacityNode>
#include <QSGTransformNode>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <memory>
#include <mutex>

namespace {

// Records log lines that hold a text, from any thread, with a lock the thread checkers see.
class LineCounter
{
public:
    explicit LineCounter(const char* text)
        : m_text(QString::fromLatin1(text))
    {
        // Set before the handler is installed, since _handler reads the pointer without a null
        // check and may be called from another thread at once. Use one counter at a time: a second
        // would overwrite the pointer and clear it on leaving.
        s_current = this;
        m_previous = qInstallMessageHandler(&LineCounter::_handler);
    }
    ~LineCounter()
    {
        // The old handler is back before the pointer is cleared, so a message logged between the
        // two steps does not meet a null s_current.
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    int count() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_count;
    }

private:
    static void _handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        LineCounter* self = s_current;
        {
            // The lock ends with this block, so the previous handler runs without it.
            std::lock_guard<std::mutex> lock(self->m_mutex);
            if (message.contains(self->m_text))
                ++self->m_count;
        }
        self->m_previous(type, context, message);
    }

    static inline LineCounter* s_current = nullptr;
    QString m_text;
    QtMessageHandler m_previous;
    mutable std::mutex m_mutex;
    int m_count = 0;
};

// A pen stroke as the drawing tool starts one without a surface: placed at the press point.
PenItem* newStroke(QQuickItem* canvas, const QPointF& press, const QColor& color = Qt::black, int width = 6)
{
    // The cast is unchecked and relies on the factory making a PenItem for this type. The caller
    // deletes the stroke; cases that hold it in a unique_ptr declare that after the canvas, so the
    // stroke goes first.
    auto* item = static_cast<PenItem*>(ShapeFactory::getInstance().createItem(MoxelTypes::Pen, canvas));
    item->setPosition(press);
    item->setSize(QSizeF(1, 1));
    item->setLineColor(color);
    item->setLineWidth(width);
    return item;
}

// Renders one more frame of the window and waits for it. frameSwapped comes from the render
// thread: it is taken on the GUI thread, queued.
bool nextFrame(QQuickWindow& window)
{
    QEventLoop loop;
    bool swapped = false;
    // The loop is the context object here and for the timer below, so neither can reach the locals
    // of a call that has returned.
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &loop,
        [&] {
            swapped = true;
            loop.quit();
        },
        Qt::QueuedConnection);
    // After 5 seconds the loop quits with swapped still false, so a window that stops rendering
    // fails the caller's check instead of hanging it.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    window.update();
    loop.exec();
    return swapped;
}

// One pixel of every frame the window renders after arm(), read on the render thread once the
// frame is drawn and before it is presented: what the screen is about to show, not a grab made
// for the purpose.
class FramePixel
{
public:
    explicit FramePixel(QQuickWindow& window)
    {
        QObject::connect(&window, &QQuickWindow::beforeSynchronizing, &window, [this] {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Copied at synchronisation: a frame synchronised before arm() but rendered after it
            // finds false here and is skipped, as it cannot hold what changed after arm().
            m_synchronised = m_armed;
        }, Qt::DirectConnection);
        QObject::connect(&window, &QQuickWindow::afterRendering, &window, [this, &window] {
            std::lock_guard<std::mutex> lock(m_mutex);
            QOpenGLContext* context = QOpenGLContext::currentContext();
            // The last condition keeps the first sample: later frames do not overwrite it until
            // arm() makes m_seen invalid again.
            if (!m_synchronised || !context || m_seen.isValid())
                return;
            const qreal ratio = window.effectiveDevicePixelRatio();
            uchar rgba[4] = {};
            // GL counts device pixels from the bottom row. In a window 300 high, y = 150 reads row
            // 300 - 1 - 150 = 149 at ratio 1, and row 600 - 1 - 300 = 299 at ratio 2.
            context->functions()->glReadPixels(int(m_at.x() * ratio), int(window.height() * ratio) - 1 - int(m_at.y() * ratio), 1, 1,
                                               GL_RGBA, GL_UNSIGNED_BYTE, rgba);
            m_seen = QColor(rgba[0], rgba[1], rgba[2]);
        }, Qt::DirectConnection);
    }

    // GUI thread: from the next synchronisation on, the pixel at the given place.
    void arm(const QPoint& at)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_at = at;
        m_armed = true;
        m_synchronised = false;
        m_seen = QColor();
    }
    // The pixel in the first frame synchronised after arm(); invalid until that frame is drawn.
    QColor seen() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_seen;
    }

private:
    mutable std::mutex m_mutex;
    QPoint m_at;
    bool m_armed = false;
    bool m_synchronised = false;
    QColor m_seen;
};

} // namespace

class TestPenStroke : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_idle = WorkerExecutorPool::instance().idleCount();
    }

    void strokeStaysWhereItWasDrawnWhileItsFrameMoves()
    {
        QQuickItem canvas;
        QPointer<PenItem> item = newStroke(&canvas, { 500, 500 });
        // Left and up beyond the frame (it grows and moves), then right and down.
        const QVector<QPointF> drawn { { 500, 500 }, { 500, 500 }, { 300, 450 }, { 100, 60 }, { 900, 1600 }, { 920, 1620 } };
        // The press point is in the list twice. Duplicates are kept, so the model has to give back
        // all six points.
        for (const QPointF& p : drawn)
            item->addPoint(p);
        // The spy must exist before endShape(). wait() needs an emission that comes while it runs
        // the event loop, so shapeEnded has to arrive later, not inside endShape().
        QSignalSpy ended(item.data(), &IShape::shapeEnded);
        item->endShape();
        QVERIFY(ended.wait(5000));
        QCOMPARE(ended.count(), 1);
        auto* model = static_cast<PenModel*>(item->model());
        QCOMPARE(model->points(), drawn);
        // The frame fits the stroke with 36 to spare...
        QCOMPARE(model->position(), QPointF(100 - 36, 60 - 36));
        // The points span x 100 to 920 and y 60 to 1620. The frame therefore starts at (64, 24)
        // and measures 956 - 64 = 892 by 1656 - 24 = 1632.
        QCOMPARE(model->size(), QSizeF(920 + 36 - 64, 1620 + 36 - 24));
        QCOMPARE(item->position(), model->position());
        // ...and every point is still where it was drawn.
        const QVector<QPointF> relative = item->points();
        QCOMPARE(relative.size(), drawn.size());
        // The model holds canvas coordinates, the item holds them relative to its frame: the first
        // point is (436, 476) in the item, and adding (64, 24) gives (500, 500) again.
        for (int i = 0; i < drawn.size(); ++i)
            QCOMPARE(relative[i] + item->position(), drawn[i]);
        QVERIFY(item->isValid());
        delete item;
        QTRY_COMPARE(WorkerExecutorPool::instance().idleCount(), m_idle);
    }

    void endingAStrokeWithoutPointsStillEndsIt()
    {
        QQuickItem canvas;
        std::unique_ptr<PenItem> item(newStroke(&canvas, { 40, 40 }));
        const QPointF position = item->model()->position();
        const QSizeF size = item->model()->size();
        QSignalSpy ended(item.get(), &IShape::shapeEnded);
        item->endShape();
        QVERIFY(ended.wait(5000));
        // Nothing to fit: the frame stays as it was.
        QCOMPARE(item->model()->position(), position);
        QCOMPARE(item->model()->size(), size);
        // A stroke without points ends like any other but is not valid, which is how a caller can
        // tell it from a drawn one.
        QVERIFY(!item->isValid());
        QTRY_COMPARE(WorkerExecutorPool::instance().idleCount(), m_idle);
    }

    void workerGoesBackOnlyAfterTheStrokesLastTask()
    {
        QQuickItem canvas;
        std::unique_ptr<PenItem> item(newStroke(&canvas, { 40, 40 }));
        item->addPoint({ 40, 40 });
        // Compared without polling: one worker is already lent when the first addPoint() returns.
        // This also needs the earlier cases to have given theirs back, which is why they wait for
        // m_idle before they finish.
        QCOMPARE(WorkerExecutorPool::instance().idleCount(), m_idle - 1);
        for (int i = 0; i < 2000; ++i)
            item->addPoint(QPointF(40 + i, 40 + 30 * std::sin(i / 20.0)));
        QSignalSpy ended(item.get(), &IShape::shapeEnded);
        item->endShape();
        // Still lent while the stroke's tasks run; back once the last one has.
        QVERIFY(ended.wait(10000));
        QTRY_COMPARE(WorkerExecutorPool::instance().idleCount(), m_idle);
    }

    void itemDestroyedInTheMiddleOfAStroke()
    {
        QQuickItem canvas;
        auto* item = newStroke(&canvas, { 40, 40 });
        for (int i = 0; i < 5000; ++i)
            item->addPoint(QPointF(40 + i, 40 + (i % 50)));
        item->endShape();
        // Points that come after endShape() have to be tolerated, even while tasks of the ended
        // stroke may still be running.
        for (int i = 0; i < 100; ++i)
            item->addPoint(QPointF(i, i));
        // The tasks share the painter, not the item.
        delete item;
        QTRY_COMPARE(WorkerExecutorPool::instance().idleCount(), m_idle);
        // Delivers what the tasks may have queued for the GUI thread, now that the item is gone.
        QCoreApplication::processEvents();
    }

    void resetForgetsTheStroke()
    {
        QQuickItem canvas;
        std::unique_ptr<PenItem> item(newStroke(&canvas, { 40, 40 }));
        for (int i = 0; i < 300; ++i)
            item->addPoint(QPointF(40 + i, 40));
        // The item and the model are empty as soon as reset() returns, although tasks for the 300
        // points may still be waiting. The second stroke shows that none of them come back: it
        // ends with 2 points, not 302.
        item->reset();
        QVERIFY(item->points().isEmpty());
        QVERIFY(static_cast<PenModel*>(item->model())->points().isEmpty());
        item->addPoint({ 50, 50 });
        item->addPoint({ 60, 55 });
        QSignalSpy ended(item.get(), &IShape::shapeEnded);
        item->endShape();
        QVERIFY(ended.wait(5000));
        QCOMPARE(static_cast<PenModel*>(item->model())->points(), (QVector<QPointF> { { 50, 50 }, { 60, 55 } }));
        QCOMPARE(item->points().size(), 2);
        QCOMPARE(item->points().first() + item->position(), QPointF(50, 50));
    }

    void pinchScalesThePoints()
    {
        QQuickItem canvas;
        std::unique_ptr<PenItem> item(newStroke(&canvas, { 100, 100 }));
        item->addPoint({ 100, 100 });
        item->addPoint({ 200, 100 });
        QSignalSpy ended(item.get(), &IShape::shapeEnded);
        item->endShape();
        QVERIFY(ended.wait(5000));
        const QVector<QPointF> before = item->points();
        item->QQuickItem::setScale(2);
        // Works the scale into the points themselves, measured from the frame's own origin: a
        // relative point (10, 20) becomes (20, 40).
        item->pinchFinished(2.0, 0.0);
        const QVector<QPointF> after = item->points();
        QCOMPARE(after.size(), before.size());
        for (int i = 0; i < before.size(); ++i)
            QCOMPARE(after[i], before[i] * 2);
    }

    void addingAPointTessellatesOnlyTheNewSegments()
    {
        PenPainter pen({});
        ShapeDrawData style;
        style.lineColor = Qt::black;
        style.lineWidth = 6;
        pen.synchronize(style);
        for (int i = 0; i < 3000; ++i)
            pen.appendPoint(QPointF(i * 2.0, 50 * std::sin(i / 40.0)), 0);
        // The first call builds the tree, which the unique_ptr owns. Later calls get the same root
        // and update it in place, so their result is not kept.
        std::unique_ptr<QSGNode> root(pen.updatePaintNode(nullptr, nullptr));
        auto* stroke = static_cast<ShapeGeometryNode*>(root->firstChild()->firstChild());
        const std::uint32_t committed = stroke->committedVertexCount();
        QVERIFY(committed > 3000);
        pen.appendPoint(QPointF(6000, 0), 0);
        pen.updatePaintNode(root.get(), nullptr);
        QCOMPARE(static_cast<ShapeGeometryNode*>(root->firstChild()->firstChild()), stroke);
        // Unsigned: if the count fell, the difference would wrap to a huge number and fail the
        // upper bound too.
        const std::uint32_t added = stroke->committedVertexCount() - committed;
        QVERIFY2(added > 0 && added < 80, qPrintable(QString::number(added)));
        // The finished stroke is simplified and rebuilt whole: the same curve, fewer vertices.
        pen.finish(0);
        pen.updatePaintNode(root.get(), nullptr);
        // Looked up again, because a rebuild may put another node in this place.
        stroke = static_cast<ShapeGeometryNode*>(root->firstChild()->firstChild());
        QVERIFY(stroke->drawnVertexCount() > 0);
        QVERIFY(stroke->drawnVertexCount() < committed);
        // Its events: a repaint and the end.
        const PenPainter::Events events = pen.takeEvents();
        QVERIFY(events.repaint && events.finished);
    }

    void pointsOfAnEarlierGenerationAreDropped()
    {
        PenPainter pen({});
        ShapeDrawData style;
        style.lineColor = Qt::black;
        style.lineWidth = 6;
        pen.synchronize(style);
        pen.appendPoint({ 0, 0 }, 0);
        pen.appendPoint({ 10, 0 }, 0);
        pen.reset(1);
        pen.appendPoint({ 100, 100 }, 0);
        std::unique_ptr<QSGNode> root(pen.updatePaintNode(nullptr, nullptr));
        // reset(1) dropped the first two points, and the third still carries generation 0, like a
        // point sent before a reset but handled after it. The node exists all the same, with
        // nothing to draw.
        QCOMPARE(static_cast<ShapeGeometryNode*>(root->firstChild()->firstChild())->drawnVertexCount(), 0u);
    }

    void surfaceShowsTheStrokeUntilTheItemHasDrawnIt()
    {
        QQuickWindow window;
        window.resize(600, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QQuickItem* canvas = window.contentItem();
        auto* surface = static_cast<PenItem*>(ShapeFactory::getInstance().createItem(MoxelTypes::Pen, canvas));
        surface->setPosition(QPointF(0, 0));
        surface->setSize(QSizeF(600, 400));
        surface->setLineColor(Qt::blue);
        surface->setLineWidth(8);
        PenItem* item = newStroke(canvas, { 0, 0 }, Qt::blue, 8);
        item->setSize(QSizeF(600, 400));
        item->attachPenSurface(surface);
        item->setVisible(false);
        for (int i = 0; i < 50; ++i)
            item->addPoint(QPointF(100 + 6 * i, 200 + 40 * std::sin(i / 6.0)));
        // While a surface is attached, points added to the item turn up in the surface, and the
        // item itself holds none until the stroke ends.
        QTRY_COMPARE(surface->points().size(), 50);
        QVERIFY(item->points().isEmpty());
        QSignalSpy ended(item, &IShape::shapeEnded);
        // Runs in the same emission the spy records, so these checks are done when wait() returns.
        // A failed one is recorded but leaves the lambda only, not the case.
        QObject::connect(item, &IShape::shapeEnded, item, [&] {
            // By now the item has drawn the stroke and the surface is empty.
            QVERIFY(surface->points().isEmpty());
            QCOMPARE(item->points().size(), 50);
        });
        item->endShape();
        QVERIFY(ended.wait(5000));
        QCOMPARE(item->takePenSurface(), surface);
        item->setVisible(true);
        QCOMPARE(item->points().first() + item->position(), QPointF(100, 200));
        delete item;
        delete surface;
    }

    // Each point of a stroke being drawn asks for a frame, and that frame holds the point's ink:
    // the end of the curve, the midpoint of the last two points, a little back from its tip.
    void eachPointIsInTheFrameItAsksFor()
    {
        QQuickWindow window;
        window.setColor(Qt::white);
        window.resize(600, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(nextFrame(window));
        FramePixel pixel(window);
        std::unique_ptr<PenItem> item(newStroke(window.contentItem(), { 60, 150 }, Qt::blue, 8));
        item->addPoint({ 60, 150 });
        for (int n = 1; n <= 20; ++n) {
            const QPoint at(60 + 20 * n, 150);
            // The curve ends 10 short of the new point, so a pixel 12 back lies 2 inside it: for n
            // = 1 the points are at 60 and 80, the curve ends at 70 and the pixel is at 68. Arming
            // comes before addPoint(), or the frame that point asks for could be missed.
            pixel.arm(at - QPoint(12, 0));
            item->addPoint(at);
            QVERIFY2(QTest::qWaitFor([&] { return pixel.seen().isValid(); }, 5000), qPrintable(QStringLiteral("no frame after point %1").arg(n)));
            const QColor seen = pixel.seen();
            // Blue ink on a white window: without the new segment, red and green would still be
            // 255. The tolerance leaves room for blending.
            QVERIFY2(seen.red() < 40 && seen.green() < 40 && seen.blue() > 215,
                     qPrintable(QStringLiteral("point %1: %2").arg(n).arg(seen.name())));
        }
    }

    void notReadyToDrawIsLoggedOnce()
    {
        QQuickWindow window;
        window.resize(300, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        std::unique_ptr<PenItem> item(newStroke(window.contentItem(), { 10, 10 }));
        item->addPoint({ 10, 10 });
        item->addPoint({ 200, 200 });
        QTRY_VERIFY(!item->points().isEmpty());
        LineCounter lines("No ready to draw");
        item->setPenDrawingEnabled(false);
        for (int frame = 0; frame < 6; ++frame) {
            // The window's own update() in nextFrame() does not repaint an unchanged item. The
            // item has to ask as well, or the six frames would not each reach its drawing code.
            item->update();
            QVERIFY(nextFrame(window));
        }
        QCOMPARE(lines.count(), 1);
    }

    // Fifty fingers draw at once while the tool resets some strokes, ends others and starts new
    // ones; the render thread draws all the while. Built with ThreadSanitizer by
    // tests/whiteboard/run-stroke-tsan.
    void fiftyConcurrentStrokes()
    {
        QQuickWindow window;
        window.resize(1000, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QQuickItem* canvas = window.contentItem();
        // The fixed seed repeats the same choices on every run; how the threads interleave still
        // varies.
        QRandomGenerator random(2024);
        struct Finger
        {
            QPointer<PenItem> item;
            QPointer<PenItem> surface;
            QPointF at;
            double heading = 0;
        };
        std::vector<Finger> fingers(50);
        int started = 0;
        int ended = 0;
        int resets = 0;
        int endings = 0;
        const auto start = [&](Finger& finger) {
            finger.at = QPointF(random.bounded(1000), random.bounded(800));
            finger.heading = random.bounded(6.28);
            const bool highlighter = random.bounded(4) == 0;
            const QColor color = highlighter ? QColor(255, 220, 0, 100) : QColor::fromHsv(random.bounded(360), 200, 200);
            finger.item = newStroke(canvas, finger.at, color, highlighter ? 24 : 4);
            finger.item->setBlurContour(random.bounded(5) == 0);
            if (random.bounded(3) == 0) {
                finger.surface = static_cast<PenItem*>(ShapeFactory::getInstance().createItem(MoxelTypes::Pen, canvas));
                finger.surface->setPosition(QPointF(0, 0));
                finger.surface->setSize(QSizeF(1000, 800));
                finger.surface->setLineColor(color);
                finger.surface->setLineWidth(highlighter ? 24 : 4);
                finger.item->setPosition(QPointF(0, 0));
                finger.item->attachPenSurface(finger.surface);
            }
            PenItem* item = finger.item;
            // deleteLater(), because this runs inside the item's own signal. The item is also the
            // context object, so a stroke deleted by a reset does not add to ended.
            QObject::connect(item, &IShape::shapeEnded, item, [&ended, item] {
                ++ended;
                if (IShape* surface = item->takePenSurface())
                    surface->deleteLater();
                item->deleteLater();
            });
            ++started;
        };
        for (Finger& finger : fingers)
            start(finger);
        for (int tick = 0; tick < 160; ++tick) {
            for (Finger& finger : fingers) {
                if (!finger.item) {
                    start(finger);
                    continue;
                }
                const int action = random.bounded(100);
                // Values 0 to 2 reset the stroke, 3 to 5 end it, and the other 94 add one to three
                // points.
                if (action < 3) {
                    // The tool's reset: the stroke and its surface are dropped unfinished.
                    if (finger.surface)
                        finger.surface->reset();
                    finger.item->reset();
                    // Deleting the objects turns both QPointers null, so a new stroke that gets no
                    // surface does not keep the old one.
                    delete finger.item;
                    delete finger.surface;
                    ++resets;
                    start(finger);
                } else if (action < 6) {
                    finger.item->endShape();
                    ++endings;
                    // Let go without deleting: the stroke's tasks may still be running, and its
                    // shapeEnded handler deletes it and its surface. The empty slot gets a new
                    // stroke on the next tick.
                    finger.item = nullptr;
                    finger.surface = nullptr;
                } else {
                    for (int k = random.bounded(1, 4); k > 0; --k) {
                        finger.heading += random.bounded(0.6) - 0.3;
                        finger.at += QPointF(std::cos(finger.heading), std::sin(finger.heading)) * 4;
                        finger.item->addPoint(finger.at);
                    }
                }
            }
            QCoreApplication::processEvents();
            if (tick % 8 == 0)
                QVERIFY(nextFrame(window));
        }
        for (Finger& finger : fingers) {
            if (finger.item) {
                finger.item->endShape();
                ++endings;
            }
        }
        QTRY_COMPARE_WITH_TIMEOUT(ended, endings, 20000);
        // The first fifty strokes count as started, so more than 100 means that over fifty were
        // replaced along the way.
        QVERIFY(resets > 0 && started > 100);
        QVERIFY(nextFrame(window));
        // Carries out the deleteLater() calls of the handlers, so the ended strokes are gone
        // before the pool is counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Workers made while all were lent join the idle ones when they come back.
        QTRY_VERIFY(WorkerExecutorPool::instance().idleCount() >= m_idle);
    }

private:
    // Workers idle before the first case: the level the pool has to return to.
    int m_idle = 0;
};

TESSARY_TEST_MAIN(TestPenStroke, QGuiApplication)
#include "tst_penstroke.moc"
