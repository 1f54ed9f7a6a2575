/*
 * Provides two synthetic cameras through GStreamer's device provider mechanism, so they are listed
 * and opened like real ones. Once the provider is registered, probe() lists two devices, and
 * createElement() turns a chosen one into a bin of videotestsrc and a capsfilter limited to the
 * fixed modes. If time stamps are on when the bin is made, a pad probe paints the clock into each
 * large enough picture, and testCameraTimeStamp() reads it back from the luma, which lets a
 * receiver on the same clock measure delay. The two switches are process-wide atomics.
 */
#include "webrtc-sdk/src/testcamera.h"

#include <gst/gst.h>
#include <gst/video/video.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace kvrtc {

const char* const kTestCameraNames[2] = { "Tessary Test Camera", "Tessary Test Camera 2" };

// A small webcam's modes: two that the layer refuses (too large, too fast), two pixel formats of
// 640 x 480 (NV12 ranks above YUY2), and smaller modes, one of them too slow.
const char* const kTestCameraCaps = "video/x-raw, format=YUY2, width=1920, height=1080, framerate=30/1; "
                                    "video/x-raw, format=YUY2, width=1280, height=720, framerate=60/1; "
                                    "video/x-raw, format=YUY2, width=640, height=480, framerate=30/1; "
                                    "video/x-raw, format=NV12, width=640, height=480, framerate=12/1; "
                                    "video/x-raw, format=YUY2, width=640, height=360, framerate=30/1; "
                                    "video/x-raw, format=I420, width=320, height=240, framerate=30/1; "
                                    "video/x-raw, format=YUY2, width=160, height=120, framerate=5/1";

