// Shape JSON written and parsed per second for a board of 10,000 mixed shapes, one in five of
// them a pen stroke of 500 points: each shape as the compact text of one board item, as the
// cloud service stores it, and back through the text parse and the model's reader.
#include "tests/whiteboard/ShapeTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int boardSize = 10000;
constexpr int strokePoints = 500;
constexpr int rounds = 3;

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

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);

    std::vector<std::unique_ptr<ShapeModel>> board;
    board.reserve(boardSize);
    for (int i = 0; i < boardSize; ++i)
        board.push_back(boardShape(i));

    double bestWrite = 0;
    double bestParse = 0;
    qint64 bytes = 0;
    for (int round = 0; round < rounds; ++round) {
        std::vector<QByteArray> items;
        items.reserve(board.size());
        QElapsedTimer timer;
        timer.start();
        for (const auto& shape : board)
            items.push_back(shapeJsonText(*shape, QJsonDocument::Compact));
        bestWrite = std::max(bestWrite, board.size() / (double(timer.nsecsElapsed()) / 1e9));

        bytes = 0;
        int read = 0;
        timer.restart();
        for (const QByteArray& item : items) {
            bytes += item.size();
            if (readShapeJson(item))
                ++read;
        }
        bestParse = std::max(bestParse, items.size() / (double(timer.nsecsElapsed()) / 1e9));
        if (read != boardSize) {
            std::fprintf(stderr, "only %d of %d shapes read back\n", read, boardSize);
            return 1;
        }
    }

    std::printf("board of %d shapes (%d pen strokes of %d points), %.1f MB of shape JSON\n", boardSize,
                boardSize / 5, strokePoints, bytes / 1e6);
    std::printf("shapes written per second: %.0f\n", bestWrite);
    std::printf("shapes parsed per second:  %.0f\n", bestParse);
    return 0;
}
