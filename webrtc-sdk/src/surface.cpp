/*
 * Turns I420 pictures into packed RGB24 and uploads them as OpenGL textures. The constructors
 * either convert a picture into m_pixels, leave it empty, or let it point at memory that a shared
 * owner keeps alive; map() then uploads whatever m_pixels holds and refuses when it is empty. The
 * conversion works in integers from tables shared by the whole process, and a process-wide counter
 * records each run.
 */
#include "webrtc-sdk/src/surface.h"

#include "app/Logging.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <atomic>

namespace kvrtc {

namespace {

// Fixed-point BT.601 tables (16.16), built once before the first conversion.
struct ConversionTables
{
    int luma[256];
    int crv[256];
    int cbu[256];
    int cgu[256];
    int cgv[256];
    // Maps a result of -384 to 639 onto 0 to 255, with an offset of 384. The extremes of the sums
    // below are -277 (Y 0, U 0, blue) and 534 (Y 255, U 255, blue), so every lookup stays inside
    // the table.
    uint8_t clamp[1024];

    ConversionTables()
    {
        for (int i = 0; i < 256; ++i) {
            // Scaled by 65536, with 16 as black: Y 16 gives 0, and Y 235 gives 76309 * 219 >> 16 =
            // 254 when the chroma is neutral (128).
            luma[i] = 76309 * (i - 16);
            crv[i] = 104597 * (i - 128);
            cbu[i] = 132201 * (i - 128);
            cgu[i] = 25675 * (i - 128);
            cgv[i] = 53279 * (i - 128);
        }
        for (int i = 0; i < 1024; ++i)
            clamp[i] = uint8_t(i < 384 ? 0 : i < 384 + 256 ? i - 384 : 255);
    }
};

std::atomic<quint64> s_conversions { 0 };

const ConversionTables& tables()
{
    // A function-local static is built once even when several threads make the first conversion
    // together.
    static const ConversionTables instance;
    return instance;
}

} // namespace

qsizetype Surface::i420Size(int width, int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    // Chroma is halved rounding up, so 5 x 3 needs 15 + 2 * (3 * 2) = 27 bytes. The cast comes
    // before the arithmetic to keep it out of int range.
    const qsizetype chromaWidth = (qsizetype(width) + 1) / 2;
    const qsizetype chromaHeight = (qsizetype(height) + 1) / 2;
    return qsizetype(width) * height + 2 * chromaWidth * chromaHeight;
}

quint64 Surface::conversions()
{
    return s_conversions.load();
}

void Surface::convertI420ToRgb(const uint8_t* y, int strideY, const uint8_t* u, int strideU, const uint8_t* v, int strideV,
                               int width, int height, uint8_t* rgb)
{
    // Counts direct calls too, not only those from the constructor.
    ++s_conversions;
    const ConversionTables& t = tables();
    const uint8_t* clamp = t.clamp + 384;
    const int rowBytes = width * 3;
    // Works on blocks of 2 x 2 pixels that share one chroma pair, so the three chroma terms are
    // computed once for up to four pixels.
    for (int row = 0; row < height; row += 2) {
        const bool pair = row + 1 < height;
        const uint8_t* y0 = y + qsizetype(row) * strideY;
        // With an odd height the last row has no partner. y1 is null then and out1 points past the
        // output, so both may be used only under "pair".
        const uint8_t* y1 = pair ? y0 + strideY : nullptr;
        const uint8_t* uRow = u + qsizetype(row / 2) * strideU;
        const uint8_t* vRow = v + qsizetype(row / 2) * strideV;
        uint8_t* out0 = rgb + qsizetype(row) * rowBytes;
        uint8_t* out1 = out0 + rowBytes;
        for (int column = 0; column < width; column += 2) {
            const int cu = uRow[column / 2];
            const int cv = vRow[column / 2];
            const int red = t.crv[cv];
            const int green = t.cgu[cu] + t.cgv[cv];
            const int blue = t.cbu[cu];
            // An odd width leaves one pixel in the last block; writing two would run into the next
            // row.
            const int count = column + 1 < width ? 2 : 1;
            for (int i = 0; i < count; ++i) {
                const int l0 = t.luma[y0[column + i]];
                uint8_t* p0 = out0 + (column + i) * 3;
                p0[0] = clamp[(l0 + red) >> 16];
                p0[1] = clamp[(l0 - green) >> 16];
                p0[2] = clamp[(l0 + blue) >> 16];
                if (pair) {
                    const int l1 = t.luma[y1[column + i]];
                    uint8_t* p1 = out1 + (column + i) * 3;
                    p1[0] = clamp[(l1 + red) >> 16];
                    p1[1] = clamp[(l1 - green) >> 16];
                    p1[2] = clamp[(l1 + blue) >> 16];
                }
            }
        }
    }
}

Surface::Surface(const QByteArray& i420, int width, int height, QObject* parent)
    : QObject(parent)
    , m_width(width)
    , m_height(height)
{
    // Both refusals leave m_pixels empty while width() and height() still report the requested
    // size, so a caller has to look at pixels() or at the result of map().
    if (i420.isEmpty()) {
        LOG_WARN << "No data available!!!";
        return;
    }
    const qsizetype expected = i420Size(width, height);
    if (expected == 0 || i420.size() != expected) {
        LOG_WARN << "An I420 picture of" << width << "x" << height << "needs" << expected << "bytes, not" << i420.size();
        return;
    }
    m_pixels.resize(qsizetype(width) * height * 3);
    const auto* data = reinterpret_cast<const uint8_t*>(i420.constData());
    const int chromaWidth = (width + 1) / 2;
    const int chromaHeight = (height + 1) / 2;
    const uint8_t* y = data;
    const uint8_t* u = y + qsizetype(width) * height;
    const uint8_t* v = u + qsizetype(chromaWidth) * chromaHeight;
    convertI420ToRgb(y, width, u, chromaWidth, v, chromaWidth, width, height, reinterpret_cast<uint8_t*>(m_pixels.data()));
}

Surface::Surface(int width, int height, QObject* parent)
    : QObject(parent)
    , m_width(width)
    , m_height(height)
{
}

Surface::Surface(std::shared_ptr<const void> owner, const uint8_t* rgb, int width, int height, QObject* parent)
    : QObject(parent)
    , m_width(width)
    , m_height(height)
{
    if (!owner || !rgb || width <= 0 || height <= 0)
        return;
    // fromRawData copies nothing, so the bytes last only as long as m_pixelsOwner. A copy of
    // pixels() shares the pointer but does not hold the owner.
    m_pixels = QByteArray::fromRawData(reinterpret_cast<const char*>(rgb), width * height * 3);
    m_pixelsOwner = std::move(owner);
}

// Needs the context that owns the texture to be current on this thread. The texture stays bound
// afterwards until unmap() or another bind.
bool Surface::map(unsigned int texture)
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context || m_pixels.isEmpty())
        return false;
    QOpenGLFunctions* gl = context->functions();
    gl->glBindTexture(GL_TEXTURE_2D, texture);
    // Rows are width x 3 bytes, which the default alignment of 4 would read past.
    GLint alignment = 4;
    gl->glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, m_width, m_height, 0, GL_RGB, GL_UNSIGNED_BYTE, m_pixels.constData());
    // The context's other users expect their own unpack alignment, so the previous value goes
    // back.
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    return true;
}

// True even without a current context, when there is nothing to unbind.
bool Surface::unmap()
{
    if (QOpenGLContext* context = QOpenGLContext::currentContext())
        context->functions()->glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

} // namespace kvrtc
