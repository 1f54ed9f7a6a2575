/*
 * Compiles small QML texts to see what the interface can import and read, compares the splash
 * pictures with a fresh drawing, and checks the flags and folder of the web engine. Types are
 * registered once, before the first test, because the imports in the QML texts depend on it. Each
 * QML test then makes its own engine, builds an object through create() and reads the results back
 * as properties. The expected values are plain numbers and strict comparisons, so a value that
 * reaches QML changed is noticed.
 */
#include "app/shell/Startup.h"
#include "tests/common/TestEnvironment.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSvgRenderer>
#include <QTest>

#include <memory>

// The stages of the start that can be run on their own.
class TestStartup : public QObject
{
    Q_OBJECT

private:
    // Creates an object from QML text in the engine; null, with the errors as a failure, when
    // it cannot be created.
    static std::unique_ptr<QObject> create(QQmlEngine& engine, const QByteArray& qml, QString* errors = nullptr)
    {
        QQmlComponent component(&engine);
        // The address is just a name for the text, used in error messages and as the base of
        // relative paths; nothing is loaded from it.
        component.setData(qml, QUrl("qrc:/tst_startup.qml"));
        // A component with errors, such as an unknown import, is not ready and gives null. The
        // object belongs to the caller and outlives the component.
        std::unique_ptr<QObject> object(component.isReady() ? component.create() : nullptr);
        // The text is replaced on each call and is empty after a success. Nothing fails here,
        // since some tests expect null; the caller judges the result.
        if (errors)
            *errors = component.errorString();
        return object;
    }

private slots:
    void initTestCase()
    {
        Startup::registerQmlTypes();
    }

    void engineEnumerationsReachQml()
    {
        // The engine is declared before the object, so it is destroyed after it; an object must
        // not outlive the engine that made it.
        QQmlEngine engine;
        QString errors;
        const auto object = create(engine, "import QtQml 2.15\nimport Moxel 1.0\n"
                                           "QtObject {\n"
                                           "  property int pen: MoxelTypes.Pen\n"
                                           "  property int office: MoxelTypes.OfficeDocument\n"
                                           "  property int drawed: MoxelTypes.Drawed\n"
                                           "  property int reading: MoxelTypes.Reading\n"
                                           "  property int smooth: MoxelTypes.NoiseReductionSmooth\n"
                                           "}", &errors);
        QVERIFY2(object, qPrintable(errors));
        // The numbers are written out instead of naming the C++ enumerators, so an enumerator that
        // is moved or renumbered fails here.
        QCOMPARE(object->property("pen").toInt(), 1);
        QCOMPARE(object->property("office").toInt(), 17);
        QCOMPARE(object->property("drawed").toInt(), 1);
        QCOMPARE(object->property("reading").toInt(), 7);
        QCOMPARE(object->property("smooth").toInt(), 0);
    }

    void engineEnumerationsAreNoObject()
    {
        QQmlEngine engine;
        QString errors;
        QVERIFY(!create(engine, "import QtQml 2.15\nimport Moxel 1.0\nMoxelTypes {}", &errors));
        // Null alone could also come from a failed import. The error text shows that the type was
        // found and refused to be created.
        QVERIFY2(errors.contains("not creatable"), qPrintable(errors));
    }

    // The document panel reads the states of its rows from the type of module "Hub".
    void documentStatesReachQml()
    {
        QQmlEngine engine;
        QString errors;
        const auto object = create(engine, "import QtQml 2.15\nimport Hub 1.0\n"
                                           "QtObject {\n"
                                           "  property int none: DocumentModel.DOCUMENT_STATE_NONE\n"
                                           "  property int uploaded: DocumentModel.DOCUMENT_STATE_UPLOADED\n"
                                           "  property int deleteFailed: DocumentModel.DOCUMENT_STATE_DELETE_FAILED\n"
                                           "}", &errors);
        QVERIFY2(object, qPrintable(errors));
        // The state for "none" lies below zero, so code that handles these states cannot take 0 as
        // the lowest value.
        QCOMPARE(object->property("none").toInt(), -1);
        QCOMPARE(object->property("uploaded").toInt(), 4);
        QCOMPARE(object->property("deleteFailed").toInt(), 7);
        QVERIFY(!create(engine, "import QtQml 2.15\nimport Hub 1.0\nDocumentModel {}", &errors));
        QVERIFY2(errors.contains("not creatable"), qPrintable(errors));
    }

