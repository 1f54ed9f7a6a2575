#pragma once

// Test pictures in I420: regions of named colours, with each 2x2 block's chroma taken from its
// top-left pixel, and classification of the RGB that comes back.

#include "webrtc-sdk/src/videosink.h"

#include <QColor>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace VideoPattern {

struct Yuv
{
    uint8_t y, u, v;
};

// BT.601 studio-range colours.
constexpr Yuv kRed { 81, 90, 240 };
constexpr Yuv kGreen { 145, 54, 34 };
constexpr Yuv kBlue { 41, 240, 110 };
constexpr Yuv kWhite { 235, 128, 128 };
constexpr Yuv kBlack { 16, 128, 128 };
constexpr Yuv kGray { 126, 128, 128 };

// A picture whose planes may have strides wider than the picture, the padding filled with 0xEE.
struct Picture
{
    int width = 0;
    int height = 0;
    int strideY = 0;
    int strideC = 0;
    std::vector<uint8_t> y, u, v;

    kvrtc::I420Frame frame() const
    {
        kvrtc::I420Frame f;
        f.width = width;
        f.height = height;
        f.y = y.data();
        f.u = u.data();
        f.v = v.data();
        f.strideY = strideY;
        f.strideU = strideC;
        f.strideV = strideC;
        return f;
    }
};

inline Picture make(int width, int height, const std::function<Yuv(int x, int y)>& colourAt, int padding = 0)
{
    Picture picture;
    picture.width = width;
    picture.height = height;
    const int chromaWidth = (width + 1) / 2;
    const int chromaHeight = (height + 1) / 2;
    picture.strideY = width + padding;
    picture.strideC = chromaWidth + padding;
    picture.y.assign(size_t(picture.strideY) * height, 0xEE);
    picture.u.assign(size_t(picture.strideC) * chromaHeight, 0xEE);
    picture.v.assign(size_t(picture.strideC) * chromaHeight, 0xEE);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const Yuv c = colourAt(column, row);
            picture.y[size_t(row) * picture.strideY + column] = c.y;
            if (row % 2 == 0 && column % 2 == 0) {
                picture.u[size_t(row / 2) * picture.strideC + column / 2] = c.u;
                picture.v[size_t(row / 2) * picture.strideC + column / 2] = c.v;
            }
        }
    }
    return picture;
}

// "red", "green", "blue", "white", "black", "gray" or "other".
inline QString classify(int r, int g, int b)
{
    auto near = [](int value, int target) { return std::abs(value - target) <= 40; };
    if (r > 200 && g < 60 && b < 60)
        return "red";
    if (g > 200 && r < 60 && b < 60)
        return "green";
    if (b > 200 && r < 60 && g < 60)
        return "blue";
    if (r > 215 && g > 215 && b > 215)
        return "white";
    if (r < 25 && g < 25 && b < 25)
        return "black";
    if (near(r, 128) && near(g, 128) && near(b, 128))
        return "gray";
    return "other";
}

inline QString classify(const QColor& colour)
{
    return classify(colour.red(), colour.green(), colour.blue());
}

} // namespace VideoPattern
