#include "VideoPattern.h"

#include "webrtc-sdk/src/kvrtc.h"
#include "webrtc-sdk/src/videofborenderer.h"
#include "webrtc-sdk/src/videorenderer.h"
#include "webrtc-sdk/src/videoframe.h"
#include "webrtc-sdk/src/videosource.h"

#include "tests/common/FrameWait.h"
#include "tests/common/TestEnvironment.h"

#include <QDir>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLShaderProgram>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

using namespace kvrtc;
using namespace VideoPattern;

namespace {

// Four vertical stripes (red, green, blue, white) below a black band over the top eighth: the
// stripes show where the picture's columns land, the band which way up it is.
Picture stripes(int width, int height)
{
    return make(width, height, [=](int x, int y) {
        if (y < height / 8)
            return kBlack;
        const Yuv colours[4] = { kRed, kGreen, kBlue, kWhite };
        return colours[std::min(3, x * 4 / width)];
    });
}

} // namespace

// "VideoRenderer" items of module "KVRTC" in a scene on the virtual display, fed known pictures,
// read back pixel by pixel. The picture is also kept in build/test-screenshots/.
class TestVideoRenderer : public QObject
{
    Q_OBJECT

private:
    QQuickView* m_view = nullptr;
    VideoSource* m_source = nullptr;

    QImage grabWhenShown(int renderersWithFrames)
    {
        // Each renderer pulls at every synchronisation; wait until every item has a frame and
        // one more frame has been drawn after that.
        QList<VideoFBORenderer*> items = m_view->rootObject()->findChildren<VideoFBORenderer*>();
        [&] { QTRY_COMPARE(int(std::count_if(items.begin(), items.end(), [](VideoFBORenderer* i) { return bool(i->frame()); })),
                           renderersWithFrames); }();
        [&] { QVERIFY(waitForNextFrame(m_view)); }();
        return m_view->grabWindow();
    }

