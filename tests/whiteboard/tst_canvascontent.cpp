#include "CanvasFixture.h"
#include "tests/common/CloudClientSettings.h"
#include "tests/common/CloudStandIn.h"
#include "tests/common/TestEnvironment.h"
#include "tests/whiteboard/PictureServing.h"
#include "whiteboard/ShapeFactory.h"
#include "whiteboard/export/ScreenshotWorker.h"
#include "whiteboard/shapes/ImageCache.h"
#include "whiteboard/shapes/ImageModel.h"
#include "whiteboard/shapes/OfficeDocumentModel.h"
#include "whiteboard/shapes/RectangleModel.h"
#include "whiteboard/shapes/TextModel.h"
#include "whiteboard/tools/WhiteboardTool.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QRegularExpressionMatch>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

constexpr int signalWait = 20000;

QByteArray pngOf(const QSize& size)
{
    return PictureServing::pngOf(size, Qt::darkCyan);
}

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

QJsonObject jsonOf(const ShapeModel* model)
{
    QJsonObject json;
    model->toJson(json);
    return json;
}

ShapeModel* createdModel(const QSignalSpy& created, int index)
{
    return qvariant_cast<AddShapeResult>(created.at(index).at(0)).model;
}

} // namespace

// What the canvas puts on a board besides strokes: text boxes and notes from their tools, pictures
// from files and from the service, and what it gets out: PNG, PDF and snapshots.
class TestCanvasContent : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(m_cloud.start(), qPrintable(m_cloud.errorText()));
        QVERIFY(m_files.isValid());
    }

    void init() { m_cloud.reset(); }

    // A text box is stored once it holds text: the tap shows it, reports it live, and the first
    // text reports it.
    void textToolsPlaceShapes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QList<QPoint>>("path");
        QTest::addColumn<QRectF>("frame");
        QTest::addColumn<int>("updates");
        QTest::newRow("text box tapped") << int(MoxelTypes::Text) << QList<QPoint> { { 90, 90 } }
                                         << QRectF(90, 90, 450, 60) << 0;
        QTest::newRow("text box dragged") << int(MoxelTypes::Text)
                                          << QList<QPoint> { { 90, 90 }, { 100, 100 }, { 400, 150 } }
                                          << QRectF(82, 82, 336, 86) << 2;
        QTest::newRow("small drag taken for a tap") << int(MoxelTypes::Text)
                                                    << QList<QPoint> { { 90, 90 }, { 100, 100 }, { 200, 200 } }
                                                    << QRectF(82, 82, 450, 60) << 2;
        // A note is placed where the tap ends, whatever the press did.
        QTest::newRow("post-it") << int(MoxelTypes::PostIt) << QList<QPoint> { { 90, 90 }, { 150, 120 } }
                                 << QRectF(150, 120, 300, 300) << 0;
    }

    void textToolsPlaceShapes()
    {
        QFETCH(int, type);
        QFETCH(QList<QPoint>, path);
        QFETCH(QRectF, frame);
        QFETCH(int, updates);
        CanvasFixture f;
        QVERIFY(f.exposed());
        f.canvas->setCurrentShape(MoxelTypes::ShapeType(type));
        WhiteboardTool* tool = f.canvas->currentTool();
        QSignalSpy starts(tool, &WhiteboardTool::shapeStart);
        QSignalSpy moves(tool, &WhiteboardTool::shapeUpdate);
        QSignalSpy ends(tool, &WhiteboardTool::shapeEnd);
        QSignalSpy completed(f.canvas, &WhiteboardCanvas::itemCompleted);
        QSignalSpy created(f.canvas->engine(), &MoxelAPIImpl::shapeCreated);
        QSignalSpy texts(f.canvas->engine(), &MoxelAPIImpl::textShapeChanged);

        QTest::mousePress(f.window.get(), Qt::LeftButton, {}, path.first());
        for (int i = 1; i < path.size(); ++i)
            QTest::mouseMove(f.window.get(), path.at(i));
        QTest::mouseRelease(f.window.get(), Qt::LeftButton, {}, path.last());

        QCOMPARE(f.canvas->getShapesNumber(), 1);
        IShape* shape = f.canvas->shapes().first();
        QCOMPARE(int(shape->type()), type);
        QCOMPARE(QRectF(shape->position(), shape->size()), frame);
        QCOMPARE(int(shape->currentState()), int(MoxelTypes::Drawed));
        QCOMPARE(starts.size(), 1);
        QCOMPARE(moves.size(), updates);
        QCOMPARE(ends.size(), 1);
        QCOMPARE(ends.at(0).at(0).toByteArray(), shape->id());
        QCOMPARE(completed.size(), 1);
        // Nothing to store yet, and nothing left running.
        QCOMPARE(created.size(), 0);
        QVERIFY(!f.canvas->actionInProgress());

        shape->setText(QStringLiteral("<p>Agenda</p>"), true);
        QCOMPARE(texts.size(), 1);
        QCOMPARE(texts.at(0).at(1).toBool(), true);
    }

    // One box at a time; a press while the editor is open only closes it.
    void textToolIgnoresSecondPressAndClosesEditor()
    {
        CanvasFixture f;
        QVERIFY(f.exposed());
        f.canvas->setCurrentShape(MoxelTypes::Text);
        f.canvas->setTextEditorActive(true);
        QTest::mouseClick(f.window.get(), Qt::LeftButton, {}, QPoint(50, 50));
        QVERIFY(!f.canvas->textEditorActive());
        QCOMPARE(f.canvas->getShapesNumber(), 0);

        WhiteboardTool* tool = f.canvas->currentTool();
        tool->pressEvent(QPointF(10, 10), 1);
        tool->pressEvent(QPointF(300, 300), 2);
        tool->releaseEvent(QPointF(300, 300), 2);
        tool->releaseEvent(QPointF(10, 10), 1);
        QCOMPARE(f.canvas->getShapesNumber(), 1);
        QCOMPARE(f.canvas->shapes().first()->position(), QPointF(10, 10));
    }

    // Boxes and notes drawn on another hub: a text box ends locked until that hub lets it go, a
    // note ends drawn; both take their tap sizes.
    void remoteTextShapes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<int>("state");
        QTest::newRow("text box") << int(MoxelTypes::Text) << QSizeF(450, 60) << int(MoxelTypes::Locked);
        QTest::newRow("post-it") << int(MoxelTypes::PostIt) << QSizeF(300, 300) << int(MoxelTypes::Drawed);
    }

    void remoteTextShapes()
    {
        QFETCH(int, type);
        QFETCH(QSizeF, size);
        QFETCH(int, state);
        CanvasFixture f;
        const QString id = QUuid::createUuid().toString();
        QVERIFY(f.canvas->startDrawing(id, MoxelTypes::ShapeType(type), QPointF(40, 40), Qt::black, 2, Qt::white));
        f.canvas->updateDrawing(id, MoxelTypes::ShapeType(type), QPointF(60, 60));
        f.canvas->endDrawing(id, MoxelTypes::ShapeType(type), QPointF(60, 60), false);
        IShape* shape = f.canvas->getShape(id);
        QVERIFY(shape);
        QCOMPARE(shape->size(), size);
        QCOMPARE(int(shape->currentState()), state);
        QCOMPARE(f.canvas->remoteDrawingCount(), 0);
    }

    // The board as PNG pictures of the asked size, with and without a target of the caller.
    void exportsPng_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("ownTarget");
        QTest::newRow("320 x 240 to a file") << QSize(320, 240) << true;
        QTest::newRow("1920 x 1080 to a file") << QSize(1920, 1080) << true;
        QTest::newRow("thumbnail in the temporary folder") << QSize(320, 240) << false;
    }

    void exportsPng()
    {
        QFETCH(QSize, size);
        QFETCH(bool, ownTarget);
        CanvasFixture f;
        f.twoPoint<RectangleModel>(QPointF(100, 100), QPointF(500, 300));
        f.stroke(100, 600, 500);
        QSignalSpy exported(f.canvas, &WhiteboardCanvas::exportedAsImage);
        const QUrl target = ownTarget ? QUrl::fromLocalFile(m_files.filePath(QStringLiteral("board"))) : QUrl();
        f.canvas->saveAsImage(size, QStringLiteral("board-7"), target);
        // A second request while one runs is ignored.
        f.canvas->saveAsImage(QSize(10, 10), QStringLiteral("other"), target);
        QVERIFY(exported.wait(signalWait));
        QCOMPARE(exported.size(), 1);
        const QString path = exported.at(0).at(0).toString();
        QCOMPARE(exported.at(0).at(1).toString(), QStringLiteral("board-7"));
        if (ownTarget)
            QCOMPARE(path, m_files.filePath(QStringLiteral("board.png")));
        else
            QVERIFY2(path.startsWith(ImageCache::temporaryFolder()) && path.endsWith(QLatin1String("board-7.png")),
                     qPrintable(path));
        const QImage image(path);
        QCOMPARE(image.size(), size);
        // The rectangle's outline and the stroke put dark pixels on the white board.
        QVERIFY(image.pixelColor(size.width() / 2, size.height() / 2) != QColor(Qt::red));
        QVERIFY(QFile::remove(path));
        QVERIFY(!f.canvas->imageExporter());
    }

    // Failures come back as failures: an empty path for the picture, exportToPDFFailed for PDF.
    void exportFailuresReported()
    {
        CanvasFixture f;
        QVERIFY(f.exposed());
        f.twoPoint<RectangleModel>(QPointF(100, 100), QPointF(500, 300));
        QSignalSpy exported(f.canvas, &WhiteboardCanvas::exportedAsImage);
        f.canvas->saveAsImage(QSize(320, 240), QStringLiteral("x"), QUrl::fromLocalFile("/proc/board.png"));
        QVERIFY(exported.wait(signalWait));
        QCOMPARE(exported.at(0).at(0).toString(), QString());

        QSignalSpy failed(f.canvas, &WhiteboardCanvas::exportToPDFFailed);
        QSignalSpy completed(f.canvas, &WhiteboardCanvas::exportToPDFCompleted);
        f.canvas->saveAsPDF(QUrl::fromLocalFile("/proc/board.pdf"), {});
        QVERIFY(failed.wait(signalWait));
        QCOMPARE(completed.size(), 0);
        QVERIFY(!f.canvas->pdfExporter());
        // Nothing runs now: cancelling does nothing.
        f.canvas->cancelExportToPDF();
    }

    // The board itself as one A1 landscape page.
    void exportsPdf()
    {
        CanvasFixture f;
        QVERIFY(f.exposed());
        f.twoPoint<RectangleModel>(QPointF(100, 100), QPointF(500, 300));
        QSignalSpy completed(f.canvas, &WhiteboardCanvas::exportToPDFCompleted);
        f.canvas->saveAsPDF(QUrl::fromLocalFile(m_files.filePath(QStringLiteral("board"))), {});
        QVERIFY(completed.wait(signalWait));
        const QString path = completed.at(0).at(0).toString();
        QCOMPARE(path, m_files.filePath(QStringLiteral("board.pdf")));
        const QString info = run("pdfinfo", { path });
        QVERIFY2(info.contains(QRegularExpression("Pages:\\s+1\\n")), qPrintable(info));
        // A1 landscape: 841 x 594 mm.
        const QRegularExpressionMatch size = QRegularExpression("Page size:\\s+([0-9.]+) x ([0-9.]+) pts").match(info);
        QVERIFY2(size.hasMatch(), qPrintable(info));
        QVERIFY(qAbs(size.captured(1).toDouble() - 2383.94) < 1);
        QVERIFY(qAbs(size.captured(2).toDouble() - 1683.78) < 1);
        QVERIFY(QFile::remove(path));
    }

    // The window's content after the wait, ".png" added unless the name has it in any case.
    void snapshotSaved_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("saved");
        QTest::newRow("no suffix") << "snap" << "snap.png";
        QTest::newRow("upper-case suffix") << "snap.PNG" << "snap.PNG";
    }

    void snapshotSaved()
    {
        QFETCH(QString, name);
        QFETCH(QString, saved);
        CanvasFixture f(QSize(640, 480));
        QVERIFY(f.exposed());
        QSignalSpy captured(f.canvas, &WhiteboardCanvas::screenCaptured);
        f.canvas->saveSnapshot(QUrl::fromLocalFile(m_files.filePath(name)));
        QVERIFY(captured.wait(signalWait));
        QCOMPARE(captured.at(0).at(0).toString(), m_files.filePath(saved));
        QCOMPARE(captured.at(0).at(1).toBool(), true);
        QCOMPARE(QImage(m_files.filePath(saved)).size(), f.window->size() * f.window->devicePixelRatio());
        QVERIFY(QFile::remove(m_files.filePath(saved)));
    }

    // The wait is a timer of the canvas: a canvas that goes takes its pending snapshot along.
    void snapshotStopsWithCanvas()
    {
        auto gone = std::make_unique<CanvasFixture>(QSize(320, 240));
        QVERIFY(gone->exposed());
        const QString lost = m_files.filePath(QStringLiteral("lost.png"));
        gone->canvas->saveSnapshot(QUrl::fromLocalFile(lost));
        QPointer<QTimer> timer = gone->canvas->findChild<QTimer*>(QStringLiteral("snapshotTimer"));
        QVERIFY(timer && timer->isActive());
        gone.reset();
        QVERIFY(timer.isNull());

        // A snapshot that did start afterwards ends after the one that was lost would have.
        CanvasFixture f(QSize(320, 240));
        QVERIFY(f.exposed());
        QSignalSpy captured(f.canvas, &WhiteboardCanvas::screenCaptured);
        f.canvas->saveSnapshot(QUrl::fromLocalFile(m_files.filePath(QStringLiteral("kept.png"))));
        QVERIFY(captured.wait(signalWait));
        QVERIFY(!QFileInfo::exists(lost));
        QVERIFY(QFile::remove(m_files.filePath(QStringLiteral("kept.png"))));
    }

    // The desktop comes onto the board centred in the view, and captureFinished follows.
    void desktopCapturePlaced()
    {
        if (!ScreenshotWorker::isSupportedPlatform(QGuiApplication::platformName()))
            QSKIP("no desktop capture on this platform");
        CanvasFixture f(QSize(800, 600));
        QVERIFY(f.exposed());
        QSignalSpy finished(f.canvas, &WhiteboardCanvas::captureFinished);
        QSignalSpy created(f.canvas->engine(), &MoxelAPIImpl::shapeCreated);
        f.canvas->attachDesktopScreenshot();
        QVERIFY(finished.wait(signalWait));
        QVERIFY(created.size() == 1 || created.wait(signalWait));
        auto* model = qobject_cast<ImageModel*>(createdModel(created, 0));
        QVERIFY(model);
        QCOMPARE(model->position() + QPointF(model->size().width() / 2, model->size().height() / 2),
                 QPointF(400, 300));
        QVERIFY(model->path().startsWith(ImageCache::temporaryFolder()));
        QVERIFY(QFile::remove(model->path()));
    }

    // A local picture shows as a frame at once, then takes its fitted size (600 x 150 for a 4:1
    // picture on a 1200 x 800 view) centred on the point, and is stored.
    void localPicture_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain name") << "picture.png";
        QTest::newRow("spaces and non-ASCII letters") << "Bilder mit Größe/été à Zürich.png";
    }

    void localPicture()
    {
        QFETCH(QString, name);
        const QString path = m_files.filePath(name);
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QVERIFY(QImage::fromData(pngOf(QSize(400, 100))).save(path));
        CanvasFixture f;
        f.canvas->setVisibleAreaPos(QPointF(1000, 2000));
        QSignalSpy created(f.canvas->engine(), &MoxelAPIImpl::shapeCreated);
        QSignalSpy locks(f.canvas->engine(), &MoxelAPIImpl::lockUndoRedo);
        QSignalSpy unlocks(f.canvas->engine(), &MoxelAPIImpl::unlockUndoRedo);
        f.canvas->addImage(QUrl::fromLocalFile(path), QPointF(300, 200), true);
        QCOMPARE(f.canvas->pendingPictureCount(), 1);
        QVERIFY(f.canvas->actionInProgress());
        QCOMPARE(locks.size(), 1);

        QVERIFY(created.wait(signalWait));
        QCOMPARE(created.at(0).at(1).toBool(), true);
        auto* model = qobject_cast<ImageModel*>(createdModel(created, 0));
        QVERIFY(model);
        QCOMPARE(model->path(), path);
        QCOMPARE(model->size(), QSizeF(600, 150));
        QCOMPARE(model->position(), QPointF(1000, 2125));
        QCOMPARE(f.canvas->getShapesNumber(), 1);
        QVERIFY(!f.canvas->actionInProgress());
        QCOMPARE(unlocks.size(), 1);
    }

    // A file that is no picture, or no file at all, adds nothing and leaves nothing locked.
    void localNonPictureRefused()
    {
        const QString path = m_files.filePath(QStringLiteral("notes.png"));
        QFile text(path);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a picture");
        text.close();
        CanvasFixture f;
        QSignalSpy unlocks(f.canvas->engine(), &MoxelAPIImpl::unlockUndoRedo);
        QSignalSpy created(f.canvas->engine(), &MoxelAPIImpl::shapeCreated);
        f.canvas->addImage(QUrl::fromLocalFile(path));
        f.canvas->addImage(QUrl::fromLocalFile(m_files.filePath(QStringLiteral("missing.png"))));
        QVERIFY(unlocks.wait(signalWait));
        QCOMPARE(created.size(), 0);
        QCOMPARE(f.canvas->pendingPictureCount(), 0);
        QVERIFY(!f.canvas->actionInProgress());
        CanvasFixture::flushDeletions();
        QCOMPARE(f.looseItems(), 0);
    }

    // An office document from a file is placed at once, fitted to the view; a missing file adds
    // nothing.
    void officeDocumentPlaced()
    {
        const QString path = m_files.filePath(QStringLiteral("Bericht Größe.docx"));
        QFile document(path);
        QVERIFY(document.open(QIODevice::WriteOnly));
        document.write("PK");
        document.close();
        CanvasFixture f;
        QSignalSpy created(f.canvas->engine(), &MoxelAPIImpl::shapeCreated);
        f.canvas->addOfficeDocument(QUrl::fromLocalFile(m_files.filePath(QStringLiteral("missing.docx"))));
        QCOMPARE(created.size(), 0);
        f.canvas->addOfficeDocument(QUrl::fromLocalFile(path), QPointF(10, 20));
        QCOMPARE(created.size(), 1);
        QCOMPARE(created.at(0).at(1).toBool(), true);
        auto* model = qobject_cast<OfficeDocumentModel*>(createdModel(created, 0));
        QVERIFY(model);
        QCOMPARE(model->path(), path);
        QCOMPARE(model->position(), QPointF(10, 20));
        QCOMPARE(model->size().height(), 400.0);
        QVERIFY(qAbs(model->size().width() - 533.33) < 0.01);
    }

    // A picture of the service, fetched over HTTPS into the cache: the board's JSON names its
    // address, never the local file, and the cache empties with the canvas.
    void remotePicture()
    {
        serve("/pictures/remote.png", pngOf(QSize(100, 100)));
        auto downloader = makeDownloader();
        QString cached;
        {
            CanvasFixture f;
            f.canvas->setPictureDownloader(downloader.get());
            QSignalSpy created(f.canvas->engine(), &MoxelAPIImpl::shapeCreated);
            f.canvas->addImage(url("/pictures/remote.png"));
            QVERIFY(created.wait(signalWait));
            auto* model = qobject_cast<ImageModel*>(createdModel(created, 0));
            QVERIFY(model);
            // Scaled up to half the view's height.
            QCOMPARE(model->size(), QSizeF(400, 400));
            const QJsonObject json = jsonOf(model);
            QCOMPARE(json.value("url").toString(), url("/pictures/remote.png").toString());
            QVERIFY(!json.contains("path"));
            cached = ImageCache::instance().value(url("/pictures/remote.png"));
            QVERIFY(QFileInfo::exists(cached));
            QVERIFY(!f.canvas->actionInProgress());
        }
        QVERIFY(!QFileInfo::exists(cached));
        QCOMPARE(ImageCache::instance().count(), 0);
    }

    void pictureAnnouncedOnce_data()
    {
        QTest::addColumn<bool>("downloaded");
        QTest::newRow("local file") << false;
        QTest::newRow("downloaded") << true;
    }

    // The workspace screen gives each announced item its gesture frame: a picture is announced
    // once, as the frame shown at once, which becomes the stored shape.
    void pictureAnnouncedOnce()
    {
        QFETCH(bool, downloaded);
        const QString path = m_files.filePath(QStringLiteral("announced.png"));
        QVERIFY(QImage::fromData(pngOf(QSize(80, 60))).save(path));
        serve("/pictures/announced.png", pngOf(QSize(80, 60)));
        auto downloader = makeDownloader();
        CanvasFixture f;
        f.canvas->setPictureDownloader(downloader.get());
        QSignalSpy completed(f.canvas, &WhiteboardCanvas::itemCompleted);
        QSignalSpy created(f.canvas->engine(), &MoxelAPIImpl::shapeCreated);
        f.canvas->addImage(downloaded ? url("/pictures/announced.png") : QUrl::fromLocalFile(path));
        QVERIFY(created.wait(signalWait));
        QCOMPARE(completed.size(), 1);
        auto* announced = qvariant_cast<IShape*>(completed.at(0).at(0));
        QCOMPARE(announced, f.canvas->getShape(createdModel(created, 0)->uuid()));
        QCOMPARE(f.canvas->item(), announced);
    }

    // A stored picture: downloaded once, read from the cache the second time, added without a
    // request to store it again, loadImageFinished each time.
    void storedPictureUsesCache()
    {
        serve("/pictures/stored.png", pngOf(QSize(64, 32)));
        auto downloader = makeDownloader();
        CanvasFixture f;
        f.canvas->setPictureDownloader(downloader.get());
        QSignalSpy created(f.canvas->engine(), &MoxelAPIImpl::shapeCreated);
        QSignalSpy finished(f.canvas, &WhiteboardCanvas::loadImageFinished);
        for (int i = 0; i < 2; ++i) {
            ImageModel* model = storedModel("/pictures/stored.png", QByteArray("item-") + QByteArray::number(i));
            f.canvas->addImageByModelWithUrl(model, true, true);
            QTRY_COMPARE_WITH_TIMEOUT(finished.size(), i + 1, signalWait);
        }
        QCOMPARE(created.size(), 2);
        QCOMPARE(created.at(1).at(1).toBool(), false);
        QCOMPARE(pictureRequests(), 1);
        auto* shown = qobject_cast<ImageModel*>(createdModel(created, 0));
        QCOMPARE(shown->size(), QSizeF(320, 240));
        QVERIFY(!jsonOf(shown).contains("path"));
        QVERIFY(!f.canvas->actionInProgress());
    }

    // A board's load and the announcement of the picture's creation cross: the same stored
    // picture is asked for twice while it downloads (the load's copy hidden until the load ends,
    // the announcement's shown). It is fetched once and says it is done once, when it arrives (a
    // load counting it done before would end and never show it), shown if either asked.
    void storedPictureAskedForTwiceWhileDownloading_data()
    {
        QTest::addColumn<bool>("loadFirst");
        QTest::newRow("the load's, then the announcement's") << true;
        QTest::newRow("the announcement's, then the load's") << false;
    }
    void storedPictureAskedForTwiceWhileDownloading()
    {
        QFETCH(bool, loadFirst);
        m_cloud.script({ { "method", "GET" }, { "path", "/pictures/crossed.png" }, { "delayMs", 700 }, { "status", 200 },
                         { "headers", QJsonObject { { "Content-Type", "image/png" } } },
                         { "bodyBase64", QString::fromLatin1(pngOf(QSize(64, 32)).toBase64()) } });
        auto downloader = makeDownloader();
        CanvasFixture f;
        f.canvas->setPictureDownloader(downloader.get());
        QSignalSpy finished(f.canvas, &WhiteboardCanvas::loadImageFinished);
        ImageModel* first = storedModel("/pictures/crossed.png", "item-crossed");
        const QUuid id = first->uuid();
        QJsonObject json;
        first->toJson(json);
        auto* second = qobject_cast<ImageModel*>(ShapeFactory::getInstance().create(json));
        QVERIFY(second);
        second->setExternalId("item-crossed");
        f.canvas->addImageByModelWithUrl(first, false, !loadFirst);
        f.canvas->addImageByModelWithUrl(second, false, loadFirst);
        QCOMPARE(finished.size(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, signalWait);
        IShape* shown = f.canvas->getShape(id);
        QVERIFY(shown);
        QVERIFY(shown->isVisible());
        QCOMPARE(f.canvas->getShapesNumber(), 1);
        QCOMPARE(pictureRequests(), 1);
        QVERIFY(!f.canvas->actionInProgress());
    }

    // Deleted on another hub, or its model dropped, while it downloads: never added, the wait
    // ends, undo and redo unlocked. A board closed meanwhile takes the download and model along.
    void storedPictureDeletedWhileDownloading_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("deleted by another hub") << 0;
        QTest::newRow("model destroyed") << 1;
        QTest::newRow("board closed") << 2;
    }

    void storedPictureDeletedWhileDownloading()
    {
        QFETCH(int, how);
        m_cloud.script({ { "method", "GET" }, { "path", "/pictures/slow.png" }, { "action", "stall" } });
        auto downloader = makeDownloader();
        auto f = std::make_unique<CanvasFixture>();
        f->canvas->setPictureDownloader(downloader.get());
        QSignalSpy created(f->canvas->engine(), &MoxelAPIImpl::shapeCreated);
        QSignalSpy finished(f->canvas, &WhiteboardCanvas::loadImageFinished);
        QPointer<ImageModel> model = storedModel("/pictures/slow.png", "item-slow");
        f->canvas->addImageByModelWithUrl(model, true, true);
        QVERIFY(m_cloud.waitForRequests(1));
        QVERIFY(f->canvas->actionInProgress());
        if (how == 2) {
            f.reset();
            QVERIFY(model.isNull());
            QCOMPARE(downloader->runningCount(), 0);
            return;
        }
        if (how == 0)
            f->canvas->deleteItemById("item-slow");
        else
            delete model.data();
        QCOMPARE(finished.size(), 1);
        QVERIFY(!f->canvas->actionInProgress());
        QCOMPARE(downloader->runningCount(), 0);
        CanvasFixture::flushDeletions();
        QVERIFY(model.isNull());
        QCOMPARE(created.size(), 0);
        QCOMPARE(f->canvas->getShapesNumber(), 0);
    }

    void storedPictureFailureFreesItsModel_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::newRow("not found") << QJsonObject { { "status", 404 }, { "body", "missing" } };
        QTest::newRow("service error") << QJsonObject { { "status", 500 }, { "body", "broken" } };
        QTest::newRow("connection dropped") << QJsonObject { { "action", "drop" } };
    }

    // A stored picture that cannot be downloaded is never added; its wait ends, undo and redo are
    // unlocked, and the model the canvas took over is freed (none is left per failed download).
    void storedPictureFailureFreesItsModel()
    {
        QFETCH(QJsonObject, answer);
        QJsonObject rule = answer;
        rule.insert("method", "GET");
        rule.insert("path", "/pictures/failing.png");
        rule.insert("times", -1);
        m_cloud.script(rule);
        auto downloader = makeDownloader();
        CanvasFixture f;
        f.canvas->setPictureDownloader(downloader.get());
        QSignalSpy created(f.canvas->engine(), &MoxelAPIImpl::shapeCreated);
        QSignalSpy finished(f.canvas, &WhiteboardCanvas::loadImageFinished);
        QList<QPointer<ImageModel>> models;
        for (int i = 0; i < 3; ++i) {
            models << storedModel("/pictures/failing.png", QByteArray("item-failing-") + QByteArray::number(i));
            f.canvas->addImageByModelWithUrl(models.last(), false, false);
        }
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), models.size(), signalWait);
        CanvasFixture::flushDeletions();
        for (const QPointer<ImageModel>& model : qAsConst(models))
            QVERIFY(model.isNull());
        QCOMPARE(created.size(), 0);
        QCOMPARE(f.canvas->getShapesNumber(), 0);
        QCOMPARE(f.canvas->pendingPictureCount(), 0);
        QVERIFY(!f.canvas->actionInProgress());
    }

    // The user drops a picture still on its way: the frame goes and neither the service nor the
    // other hubs hear of it.
    void localCancelTellsNobody_data()
    {
        QTest::addColumn<bool>("throughDelete");
        QTest::newRow("cancel") << false;
        QTest::newRow("delete with notification") << true;
    }

    void localCancelTellsNobody()
    {
        QFETCH(bool, throughDelete);
        m_cloud.script({ { "method", "GET" }, { "path", "/pictures/slow.png" }, { "action", "stall" } });
        auto downloader = makeDownloader();
        CanvasFixture f;
        f.canvas->setPictureDownloader(downloader.get());
        QSignalSpy completed(f.canvas, &WhiteboardCanvas::itemCompleted);
        f.canvas->addImage(url("/pictures/slow.png"));
        QCOMPARE(completed.size(), 1);
        auto* frame = qvariant_cast<IShape*>(completed.at(0).at(0));
        QVERIFY(m_cloud.waitForRequests(1));
        const auto reports = reportSpies(f.canvas);
        if (throughDelete)
            f.canvas->deleteItem(frame, true);
        else
            f.canvas->cancelPicture(frame);
        QVERIFY(!f.canvas->actionInProgress());
        QCOMPARE(downloader->runningCount(), 0);
        CanvasFixture::flushDeletions();
        for (const auto& spy : reports)
            QCOMPARE(spy->size(), 0);
        QCOMPARE(f.canvas->getShapesNumber(), 0);
        QCOMPARE(f.looseItems(), 0);
    }

    // Another hub's picture or document: shown under its id at its place and size, not stored
    // again, and refused for an id the board already has, also while the picture is on its way.
    void announcedContentShown_data()
    {
        QTest::addColumn<bool>("picture");
        QTest::newRow("picture") << true;
        QTest::newRow("office document") << false;
    }

    void announcedContentShown()
    {
        QFETCH(bool, picture);
        serve("/pictures/announced.png", pngOf(QSize(100, 100)));
        auto downloader = makeDownloader();
        CanvasFixture f;
        f.canvas->setPictureDownloader(downloader.get());
        QSignalSpy created(f.canvas->engine(), &MoxelAPIImpl::shapeCreated);
        const QString id = QUuid::createUuid().toString();
        const QUrl address = url("/pictures/announced.png");
        auto announce = [&](const QPointF& position) {
            if (picture)
                f.canvas->addImage(id, address, position, QSizeF(300, 150), "ext-announced", 1700000000123);
            else
                f.canvas->addOfficeDocument(id, address, position, QSizeF(300, 150), "ext-announced", 1700000000123);
        };
        announce(QPointF(30, 40));
        announce(QPointF(500, 500));
        QTRY_COMPARE_WITH_TIMEOUT(created.size(), 1, signalWait);
        QCOMPARE(created.at(0).at(1).toBool(), false);
        announce(QPointF(600, 600));
        QCOMPARE(f.canvas->pendingPictureCount(), 0);
        CanvasFixture::flushDeletions();
        QCOMPARE(created.size(), 1);
        QCOMPARE(f.canvas->getShapesNumber(), 1);
        IShape* shown = f.canvas->getShape(id);
        QVERIFY(shown);
        QCOMPARE(shown->model(), createdModel(created, 0));
        QCOMPARE(shown->type(), picture ? MoxelTypes::Image : MoxelTypes::OfficeDocument);
        QCOMPARE(shown->position(), QPointF(30, 40));
        QCOMPARE(shown->model()->size(), QSizeF(300, 150));
        QCOMPARE(shown->externalId(), QByteArray("ext-announced"));
        QCOMPARE(shown->model()->modificationDate(), qint64(1700000000123));
        QCOMPARE(jsonOf(shown->model()).value("url").toString(), address.toString());
        QCOMPARE(pictureRequests(), picture ? 1 : 0);
        QVERIFY(!f.canvas->actionInProgress());
    }

    // The service's newer place and size for the picture, come while it downloaded, is where it
    // shows.
    void announcedPictureTakesUpdateFromDownload()
    {
        serve("/pictures/moved.png", pngOf(QSize(40, 40)));
        auto downloader = makeDownloader();
        CanvasFixture f;
        f.canvas->setPictureDownloader(downloader.get());
        QSignalSpy created(f.canvas->engine(), &MoxelAPIImpl::shapeCreated);
        const QString id = QUuid::createUuid().toString();
        f.canvas->addImage(id, url("/pictures/moved.png"), QPointF(10, 10), QSizeF(40, 40), "ext-moved", 5);
        ImageModel update;
        update.setId(id.toUtf8());
        update.setUrl(url("/pictures/moved.png").toString());
        update.setPosition(QPointF(70, 80));
        update.setSize(QSizeF(90, 60));
        update.setModificationDate(6);
        f.canvas->updateItemWithInfo("ext-moved", QJsonDocument(jsonOf(&update)), 6);
        QTRY_COMPARE_WITH_TIMEOUT(created.size(), 1, signalWait);
        IShape* shown = f.canvas->getShape(id);
        QVERIFY(shown);
        QCOMPARE(shown->model()->position(), QPointF(70, 80));
        QCOMPARE(shown->model()->size(), QSizeF(90, 60));
        QVERIFY(!f.canvas->hasPendingImageGeometry("ext-moved"));
    }

    // Only the service's pictures are fetched: an address on another host, over plain HTTP or of
    // a local file shows nothing and is never asked for.
    void announcedPictureElsewhereRefused_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("another host")
            << QStringLiteral("https://localhost:%1/canvas/api/pictures/a.png").arg(m_cloud.contentPort());
        QTest::newRow("plain http")
            << QStringLiteral("http://127.0.0.1:%1/canvas/api/pictures/a.png").arg(m_cloud.webPort());
        QTest::newRow("local file") << QUrl::fromLocalFile(m_files.filePath("local.png")).toString();
    }

    void announcedPictureElsewhereRefused()
    {
        QFETCH(QString, address);
        QVERIFY(QImage(QSize(20, 20), QImage::Format_RGB32).save(m_files.filePath("local.png")));
        serve("/pictures/a.png", pngOf(QSize(20, 20)));
        auto downloader = makeDownloader();
        CanvasFixture f;
        f.canvas->setPictureDownloader(downloader.get());
        QSignalSpy created(f.canvas->engine(), &MoxelAPIImpl::shapeCreated);
        const QString id = QUuid::createUuid().toString();
        f.canvas->addImage(id, QUrl(address), QPointF(10, 10), QSizeF(20, 20), "ext-elsewhere", 1);
        QTRY_COMPARE_WITH_TIMEOUT(f.canvas->pendingPictureCount(), 0, signalWait);
        CanvasFixture::flushDeletions();
        QCOMPARE(created.size(), 0);
        QCOMPARE(f.canvas->getShapesNumber(), 0);
        QCOMPARE(m_cloud.requests().size(), 0);
        // The id stays free for the picture's real announcement.
        f.canvas->addImage(id, url("/pictures/a.png"), QPointF(10, 10), QSizeF(20, 20), "ext-elsewhere", 1);
        QTRY_COMPARE_WITH_TIMEOUT(created.size(), 1, signalWait);
    }

    // Deleted by the other hub, by the service or with the whole board while it downloads: the
    // download stops and nothing is added, then or later.
    void announcedPictureDeletedWhileDownloading_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("deleted by another hub") << 0;
        QTest::newRow("deleted in the service") << 1;
        QTest::newRow("board cleared") << 2;
    }

    void announcedPictureDeletedWhileDownloading()
    {
        QFETCH(int, how);
        m_cloud.script({ { "method", "GET" }, { "path", "/pictures/slow.png" }, { "action", "stall" } });
        auto downloader = makeDownloader();
        CanvasFixture f;
        f.canvas->setPictureDownloader(downloader.get());
        QSignalSpy created(f.canvas->engine(), &MoxelAPIImpl::shapeCreated);
        QSignalSpy completed(f.canvas, &WhiteboardCanvas::itemCompleted);
        const QString id = QUuid::createUuid().toString();
        f.canvas->addImage(id, url("/pictures/slow.png"), QPointF(10, 10), QSizeF(50, 50), "ext-slow", 1);
        QVERIFY(m_cloud.waitForRequests(1));
        QCOMPARE(downloader->runningCount(), 1);
        QVERIFY(!f.canvas->actionInProgress());
        if (how == 0)
            f.canvas->applyDelete(QUuid(id), false);
        else if (how == 1)
            f.canvas->deleteItemById("ext-slow");
        else
            f.canvas->removeAllShapes();
        QCOMPARE(f.canvas->pendingPictureCount(), 0);
        QCOMPARE(downloader->runningCount(), 0);
        CanvasFixture::flushDeletions();
        QCOMPARE(created.size(), 0);
        QCOMPARE(completed.size(), 0);
        QCOMPARE(f.canvas->getShapesNumber(), 0);
        QCOMPARE(f.looseItems(), 0);
    }

    void storedPictureOverAnAnnouncedOne_data()
    {
        QTest::addColumn<QJsonObject>("announcedAnswer");
        QTest::newRow("announced copy fails late") << QJsonObject { { "status", 404 }, { "body", "missing" }, { "delayMs", 800 } };
        QTest::newRow("announced copy never comes") << QJsonObject { { "action", "stall" } };
    }

    // The board's load brings the stored record of a picture another hub announced, whose
    // download is still on its way: the stored one is fetched and shown, whatever becomes of the
    // announced copy, and the announced download stops.
    void storedPictureOverAnAnnouncedOne()
    {
        QFETCH(QJsonObject, announcedAnswer);
        // The first request of the picture (the announced copy's) gets the row's answer.
        QJsonObject rule = announcedAnswer;
        rule.insert("method", "GET");
        rule.insert("path", "/pictures/both.png");
        rule.insert("times", 1);
        m_cloud.script(rule);
        serve("/pictures/both.png", pngOf(QSize(40, 30)));
        auto downloader = makeDownloader();
        CanvasFixture f;
        f.canvas->setPictureDownloader(downloader.get());
        QSignalSpy finished(f.canvas, &WhiteboardCanvas::loadImageFinished);
        const QUuid id = QUuid::createUuid();
        f.canvas->addImage(id.toString(), url("/pictures/both.png"), QPointF(10, 20), QSizeF(320, 240), "item-both", 1);
        QVERIFY(m_cloud.waitForRequests(1));
        ImageModel* stored = storedModel("/pictures/both.png", "item-both");
        stored->setId(id.toString().toLatin1());
        f.canvas->addImageByModelWithUrl(stored, true, true);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, signalWait);
        QTRY_VERIFY_WITH_TIMEOUT(f.canvas->getShape(id), signalWait);
        QCOMPARE(f.canvas->getShape(id)->externalId(), QByteArray("item-both"));
        QCOMPARE(f.canvas->pendingPictureCount(), 0);
        QCOMPARE(downloader->runningCount(), 0);
        QTest::qWait(1200);
        QCOMPARE(f.canvas->getShapesNumber(), 1);
        QVERIFY(!f.canvas->actionInProgress());
    }

