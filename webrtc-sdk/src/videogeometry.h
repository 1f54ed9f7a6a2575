#pragma once

#include <QRect>
#include <QRectF>

namespace kvrtc {

// Where a frame is drawn in its item: the viewport (item pixels, GL's bottom-left origin) and the
// part of the texture shown (0 to 1, rows from the top of the picture).
struct VideoGeometry
{
    QRect viewport;
    QRectF texture;
};

// fillMode: 0 stretch (and -1, not yet synchronised), 1 fit inside with black bars, 2 crop to
// fill. Any other value: the whole item and the whole texture.
VideoGeometry videoGeometry(int fillMode, double itemWidth, double itemHeight, int frameWidth, int frameHeight);

} // namespace kvrtc
