#pragma once

namespace kvrtc {

// Sharing decoded pictures with OpenGL without a copy through the graphics driver. No such path
// exists on this platform: every picture is converted to RGB on the CPU and uploaded, and nothing
// is probed for it.
class GLInterop
{
public:
    static GLInterop* instance();
    bool isSupported() const { return false; }

private:
    GLInterop() = default;
};

} // namespace kvrtc