    static QString at(const QImage& image, const QPoint& point) { return classify(image.pixelColor(point)); }

private slots:
    void initTestCase()
    {
        registerVideoFrameMetaType();
        registerQmlTypes();
        m_source = new VideoSource(this);
        m_view = new QQuickView;
        m_view->rootContext()->setContextProperty("videoSource", m_source);
        m_view->setSource(QUrl::fromLocalFile(QFINDTESTDATA("data/videorenderers.qml")));
        QCOMPARE(m_view->status(), QQuickView::Ready);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view));
    }

    void cleanupTestCase() { delete m_view; }

    // The items' framebuffer: a combined depth and stencil buffer and four samples. A triangle
    // drawn into it, once resolved, has a diagonal edge of intermediate values; without samples
    // every pixel of it would be black or white.
    void multisampledFramebuffer()
    {
        QOpenGLContext context;
        QVERIFY(context.create());
        QOffscreenSurface surface;
        surface.setFormat(context.format());
        surface.create();
        QVERIFY(context.makeCurrent(&surface));
        {
            struct Renderer : VideoRenderer
            {
                using VideoRenderer::createFramebufferObject;
            } renderer;
            std::unique_ptr<QOpenGLFramebufferObject> framebuffer(renderer.createFramebufferObject(QSize(64, 64)));
            QVERIFY(framebuffer->isValid());
            QCOMPARE(framebuffer->attachment(), QOpenGLFramebufferObject::CombinedDepthStencil);
            QCOMPARE(framebuffer->format().samples(), 4);

            QOpenGLShaderProgram white;
            QVERIFY(white.addShaderFromSourceCode(QOpenGLShader::Vertex, "attribute highp vec2 position;\n"
                                                                          "void main() { gl_Position = vec4(position, 0.0, 1.0); }\n"));
            QVERIFY(white.addShaderFromSourceCode(QOpenGLShader::Fragment, "void main() { gl_FragColor = vec4(1.0); }\n"));
            QVERIFY(white.link());
            QOpenGLFunctions* gl = context.functions();
            QVERIFY(framebuffer->bind());
            gl->glViewport(0, 0, 64, 64);
            gl->glClearColor(0, 0, 0, 1);
            gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            // The lower left half, cut by the diagonal from the top left to the bottom right.
            const GLfloat triangle[] = { -1, -1, 1, -1, -1, 1 };
            white.bind();
            white.enableAttributeArray("position");
            white.setAttributeArray("position", triangle, 2);
            gl->glDrawArrays(GL_TRIANGLES, 0, 3);
            white.disableAttributeArray("position");
            white.release();
            framebuffer->release();

            const QImage image = framebuffer->toImage();
            int between = 0;
            int inside = 0;
            for (int y = 0; y < 64; ++y) {
                for (int x = 0; x < 64; ++x) {
                    const int grey = qGray(image.pixel(x, y));
                    between += grey > 16 && grey < 240 ? 1 : 0;
                    inside += grey >= 240 ? 1 : 0;
                }
            }
            QVERIFY2(inside > 64 * 64 / 2 - 128, qPrintable(QString::number(inside)));
            QVERIFY2(between >= 32, qPrintable(QString("%1 pixels between black and white along the edge").arg(between)));
        }
        context.doneCurrent();
    }

    // Three items of 200 x 200 side by side, fit, stretch and crop, showing a 2:1 picture. Fit
    // puts it in a 200 x 100 band in the middle, stretch spreads the stripes 50 wide, crop shows
    // the middle half of the picture (green and blue) over the whole item, unstretched.
    void picturesOfEvenAndOddSize_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("160 x 80") << QSize(160, 80);
        // Rows of 483 bytes: uploaded with 4-byte row alignment they would shear to the right.
        QTest::newRow("161 x 81") << QSize(161, 81);
        QTest::newRow("322 x 161") << QSize(322, 161);
    }
    void picturesOfEvenAndOddSize()
    {
        QFETCH(QSize, size);
        const Picture picture = stripes(size.width(), size.height());
        m_source->OnFrame(picture.frame());
        const QImage image = grabWhenShown(3);
        const QString folder = QStringLiteral(TESSARY_SCREENSHOT_DIR);
        QDir().mkpath(folder);
        image.save(folder + QString("/video-renderers-%1x%2.png").arg(size.width()).arg(size.height()));

        struct Expectation
        {
            QPoint point;
            const char* colour;
        };
        const Expectation expected[] = {
            // Fit: black bars above and below, the band at the top of the picture, then stripes
            // down to the picture's last row.
            { { 100, 20 }, "black" },
            { { 100, 180 }, "black" },
            { { 100, 55 }, "black" },
            { { 25, 100 }, "red" },
            { { 75, 100 }, "green" },
            { { 125, 100 }, "blue" },
            { { 175, 100 }, "white" },
            { { 20, 146 }, "red" },
            { { 70, 146 }, "green" },
            { { 120, 146 }, "blue" },
            { { 170, 146 }, "white" },
            // Stretch: the band over the top eighth, four stripes of 50.
            { { 300, 10 }, "black" },
            { { 225, 190 }, "red" },
            { { 275, 190 }, "green" },
            { { 325, 190 }, "blue" },
            { { 375, 190 }, "white" },
            // Crop: the middle half of the picture's width, green then blue, each 100 wide.
            { { 500, 10 }, "black" },
            { { 450, 190 }, "green" },
            { { 550, 190 }, "blue" },
            { { 410, 190 }, "green" },
            { { 590, 190 }, "blue" },
        };
        for (const Expectation& e : expected)
            QVERIFY2(at(image, e.point) == e.colour,
                     qPrintable(QString("(%1, %2) is %3 (%4), not %5")
                                    .arg(e.point.x())
                                    .arg(e.point.y())
                                    .arg(at(image, e.point), image.pixelColor(e.point).name(), e.colour)));
    }
};

TESSARY_TEST_MAIN(TestVideoRenderer, QGuiApplication)
#include "tst_videorenderer.moc"