    void timeDateModuleCanBeImported()
    {
        QQmlEngine engine;
        QString errors;
        // The object has no content, so the import is the point of this check: if the module
        // cannot be found, create() returns null.
        QVERIFY2(create(engine, "import QtQml 2.15\nimport QtDeviceUtilities.TimeDateSettings 1.0\nQtObject {}", &errors),
                 qPrintable(errors));
    }

    // Start-up shows one brand: the native splash picture is the window's background with the
    // large logo in the middle, as the interface draws them from their SVG pictures.
    void splashShowsTheBrandOfTheWindow_data()
    {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<int>("scale");
        QTest::newRow("up to 1920 wide") << ":/assets/boot-image-x1.png" << 1;
        QTest::newRow("wider screens") << ":/assets/boot-image-x2.png" << 2;
    }
    void splashShowsTheBrandOfTheWindow()
    {
        QFETCH(QString, picture);
        QFETCH(int, scale);
        // Both images use the same 32-bit format, so their lines can be compared as QRgb values. A
        // picture that cannot be loaded gives a null image, which fails at the size check.
        const QImage splash = QImage(picture).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(splash.size(), QSize(1920, 1080) * scale);

        // A new QImage has undefined pixels, so the background has to be drawn first and over the
        // whole rectangle.
        QImage expected(splash.size(), QImage::Format_RGB32);
        {
            // The inner scope ends the painting before the pixels are read.
            QPainter painter(&expected);
            QSvgRenderer background(QStringLiteral(":/assets/workspace-bg.svg"));
            QSvgRenderer logo(QStringLiteral(":/assets/brand/tessary-workspace-logo-large.svg"));
            QVERIFY(background.isValid() && logo.isValid());
            background.render(&painter, QRectF(QPointF(0, 0), expected.size()));
            const QSizeF logoSize = QSizeF(730, 228) * scale;
            // The logo is centred. At scale 1 its corner is at (1920 - 730) / 2 = 595 and (1080 -
            // 228) / 2 = 426; at scale 2 it is at 1190 and 852.
            logo.render(&painter, QRectF(QPointF((expected.width() - logoSize.width()) / 2, (expected.height() - logoSize.height()) / 2), logoSize));
        }

        // Edges are smoothed a little differently; the shapes, colours and letters are the same.
        qint64 total = 0;
        int different = 0;
        for (int y = 0; y < splash.height(); ++y) {
            const QRgb* a = reinterpret_cast<const QRgb*>(splash.constScanLine(y));
            const QRgb* b = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
            for (int x = 0; x < splash.width(); ++x) {
                // The largest difference among the three colour channels counts for the pixel:
                // (10, 20, 30) against (12, 20, 90) gives 60, which is above 48 and marks the
                // pixel as different.
                const int d = qMax(qAbs(qRed(a[x]) - qRed(b[x])), qMax(qAbs(qGreen(a[x]) - qGreen(b[x])), qAbs(qBlue(a[x]) - qBlue(b[x]))));
                total += d;
                if (d > 48)
                    ++different;
            }
        }
        const int pixels = splash.width() * splash.height();
        const double mean = double(total) / pixels;
        // The mean finds a slight shift of colour over the whole picture, which the count of
        // strongly different pixels would miss.
        QVERIFY2(mean < 1.5, qPrintable(QString::number(mean)));
        // The count finds small but strong errors. At scale 1 the limit is 2073600 / 2000 = 1036
        // pixels: 2000 pixels that are off by 255 exceed it, though they raise the mean by just
        // 0.25.
        QVERIFY2(different < pixels / 2000, qPrintable(QString::number(different)));
    }

