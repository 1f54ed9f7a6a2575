#pragma once

#include "whiteboard/painters/ItemPainter.h"

#include <QImage>
#include <QSizeF>

#include <functional>
#include <mutex>

// A picture, stretched over the model's size, as a texture decoded by Qt's own image readers. A
// picture that is not loaded yet draws nothing. The decoding runs on a worker (decode), which
// hands the result over here; the texture is made on the render thread.
class ImagePainter : public ItemPainter
{
public:
    // Longer side of a decoded picture; larger ones are scaled down while they are read.
    static constexpr int maxTextureSide = 4096;

    explicit ImagePainter(std::function<void()> notify = {});

    // Any thread: the size it is drawn at and whether the model's picture is loaded.
    void synchronize(const ShapeDrawData& data) override;
    QSGNode* updatePaintNode(QSGNode* node, QQuickWindow* window) override;

    // Worker: reads the picture file, scaled to fit maxTextureSide; the GUI thread is told.
    // serial names the load, so that an older one finishing late changes nothing.
    void decode(const QString& file, quint64 serial);
    // GUI thread: a new load begins; what was decoded before is dropped.
    void beginLoad(quint64 serial);

    bool hasPicture() const;
    QSize pictureSize() const;

private:
    const std::function<void()> m_notify;
    mutable std::mutex m_mutex;
    QImage m_image;
    quint64 m_serial = 0;
    bool m_imageChanged = false;
    QSizeF m_size;
    bool m_loaded = false;
    bool m_geometryChanged = true;
};