namespace {

// -1 means not decided yet: the environment is consulted on the first question unless the setter
// came earlier.
std::atomic<int> s_enabled { -1 };
// Read when a camera element is created, so a change does not reach elements that already exist.
std::atomic<bool> s_timeStamps { false };

// 48 bits in two rows of 24 blocks; a block's centre decides its bit.
constexpr int kStampBlock = 16;
// 48 bits of microseconds last about 8.9 years before they wrap.
constexpr int kStampBits = 48;
// 24 blocks of 16 pixels take 384 x 32 pixels, so the 320 x 240 and 160 x 120 modes go out without
// a stamp.
constexpr int kStampColumns = 24;

// Draws the capture time into the picture's luma, whatever its layout (planar or packed).
GstPadProbeReturn stampTime(GstPad* pad, GstPadProbeInfo* info, gpointer)
{
    // The caps are read for every buffer because the mode, and with it the layout, is settled by
    // negotiation after the probe is installed.
    GstCaps* caps = gst_pad_get_current_caps(pad);
    GstVideoInfo video;
    const bool known = caps && gst_video_info_from_caps(&video, caps);
    if (caps)
        gst_caps_unref(caps);
    if (!known || GST_VIDEO_INFO_WIDTH(&video) < kStampColumns * kStampBlock
        || GST_VIDEO_INFO_HEIGHT(&video) < 2 * kStampBlock || !GST_VIDEO_INFO_IS_YUV(&video))
        return GST_PAD_PROBE_OK;
    // The buffer may be shared, and then this returns a copy and gives up the old reference. The
    // result must go back into the probe info, or the pad would push on a buffer it no longer
    // holds.
    GstBuffer* buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    GstVideoFrame frame;
    if (!gst_video_frame_map(&frame, &video, buffer, GST_MAP_WRITE))
        return GST_PAD_PROBE_OK;
    const uint64_t now = uint64_t(g_get_monotonic_time());
    auto* luma = static_cast<uint8_t*>(GST_VIDEO_FRAME_COMP_DATA(&frame, 0));
    const int stride = GST_VIDEO_FRAME_COMP_STRIDE(&frame, 0);
    // Distance between neighbouring luma samples: 2 bytes in YUY2, 1 in I420 and NV12.
    const int step = GST_VIDEO_FRAME_COMP_PSTRIDE(&frame, 0);
    for (int bit = 0; bit < kStampBits; ++bit) {
        // The highest bit comes first, as white (235) or black (16) in video range. Bit 25, for
        // example, is bit 22 of the time and fills the block at x 16, y 16.
        const uint8_t value = (now >> (kStampBits - 1 - bit)) & 1 ? 235 : 16;
        const int x0 = (bit % kStampColumns) * kStampBlock;
        const int y0 = (bit / kStampColumns) * kStampBlock;
        for (int y = y0; y < y0 + kStampBlock; ++y) {
            for (int x = x0; x < x0 + kStampBlock; ++x)
                luma[size_t(y) * size_t(stride) + size_t(x) * size_t(step)] = value;
        }
    }
    gst_video_frame_unmap(&frame);
    return GST_PAD_PROBE_OK;
}

struct TestCameraDevice
{
    // GObject requires the parent structure first; it is also what makes the casts between
    // GstDevice and this type valid.
    GstDevice parent;
    int index;
};
struct TestCameraDeviceClass
{
    GstDeviceClass parentClass;
};
struct TestCameraProvider
{
    GstDeviceProvider parent;
};
struct TestCameraProviderClass
{
    GstDeviceProviderClass parentClass;
};

GType testCameraDeviceType();
GType testCameraProviderType();

GstElement* createElement(GstDevice* device, const gchar* name)
{
    const int index = reinterpret_cast<TestCameraDevice*>(device)->index;
    GstElement* bin = gst_bin_new(name);
    GstElement* source = gst_element_factory_make("videotestsrc", nullptr);
    GstElement* filter = gst_element_factory_make("capsfilter", nullptr);
    if (!source || !filter) {
        // New elements carry a floating reference. Sinking it first makes it an ordinary one,
        // which the unref then releases.
        for (GstElement* element : { source, filter }) {
            if (element)
                gst_object_unref(gst_object_ref_sink(element));
        }
        gst_object_unref(gst_object_ref_sink(bin));
        return nullptr;
    }
    // Colour bars for the first camera, a moving ball for the second.
    gst_util_set_object_arg(G_OBJECT(source), "pattern", index == 0 ? "smpte" : "ball");
    g_object_set(source, "is-live", TRUE, nullptr);
    // The filter allows all the modes at once; negotiation with what follows picks one.
    GstCaps* caps = gst_caps_from_string(kTestCameraCaps);
    g_object_set(filter, "caps", caps, nullptr);
    gst_caps_unref(caps);
    // The bin takes over both elements, so from here on only the bin needs an owner.
    gst_bin_add_many(GST_BIN(bin), source, filter, nullptr);
    gst_element_link(source, filter);
    GstPad* pad = gst_element_get_static_pad(filter, "src");
    if (s_timeStamps)
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, stampTime, nullptr, nullptr);
    // The ghost pad makes the filter's output the bin's own and keeps its own reference to the
    // target, so the local one is dropped next.
    gst_element_add_pad(bin, gst_ghost_pad_new("src", pad));
    gst_object_unref(pad);
    return bin;
}

void testCameraDeviceClassInit(gpointer klass, gpointer)
{
    GST_DEVICE_CLASS(klass)->create_element = createElement;
}

GList* probe(GstDeviceProvider*)
{
    GList* devices = nullptr;
    for (int index = 0; index < 2; ++index) {
        const std::string path = "/dev/video-tessary" + std::to_string(index);
        GstStructure* properties = gst_structure_new("v4l2deviceprovider", "device.api", G_TYPE_STRING, "v4l2", "device.path",
                                                     G_TYPE_STRING, path.c_str(), "api.v4l2.path", G_TYPE_STRING, path.c_str(),
                                                     "api.v4l2.cap.driver", G_TYPE_STRING, "tessary-test", nullptr);
        GstCaps* caps = gst_caps_from_string(kTestCameraCaps);
        GstDevice* device = GST_DEVICE(g_object_new(testCameraDeviceType(), "display-name", kTestCameraNames[index], "device-class",
                                                    "Video/Source", "caps", caps, "properties", properties, nullptr));
        // The index is no GObject property, so it is set after construction; createElement() reads
        // it to choose the pattern.
        reinterpret_cast<TestCameraDevice*>(device)->index = index;
        gst_caps_unref(caps);
        gst_structure_free(properties);
        // The device took its own caps reference and a copy of the properties, so both were
        // released above. The list owns the sunk device reference, and whoever receives the list
        // releases it.
        devices = g_list_append(devices, gst_object_ref_sink(device));
    }
    return devices;
}

