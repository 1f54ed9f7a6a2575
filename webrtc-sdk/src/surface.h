#pragma once

#include <QByteArray>
#include <QObject>

#include <cstdint>
#include <memory>

namespace kvrtc {

// One picture as RGB24 (rows top to bottom, no padding) that can be uploaded into an OpenGL
// texture on the render thread.
class Surface : public QObject
{
    Q_OBJECT

public:
    // Converts a packed I420 picture: the Y plane (height rows of width bytes), then the U and the
    // V plane (each ceil(height / 2) rows of ceil(width / 2) bytes). An array of another size is
    // refused with a warning and the surface has no pixels.
    Surface(const QByteArray& i420, int width, int height, QObject* parent = nullptr);
    // A surface without pixels, for subclasses.
    Surface(int width, int height, QObject* parent = nullptr);
    // An RGB24 picture made elsewhere (a decoder's), taken by pointer: pixels() shows its bytes
    // where they are, and the surface keeps their owner alive. rgb holds width x height x 3 bytes.
    Surface(std::shared_ptr<const void> owner, const uint8_t* rgb, int width, int height, QObject* parent = nullptr);

    // Uploads the pixels into the texture (current context); false when there are none.
    virtual bool map(unsigned int texture);
    virtual bool unmap();
    virtual int width() const { return m_width; }
    virtual int height() const { return m_height; }

    const QByteArray& pixels() const { return m_pixels; }

    // The size of a packed I420 picture.
    static qsizetype i420Size(int width, int height);
    // I420 planes to RGB24; reads and writes nothing outside the planes and the output
    // (width x height x 3 bytes). Odd sizes take the last chroma sample for the last column and row.
    // The I420 pictures converted so far in this process.
    static quint64 conversions();
    static void convertI420ToRgb(const uint8_t* y, int strideY, const uint8_t* u, int strideU, const uint8_t* v, int strideV,
                                 int width, int height, uint8_t* rgb);

protected:
    int m_width;
    int m_height;
    QByteArray m_pixels;
    std::shared_ptr<const void> m_pixelsOwner;
};

} // namespace kvrtc
