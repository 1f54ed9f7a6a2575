// The file chooser opened on a folder of 10,000 files: the time from open() until the listing is
// there and drawn, and the GUI thread's longest stall meanwhile (the folder is read on the folder
// model's own thread). Runs the real chooser of the interface's resources in a 1920 x 1080 window.

#include "bench/BenchSupport.h"
#include "ui/native/LocalFiles.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariantMap>

#include <cstdio>
#include <memory>

namespace {

// Fills a temporary folder, loads a small QML window holding the chooser, and reaches the dialog,
// its list and the list's model through properties by name. Each round opens the dialog, polls the
// list until it reports the whole folder, waits for a later frame and closes the dialog again. The
// clock is shared by the frame stamps, the stall meter and the round times, so they can be
// compared directly.
constexpr int fileCount = 10000;
// The first round is reported apart, which leaves five for the median and maximum; at least two
// are needed for those to have a value.
constexpr int rounds = 6;

// The alias makes the chooser readable as a property of the root object, and the name filter
// matches the files that makeFolder() writes.
const char* windowSource = R"(
import QtQuick 2.15
import QtQuick.Window 2.15
import "qrc:/components"

Window {
    width: 1920
    height: 1080
    visible: true
    property alias dialog: chooser
    UniversalFileDialog {
        id: chooser
        okButtonText: "Save"
        nameFilters: ["*.pdf"]
    }
}
)";

// Makes empty files, numbered with five digits (document-00042.pdf), each closed as its QFile
// leaves the loop body. The 20 folders are part of the row count that main() waits for, so the two
// numbers must change together.
bool makeFolder(const QString& path)
{
    for (int i = 0; i < fileCount; ++i) {
        QFile file(QDir(path).filePath(QStringLiteral("document-%1.pdf").arg(i, 5, 10, QLatin1Char('0'))));
        if (!file.open(QIODevice::WriteOnly))
            return false;
    }
    // A few folders, which the list puts first.
    for (int i = 0; i < 20; ++i) {
        if (!QDir(path).mkdir(QStringLiteral("folder-%1").arg(i)))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    // As the program does before it starts its threads.
    LocalFiles::readTimeZoneOnce();
    QGuiApplication app(argc, argv);
    // Must come before the component is created, as its QML can use only types already registered.
    LocalFiles::registerQmlType();

    QTemporaryDir folder;
    if (!folder.isValid() || !makeFolder(folder.path())) {
        std::fprintf(stderr, "bench_filechooser: cannot make the folder of %d files\n", fileCount);
        return 1;
    }
    const QString folderUrl = QUrl::fromLocalFile(folder.path()).toString();

    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("LOGGER_CONFIG"), QVariantMap { { QStringLiteral("enable"), false } });
    QQmlComponent component(&engine);
    component.setData(windowSource, QUrl(QStringLiteral("qrc:/bench_filechooser.qml")));
    // create() returns null when the QML does not load; the cast then gives null too, and the
    // component's error text is printed. The root is declared after the engine and so is destroyed
    // before it.
    std::unique_ptr<QObject> root(component.create());
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    if (!window) {
        std::fprintf(stderr, "bench_filechooser: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    QObject* dialog = root->property("dialog").value<QObject*>();
    QObject* list = dialog ? dialog->property("fileList").value<QObject*>() : nullptr;
    QObject* model = list ? list->property("model").value<QObject*>() : nullptr;
    if (!model) {
        std::fprintf(stderr, "bench_filechooser: the chooser has no folder list\n");
        return 1;
    }
    // A window that is not exposed draws no frames, and the rounds below wait for frame swaps.
    BenchSupport::runUntil([&] { return window->isExposed(); });

    QElapsedTimer clock;
    clock.start();
    qint64 lastSwap = 0;
    // The direct connection stamps the swap at the moment it is signalled, not when a busy GUI
    // thread would get round to a queued call.
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { lastSwap = clock.nsecsElapsed(); }, Qt::DirectConnection);
    BenchSupport::StallMeter stalls(clock);
    const qint64 idleStall = stalls.idle();

    QVector<double> times;
    QVector<double> worstStalls;
    for (int round = 0; round < rounds; ++round) {
        // Set before the clock is read, so the time of this assignment is not in the figure.
        dialog->setProperty("rootFolderPath", folderUrl);
        stalls.start();
        const qint64 start = clock.nsecsElapsed();
        QMetaObject::invokeMethod(dialog, "open");
        const bool listed = BenchSupport::runUntil([&] {
            // The folder and the row count must both match: 10000 files and 20 folders make 10020
            // rows.
            return list->property("listedFolder").toString() == folderUrl && model->property("count").toInt() == fileCount + 20;
        });
        // Until the listing is on screen.
        const qint64 listedAt = clock.nsecsElapsed();
        // Asks for a frame even if nothing in the scene has changed since the last one; otherwise
        // the wait below might see no new swap.
        window->update();
        BenchSupport::runUntil([&] { return lastSwap > listedAt; });
        const qint64 end = clock.nsecsElapsed();
        // Stopped before the check for failure, so the stall covers both the listing and its
        // drawing.
        worstStalls.append(stalls.stop() / 1e6);
        if (!listed) {
            std::fprintf(stderr, "bench_filechooser: the folder was not listed (%d rows)\n", model->property("count").toInt());
            return 1;
        }
        times.append((end - start) / 1e6);
        if (qEnvironmentVariableIsSet("BENCH_VERBOSE"))
            std::fprintf(stderr, "round %d: listed %.1f ms, drawn %.1f ms, stall %.1f ms\n", round, (listedAt - start) / 1e6,
                         (end - start) / 1e6, worstStalls.last());
        QMetaObject::invokeMethod(dialog, "close");
        // The next open() must start from a closed dialog, so the round ends only when it is
        // hidden.
        BenchSupport::runUntil([&] { return !dialog->property("visible").toBool(); });
    }

    // The first opening also makes the chooser's rows and reads its pictures and fonts: apart.
    BenchSupport::print("filechooser_first_open_10000_files", times.first(), "ms");
    BenchSupport::print("filechooser_first_open_gui_stall", worstStalls.first(), "ms");
    // Taken out so that the first opening does not count in the median and maximums below.
    times.removeFirst();
    worstStalls.removeFirst();
    BenchSupport::print("filechooser_list_10000_files_median", BenchSupport::percentile(times, 0.5), "ms");
    BenchSupport::print("filechooser_list_10000_files_max", BenchSupport::percentile(times, 1.0), "ms");
    BenchSupport::print("filechooser_list_10000_files_gui_stall_max", BenchSupport::percentile(worstStalls, 1.0), "ms");
    BenchSupport::print("filechooser_idle_gui_stall", idleStall / 1e6, "ms");
    return 0;
}
