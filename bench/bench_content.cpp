// Content other hubs send, on screen: the GUI thread's longest stall while a text box takes a
// hostile live text (250 KB in one run; 60 KB and 240 KB of nested bold tags) until the frame
// that shows it, and the stall and peak memory while a picture file that is a 2 MB SVG drawing of
// 100 x 100 (holding a 20000 x 20000 PNG) is made into a shown picture, as a downloaded picture
// is, until it is drawn or refused. Each case runs once on a fresh item in a 1920 x 1080 window.
#include "bench/BenchSupport.h"
#include "tests/common/PeakMemory.h"
#include "tests/common/TestEnvironment.h"
#include "tests/whiteboard/PictureServing.h"
#include "whiteboard/ShapeFactory.h"
#include "whiteboard/items/IShape.h"
#include "whiteboard/painters/ImagePainter.h"
#include "whiteboard/shapes/ImageModel.h"

#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

namespace {

struct Stage
{
    QQuickWindow window;
    QElapsedTimer clock;
    BenchSupport::StallMeter stalls { clock };
    qint64 lastSwap = 0;

    Stage()
    {
        clock.start();
        window.resize(1920, 1080);
        window.setColor(Qt::white);
        QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [this] { lastSwap = clock.nsecsElapsed(); },
                         Qt::DirectConnection);
        window.show();
        nextFrame();
    }

    // Runs the event loop until a frame after now is on screen.
    bool nextFrame()
    {
        const qint64 now = clock.nsecsElapsed();
        window.update();
        return BenchSupport::runUntil([&] { return lastSwap > now; }, 600000);
    }

    // The longest stall from change (run from the event loop) until done holds and a frame after
    // it is on screen.
    qint64 stallOf(const std::function<void()>& change, const std::function<bool()>& done)
    {
        bool changed = false;
        const qint64 start = clock.nsecsElapsed();
        stalls.start(start);
        QTimer animation;
        QObject::connect(&animation, &QTimer::timeout, &window, &QQuickWindow::update);
        animation.start(16);
        QTimer::singleShot(0, &window, [&] {
            change();
            changed = true;
        });
        const bool ok = BenchSupport::runUntil([&] { return changed && done(); }, 600000) && nextFrame();
        const qint64 longest = stalls.stop();
        return ok ? longest : -1;
    }
};

QString nestedBold(int bytes)
{
    const int depth = bytes / 7;
    return QStringLiteral("<b>").repeated(depth) + QStringLiteral("deep") + QStringLiteral("</b>").repeated(depth);
}

QString editorParagraphs(int count)
{
    QTextDocument written;
    QTextCursor cursor(&written);
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            cursor.insertBlock();
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        cursor.insertText(QStringLiteral("Item %1 ").arg(i), bold);
        QTextCharFormat red;
        red.setForeground(QColor(Qt::red));
        cursor.insertText(QStringLiteral("of the agenda, with notes"), red);
    }
    return written.toHtml();
}

void textCase(Stage& stage, const char* name, const QString& html)
{
    std::unique_ptr<IShape> item(ShapeFactory::getInstance().createItem(MoxelTypes::Text, stage.window.contentItem()));
    item->setPosition(QPointF(100, 100));
    item->setSize(QSizeF(600, 400));
    stage.nextFrame();
    // As a live text command applies it.
    const qint64 stall = stage.stallOf([&] { item->setText(html, false); }, [] { return true; });
    BenchSupport::print(name, stall / 1e6, "ms");
}

void pictureCase(Stage& stage, const char* name, const QString& path)
{
    std::unique_ptr<IShape> item;
    ImageModel* model = nullptr;
    const PeakMemory peak;
    // As a downloaded picture reaches the board: a model made from the file, then its item.
    const qint64 stall = stage.stallOf(
        [&] {
            model = new ImageModel(path);
            model->setSize(QSizeF(100, 100));
            item.reset(ShapeFactory::getInstance().createItem(model, stage.window.contentItem()));
        },
        [&] {
            return model->picture().isEmpty() || std::static_pointer_cast<ImagePainter>(item->painter())->hasPicture();
        });
    BenchSupport::print((QByteArray(name) + ".gui_stall").constData(), stall / 1e6, "ms");
    BenchSupport::print((QByteArray(name) + ".peak_memory").constData(), peak.isReset() ? peak.growthMib() : -1, "MiB");
    BenchSupport::print((QByteArray(name) + ".shown").constData(), model->picture().isEmpty() ? 0 : 1, "bool");
}

} // namespace

int main(int argc, char* argv[])
{
    TestEnvironment::instance();
    QGuiApplication app(argc, argv);
    Stage stage;
    BenchSupport::print("content.idle_stall", stage.stalls.idle() / 1e6, "ms");

    textCase(stage, "content.text_run_250k.gui_stall",
             QStringLiteral("<p>") + QString(250000, QLatin1Char('x')) + QStringLiteral("</p>"));
    textCase(stage, "content.text_bold_nested_60k.gui_stall", nestedBold(60000));
    textCase(stage, "content.text_bold_nested_240k.gui_stall", nestedBold(240000));
    // The most the limits let through: a list of 499 items (Qt's reader takes a list in time that
    // grows with the square of its length), and what the editor writes for 75 paragraphs.
    textCase(stage, "content.text_list_499_items.gui_stall", QStringLiteral("<ul>") + QStringLiteral("<li>item").repeated(499));
    textCase(stage, "content.text_editor_75_paragraphs.gui_stall", editorParagraphs(75));

    QTemporaryDir folder;
    const QString svg = folder.filePath(QStringLiteral("picture-svg"));
    const QByteArray inside = PictureServing::transparentPng(20000, 20000);
    QFile file(svg);
    if (!file.open(QIODevice::WriteOnly) || file.write(PictureServing::svgShowing("data:image/png;base64," + inside.toBase64())) <= 0)
        return 1;
    file.close();
    const QString png = folder.filePath(QStringLiteral("picture-png"));
    QImage picture(2000, 1500, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    if (!picture.save(png, "PNG"))
        return 1;
    pictureCase(stage, "content.picture_png_2000x1500", png);
    pictureCase(stage, "content.picture_svg_2mb", svg);
    return 0;
}
