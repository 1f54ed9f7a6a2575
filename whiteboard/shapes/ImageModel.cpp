#include "whiteboard/shapes/ImageModel.h"

#include "app/WorkerExecutor.h"
#include "app/Logging.h"
#include "app/WorkerExecutorPool.h"
#include "whiteboard/shapes/ImageCache.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMetaObject>
#include <QUrl>

namespace {

const QLatin1String pathKey("path");
const QLatin1String urlKey("url");

// Only a regular file: a name that reaches a pipe or a device would block or never end.
bool isPictureFile(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

} // namespace

QByteArray ImageModel::pictureFormat(const QString& path)
{
    if (!isPictureFile(path))
        return QByteArray();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray head = file.read(8);
    if (head.startsWith("\x89PNG\r\n\x1a\n"))
        return QByteArrayLiteral("png");
    if (head.startsWith("\xff\xd8\xff"))
        return QByteArrayLiteral("jpeg");
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a"))
        return QByteArrayLiteral("gif");
    if (head.startsWith("BM"))
        return QByteArrayLiteral("bmp");
    return QByteArray();
}

void ImageModel::openPicture(QImageReader& reader, const QString& path)
{
    const QByteArray format = pictureFormat(path);
    reader.setAutoDetectImageFormat(false);
    reader.setFormat(format);
    // Nothing for the reader to open unless the content is a picture of the allowed formats.
    reader.setFileName(format.isEmpty() ? QString() : path);
}

QSize ImageModel::declaredPictureSize(const QString& path)
{
    QImageReader reader;
    openPicture(reader, path);
    return reader.canRead() ? reader.size() : QSize();
}

QSize ImageModel::acceptablePictureSize(const QString& path, QString* problem)
{
    const auto refuse = [problem](const QString& why) {
        if (problem)
            *problem = why;
        return QSize();
    };
    if (!isPictureFile(path))
        return refuse(QStringLiteral("not a regular file"));
    QImageReader reader;
    openPicture(reader, path);
    if (reader.fileName().isEmpty())
        return refuse(QStringLiteral("its content is no PNG, JPEG, GIF or BMP picture (drawings such as SVG are not shown)"));
    if (!reader.canRead())
        return refuse(QStringLiteral("not a picture"));
    const QSize pixels = reader.size();
    if (!pixels.isValid() || pixels.isEmpty())
        return refuse(QStringLiteral("no size before decoding"));
    if (pixels.width() > maxPictureSide || pixels.height() > maxPictureSide
        || qint64(pixels.width()) * pixels.height() > maxPicturePixels)
        return refuse(QStringLiteral("%1 x %2 pixels, more than the pictures shown").arg(pixels.width()).arg(pixels.height()));
    return pixels;
}

ImageModel::ImageModel(const QString& path, QObject* parent)
    : ImageModel(ShapeServices::processWide(), path, parent)
{
}

ImageModel::ImageModel(QObject* parent)
    : ImageModel(ShapeServices::processWide(), parent)
{
}

ImageModel::ImageModel(const ShapeServices& services, const QString& path, QObject* parent)
    : ShapeModel(parent)
    , m_services(services)
    , m_path(path)
{
    // The size comes from the file's header, so nothing is decoded on the GUI thread.
    if (isPictureFile(path)) {
        QString problem;
        const QSize pixels = acceptablePictureSize(path, &problem);
        if (pixels.isValid()) {
            setSize(QSizeF(pixels));
            m_picture = path;
            m_loaded = true;
        } else {
            LOG_WARN << "Picture" << path << "not shown:" << problem;
        }
    }
    _placeDefaults();
}

ImageModel::ImageModel(const ShapeServices& services, QObject* parent)
    : ShapeModel(parent)
    , m_services(services)
{
    _placeDefaults();
}

ImageModel::~ImageModel()
{
    // A decoding task refers to this model until it ends: drop the queued ones and wait for the
    // one running before the worker goes back.
    if (m_worker) {
        m_worker->clear();
        m_services.workers->release(m_worker);
        m_worker = nullptr;
    }
    emit imageDeleted();
}

void ImageModel::_placeDefaults()
{
    setType(MoxelTypes::Image);
    setPosition(QPointF(0, 0));
    setRotation(0);
    setCurrentState(MoxelTypes::Drawed);
}

void ImageModel::setUrl(const QString& url)
{
    if (!m_path.isEmpty())
        m_services.pictures->insert(QUrl(url), m_path);
    m_url = url;
}

void ImageModel::load(const QString& path)
{
    m_loaded = false;
    m_path = path;
    const quint64 serial = ++m_loadSerial;
    if (path.isEmpty()) {
        emitImageLoaded();
        return;
    }
    if (!m_worker)
        m_worker = m_services.workers->acquire();
    ++m_pendingLoads;
    m_worker->post([this, serial, path] {
        QSize pixels;
        QString problem;
        // The header first: a picture beyond the limits is never decoded.
        if (acceptablePictureSize(path, &problem).isValid()) {
            QImageReader reader;
            openPicture(reader, path);
            const QImage image = reader.read();
            if (!image.isNull())
                pixels = image.size();
        } else {
            LOG_WARN << "Picture" << path << "not shown:" << problem;
        }
        // Queued to the model's thread; the destructor waits for this task, so the model is
        // still there to post to.
        QMetaObject::invokeMethod(
            this, [this, serial, path, pixels] { _loadFinished(serial, path, pixels); }, Qt::QueuedConnection);
    });
}

void ImageModel::_loadFinished(quint64 serial, const QString& path, const QSize& pixels)
{
    // The worker goes back once no read of this model is left on it.
    if (--m_pendingLoads == 0 && m_worker) {
        m_services.workers->release(m_worker);
        m_worker = nullptr;
    }
    // A later load replaced this one.
    if (serial != m_loadSerial)
        return;
    if (pixels.isValid() && !pixels.isEmpty()) {
        setSize(QSizeF(pixels));
        m_picture = path;
    }
    emitImageLoaded();
}

void ImageModel::emitImageLoaded()
{
    m_loaded = true;
    emit imageLoaded();
}

void ImageModel::addPoint(const QPointF&)
{
}

void ImageModel::toJson(QJsonObject& json) const
{
    ShapeModel::toJson(json);
    if (!m_url.isEmpty())
        json.insert(urlKey, m_url);
    else
        json.insert(pathKey, m_path);
}

bool ImageModel::fromShapeData(const ShapeData& data)
{
    return _fromShapeDataWithFile(data, &m_path, &m_url);
}
