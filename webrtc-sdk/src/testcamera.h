#pragma once

// Test cameras: a GStreamer device provider whose devices pose as v4l2 cameras (class
// "Video/Source", "device.api" v4l2, a path under /dev) with a fixed list of capture modes, and
// whose picture comes from videotestsrc. Switched on with TESSARY_TEST_CAMERA=1 (or the value
// handed to setTestCamerasEnabled before the layer starts), for the tests and for runs on machines
// without a camera.

#include <cstdint>
#include <string>

namespace kvrtc {

// "Tessary Test Camera" and "Tessary Test Camera 2".
extern const char* const kTestCameraNames[2];
// The caps both test cameras offer, as GStreamer caps text.
extern const char* const kTestCameraCaps;

bool testCamerasEnabled();
void setTestCamerasEnabled(bool enabled);
// Registers the provider once per process (after gst_init); true when it is registered.
bool registerTestCameraProvider();

// With time stamps on (before a camera starts), each test camera picture carries the monotonic
// clock's time of its capture in microseconds (g_get_monotonic_time, std::chrono::steady_clock),
// drawn in its top left corner as 48 black or white blocks of 16 x 16 pixels that survive
// compression: the benchmarks measure end-to-end video latency with it.
void setTestCameraTimeStamps(bool enabled);
// The capture time a picture's luma plane carries, or -1 when it carries none.
int64_t testCameraTimeStamp(const uint8_t* luma, int stride, int width, int height);

} // namespace kvrtc
