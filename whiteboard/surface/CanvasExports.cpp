#include "whiteboard/surface/CanvasExports.h"

#include "app/Logging.h"
#include "whiteboard/WhiteboardCanvas.h"
#include "whiteboard/surface/CanvasLog.h"
#include "whiteboard/surface/LocalFile.h"
#include "whiteboard/export/ExportRun.h"
#include "whiteboard/export/ImageExporter.h"
#include "whiteboard/export/PDFExporter.h"
#include "whiteboard/export/ScreenshotWorker.h"
#include "whiteboard/items/IShape.h"
#include "whiteboard/shapes/ImageCache.h"
#include "whiteboard/shapes/ShapeModel.h"

#include <QFutureInterface>
#include <QFutureWatcher>
#include <QQuickWindow>
#include <QTemporaryFile>
#include <QThreadPool>
#include <QTimer>

#include <memory>

namespace {

void releaseExporter(QObject* exporter, QObject* canvas)
{
    if (!exporter)
        return;
    QObject::disconnect(exporter, nullptr, canvas, nullptr);
    exporter->deleteLater();
}

} // namespace

CanvasExports::CanvasExports(WhiteboardCanvas& canvas)
    : m_canvas(canvas)
{
}

BoardSnapshot CanvasExports::boardSnapshot() const
{
    const QMap<QUuid, IShape*>& shapes = m_canvas.shapes();
    QList<const ShapeModel*> models;
    models.reserve(shapes.size());
    for (IShape* shape : shapes) {
        if (shape && shape->model() && !shape->isRemoved())
            models.append(shape->model());
    }
    // An empty board is drawn as the part of it that is in view.
    QRectF area;
    if (models.isEmpty() && !m_canvas.visibleAreaSize().isEmpty())
        area = QRectF(m_canvas.visibleAreaPos(), m_canvas.visibleAreaSize());
    return BoardSnapshot::fromModels(models, area);
}

void CanvasExports::saveSnapshot(const QUrl& target)
{
    if (!m_canvas.window())
        return;
    QString path = localFileOf(target);
    if (path.isEmpty()) {
        CANVAS_LOG_WARN("saveSnapshot") << "No local file named by" << target.toDisplayString();
        emit m_canvas.screenCaptured(path, false);
        return;
    }
    if (!path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        path += QStringLiteral(".png");
    // A child of the canvas: the wait ends with it.
    auto* timer = new QTimer(&m_canvas);
    timer->setObjectName(QStringLiteral("snapshotTimer"));
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, &m_canvas, [this, timer, path] {
        timer->deleteLater();
        _takeSnapshot(path);
    });
    timer->start(WhiteboardCanvas::snapshotDelayMs);
}

void CanvasExports::_takeSnapshot(const QString& path)
{
    QQuickWindow* shown = m_canvas.window();
    if (!shown)
        return;
    // The grab belongs to the GUI thread; the encoding and the write go to the pool.
    const QImage image = shown->grabWindow();
    auto* watcher = new QFutureWatcher<QString>(&m_canvas);
    QObject::connect(watcher, &QFutureWatcher<QString>::finished, &m_canvas, [this, watcher, path] {
        const QString error = watcher->result();
        watcher->deleteLater();
        if (!error.isEmpty())
            CANVAS_LOG_WARN("saveSnapshot") << "Snapshot not saved to" << path << ":" << error;
        emit m_canvas.screenCaptured(path, error.isEmpty());
    });
    auto result = std::make_shared<QFutureInterface<QString>>();
    result->reportStarted();
    watcher->setFuture(result->future());
    // A full disk must not leave a cut-short picture reported as saved.
    QThreadPool::globalInstance()->start([result, image, path] {
        result->reportResult(savePngFile(path, image));
        result->reportFinished();
    });
}

void CanvasExports::saveAsPDF(const QUrl& target, const QStringList& source)
{
    if (!m_canvas.window() || m_pdfExporter)
        return;
    // A child of the canvas, so a running export is cancelled and waited for when it goes.
    m_pdfExporter = new PDFExporter(&m_canvas);
    QObject::connect(m_pdfExporter, &PDFExporter::completed, &m_canvas, &WhiteboardCanvas::onPDFExportCompleted);
    QObject::connect(m_pdfExporter, &PDFExporter::failed, &m_canvas, &WhiteboardCanvas::onPDFExportFailed);
    QObject::connect(m_pdfExporter, &PDFExporter::canceled, &m_canvas, &WhiteboardCanvas::onPDFExportCanceled);
    if (source.isEmpty())
        m_pdfExporter->runBoards(target, { boardSnapshot() });
    else
        m_pdfExporter->run(false, target, source);
}

