#pragma once

// Pictures served by the cloud stand-in for the tests of picture downloads: a PNG of a size, a
// path that answers with it, and how many picture requests the stand-in has seen. Also the
// hostile pictures other hubs could name: a few bytes that decode to billions of pixels, and SVG
// drawings that reach for files of this hub.

#include "tests/common/CloudStandIn.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QJsonObject>
#include <QSize>
#include <QString>
#include <QtEndian>

#include <vector>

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

inline quint32 crc32(const QByteArray& data)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : data) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG chunk: length, type, data and check sum.
inline QByteArray pngChunk(const QByteArray& type, const QByteArray& data)
{
    QByteArray length(4, '\0');
    qToBigEndian(quint32(data.size()), length.data());
    QByteArray crc(4, '\0');
    qToBigEndian(crc32(type + data), crc.data());
    return length + type + data + crc;
}

inline QByteArray pngHeader(quint32 width, quint32 height)
{
    QByteArray header(13, '\0');
    qToBigEndian(width, header.data());
    qToBigEndian(height, header.data() + 4);
    header[8] = 8; // bit depth
    header[9] = 6; // RGBA
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header);
}

// A whole, valid PNG of width x height transparent pixels, compressed as tightly as deflate
// allows (about 1000 to 1) and made without holding its pixels: 2 MB of it decode to 2 GB.
// One deflate block with its own codes: literal 0, then "258 bytes again" at two bits each.
inline QByteArray transparentPng(quint32 width, quint32 height)
{
    std::vector<quint8> out;
    quint32 bits = 0;
    int count = 0;
    const auto put = [&](quint32 value, int length) { // least significant bit first
        for (int i = 0; i < length; ++i) {
            bits |= ((value >> i) & 1u) << count;
            if (++count == 8) {
                out.push_back(quint8(bits));
                bits = 0;
                count = 0;
            }
        }
    };
    const auto code = [&](quint32 value, int length) { // Huffman codes go most significant bit first
        for (int i = length - 1; i >= 0; --i)
            put((value >> i) & 1u, 1);
    };
    put(1, 1); // last block
    put(2, 2); // dynamic codes
    put(286 - 257, 5);
    put(0, 5); // one distance code
    put(18 - 4, 4); // code length codes up to symbol 1 in their transmission order
    // Lengths of the code length codes in the order 16 17 18 0 8 7 9 6 10 5 11 4 12 3 13 2 14 1:
    // 18 (a run of zeros) takes one bit, lengths 1 and 2 take two.
    for (int length : { 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2 })
        put(quint32(length), 3);
    // Literal 0 and end of block two bits, length 258 one bit; distance 1 one bit.
    const auto zeros = [&](int run) {
        code(0, 1);
        put(quint32(run - 11), 7);
    };
    code(3, 2); // literal 0: length 2
    zeros(138);
    zeros(117); // literals 1 to 255 unused
    code(3, 2); // end of block: length 2
    zeros(28); // lengths 3 to 257 unused
    code(2, 2); // length 258: length 1
    code(2, 2); // distance 1: length 1
    const qint64 total = qint64(height) * (1 + 4 * qint64(width));
    code(2, 2); // the first zero, as a literal
    const qint64 runs = (total - 1) / 258;
    for (qint64 i = 0; i < runs; ++i) {
        code(0, 1);
        code(0, 1);
    }
    for (qint64 i = 0; i < (total - 1) % 258; ++i)
        code(2, 2);
    code(3, 2); // end of block
    if (count > 0)
        out.push_back(quint8(bits));
    QByteArray stream("\x78\x01", 2);
    stream.append(reinterpret_cast<const char*>(out.data()), int(out.size()));
    QByteArray adler(4, '\0');
    qToBigEndian(quint32((total % 65521) << 16 | 1u), adler.data());
    stream += adler;
    return pngHeader(width, height) + pngChunk("IDAT", stream) + pngChunk("IEND", QByteArray());
}

// An SVG drawing of 100 x 100 that shows one picture, named by href, over the whole of it.
inline QByteArray svgShowing(const QByteArray& href)
{
    return "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
           "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"100\" height=\"100\">"
           "<image x=\"0\" y=\"0\" width=\"100\" height=\"100\" xlink:href=\""
        + href + "\"/></svg>\n";
}

} // namespace PictureServing
