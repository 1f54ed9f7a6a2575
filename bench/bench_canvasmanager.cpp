// Opening a board from the cloud stand-in until every shape is shown, for boards of 1,000 and
// 10,000 rectangles: from the service's answer (parsed into items) to the end of the load, and
// from the request to the end; each the median of three runs. Then the resident memory added by
// 20 further switches of a board of 1,000 items, after a first one, with the files in the program's
// private temporary folder and the objects the manager owns before and after them. Printed as
// "name value unit".
#include "bench/BenchSupport.h"
#include "tests/canvas/CanvasManagerFixture.h"
#include "tests/common/PeakMemory.h"
#include "tests/common/TestEnvironment.h"
#include "whiteboard/shapes/ImageCache.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>

#include <cstdio>
#include <vector>

using namespace BenchSupport;

namespace {

struct Figures
{
    double fromAnswerMs = -1;
    double fromRequestMs = -1;
};

Figures openOnce(managertest::ManagerFixture& fixture, int items)
{
    fixture.reset();
    fixture.scriptBoardOf(items);
    Figures figures;
    QElapsedTimer fromRequest;
    QElapsedTimer fromAnswer;
    QEventLoop loop;
    // Emitted by the persistence just before the items, once the answer is read.
    QObject::connect(fixture.persistence.get(), &PersistenceAPI::undoRedoEnabled, &loop, [&] { fromAnswer.start(); });
    // Queued: the load has shown every shape when this runs.
    QObject::connect(fixture.manager.get(), &CanvasManager::progressBarFinished, &loop, [&] { loop.quit(); }, Qt::QueuedConnection);
    QObject::connect(fixture.manager.get(), &CanvasManager::progressBarFail, &loop, [&] { loop.quit(); });
    fromRequest.start();
    fixture.manager->changeToActiveBoard(fixture.workspaceModel.get());
    loop.exec();
    WhiteboardCanvas* whiteboard = fixture.whiteboard();
    if (!whiteboard || whiteboard->getShapesNumber() != items || whiteboard->isLoading() || !fromAnswer.isValid())
        return figures;
    for (IShape* shape : whiteboard->shapes())
        if (!shape->isVisible())
            return figures;
    figures.fromAnswerMs = double(fromAnswer.nsecsElapsed()) / 1e6;
    figures.fromRequestMs = double(fromRequest.nsecsElapsed()) / 1e6;
    return figures;
}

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
    TestEnvironment::instance();
    QGuiApplication app(argc, argv);
    managertest::ManagerFixture fixture;
    if (!fixture.start()) {
        std::fprintf(stderr, "bench_canvasmanager: the cloud stand-in did not start\n");
        return 1;
    }
    for (int items : { 1000, 10000 }) {
        std::vector<double> fromAnswer;
        std::vector<double> fromRequest;
        for (int run = 0; run < 3; ++run) {
            const Figures figures = openOnce(fixture, items);
            if (figures.fromAnswerMs < 0) {
                std::fprintf(stderr, "bench_canvasmanager: the board of %d items did not open\n", items);
                return 1;
            }
            fromAnswer.push_back(figures.fromAnswerMs);
            fromRequest.push_back(figures.fromRequestMs);
        }
        print(QStringLiteral("canvasmanager_open_%1_items_after_answer").arg(items), median(fromAnswer), "ms", 1);
        print(QStringLiteral("canvasmanager_open_%1_items_after_request").arg(items), median(fromRequest), "ms", 1);
    }
    // Switches within one manager: the whiteboard and shared model stay, the board's shapes go.
    fixture.reset();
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
    fixture.finish();
    return 0;
}