void CanvasExports::cancelExportToPDF()
{
    if (m_pdfExporter)
        m_pdfExporter->cancel();
}

void CanvasExports::releasePdfExporter()
{
    releaseExporter(m_pdfExporter, &m_canvas);
    m_pdfExporter = nullptr;
}

void CanvasExports::saveAsImage(const QSize& targetSize, const QString& identifier, const QUrl& target)
{
    if (m_imageExporter)
        return;
    QUrl url = target;
    if (target.isEmpty()) {
        // The identifier ends a file name of the private folder; it may not lead out of it.
        if (identifier.contains(QLatin1Char('/')) || identifier.contains(QLatin1Char('\\'))) {
            CANVAS_LOG_WARN("saveAsImage") << "Identifier" << identifier << "refused";
            emit m_canvas.exportedAsImage(QString(), identifier);
            return;
        }
        QTemporaryFile name(ImageCache::temporaryFolder() + QStringLiteral("/board-XXXXXX"));
        if (!name.open()) {
            CANVAS_LOG_WARN("saveAsImage") << "Imposible to create temporary file";
            emit m_canvas.exportedAsImage(QString(), identifier);
            return;
        }
        url = QUrl::fromLocalFile(name.fileName() + identifier);
    }
    m_imageExporter = new ImageExporter(&m_canvas);
    m_imageExporter->setTargetSize(targetSize);
    m_imageExporter->setBoard(boardSnapshot());
    QObject::connect(m_imageExporter, &ImageExporter::completed, &m_canvas,
                     [this, identifier](QString filePath) { _finishImageExport(filePath, identifier); });
    QObject::connect(m_imageExporter, &ImageExporter::failed, &m_canvas,
                     [this, identifier] { _finishImageExport(QString(), identifier); });
    QObject::connect(m_imageExporter, &ImageExporter::canceled, &m_canvas,
                     [this, identifier] { _finishImageExport(QString(), identifier); });
    m_imageExporter->run(false, url);
}

void CanvasExports::_finishImageExport(const QString& filePath, const QString& identifier)
{
    releaseExporter(m_imageExporter, &m_canvas);
    m_imageExporter = nullptr;
    emit m_canvas.exportedAsImage(filePath, identifier);
}

void CanvasExports::attachDesktopScreenshot()
{
    QQuickWindow* shown = m_canvas.window();
    if (!shown)
        return;
    if (m_screenshotThread.isRunning()) {
        CANVAS_LOG_WARN("attachDesktopScreenshot") << "A desktop capture runs already";
        return;
    }
    auto* worker = new ScreenshotWorker(0, 0, shown->width(), shown->height());
    worker->moveToThread(&m_screenshotThread);
    QObject::connect(worker, &ScreenshotWorker::finished, worker, &QObject::deleteLater);
    QObject::connect(&m_screenshotThread, &QThread::started, worker, &ScreenshotWorker::process);
    QObject::connect(worker, &ScreenshotWorker::finished, &m_canvas, &WhiteboardCanvas::onCaptureDesktopFinish);
    QObject::connect(worker, &ScreenshotWorker::finished, &m_screenshotThread, &QThread::quit);
    // A worker the thread never ran (the canvas went first) goes with the thread's end.
    QObject::connect(&m_screenshotThread, &QThread::finished, worker, &QObject::deleteLater);
    m_screenshotThread.start(QThread::InheritPriority);
}

void CanvasExports::desktopCaptured(bool result, const QString& filePath)
{
    const QSizeF view = m_canvas.visibleAreaSize();
    if (result)
        m_canvas.addImage(QUrl::fromLocalFile(filePath), QPointF(view.width() / 2, view.height() / 2), true);
    emit m_canvas.captureFinished();
}

void CanvasExports::stopDesktopCapture()
{
    m_screenshotThread.quit();
    m_screenshotThread.wait();
}
