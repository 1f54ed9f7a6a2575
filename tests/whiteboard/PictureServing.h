#pragma once

// Pictures served by the cloud stand-in for the tests of picture downloads: a PNG of a size, a
// path that answers with it, and how many picture requests the stand-in has seen.

#include "tests/common/CloudStandIn.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QJsonObject>
#include <QSize>
#include <QString>

namespace PictureServing {

inline QByteArray pngOf(const QSize& size, const QColor& color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Every GET of path answers with body as a PNG.
inline void servePicture(CloudStandIn& cloud, const QString& path, const QByteArray& body)
{
    cloud.script({ { "method", "GET" }, { "path", path }, { "times", -1 }, { "status", 200 },
                   { "headers", QJsonObject { { "Content-Type", "image/png" } } },
                   { "bodyBase64", QString::fromLatin1(body.toBase64()) } });
}

inline int pictureRequests(CloudStandIn& cloud)
{
    int count = 0;
    for (const RecordedRequest& request : cloud.requests())
        count += request.path.contains("/pictures/") ? 1 : 0;
    return count;
}

} // namespace PictureServing
