#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QImage>
#include <QString>

// A picture's pixels as one digest (its size, then every pixel as 32-bit ARGB), the same for any
// file that decodes to the same picture: the picture a hub shows against the one the service
// serves. Empty for what does not decode.
inline QString pictureDigest(const QImage& decoded)
{
    if (decoded.isNull())
        return QString();
    const QImage image = decoded.convertToFormat(QImage::Format_ARGB32);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QByteArray::number(image.width()) + 'x' + QByteArray::number(image.height()));
    for (int y = 0; y < image.height(); ++y)
        hash.addData(reinterpret_cast<const char*>(image.constScanLine(y)), image.width() * 4);
    return QString::fromLatin1(hash.result().toHex());
}
