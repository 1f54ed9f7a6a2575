/*
 * Renders the whole board into a temporary PNG and shows it as an image item, one export at a
 * time. A request enters at refreshImage, which starts _startExport or sets m_refreshPending; the
 * exporter answers with a signal, and _exportCompleted or _exportEnded lets it go and serves the
 * pending request. A non-null m_exporter marks an export as running, so it must be null before
 * refreshImage can start another. m_exportTarget names the file being written, m_picturePath the
 * one on show.
 */
#include "canvas/navigation/NavigationPanel.h"

#include "app/Logging.h"
#include "app/StandardPaths.h"
#include "canvas/navigation/MoxelApiListenerImpl.h"
#include "canvas/navigation/VisibleAreaItem.h"
#include "whiteboard/ShapeFactory.h"
#include "whiteboard/WhiteboardCanvas.h"
#include "whiteboard/export/BoardSnapshot.h"
#include "whiteboard/export/ImageExporter.h"
#include "whiteboard/items/IShape.h"
#include "whiteboard/shapes/ImageModel.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>

// _startExport names files with this and _removePictureFile refuses names that do not begin with
// it, so both must use the same prefix.
const QString NavigationPanel::pictureNamePrefix = QStringLiteral("navigation_image");

NavigationPanel::NavigationPanel(WhiteboardCanvas* canvas)
    : QQuickItem(nullptr)
    , m_listener(new MoxelApiListenerImpl(this))
    , m_canvas(canvas)
    , m_visibleArea(new VisibleAreaItem(this))
{
}

NavigationPanel::~NavigationPanel()
{
    // Must come first: the listener lives on until the event loop deletes it, and a refresh
    // reaching a half-destroyed panel would start a new export.
    m_listener->forgetPanel();
    if (m_canvas)
        m_canvas->removeApiListener(m_listener);
    m_listener->deleteLater();
    // The exporter waits for its thread when it goes, so that its file is final before it is
    // removed; a panel-sized picture takes milliseconds.
    if (m_exporter) {
        // Disconnected before cancelling, so that no signal of the exporter runs _exportEnded
        // here, which would clear m_exporter and could start another export.
        m_exporter->disconnect(this);
        m_exporter->cancel();
        delete m_exporter;
        m_exporter = nullptr;
        _removePictureFile(m_exportTarget);
    }
    // The item first: its painter reads the file.
    if (m_picture) {
        delete m_picture;
        m_picture = nullptr;
        _removePictureFile(m_picturePath);
    }
}

QPointF NavigationPanel::visibleAreaPos() const
{
    return m_visibleArea->position();
}

void NavigationPanel::setVisibleAreaPos(const QPointF& pos)
{
    m_visibleArea->setPosition(pos);
    emit visibleAreaChanged();
}

QSizeF NavigationPanel::visibleAreaSize() const
{
    return m_visibleArea->size();
}

void NavigationPanel::setVisibleAreaSize(const QSizeF& size)
{
    m_visibleArea->setSize(size);
    emit visibleAreaChanged();
}

void NavigationPanel::refreshImage()
{
    // A request made now is dropped, not kept as pending.
    if (!m_canvas || m_canvas->isLoading())
        return;
    // A change made while a picture is being made would otherwise never be shown: one more
    // picture follows, however many changes came meanwhile.
    if (m_exporter || width() < 1 || height() < 1) {
        m_refreshPending = true;
        return;
    }
    _startExport();
}

void NavigationPanel::geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChanged(newGeometry, oldGeometry);
    // A mere move keeps the picture; a pending request is served here once the panel gets a size.
    if (newGeometry.size() != oldGeometry.size() && (m_picture || m_refreshPending))
        refreshImage();
}

