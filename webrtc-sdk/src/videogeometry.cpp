/*
 * Computes the drawing rectangle and the texture part for one frame: fitting changes only the
 * viewport, cropping only the texture part, and stretching or an empty size neither.
 */
#include "webrtc-sdk/src/videogeometry.h"

namespace kvrtc {

VideoGeometry videoGeometry(int fillMode, double itemWidth, double itemHeight, int frameWidth, int frameHeight)
{
    VideoGeometry geometry { QRect(0, 0, int(itemWidth), int(itemHeight)), QRectF(0, 0, 1, 1) };
    if (frameWidth <= 0 || frameHeight <= 0 || itemWidth <= 0 || itemHeight <= 0)
        return geometry;
    const float a = float(frameWidth) / float(frameHeight);
    const float b = float(frameHeight) / float(frameWidth);
    if (fillMode == 1) {
        int vw = int(itemWidth);
        int vh = int(itemHeight);
        if (frameWidth > frameHeight) {
            vw = int(itemWidth);
            vh = int(float(vw) * b);
        } else {
            vh = int(itemHeight);
            vw = int(float(vh) * a);
        }
        // The longer side of the frame was matched first, which can overflow when the item is
        // flatter or narrower than the frame. A 1920x1080 frame in an 800x300 item gives 800x450,
        // too high, so it becomes 533x300 at x 133.
        if (itemWidth > itemHeight) {
            if (vh > itemHeight) {
                vh = int(itemHeight);
                vw = int(float(vh) * a);
            }
        } else if (vw > itemWidth) {
            vw = int(itemWidth);
            vh = int(float(vw) * b);
        }
        geometry.viewport = QRect(int(itemWidth - vw) / 2, int(itemHeight - vh) / 2, vw, vh);
    } else if (fillMode == 2) {
        // The picture covers the item; what lies outside it is cut off evenly on both sides.
        const double frameAspect = double(frameWidth) / frameHeight;
        const double itemAspect = itemWidth / itemHeight;
        if (frameAspect > itemAspect) {
            // A frame of aspect 2 in a square item shows half its width, from 0.25 to 0.75.
            const double shown = itemAspect / frameAspect;
            geometry.texture = QRectF((1 - shown) / 2, 0, shown, 1);
        } else {
            const double shown = frameAspect / itemAspect;
            geometry.texture = QRectF(0, (1 - shown) / 2, 1, shown);
        }
    }
    return geometry;
}

} // namespace kvrtc
