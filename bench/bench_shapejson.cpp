// Reading shape JSON: the benchmark board of 10,000 mixed shapes, one in five of them a pen stroke
// of 500 points, each shape the compact text of one board item as the cloud service stores it.
// It is read on one thread by the streaming reader and, for comparison, by Qt's parser with
// fromJson (the reader it replaced), then decoded on the worker pool as a board load does; then
// oversized items are refused. Each rate is the median of several rounds; memory figures are the
// growth of the resident set over what the input already takes.
#include "app/WorkerExecutorPool.h"
#include "bench/BenchSupport.h"
#include "tests/common/PeakMemory.h"
#include "tests/whiteboard/ShapeTestSupport.h"
#include "whiteboard/BoardDecoder.h"
#include "whiteboard/shapes/ArrowModel.h"
#include "whiteboard/shapes/EllipseModel.h"
#include "whiteboard/shapes/ImageModel.h"
#include "whiteboard/shapes/LineModel.h"
#include "whiteboard/shapes/MoxelTypes.h"
#include "whiteboard/shapes/OfficeDocumentModel.h"
#include "whiteboard/shapes/PenModel.h"
#include "whiteboard/shapes/PostItModel.h"
#include "whiteboard/shapes/RectangleModel.h"
#include "whiteboard/shapes/ShapeJsonReader.h"
#include "whiteboard/shapes/TextModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QThread>

#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int boardSize = 10000;
constexpr int strokePoints = 500;
constexpr int rounds = 5;

std::unique_ptr<ShapeModel> boardShape(int i)
{
    const QPointF origin((i % 100) * 40.0, (i / 100) * 30.0);
    switch (i % 10) {
    case 0:
    case 5: {
        auto pen = std::make_unique<PenModel>();
        if (i % 20 == 5)
            pen->setType(MoxelTypes::Highlight);
        pen->setLineColor(QColor::fromHsv(i % 360, 200, 200));
        pen->setLineWidth(4);
        for (int p = 0; p < strokePoints; ++p)
            pen->addPoint(origin + QPointF(p * 0.75, 20 * std::sin(p / 25.0)));
        pen->finish();
        return pen;
    }
    case 1:
    case 2:
    case 3:
    case 4: {
        std::unique_ptr<FixedShapeModel> shape;
        switch (i % 4) {
        case 0: shape = std::make_unique<RectangleModel>(); break;
        case 1: shape = std::make_unique<EllipseModel>(); break;
        case 2: shape = std::make_unique<LineModel>(); break;
        default: shape = std::make_unique<ArrowModel>(); break;
        }
        shape->addPoint(origin);
        shape->addPoint(origin + QPointF(120 + i % 50, 80 + i % 30));
        shape->setRotation(i % 90);
        return shape;
    }
    case 6:
    case 7: {
        std::unique_ptr<TextModel> text = (i % 2) ? std::make_unique<TextModel>() : std::make_unique<PostItModel>();
        text->addPoint(origin);
        text->addPoint(origin + QPointF(300, 120));
        text->setText(QStringLiteral("<p>Board note %1: Grüße, 你好</p>").arg(i));
        return text;
    }
    case 8: {
        auto picture = std::make_unique<ImageModel>();
        picture->fromJson(QJsonObject { { "type", 8 }, { "url", QStringLiteral("https://service.test/p/%1.png").arg(i) },
                                        { "position", QJsonObject { { "x", origin.x() }, { "y", origin.y() } } },
                                        { "size", QJsonObject { { "width", 640 }, { "height", 480 } } } });
        return picture;
    }
    default: {
        auto document = std::make_unique<OfficeDocumentModel>();
        document->setPath(QStringLiteral("/home/hub/Documents/plan-%1.docx").arg(i));
        document->setUrl(QStringLiteral("https://service.test/files/%1").arg(i));
        document->setPosition(origin);
        return document;
    }
    }
}

// Large figures without decimals, small ones with two.
void figure(const char* name, double value, const char* unit)
{
    BenchSupport::print(name, value, unit, value >= 100 ? 0 : 2);
}

// The resident set's peak growth while work runs, in MB.
double peakGrowthMb(const std::function<void()>& work)
{
    const PeakMemory peak;
    work();
    return peak.growthMib();
}

double medianSeconds(const std::function<void()>& work)
{
    std::vector<double> seconds;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        work();
        seconds.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    return BenchSupport::median(seconds);
}

// One board load on the pool: from the items' contents to the last model on this thread.
int decodeOnThePool(const QStringList& contents)
{
    BoardDecoder decoder(ShapeServices::processWide());
    std::vector<std::unique_ptr<ShapeModel>> models;
    models.reserve(std::size_t(contents.size()));
    QObject::connect(&decoder, &BoardDecoder::shapeDecoded, [&](int, ShapeModel* model) { models.emplace_back(model); });
    QEventLoop loop;
    QObject::connect(&decoder, &BoardDecoder::finished, &loop, &QEventLoop::quit);
    decoder.decode(contents);
    loop.exec();
    return int(models.size());
}