    // The web engine gets a private folder and none of the flags that would open it to others.
    void webEngineFlags_data()
    {
        QTest::addColumn<QString>("cacheHome");
        QTest::addColumn<bool>("namedInTheFlags");
        QTest::newRow("plain path") << "cache-plain" << true;
        // A blank separates flags from each other, so a folder with a blank in its path is not
        // named in them. The folder itself must still be created.
        QTest::newRow("path with a blank") << "cache with blank" << false;
    }
    void webEngineFlags()
    {
        QFETCH(QString, cacheHome);
        QFETCH(bool, namedInTheFlags);
        const QByteArray saved = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(TestEnvironment::instance().root() + "/" + cacheHome));
        // Both calls have to run while the changed variable is in place. It is put back before the
        // first check, because a failed check leaves the method at once.
        const QByteArray flags = Startup::webEngineFlags();
        const QString folder = Startup::webEngineFolder();
        qputenv("XDG_CACHE_HOME", saved);

        QCOMPARE(folder, TestEnvironment::instance().root() + "/" + cacheHome + "/BrindlewickTechnologiesLtd/TessaryWorkspace/WebEngine");
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(QFileInfo(folder).permissions() & 0x0077, QFileDevice::Permissions());
        QVERIFY(flags.startsWith("--disable-gpu"));
        QVERIFY(!flags.contains("remote-debugging"));
        QVERIFY(!flags.contains("disable-web-security"));
        // The comparison works both ways: the flag has to be there for the plain path and has to
        // be absent for the path with a blank.
        QCOMPARE(flags.contains("--user-data-dir=" + QFile::encodeName(folder)), namedInTheFlags);
    }

    void switchesReadAsTheInterfaceExpects()
    {
        QQmlEngine engine;
        // The switches are names in the root context and must be published before the object is
        // created, as its bindings read them then.
        Startup::publishSwitches(engine.rootContext());
        QString errors;
        const auto object = create(engine, "import QtQml 2.15\n"
                                           "QtObject {\n"
                                           "  property var on: [VoIP_SUPPORT, PROXY_SUPPORT, DOCUMENTS_SUPPORT, CAPTURE_WINDOW_ALLOW,\n"
                                           "                    SHOW_DOWNLOAD_UPDATE_PROGRESS, EXIT_BUTTON]\n"
                                           "  property var off: [HOME_SCREEN, TIMEZONE_CONTROL, ISOLATED_CANVAS, STOP_ON_PARENT_FOLDER,\n"
                                           "                     HOME_BACKGROUND_ANIMATED, NUM_CANVAS_SURFACES]\n"
                                           "  property bool allOn: on.every(function (v) { return v === true })\n"
                                           "  property bool allNull: off.every(function (v) { return v === null })\n"
                                           "  property bool noneTaken: !(TIMEZONE_CONTROL || HOME_SCREEN)\n"
                                           "}", &errors);
        QVERIFY2(object, qPrintable(errors));
        // A name that was not published raises an error in its binding, and the bool that depends
        // on it keeps its default, false, so a missing switch fails here too.
        QVERIFY(object->property("allOn").toBool());
        // Switches that are off must be null itself; false or undefined would not pass the strict
        // comparison in QML.
        QVERIFY(object->property("allNull").toBool());
        // Null counts as false in a condition, so (null || null) is null and its negation is true.
        QVERIFY(object->property("noneTaken").toBool());
    }
};

// A QGuiApplication is used here because QPainter can draw text just when one exists.
TESSARY_TEST_MAIN(TestStartup, QGuiApplication)
#include "tst_startup.moc"
