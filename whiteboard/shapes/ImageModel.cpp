#include "ImageModel.h"

#include <QFileInfo>
#include <QImageReader>

namespace {

const QLatin1String pathKey("path");
const QLatin1String urlKey("url");

} // namespace

ImageModel::ImageModel(const QString& path, QObject* parent)
    : ShapeModel(parent)
    , m_path(path)
{
    // Only a regular file: a name that reaches a pipe or a device would block or never end. The
    // size comes from the file's header, so nothing is decoded on the GUI thread.
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        QImageReader reader(path);
        const QSize pixels = reader.canRead() ? reader.size() : QSize();
        if (pixels.isValid() && !pixels.isEmpty()) {
            setSize(QSizeF(pixels));
            m_loaded = true;
        }
    }
    _placeDefaults();
}

ImageModel::ImageModel(QObject* parent)
    : ShapeModel(parent)
{
    _placeDefaults();
}

void ImageModel::_placeDefaults()
{
    setType(MoxelTypes::Image);
    setPosition(QPointF(0, 0));
    setRotation(0);
    setCurrentState(MoxelTypes::Drawed);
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

bool ImageModel::fromJson(const QJsonObject& json)
{
    if (!ShapeModel::fromJson(json))
        return false;
    m_path = json.value(pathKey).toString();
    m_url = json.value(urlKey).toString();
    return true;
}