private:
    QUrl url(const QString& path) const { return QUrl(m_cloud.baseUrl() + path); }

    std::unique_ptr<PictureDownloader> makeDownloader()
    {
        return std::make_unique<PictureDownloader>(cloudClientSettings(m_cloud), &ImageCache::instance());
    }

    ImageModel* storedModel(const QString& path, const QByteArray& externalId)
    {
        auto* model = new ImageModel();
        model->setUrl(url(path).toString());
        model->setExternalId(externalId);
        model->setPosition(QPointF(10, 20));
        model->setSize(QSizeF(320, 240));
        return model;
    }

    void serve(const QString& path, const QByteArray& body) { PictureServing::servePicture(m_cloud, path, body); }

    int pictureRequests() { return PictureServing::pictureRequests(m_cloud); }

    // Every report a listener (the service's side) would hear of a shape.
    static std::vector<std::unique_ptr<QSignalSpy>> reportSpies(WhiteboardCanvas* canvas)
    {
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        MoxelAPIImpl* engine = canvas->engine();
        spies.push_back(std::make_unique<QSignalSpy>(engine, &MoxelAPIImpl::shapeCreated));
        spies.push_back(std::make_unique<QSignalSpy>(engine, &MoxelAPIImpl::shapeRemoved));
        spies.push_back(std::make_unique<QSignalSpy>(engine, &MoxelAPIImpl::multipleShapesRemoved));
        spies.push_back(std::make_unique<QSignalSpy>(engine, &MoxelAPIImpl::shapeUpdated));
        spies.push_back(std::make_unique<QSignalSpy>(engine, &MoxelAPIImpl::shapeResized));
        return spies;
    }

    CloudStandIn m_cloud;
    QTemporaryDir m_files;
};

TESSARY_TEST_MAIN(TestCanvasContent, QGuiApplication)
#include "tst_canvascontent.moc"
