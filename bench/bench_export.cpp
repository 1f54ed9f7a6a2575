// Board export: a board of 1,000 mixed shapes (the render tests' board: pen strokes of 200 to 500
// points, rectangles, ellipses, lines and arrows; plus text boxes and notes in every tenth place)
// copied from its models, then written as a 1920 x 1080 PNG, and ten such boards written as one
// PDF. Times run from the request to the exporter's answer, the file on disk; each figure is the
// median of several rounds.
#include "bench/BenchSupport.h"
#include "tests/common/TestEnvironment.h"
#include "tests/whiteboard/MixedBoard.h"
#include "whiteboard/export/BoardSnapshot.h"
#include "whiteboard/export/ImageExporter.h"
#include "whiteboard/export/PDFExporter.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

using namespace BenchSupport;

namespace {

constexpr int boardShapes = 1000;
constexpr int boards = 10;
constexpr int rounds = 5;

// Runs until the exporter answers; false when it did not complete.
template <typename Exporter>
bool waitFor(Exporter& exporter)
{
    QEventLoop loop;
    bool ok = false;
    QObject::connect(&exporter, &Exporter::completed, &loop, [&] {
        ok = true;
        loop.quit();
    });
    QObject::connect(&exporter, &Exporter::failed, &loop, &QEventLoop::quit);
    QObject::connect(&exporter, &Exporter::canceled, &loop, &QEventLoop::quit);
    loop.exec();
    return ok;
}

QList<ShapeModel*> boardModels(quint32 seed)
{
    QList<ShapeModel*> models = MixedBoard::models(boardShapes - boardShapes / 10, QSizeF(3840, 2160), seed);
    for (int i = 0; i < boardShapes / 10; ++i) {
        TextModel* text = i % 2 ? new PostItModel : new TextModel;
        text->setPosition(QPointF((i * 373) % 3500, (i * 211) % 1900));
        text->setSize(i % 2 ? QSizeF(300, 300) : QSizeF(450, 60));
        text->setText(QStringLiteral("<p><b>Item %1</b> of the agenda, <i>with notes</i></p>").arg(i));
        models.append(text);
    }
    return models;
}

BoardSnapshot snapshotOf(const QList<ShapeModel*>& models)
{
    QList<const ShapeModel*> shapes;
    for (const ShapeModel* model : models)
        shapes.append(model);
    return BoardSnapshot::fromModels(shapes, QRectF(0, 0, 3840, 2160));
}

} // namespace

int main(int argc, char* argv[])
{
    TestEnvironment::instance();
    QGuiApplication app(argc, argv);
    QTemporaryDir folder;

    std::vector<QList<ShapeModel*>> models;
    for (int b = 0; b < boards; ++b)
        models.push_back(boardModels(42 + b));

    std::vector<double> snapshotMs;
    std::vector<double> pngMs;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        const BoardSnapshot board = snapshotOf(models[0]);
        snapshotMs.push_back(clock.nsecsElapsed() / 1e6);

        ImageExporter exporter;
        exporter.setBoard(board);
        exporter.setTargetSize(QSize(1920, 1080));
        clock.restart();
        exporter.run(false, QUrl::fromLocalFile(folder.filePath("board.png")));
        if (!waitFor(exporter)) {
            std::fprintf(stderr, "PNG export failed: %s\n", qPrintable(exporter.errorString()));
            return 1;
        }
        pngMs.push_back(clock.nsecsElapsed() / 1e6);
    }
    print("export_snapshot_1000_shapes", median(snapshotMs), "ms", 1);
    print("export_png_1000_shapes_1920x1080", median(pngMs), "ms", 1);
    print("export_png_1000_shapes_1920x1080_size", QFileInfo(folder.filePath("board.png")).size() / 1024.0, "KiB", 1);

    std::vector<double> pdfMs;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        QVector<BoardSnapshot> snapshots;
        for (const QList<ShapeModel*>& board : models)
            snapshots.append(snapshotOf(board));
        PDFExporter exporter;
        exporter.runBoards(QUrl::fromLocalFile(folder.filePath("boards.pdf")), snapshots);
        if (!waitFor(exporter)) {
            std::fprintf(stderr, "PDF export failed: %s\n", qPrintable(exporter.errorString()));
            return 1;
        }
        pdfMs.push_back(clock.nsecsElapsed() / 1e6);
    }
    print("export_pdf_10_boards_of_1000_shapes", median(pdfMs), "ms", 1);
    print("export_pdf_10_boards_of_1000_shapes_size", QFileInfo(folder.filePath("boards.pdf")).size() / 1024.0 / 1024.0, "MiB", 1);

    for (QList<ShapeModel*>& board : models)
        qDeleteAll(board);
    return 0;
}
