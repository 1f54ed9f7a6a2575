#include "VideoPattern.h"

#include "webrtc-sdk/src/kvrtc.h"
#include "webrtc-sdk/src/videofborenderer.h"
#include "webrtc-sdk/src/videosource.h"

#include "tests/common/TestEnvironment.h"

#include <QGuiApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QTimer>

#include <array>

using namespace kvrtc;
using namespace VideoPattern;

namespace {

// Picture n of a stream is one colour; the next one is always another.
const Yuv kColours[] = { kRed, kGreen, kBlue, kWhite, kGray };
const char* const kColourNames[] = { "red", "green", "blue", "white", "gray" };
constexpr int kColourCount = 5;

enum Stream { Remote = 0, Local = 1 };

// What one presented frame showed of each stream, and which picture of it was the newest when
// the frame was synchronised (0: none yet).
struct PresentedFrame
{
    std::array<int, 2> newest {};
    std::array<QString, 2> shown;
};

} // namespace

// The call view's two video items in one window, fed pictures of known colours on the GUI thread
// as the decoder's and the camera's announcements reach it. Every frame the window presents is
// read back before it goes to the screen: it must show, for each stream, the picture that was the
// newest when the frame was synchronised (neither an older one nor none), and the window must
// draw as many frames as its faster stream has pictures, not as both together.
class TestVideoFramePacing : public QObject
{
    Q_OBJECT

private:
    QQuickView* m_view = nullptr;
    VideoSource* m_sources[2] = { nullptr, nullptr };
    std::vector<Picture> m_pictures;
    // Written on the GUI thread, read while it waits for the synchronisation.
    std::array<QAtomicInt, 2> m_delivered;
    std::array<int, 2> m_newestAtSync {};
    QMutex m_framesMutex;
    QVector<PresentedFrame> m_frames;

    void deliver(Stream stream)
    {
        const int serial = m_delivered[stream].loadRelaxed() + 1;
        m_sources[stream]->OnFrame(m_pictures[size_t(serial % kColourCount)].frame());
        m_delivered[stream].storeRelaxed(serial);
    }

    QVector<PresentedFrame> frames()
    {
        QMutexLocker lock(&m_framesMutex);
        return m_frames;
    }

    void clearFrames()
    {
        QMutexLocker lock(&m_framesMutex);
        m_frames.clear();
    }

    // Forgets the frames drawn so far once the window is idle: a frame still on its way when the
    // pictures come (a loaded machine's software renderer may take longer than a pause) would
    // otherwise be counted with theirs.
    void settle()
    {
        for (int i = 0; i < 30; ++i) {
            clearFrames();
            QTest::qWait(100);
            if (frames().isEmpty())
                return;
        }
        QFAIL("the window never stops drawing");
    }

