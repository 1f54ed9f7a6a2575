// The RTC layer's video path: I420 to RGB per frame (what every received or captured frame costs
// its delivering thread), and the render thread's time per frame with four "VideoRenderer" items
// showing 640 x 480 video that changes every frame, their framebuffers with four samples and
// without multisampling. Figures as "name value unit".

#include "bench/BenchSupport.h"

#include "webrtc-sdk/src/kvrtc.h"
#include "webrtc-sdk/src/surface.h"
#include "webrtc-sdk/src/videoframe.h"
#include "webrtc-sdk/src/videorenderer.h"
#include "webrtc-sdk/src/videosource.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQuickView>

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

using namespace kvrtc;

namespace {

struct Planes
{
    int width;
    int height;
    std::vector<uint8_t> y, u, v;

    Planes(int w, int h, int seed)
        : width(w)
        , height(h)
        , y(size_t(w) * h)
        , u(size_t((w + 1) / 2) * ((h + 1) / 2))
        , v(u.size())
    {
        for (size_t i = 0; i < y.size(); ++i)
            y[i] = uint8_t((i * 7 + size_t(seed)) % 220 + 16);
        for (size_t i = 0; i < u.size(); ++i) {
            u[i] = uint8_t((i * 3 + size_t(seed)) % 224 + 16);
            v[i] = uint8_t((i * 5 + size_t(seed)) % 224 + 16);
        }
    }

    I420Frame frame() const
    {
        I420Frame f;
        f.width = width;
        f.height = height;
        f.y = y.data();
        f.u = u.data();
        f.v = v.data();
        f.strideY = width;
        f.strideU = f.strideV = (width + 1) / 2;
        return f;
    }
};

// Median of rounds of many conversions, in milliseconds per frame: the planes copied into one
// array and converted, as VideoSource does for every frame it receives.
void conversion(int width, int height)
{
    const Planes planes(width, height, 1);
    QVector<double> perFrame;
    for (int round = 0; round < 7; ++round) {
        QElapsedTimer timer;
        timer.start();
        const int frames = 50;
        for (int i = 0; i < frames; ++i) {
            const VideoFramePtr frame = VideoSource::_getSWFrame(planes.frame());
            if (!frame || frame->width() != width)
                qFatal("no frame");
        }
        perFrame.append(double(timer.nsecsElapsed()) / 1e6 / frames);
    }
    BenchSupport::print(qPrintable(QString("i420_to_rgb_%1x%2").arg(width).arg(height)), BenchSupport::percentile(perFrame, 0.5), "ms");
}

// withVideo false: the same items without a picture (cleared to black), the scene's own cost.
// samples: the items' framebuffers' (4 unless the graphics profile says otherwise; none on a
// software renderer).
void fourRenderers(bool withVideo, int samples, const QString& name)
{
    VideoRenderer::setFramebufferSamples(samples);
    std::vector<VideoSource*> sources;
    for (int i = 0; i < 4; ++i)
        sources.push_back(new VideoSource);
    QQuickView view;
    for (int i = 0; i < 4; ++i)
        view.rootContext()->setContextProperty(QString("source%1").arg(i), sources[size_t(i)]);
    view.setSource(QUrl("data:text/plain,"
                        "import QtQuick 2.15; import KVRTC 1.0;"
                        "Grid { columns: 2; width: 1280; height: 720;"
                        "VideoRenderer { width: 640; height: 360; source: source0 }"
                        "VideoRenderer { width: 640; height: 360; source: source1 }"
                        "VideoRenderer { width: 640; height: 360; source: source2; fillMode: VideoRenderer.PreserveAspectCrop }"
                        "VideoRenderer { width: 640; height: 360; source: source3; fillMode: VideoRenderer.Stretch } }"));
    if (view.status() != QQuickView::Ready)
        qFatal("the scene does not load");

    // Two pictures per source, alternated: every frame has a new picture to upload.
    std::vector<VideoFramePtr> pictures;
    for (int i = 0; i < 2; ++i) {
        const Planes planes(640, 480, i * 31);
        pictures.push_back(VideoSource::_getSWFrame(planes.frame()));
    }

    std::mutex mutex;
    QVector<double> renderMs;
    std::atomic<bool> measuring { false };
    QElapsedTimer clock;
    clock.start();
    qint64 syncStart = 0;
    QObject::connect(&view, &QQuickWindow::beforeSynchronizing, &view, [&] { syncStart = clock.nsecsElapsed(); }, Qt::DirectConnection);
    QObject::connect(&view, &QQuickWindow::afterRendering, &view, [&] {
        if (!measuring)
            return;
        std::lock_guard<std::mutex> lock(mutex);
        renderMs.append(double(clock.nsecsElapsed() - syncStart) / 1e6);
    }, Qt::DirectConnection);
    int swapped = 0;
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
        ++swapped;
        for (VideoSource* source : sources) {
            if (withVideo)
                source->deliver(pictures[size_t(swapped % 2)]);
        }
        view.update();
    });
    view.show();
    BenchSupport::runUntil([&] { return swapped >= 30; });
    measuring = true;
    const int start = swapped;
    QElapsedTimer wall;
    wall.start();
    BenchSupport::runUntil([&] { return swapped >= start + 300; }, 120000);
    measuring = false;
    const double seconds = wall.nsecsElapsed() / 1e9;
    std::lock_guard<std::mutex> lock(mutex);
    BenchSupport::print(qPrintable(name + "_render_thread_median"), BenchSupport::percentile(renderMs, 0.5), "ms");
    BenchSupport::print(qPrintable(name + "_render_thread_p95"), BenchSupport::percentile(renderMs, 0.95), "ms");
    BenchSupport::print(qPrintable(name + "_frames_per_second"), (swapped - start) / seconds, "fps");
    for (VideoSource* source : sources)
        delete source;
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    registerVideoFrameMetaType();
    registerQmlTypes();
    conversion(640, 480);
    conversion(1280, 720);
    conversion(641, 481);
    fourRenderers(false, 4, "four_renderers_without_video");
    fourRenderers(true, 4, "four_renderers");
    fourRenderers(true, 0, "four_renderers_without_multisampling");
    return 0;
}