void NavigationPanel::_startExport()
{
    m_refreshPending = false;
    // Fractions are cut off: 199.8 by 120.5 gives 199 by 120. A side below 1 would become 0, which
    // is why refreshImage holds such requests back.
    const QSize target { int(width()), int(height()) };
    const QString folder = firstStandardLocation(QStandardPaths::TempLocation);
    if (folder.isEmpty()) {
        LOG_WARN << "No temporary folder for the board's picture";
        return;
    }
    // The name is taken at once, so that no other picture is written over it.
    QTemporaryFile reserved(QDir(folder).filePath(pictureNamePrefix + QString::number(QDateTime::currentMSecsSinceEpoch())
                                                  + QStringLiteral("-XXXXXX.png")));
    // The file has to outlive this local object, since the exporter writes to it by name; from
    // here on the panel removes it.
    reserved.setAutoRemove(false);
    if (!reserved.open()) {
        LOG_WARN << "No file for the board's picture in" << folder << reserved.errorString();
        return;
    }
    m_exportTarget = reserved.fileName();
    reserved.close();

    // The board as the canvas holds it, in stacking order.
    QList<IShape*> items = m_canvas->shapes().values();
    // Stable, so that shapes of equal z keep the order the canvas lists them in: z values 2, 1, 1
    // become 1, 1, 2 with the two ones not swapped.
    std::stable_sort(items.begin(), items.end(), [](const IShape* a, const IShape* b) { return a->z() < b->z(); });
    QList<const ShapeModel*> models;
    for (const IShape* item : qAsConst(items))
        if (item->model())
            models.append(item->model());
    const QRectF board(0, 0, m_canvas->width(), m_canvas->height());

    m_exporter = new ImageExporter();
    m_exporter->setBoard(BoardSnapshot::fromModels(models, board.isEmpty() ? QRectF() : board));
    m_exporter->setTargetSize(target);
    connect(m_exporter, &ImageExporter::completed, this, &NavigationPanel::_exportCompleted);
    connect(m_exporter, &ImageExporter::failed, this, &NavigationPanel::_exportEnded);
    connect(m_exporter, &ImageExporter::canceled, this, &NavigationPanel::_exportEnded);
    m_exporter->run(false, QUrl::fromLocalFile(m_exportTarget));
}

void NavigationPanel::_releaseExporter()
{
    if (m_exporter) {
        m_exporter->disconnect(this);
        // Not deleted at once, because this runs inside a signal of the exporter itself.
        m_exporter->deleteLater();
        m_exporter = nullptr;
    }
    m_exportTarget.clear();
    if (m_refreshPending)
        refreshImage();
}

void NavigationPanel::_exportEnded()
{
    LOG_WARN << "The board's picture could not be made:" << (m_exporter ? m_exporter->errorString() : QString());
    // Before _releaseExporter, which clears the path and may already set the next export's.
    _removePictureFile(m_exportTarget);
    _releaseExporter();
}

void NavigationPanel::_exportCompleted(const QString& filePath)
{
    m_exporter->disconnect(this);
    m_exporter->deleteLater();
    m_exporter = nullptr;
    m_exportTarget.clear();

    if (m_picture) {
        delete m_picture;
        m_picture = nullptr;
        if (m_picturePath != filePath)
            _removePictureFile(m_picturePath);
        m_picturePath.clear();
    }
    auto* model = new ImageModel(filePath);
    model->setPosition(QPointF(0, 0));
    m_picture = ShapeFactory::getInstance().createItem(model, this);
    if (m_picture) {
        m_picturePath = filePath;
    } else {
        // No item took the model, so it is still the panel's to delete, and the file has no
        // reader.
        delete model;
        _removePictureFile(filePath);
    }
    emit pictureChanged();
    if (m_refreshPending)
        refreshImage();
}

void NavigationPanel::_removePictureFile(const QString& path)
{
    if (path.isEmpty())
        return;
    const QFileInfo file(path);
    // exists() follows links and is false for a link whose target is gone; asking isSymLink too
    // sends such a link on to the check below, which reports it.
    if (!file.exists() && !file.isSymLink())
        return;
    const QString folder = firstStandardLocation(QStandardPaths::TempLocation);
    // Both folders are compared with links resolved; otherwise a temporary folder reached as /tmp
    // and as /private/tmp would count as two.
    const QString parent = QFileInfo(file.absolutePath()).canonicalFilePath();
    if (folder.isEmpty() || parent != QFileInfo(folder).canonicalFilePath() || !file.fileName().startsWith(pictureNamePrefix)
        || file.isSymLink() || !file.isFile()) {
        LOG_WARN << "A picture outside the temporary folder is left in place:" << path;
        return;
    }
    if (!QFile::remove(file.absoluteFilePath()))
        LOG_WARN << "The board's picture could not be removed:" << path;
}