void testCameraProviderClassInit(gpointer klass, gpointer)
{
    GstDeviceProviderClass* providerClass = GST_DEVICE_PROVIDER_CLASS(klass);
    providerClass->probe = probe;
    gst_device_provider_class_set_static_metadata(providerClass, "Tessary test cameras", "Source/Video",
                                                  "Cameras of fixed modes over videotestsrc", "Tessary Workspace");
}

GType testCameraDeviceType()
{
    // A type name can be registered only once per process; the static keeps the first result for
    // later calls.
    static const GType type = g_type_register_static_simple(GST_TYPE_DEVICE, "TessaryTestCameraDevice", sizeof(TestCameraDeviceClass),
                                                            testCameraDeviceClassInit, sizeof(TestCameraDevice), nullptr, GTypeFlags(0));
    return type;
}

GType testCameraProviderType()
{
    static const GType type =
        g_type_register_static_simple(GST_TYPE_DEVICE_PROVIDER, "TessaryTestCameraProvider", sizeof(TestCameraProviderClass),
                                      testCameraProviderClassInit, sizeof(TestCameraProvider), nullptr, GTypeFlags(0));
    return type;
}

} // namespace

bool testCamerasEnabled()
{
    if (s_enabled.load() < 0) {
        const char* value = std::getenv("TESSARY_TEST_CAMERA");
        int expected = -1;
        // Only the exact value "1" switches the cameras on. The exchange succeeds only while the
        // state is still -1, so a setTestCamerasEnabled() from another thread in between is not
        // overwritten.
        s_enabled.compare_exchange_strong(expected, value && std::strcmp(value, "1") == 0 ? 1 : 0);
    }
    return s_enabled.load() == 1;
}

void setTestCamerasEnabled(bool enabled)
{
    s_enabled = enabled ? 1 : 0;
}

bool registerTestCameraProvider()
{
    // The first call registers and its result is kept, so GStreamer must be initialised before it;
    // a failure is not tried again.
    static const bool registered =
        gst_device_provider_register(nullptr, "tessarytestcameraprovider", GST_RANK_PRIMARY, testCameraProviderType());
    return registered;
}

void setTestCameraTimeStamps(bool enabled)
{
    s_timeStamps = enabled;
}

// Expects one byte per luma sample, as in an I420 or NV12 plane, and the picture at its captured
// size, since scaling moves the blocks. -1 means no picture or one too small; a large enough
// picture without a stamp still yields some number.
int64_t testCameraTimeStamp(const uint8_t* luma, int stride, int width, int height)
{
    if (!luma || width < kStampColumns * kStampBlock || height < 2 * kStampBlock)
        return -1;
    uint64_t value = 0;
    for (int bit = 0; bit < kStampBits; ++bit) {
        // Only the middle 8 x 8 pixels of a block are summed, because lossy coding blurs the
        // edges.
        const int x0 = (bit % kStampColumns) * kStampBlock + kStampBlock / 4;
        const int y0 = (bit / kStampColumns) * kStampBlock + kStampBlock / 4;
        int sum = 0;
        for (int y = y0; y < y0 + kStampBlock / 2; ++y) {
            for (int x = x0; x < x0 + kStampBlock / 2; ++x)
                sum += luma[size_t(y) * size_t(stride) + size_t(x)];
        }
        // The bit is 1 when the mean is above 128, a sum above 8192: a clean white block sums to
        // 15040 and a black one to 1024. Shifting left restores the order in which stampTime()
        // wrote the bits.
        value = (value << 1) | (sum > 128 * (kStampBlock / 2) * (kStampBlock / 2) ? 1 : 0);
    }
    return int64_t(value);
}

} // namespace kvrtc