QByteArray strokeText(int points)
{
    PenModel pen;
    for (int p = 0; p < points; ++p)
        pen.addPoint(QPointF(100 + p * 0.37, 200 + std::sin(p / 50.0) * 80));
    pen.finish();
    QJsonObject json;
    pen.toJson(json);
    // Written as our writer writes a stroke; the model's own reader would refuse it.
    return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

    std::vector<QByteArray> items;
    QStringList contents;
    double bytes = 0;
    {
        std::vector<std::unique_ptr<ShapeModel>> board;
        for (int i = 0; i < boardSize; ++i)
            board.push_back(boardShape(i));
        const double write = medianSeconds([&] {
            items.clear();
            for (const auto& shape : board)
                items.push_back(shapeJsonText(*shape, QJsonDocument::Compact));
        });
        figure("board_shapes", boardSize, "shapes");
        figure("board_pen_strokes", boardSize / 5, "strokes");
        for (const QByteArray& item : items) {
            bytes += item.size();
            contents.append(QString::fromUtf8(item));
        }
        figure("board_shape_json", bytes / 1e6, "MB");
        figure("write_rate", boardSize / write, "shapes/s");
    }

    // Every model is kept until the board is read, as a board load keeps them.
    const auto readAll = [&](const std::function<std::unique_ptr<ShapeModel>(const QByteArray&)>& read) {
        return medianSeconds([&] {
            std::vector<std::unique_ptr<ShapeModel>> models;
            models.reserve(items.size());
            for (const QByteArray& item : items)
                if (std::unique_ptr<ShapeModel> model = read(item))
                    models.push_back(std::move(model));
            if (models.size() != std::size_t(boardSize)) {
                std::fprintf(stderr, "only %zu of %d shapes read\n", models.size(), boardSize);
                std::exit(1);
            }
        });
    };
    const double qtSeconds = readAll([](const QByteArray& item) { return readShapeJson(item); });
    figure("qt_read_rate_one_thread", boardSize / qtSeconds, "shapes/s");
    const double oneThread = readAll([](const QByteArray& item) { return ShapeJsonReader::readModel(item); });
    figure("read_rate_one_thread", boardSize / oneThread, "shapes/s");
    figure("read_throughput_one_thread", bytes / 1e6 / oneThread, "MB/s");
    figure("read_board_one_thread", oneThread * 1e3, "ms");
    figure("read_speedup_over_qt_one_thread", qtSeconds / oneThread, "x");

    decodeOnThePool(contents); // the pool's workers started once
    const double pool = medianSeconds([&] {
        if (decodeOnThePool(contents) != boardSize) {
            std::fprintf(stderr, "the pool did not decode the whole board\n");
            std::exit(1);
        }
    });
    figure("pool_workers", QThread::idealThreadCount(), "threads");
    figure("read_rate_pool", boardSize / pool, "shapes/s");
    figure("read_throughput_pool", bytes / 1e6 / pool, "MB/s");
    figure("read_board_pool", pool * 1e3, "ms");
    figure("read_board_pool_peak_memory", peakGrowthMb([&] { decodeOnThePool(contents); }), "MB");

    // Refusals: what an oversized item costs, beyond the text that is already there.
    const auto refusal = [](const char* name, const QByteArray& text, const std::function<bool(const QByteArray&)>& read) {
        QElapsedTimer timer;
        bool accepted = true;
        double seconds = 0;
        const double memory = peakGrowthMb([&] {
            timer.start();
            accepted = read(text);
            seconds = double(timer.nsecsElapsed()) / 1e9;
        });
        if (accepted) {
            std::fprintf(stderr, "%s was accepted\n", name);
            std::exit(1);
        }
        BenchSupport::print(QStringLiteral("%1_refusal_time").arg(QLatin1String(name)), seconds * 1e3, "ms", 2);
        BenchSupport::print(QStringLiteral("%1_refusal_peak_memory").arg(QLatin1String(name)), memory, "MB", 2);
    };
    const auto newReader = [](const QByteArray& text) { return ShapeJsonReader::readModel(text) != nullptr; };
    const auto qtReader = [](const QByteArray& text) { return readShapeJson(text) != nullptr; };
    {
        const QByteArray stroke = strokeText(1000000);
        figure("stroke_1m_points_text", stroke.size() / 1e6, "MB");
        refusal("stroke_1m_points", stroke, newReader);
        refusal("qt_stroke_1m_points", stroke, qtReader);
    }
    {
        // The same million points as tersely as JSON allows, under the item limit: refused as its
        // points are counted.
        QByteArray terse = R"({"type":1,"points":[{})";
        terse.append(QByteArray(",{}").repeated(999999)).append("]}");
        figure("terse_stroke_1m_points_text", terse.size() / 1e6, "MB");
        refusal("terse_stroke_1m_points", terse, newReader);
    }
    {
        QByteArray text = R"({"type":15,"text":")";
        text.append(QByteArray(100 << 20, 'a')).append("\"}");
        figure("text_100mb_text", text.size() / 1e6, "MB");
        refusal("text_100mb", text, newReader);
    }
    {
        // A text just beyond its cap, in an item under the item limit: refused as it is read.
        QByteArray text = R"({"type":15,"text":")";
        text.append(QByteArray(1000001, 'a')).append("\"}");
        refusal("text_over_cap", text, newReader);
    }
    return 0;
}
