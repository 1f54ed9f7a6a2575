#include "whiteboard/painters/ImagePainter.h"

#include "app/Logging.h"
#include "whiteboard/shapes/ImageModel.h"

#include <QImageReader>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGNode>

ImagePainter::ImagePainter(std::function<void()> notify)
    : m_notify(std::move(notify))
{
}

void ImagePainter::synchronize(const ShapeDrawData& data)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_size = data.drawable ? data.size : QSizeF();
    m_loaded = data.drawable && data.loaded;
    m_geometryChanged = true;
}

void ImagePainter::beginLoad(quint64 serial)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_serial = serial;
    m_image = QImage();
    m_imageChanged = true;
}

void ImagePainter::decode(const QString& file, quint64 serial)
{
    // Raster pictures only, whatever reached the painter.
    QImageReader reader;
    ImageModel::openPicture(reader, file);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > maxTextureSide || size.height() > maxTextureSide))
        reader.setScaledSize(size.scaled(maxTextureSide, maxTextureSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        LOG_WARN << "Picture" << file << "not decoded:"
                 << (reader.fileName().isEmpty() ? QStringLiteral("no PNG, JPEG, GIF or BMP picture") : reader.errorString());
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (serial != m_serial)
            return;
        m_image = std::move(image);
        m_imageChanged = true;
    }
    if (m_notify)
        m_notify();
}

bool ImagePainter::hasPicture() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_image.isNull();
}

QSize ImagePainter::pictureSize() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_image.size();
}

QSGNode* ImagePainter::updatePaintNode(QSGNode* node, QQuickWindow* window)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!node) {
        node = new QSGNode;
        m_imageChanged = true;
        m_geometryChanged = true;
    }
    auto* picture = static_cast<QSGImageNode*>(node->firstChild());
    const bool show = m_loaded && !m_image.isNull() && !m_size.isEmpty() && window;
    if (!show) {
        if (picture) {
            node->removeChildNode(picture);
            delete picture;
        }
        // A texture made later is made from the picture anew.
        m_imageChanged = true;
        return node;
    }
    if (!picture) {
        picture = window->createImageNode();
        picture->setOwnsTexture(true);
        picture->setFiltering(QSGTexture::Linear);
        picture->setMipmapFiltering(QSGTexture::Linear);
        node->appendChildNode(picture);
        m_imageChanged = true;
    }
    if (m_imageChanged) {
        picture->setTexture(window->createTextureFromImage(m_image, QQuickWindow::TextureHasMipmaps));
        m_imageChanged = false;
        m_geometryChanged = true;
    }
    if (m_geometryChanged) {
        picture->setRect(QRectF(QPointF(0, 0), m_size));
        m_geometryChanged = false;
    }
    return node;
}
