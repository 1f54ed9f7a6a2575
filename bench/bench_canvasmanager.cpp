// Opening a board from the cloud stand-in through the canvas manager into its whiteboard, shown
// in a 1920 x 1080 window as the program shows it (bench/BoardOnScreen.h), for boards of 1,000,
// 5,000 and 10,000 mixed shapes: from the service's answer and from the request to the end of the
// load and to the first frame that shows the board (medians of three), the resident memory per
// 1,000 shapes above the empty window, and 5 s of panning and zooming (frames per second, p95 frame
// time). Then the resident memory added by 20 further switches of a board of 1,000 items, after a
// first one, with the files in the program's private temporary folder and the objects the manager
// owns before and after them; and the GUI thread's longest stall in a switch from a board of 1,000
// items to another, the event loop running throughout. Printed as "name value unit"; a board that
// does not open ends the benchmark with a non-zero exit code.
#include "bench/BenchSupport.h"
#include "bench/BoardOnScreen.h"
#include "tests/common/PeakMemory.h"
#include "whiteboard/shapes/ImageCache.h"

#include <QDirIterator>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Files anywhere under the program's private temporary folder.
int temporaryFiles()
{
    int count = 0;
    QDirIterator files(ImageCache::temporaryFolder(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        ++count;
    }
    return count;
}

// The live objects the manager owns: its children and theirs.
int ownedObjects(const CanvasManager& manager)
{
    return manager.findChildren<QObject*>().size();
}

} // namespace

int main(int argc, char* argv[])
{
    // Frames on request, without the platform's idle wait before each.
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    TestEnvironment::instance();
    QGuiApplication app(argc, argv);
    using namespace BoardOnScreen;
    using namespace BenchSupport;
    Stage stage;
    if (!stage.start()) {
        std::fprintf(stderr, "bench_canvasmanager: the cloud stand-in did not start\n");
        return 1;
    }
    managertest::ManagerFixture& fixture = stage.fixture;
    print(QStringLiteral("canvasmanager_empty_window_rss"), megabytes(stage.emptyBytes), "MB");
    for (int items : { 1000, 5000, 10000 }) {
        std::vector<double> afterAnswer;
        std::vector<double> afterRequest;
        std::vector<double> frameAfterAnswer;
        std::vector<double> frameAfterRequest;
        for (int run = 0; run < 3; ++run) {
            const Stage::Opened opened = stage.open(items);
            if (!opened.ok) {
                std::fprintf(stderr, "bench_canvasmanager: the board of %d items did not open\n", items);
                return 1;
            }
            afterAnswer.push_back(opened.afterAnswerMs);
            afterRequest.push_back(opened.afterRequestMs);
            frameAfterAnswer.push_back(opened.firstFrameAfterAnswerMs);
            frameAfterRequest.push_back(opened.firstFrameAfterRequestMs);
        }
        const QString prefix = QStringLiteral("canvasmanager_open_%1_items_").arg(items);
        print(prefix + QStringLiteral("after_answer"), median(afterAnswer), "ms");
        print(prefix + QStringLiteral("after_request"), median(afterRequest), "ms");
        print(prefix + QStringLiteral("first_frame_after_answer"), median(frameAfterAnswer), "ms");
        print(prefix + QStringLiteral("first_frame_after_request"), median(frameAfterRequest), "ms");
        // What the board holds once the allocator has the earlier boards' memory back.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const quint64 bytes = ProcessStatistics().workingSetBytes();
        print(prefix + QStringLiteral("rss_per_1000_shapes"), megabytes(bytes - std::min(bytes, stage.emptyBytes)) * 1000.0 / items, "MB");
        const double seconds = 5;
        const std::vector<double> frames = stage.panAndZoom(seconds);
        print(prefix + QStringLiteral("pan_zoom_fps"), frames.size() / seconds, "fps");
        print(prefix + QStringLiteral("pan_zoom_p95"), percentile(frames, 0.95), "ms");
    }
    // Switches within one manager: the whiteboard and shared model stay, the board's shapes go.
    fixture.standIn().clearScript();
    fixture.scriptBoardOf(1000);
    auto switchOnce = [&fixture]() {
        fixture.standIn().clearScript();
        fixture.scriptBoardOf(1000);
        QEventLoop loop;
        QObject::connect(fixture.manager.get(), &CanvasManager::progressBarFinished, &loop, [&] { loop.quit(); }, Qt::QueuedConnection);
        fixture.manager->changeToActiveBoard(fixture.workspaceModel.get());
        loop.exec();
        // Deferred deletions of the shapes left behind run here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    switchOnce();
    const double before = PeakMemory::statusKib("VmRSS:");
    const int filesBefore = temporaryFiles();
    const int objectsBefore = ownedObjects(*fixture.manager);
    for (int i = 0; i < 20; ++i)
        switchOnce();
    const double after = PeakMemory::statusKib("VmRSS:");
    const int filesAfter = temporaryFiles();
    const int objectsAfter = ownedObjects(*fixture.manager);
    print("canvasmanager_rss_growth_20_switches_1000_items", after - before, "kB", 0);
    print("switches20_tempfiles_before", filesBefore, "files", 0);
    print("switches20_tempfiles_after", filesAfter, "files", 0);
    print("switches20_tempfiles_growth", filesAfter - filesBefore, "files", 0);
    print("switches20_manager_objects_before", objectsBefore, "objects", 0);
    print("switches20_manager_objects_after", objectsAfter, "objects", 0);
    print("switches20_manager_objects_growth", objectsAfter - objectsBefore, "objects", 0);
    // A switch from a board of 1,000 items to another, as the program makes one: the event loop
    // runs throughout and the board left behind is freed as the program frees it. The GUI thread's
    // longest stall from the call until a second after the new board's load ended; median of three.
    QElapsedTimer stallClock;
    stallClock.start();
    StallMeter stalls(stallClock);
    std::vector<double> switchStalls;
    for (int run = 0; run < 3; ++run) {
        fixture.standIn().clearScript();
        fixture.scriptBoardOf(1000);
        bool finished = false;
        const QMetaObject::Connection done =
            QObject::connect(fixture.manager.get(), &CanvasManager::progressBarFinished, [&finished] { finished = true; });
        stalls.start();
        fixture.manager->changeToActiveBoard(fixture.workspaceModel.get());
        const bool loaded = runUntil([&finished] { return finished; }, 60000);
        QObject::disconnect(done);
        runUntil([] { return false; }, 1000);
        const qint64 longest = stalls.stop();
        if (!loaded || fixture.whiteboard()->getShapesNumber() != 1000) {
            std::fprintf(stderr, "bench_canvasmanager: the switch to a board of 1000 items did not end\n");
            return 1;
        }
        switchStalls.push_back(longest / 1e6);
    }
    print("canvasmanager_switch_1000_to_1000_items_longest_gui_stall", median(switchStalls), "ms");
    fixture.finish();
    return 0;
}