    // On the render thread, with the frame drawn and not yet presented.
    void readBack()
    {
        QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
        PresentedFrame frame;
        frame.newest = m_newestAtSync;
        const int height = int(m_view->height() * m_view->effectiveDevicePixelRatio());
        for (int stream : { Remote, Local }) {
            uchar rgba[4] = {};
            // The middle of the item; the framebuffer's rows go up.
            gl->glReadPixels(100 + 200 * stream, height - 1 - 100, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
            frame.shown[size_t(stream)] = classify(rgba[0], rgba[1], rgba[2]);
        }
        QMutexLocker lock(&m_framesMutex);
        m_frames.append(frame);
    }

    static QString expected(int serial) { return serial == 0 ? QStringLiteral("black") : QString(kColourNames[serial % kColourCount]); }

    // Every frame showed the pictures that were the newest at its synchronisation.
    static void verifyNoStaleFrame(const QVector<PresentedFrame>& presented)
    {
        for (int i = 0; i < presented.size(); ++i) {
            for (int stream : { Remote, Local }) {
                const int serial = presented[i].newest[size_t(stream)];
                QVERIFY2(presented[i].shown[size_t(stream)] == expected(serial),
                         qPrintable(QStringLiteral("frame %1 of %2 shows %3 of the %4 stream; its newest picture %5 is %6")
                                        .arg(i)
                                        .arg(presented.size())
                                        .arg(presented[i].shown[size_t(stream)], stream == Remote ? "remote" : "local")
                                        .arg(serial)
                                        .arg(expected(serial))));
            }
        }
    }

private slots:
    void initTestCase()
    {
        registerVideoFrameMetaType();
        registerQmlTypes();
        for (int i = 0; i < kColourCount; ++i)
            m_pictures.push_back(make(64, 64, [i](int, int) { return kColours[i]; }));
        m_sources[Remote] = new VideoSource(this);
        m_sources[Local] = new VideoSource(this);
        m_view = new QQuickView;
        m_view->rootContext()->setContextProperty("remoteSource", m_sources[Remote]);
        m_view->rootContext()->setContextProperty("localSource", m_sources[Local]);
        m_view->setSource(QUrl::fromLocalFile(QFINDTESTDATA("data/videopacing.qml")));
        QCOMPARE(m_view->status(), QQuickView::Ready);
        connect(
            m_view, &QQuickWindow::beforeSynchronizing, this,
            [this] {
                for (int stream : { Remote, Local })
                    m_newestAtSync[size_t(stream)] = m_delivered[stream].loadRelaxed();
            },
            Qt::DirectConnection);
        connect(m_view, &QQuickWindow::afterRendering, this, [this] { readBack(); }, Qt::DirectConnection);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view));
    }

    void cleanupTestCase() { delete m_view; }

    // Two pictures that arrive together are one frame, which shows both.
    void picturesArrivingTogetherShareOneFrame()
    {
        QTRY_VERIFY(!frames().isEmpty());
        settle();
        deliver(Remote);
        deliver(Local);
        QTRY_VERIFY(!frames().isEmpty());
        QTest::qWait(200);
        const QVector<PresentedFrame> presented = frames();
        QCOMPARE(presented.size(), 1);
        verifyNoStaleFrame(presented);
    }

    // Two pictures of one stream before the window draws: the frame shows the second.
    void aFrameShowsTheNewestPicture()
    {
        settle();
        deliver(Local);
        deliver(Local);
        QTRY_VERIFY(!frames().isEmpty());
        QTest::qWait(200);
        verifyNoStaleFrame(frames());
        QCOMPARE(frames().constLast().shown[Local], expected(m_delivered[Local].loadRelaxed()));
    }

    // Two cameras at their rates, in any phase, while the window may also draw for reasons of its
    // own: no frame is stale, every picture is on the screen soon, and without other redraws the
    // window draws about as many frames as the faster stream has pictures.
    void streamsDrawnInStep_data()
    {
        QTest::addColumn<int>("remoteIntervalMs");
        QTest::addColumn<int>("localIntervalMs");
        QTest::addColumn<int>("phaseMs");
        QTest::addColumn<int>("otherRedrawMs");
        QTest::newRow("12 fps each, in step") << 83 << 83 << 0 << 0;
        QTest::newRow("12 fps each, 20 ms apart") << 83 << 83 << 20 << 0;
        QTest::newRow("12 fps each, 30 ms apart") << 83 << 83 << 30 << 0;
        QTest::newRow("12 fps each, 60 ms apart") << 83 << 83 << 60 << 0;
        QTest::newRow("30 fps and 12 fps") << 33 << 83 << 10 << 0;
        QTest::newRow("the remote stream only") << 83 << 0 << 0 << 0;
        QTest::newRow("12 fps each, 40 ms apart, other redraws") << 83 << 83 << 40 << 23;
    }
    void streamsDrawnInStep()
    {
        QFETCH(int, remoteIntervalMs);
        QFETCH(int, localIntervalMs);
        QFETCH(int, phaseMs);
        QFETCH(int, otherRedrawMs);
        QQuickItem* other = m_view->rootObject()->findChild<QQuickItem*>("other");
        QVERIFY(other);
        QTest::qWait(300);
        clearFrames();
        const std::array<int, 2> before = { m_delivered[Remote].loadRelaxed(), m_delivered[Local].loadRelaxed() };

        QTimer remote, local, redraw;
        for (QTimer* timer : { &remote, &local, &redraw })
            timer->setTimerType(Qt::PreciseTimer);
        connect(&remote, &QTimer::timeout, this, [this] { deliver(Remote); });
        connect(&local, &QTimer::timeout, this, [this] { deliver(Local); });
        bool flip = false;
        connect(&redraw, &QTimer::timeout, this, [&] {
            flip = !flip;
            other->setProperty("color", flip ? QColor(Qt::darkGray) : QColor(Qt::black));
        });
        remote.start(remoteIntervalMs);
        if (localIntervalMs)
            QTimer::singleShot(phaseMs, &local, [&] { local.start(localIntervalMs); });
        if (otherRedrawMs)
            redraw.start(otherRedrawMs);
        QTest::qWait(2000);
        remote.stop();
        local.stop();
        redraw.stop();
        // The last pictures reach the screen without anything else happening.
        const std::array<int, 2> last = { m_delivered[Remote].loadRelaxed(), m_delivered[Local].loadRelaxed() };
        QTRY_VERIFY_WITH_TIMEOUT(!frames().isEmpty() && frames().constLast().newest == last, 10000);
        QTest::qWait(100);

        const QVector<PresentedFrame> presented = frames();
        verifyNoStaleFrame(presented);
        QCOMPARE(presented.constLast().shown[Remote], expected(last[Remote]));
        QCOMPARE(presented.constLast().shown[Local], expected(last[Local]));
        const int remotePictures = last[Remote] - before[Remote];
        const int localPictures = last[Local] - before[Local];
        QVERIFY(remotePictures > 10);
        if (otherRedrawMs == 0) {
            // A frame per picture would be their sum; in step it is the faster stream's count, a
            // few more for the first pictures (the rates are not known yet) and where a picture
            // came late for the one it was kept for.
            const int faster = std::max(remotePictures, localPictures);
            QVERIFY2(presented.size() <= faster * 14 / 10 + 3, qPrintable(QStringLiteral("%1 frames for %2 remote and %3 local pictures")
                                                                              .arg(presented.size())
                                                                              .arg(remotePictures)
                                                                              .arg(localPictures)));
        }
    }
};

TESSARY_TEST_MAIN(TestVideoFramePacing, QGuiApplication)
#include "tst_videoframepacing.moc"
