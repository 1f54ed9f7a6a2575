/*
 * Two GStreamer elements, an H.264 encoder and an H.264 decoder, run callback-style codecs inside
 * GStreamer's video base classes. The set_format hook builds a codec from the current makers,
 * handle_frame gives it one frame and then reads what it left in a collector during the call, and
 * stop or finalize releases it. Decoded RGB pictures travel downstream without a copy, and
 * nativePictureOf finds the native buffer behind them; other pictures are copied as I420. The
 * makers are shared under a lock, and replacing them affects codecs made later, not running ones.
 */
#include "webrtc-sdk/src/hwdecode/H264Elements.h"

#include "app/Logging.h"
#include "hwcodec/codecs/h264/h264.h"
#include "webrtc-sdk/src/codecs.h"
#include "webrtc-sdk/src/hwdecode/Decoder.h"
#include "webrtc-sdk/src/hwdecode/VideoBuffer.h"

#include <gst/video/gstvideodecoder.h>
#include <gst/video/gstvideoencoder.h>
#include <gst/video/video.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace kvrtc {

namespace {

// The call's video rate as the VP8 encoder has it.
constexpr unsigned kBitrateKbps = 1200;
constexpr unsigned kMaxBitrateKbps = 2000;
// Frames the decoder may hold back before the oldest are given up.
constexpr guint kMaxPendingFrames = 16;

// Guards s_makers, since an element can read it on a streaming thread while setHardwareCodecMakers
// replaces it.
std::mutex s_makersLock;
// Filled during static initialisation, which stores the callables alone; no codec is created until
// one of them is called.
HardwareCodecMakers s_makers = defaultHardwareCodecMakers();

// Returns a copy, so that the lock is not held while a maker runs and opens a codec.
HardwareCodecMakers currentMakers()
{
    std::lock_guard<std::mutex> lock(s_makersLock);
    return s_makers;
}

// Either side may pad its rows, so they are copied one by one and the padding is left untouched.
// With a target stride of 1312, row 2 starts at byte 2624. The size_t casts keep the product from
// overflowing an int.
void copyPlane(const uint8_t* source, int sourceStride, uint8_t* target, int targetStride, int rowBytes, int rows)
{
    for (int row = 0; row < rows; ++row)
        std::memcpy(target + size_t(row) * size_t(targetStride), source + size_t(row) * size_t(sourceStride), size_t(rowBytes));
}

// ---- Encoder ----

// Takes the encoded frame that the codec hands back inside Encode.
class EncodedCollector : public media::EncodedImageCallback
{
public:
    int32_t OnEncodedImage(const media::EncodedImage& image, const media::CodecSpecificInfo*,
                           const media::RTPFragmentationHeader* fragmentation) override
    {
        // Without a NAL unit there is nothing the payloader could send.
        if (!image.buffer || image.length == 0 || !fragmentation || fragmentation->fragments.empty())
            return 0;
        // The bytes are copied because encoderHandleFrame reads them after Encode has returned.
        bytes.assign(image.buffer, image.buffer + image.length);
        key = image.frameType == media::kVideoFrameKey;
        got = true;
        return 0;
    }

    std::vector<uint8_t> bytes;
    bool key = false;
    // Cleared before each Encode. While it is false, bytes and key may still be those of an
    // earlier frame.
    bool got = false;
};

// Kept behind a pointer, because GObject allocates an instance as raw memory and runs no C++
// constructors for its members.
struct EncoderState
{
    std::unique_ptr<media::VideoEncoder> codec;
    EncodedCollector collector;
    GstVideoInfo info;
    // A key frame asked for on a frame that the rate cap dropped waits for the next one.
    bool keyPending = false;
};

// The parent must be the first member: GObject and the casts here use one address for both types.
struct TessaryH264Enc
{
    GstVideoEncoder parent;
    EncoderState* state;
};
struct TessaryH264EncClass
{
    GstVideoEncoderClass parent;
};
gpointer s_encoderParent = nullptr;

EncoderState* encoderState(GstVideoEncoder* encoder)
{
    return reinterpret_cast<TessaryH264Enc*>(encoder)->state;
}

// Does nothing when there is no codec, so stop, a new format and finalize can follow each other in
// any order.
void releaseEncoder(EncoderState* state)
{
    if (state->codec)
        state->codec->Release();
    state->codec.reset();
}

gboolean encoderStop(GstVideoEncoder* encoder)
{
    releaseEncoder(encoderState(encoder));
    return TRUE;
}

gboolean encoderSetFormat(GstVideoEncoder* encoder, GstVideoCodecState* input)
{
    EncoderState* state = encoderState(encoder);
    // The old codec goes before the new one is made, so this element never holds two. After a
    // failure further down it has none, and encoderHandleFrame answers that the format is not
    // negotiated.
    releaseEncoder(state);
    const HardwareCodecMakers makers = currentMakers();
    std::unique_ptr<media::VideoEncoder> codec = makers.encoder ? makers.encoder() : nullptr;
    if (!codec) {
        LOG_WARN << "There is no hardware H.264 encoder";
        return FALSE;
    }
    const GstVideoInfo& info = input->info;
    const int rateNumerator = GST_VIDEO_INFO_FPS_N(&info);
    const int rateDenominator = GST_VIDEO_INFO_FPS_D(&info);
    // Rounded up, so that 30000/1001 gives 30 and not 29. An unknown rate, which GStreamer writes
    // as 0/1, counts as 30.
    const unsigned frameRate = rateNumerator > 0 && rateDenominator > 0 ? unsigned((rateNumerator + rateDenominator - 1) / rateDenominator) : 30;
    media::VideoCodec settings;
    settings.codecType = media::kVideoCodecH264;
    settings.width = uint16_t(GST_VIDEO_INFO_WIDTH(&info));
    settings.height = uint16_t(GST_VIDEO_INFO_HEIGHT(&info));
    settings.startBitrate = kBitrateKbps;
    settings.targetBitrate = kBitrateKbps;
    settings.maxBitrate = kMaxBitrateKbps;
    settings.maxFramerate = frameRate;
    if (codec->InitEncode(&settings, 1, 1200) != media::kCodecOk) {
        LOG_WARN << "The hardware H.264 encoder refused" << settings.width << "x" << settings.height;
        return FALSE;
    }
    // The codec gets a bare pointer to the collector. It stays valid because the state outlives
    // the codec: releaseEncoder runs before the state is deleted.
    codec->RegisterEncodeCompleteCallback(&state->collector);
    codec->SetRates(kBitrateKbps, frameRate);
    // Stored after InitEncode has succeeded, so a codec in the state is one that accepted the
    // format.
    state->codec = std::move(codec);
    state->info = info;
    GstCaps* caps = gst_caps_new_simple("video/x-h264", "stream-format", G_TYPE_STRING, "byte-stream", "alignment", G_TYPE_STRING, "au",
                                        nullptr);
    // The call takes over the caps and returns an extra reference to the output state, which is
    // dropped at once because the base class keeps its own.
    GstVideoCodecState* output = gst_video_encoder_set_output_state(encoder, caps, input);
    gst_video_codec_state_unref(output);
    return gst_video_encoder_negotiate(encoder);
}

GstFlowReturn encoderHandleFrame(GstVideoEncoder* encoder, GstVideoCodecFrame* frame)
{
    EncoderState* state = encoderState(encoder);
    // finish_frame takes the frame on this path as on the others, so the frame must not be touched
    // afterwards.
    if (!state->codec) {
        gst_video_encoder_finish_frame(encoder, frame);
        return GST_FLOW_NOT_NEGOTIATED;
    }
    GstVideoFrame video;
    if (!gst_video_frame_map(&video, &state->info, frame->input_buffer, GST_MAP_READ))
        return gst_video_encoder_finish_frame(encoder, frame);
    const int width = GST_VIDEO_FRAME_WIDTH(&video);
    const int height = GST_VIDEO_FRAME_HEIGHT(&video);
    // The planes are copied into a buffer of the codec's own kind, whose strides can differ from
    // GStreamer's. That also lets the input be unmapped before Encode.
    const std::shared_ptr<media::PlanarBuffer> planar = media::PlanarBuffer::create(media::VideoFrameBuffer::Type::kI420, width, height);
    copyPlane(static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&video, 0)), GST_VIDEO_FRAME_PLANE_STRIDE(&video, 0), planar->dataY(),
              planar->strideY(), width, height);
    copyPlane(static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&video, 1)), GST_VIDEO_FRAME_PLANE_STRIDE(&video, 1), planar->dataU(),
              planar->strideU(), planar->chromaWidth(), planar->chromaHeight());
    copyPlane(static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&video, 2)), GST_VIDEO_FRAME_PLANE_STRIDE(&video, 2), planar->dataV(),
              planar->strideV(), planar->chromaWidth(), planar->chromaHeight());
    gst_video_frame_unmap(&video);

    media::VideoFrame raw;
    raw.buffer = planar;
    // A frame without a valid time is treated as if it came at 0.
    const GstClockTime pts = GST_CLOCK_TIME_IS_VALID(frame->pts) ? frame->pts : 0;
    // The encoder's rate cap takes 0 for "no frame yet": the stream's times start at 1 ms.
    raw.ntpTimeMs = int64_t(pts / GST_MSECOND) + 1;
    raw.renderTimeUs = int64_t(pts / GST_USECOND);
    // RTP's 90 kHz video clock has 90 ticks in a millisecond: a pts of 40 ms gives ntpTimeMs 41
    // and a time stamp of 3690. The cast to 32 bits wraps after about 13 hours.
    raw.timestamp = uint32_t(uint64_t(raw.ntpTimeMs) * 90);
    // GStreamer marks a key frame request on a single frame, so one that was not met is carried
    // over in keyPending.
    const bool forceKey = state->keyPending || GST_VIDEO_CODEC_FRAME_IS_FORCE_KEYFRAME(frame);
    const std::vector<media::FrameType> types { forceKey ? media::kVideoFrameKey : media::kVideoFrameDelta };
    // The codec calls the collector before Encode returns, so got tells below whether this frame
    // produced output.
    state->collector.got = false;
    state->codec->Encode(raw, nullptr, &types);
    if (!state->collector.got) {
        state->keyPending = forceKey;
        // No output buffer: the base class drops the frame.
        return gst_video_encoder_finish_frame(encoder, frame);
    }
    // A delta frame in answer to a key frame request leaves the request standing for the next
    // frame.
    state->keyPending = forceKey && !state->collector.key;
    // Copied once more, because downstream may keep the buffer while the collector's vector is
    // refilled for the next frame.
    frame->output_buffer = gst_buffer_new_memdup(state->collector.bytes.data(), state->collector.bytes.size());
    // The base class leaves the delta flag off a buffer whose frame is a sync point, which is how
    // later elements recognise a key frame.
    if (state->collector.key)
        GST_VIDEO_CODEC_FRAME_SET_SYNC_POINT(frame);
    return gst_video_encoder_finish_frame(encoder, frame);
}

void encoderInstanceInit(GTypeInstance* instance, gpointer)
{
    reinterpret_cast<TessaryH264Enc*>(instance)->state = new EncoderState();
}

void encoderFinalize(GObject* object)
{
    TessaryH264Enc* self = reinterpret_cast<TessaryH264Enc*>(object);
    releaseEncoder(self->state);
    delete self->state;
    self->state = nullptr;
    // The parent's finalize tears down the base class, so it comes last and must not be left out.
    G_OBJECT_CLASS(s_encoderParent)->finalize(object);
}

void encoderClassInit(gpointer klass, gpointer)
{
    // Saved for encoderFinalize, which needs the parent's class to chain up.
    s_encoderParent = g_type_class_peek_parent(klass);
    G_OBJECT_CLASS(klass)->finalize = encoderFinalize;
    GstElementClass* elementClass = GST_ELEMENT_CLASS(klass);
    // The base class looks up its pad templates by the names "sink" and "src" when an instance is
    // created, so both must be added here under those names.
    gst_element_class_add_pad_template(
        elementClass, gst_pad_template_new("sink", GST_PAD_SINK, GST_PAD_ALWAYS, gst_caps_from_string("video/x-raw, format=I420")));
    gst_element_class_add_pad_template(
        elementClass, gst_pad_template_new("src", GST_PAD_SRC, GST_PAD_ALWAYS,
                                           gst_caps_from_string("video/x-h264, stream-format=byte-stream, alignment=au")));
    gst_element_class_set_static_metadata(elementClass, "Tessary hardware H.264 encoder", "Codec/Encoder/Video/Hardware",
                                          "H.264 on the graphics hardware through the Media SDK", "Tessary Workspace");
    GstVideoEncoderClass* encoderClass = GST_VIDEO_ENCODER_CLASS(klass);
    encoderClass->stop = encoderStop;
    encoderClass->set_format = encoderSetFormat;
    encoderClass->handle_frame = encoderHandleFrame;
}

GType encoderType()
{
    // A type name can be registered once in a process. The static local sees to that even when
    // several threads make the first call together.
    static const GType type = g_type_register_static_simple(GST_TYPE_VIDEO_ENCODER, "TessaryH264Enc", sizeof(TessaryH264EncClass),
                                                            encoderClassInit, sizeof(TessaryH264Enc), encoderInstanceInit, GTypeFlags(0));
    return type;
}

// ---- Decoder ----

guint s_pictureReleased = 0;

// The key under which wrapPicture stores the picture's owner on the memory and nativePictureOf
// looks for it.
GQuark pictureQuark()
{
    static const GQuark quark = g_quark_from_static_string("tessary-native-picture");
    return quark;
}

using NativePicture = std::shared_ptr<const media::VideoFrameBuffer>;

// Gathers what one Decode hands back. decoderHandleFrame clears it before the call and delivers
// the pictures afterwards, once the input is unmapped.
class DecodedCollector : public media::DecodedImageCallback
{
public:
    struct Picture
    {
        // The number of the input frame, by which deliver finds the frame this picture belongs to.
        uint32_t timestamp;
        NativePicture buffer;
    };

    int32_t Decoded(media::VideoFrame& frame) override
    {
        // A picture with a size is queued and shares ownership of its pixels, one without a size
        // is signalled at once, and a null buffer is ignored.
        if (frame.buffer && frame.buffer->width() > 0 && frame.buffer->height() > 0)
            pictures.push_back({ frame.timestamp, frame.buffer });
        else if (frame.buffer)
            release(frame.buffer.get());
        return 0;
    }

    // An empty picture (the decoder's goodbye, or a picture it could not read) after pictures went
    // out: the sinks show black. No buffer can carry it (it has no size, and at the goodbye the
    // element is stopping), so it goes to the listeners of the signal.
    void release(const media::VideoFrameBuffer* empty)
    {
        // Listeners get a bare pointer without a reference; nothing here keeps the buffer alive
        // for them after the emission.
        if (element && picturesOut && *picturesOut)
            g_signal_emit(element, s_pictureReleased, 0, empty);
    }

    GstElement* element = nullptr;
    // Points at the state's delivered flag, so the collector sees changes to it without being
    // told.
    const bool* picturesOut = nullptr;
    std::vector<Picture> pictures;
};

struct DecoderState
{
    std::unique_ptr<media::VideoDecoder> codec;
    // True after the switch to the fallback decoder, so the switch happens at most once until the
    // next stop.
    bool fallback = false;
    DecodedCollector collector;
    // A reference of the state's own. deliver passes it on when it sets the output format, so that
    // details such as the frame rate carry over from the input.
    GstVideoCodecState* input = nullptr;
    int width = 0;
    int height = 0;
    // What was last negotiated downstream. No picture has the unknown format, so the first one
    // always negotiates.
    GstVideoFormat outputFormat = GST_VIDEO_FORMAT_UNKNOWN;
    int outputWidth = 0;
    int outputHeight = 0;
    // Set when a picture goes out. From then on empty pictures are signalled, and a refused frame
    // no longer asks for a key frame.
    bool delivered = false;
};

struct TessaryH264Dec
{
    GstVideoDecoder parent;
    DecoderState* state;
};
struct TessaryH264DecClass
{
    GstVideoDecoderClass parent;
};
gpointer s_decoderParent = nullptr;

DecoderState* decoderState(GstVideoDecoder* decoder)
{
    return reinterpret_cast<TessaryH264Dec*>(decoder)->state;
}

void releaseDecoder(DecoderState* state)
{
    // Release must run while delivered still has its value: the empty picture that Decoder sends
    // at this point reaches the signal's listeners only if pictures went out before.
    if (state->codec)
        state->codec->Release();
    state->codec.reset();
    state->fallback = false;
    state->delivered = false;
    state->outputFormat = GST_VIDEO_FORMAT_UNKNOWN;
    if (state->input)
        gst_video_codec_state_unref(state->input);
    state->input = nullptr;
}

bool startCodec(DecoderState* state, std::unique_ptr<media::VideoDecoder> codec)
{
    if (!codec)
        return false;
    media::VideoCodec settings;
    settings.codecType = media::kVideoCodecH264;
    settings.maxFramerate = 30;
    // A codec that refuses is destroyed on return and never reaches the state.
    if (codec->InitDecode(&settings, 1) != media::kCodecOk)
        return false;
    codec->RegisterDecodeCompleteCallback(&state->collector);
    state->codec = std::move(codec);
    return true;
}

gboolean decoderStop(GstVideoDecoder* decoder)
{
    releaseDecoder(decoderState(decoder));
    return TRUE;
}

gboolean decoderSetFormat(GstVideoDecoder* decoder, GstVideoCodecState* input)
{
    DecoderState* state = decoderState(decoder);
    if (state->input)
        gst_video_codec_state_unref(state->input);
    state->input = gst_video_codec_state_ref(input);
    state->width = GST_VIDEO_INFO_WIDTH(&input->info);
    state->height = GST_VIDEO_INFO_HEIGHT(&input->info);
    // A running codec is kept across a format change; the new size reaches it with the next frame
    // through encodedWidth and encodedHeight.
    if (state->codec)
        return TRUE;
    const HardwareCodecMakers makers = currentMakers();
    if (!startCodec(state, makers.decoder ? makers.decoder() : nullptr)) {
        LOG_WARN << "There is no hardware H.264 decoder";
        return FALSE;
    }
    return TRUE;
}

// The FFmpeg decoder that refused an input and is still closed: it found no device, or the stream
// tells no picture size to open it with; either way it will decode nothing.
bool withoutDevice(const DecoderState* state)
{
    // For a codec of another class the cast gives null and the answer is false.
    const Decoder* decoder = dynamic_cast<const Decoder*>(state->codec.get());
    return decoder && decoder->hwDecoder() && !decoder->hwDecoder()->isOpen();
}

// Runs when the memory is freed, possibly long after the decoder is gone and on another thread,
// and gives up the share in the picture that wrapPicture took.
void forgetPicture(gpointer data)
{
    delete static_cast<NativePicture*>(data);
}

// A read-only buffer over the picture's own pixels, holding the native buffer that owns them (found
// again by nativePictureOf). Rows of width x 3 bytes: a video meta tells the stride wherever GStreamer
// would otherwise round it up to 4.
GstBuffer* wrapPicture(const NativePicture& native, const SurfacePtr& rgb)
{
    const gsize size = rgb->pixels().size();
    // A shared_ptr on the heap keeps the pixels alive for as long as the memory is referenced.
    auto* owner = new NativePicture(native);
    // The const_cast serves the signature alone: the read-only flag makes GStreamer refuse to map
    // the memory for writing.
    GstBuffer* buffer = gst_buffer_new_wrapped_full(GST_MEMORY_FLAG_READONLY, const_cast<uint8_t*>(rgb->pixels().data()), size, 0, size,
                                                    owner, forgetPicture);
    // The mark sits on the memory and not on the buffer, so it is still found when a copied buffer
    // shares the memory. It has no destroy function, because forgetPicture already deletes the
    // owner.
    gst_mini_object_set_qdata(GST_MINI_OBJECT(gst_buffer_peek_memory(buffer, 0)), pictureQuark(), owner, nullptr);
    const gint stride = rgb->width() * 3;
    // A width of 1280 gives rows of 3840 bytes, a multiple of 4 that needs no meta. A width of 854
    // gives 2562 where GStreamer would assume 2564, and the picture would appear slanted without
    // it.
    if (stride % 4 != 0) {
        gsize offsets[GST_VIDEO_MAX_PLANES] = { 0 };
        gint strides[GST_VIDEO_MAX_PLANES] = { stride };
        gst_buffer_add_video_meta_full(buffer, GST_VIDEO_FRAME_FLAG_NONE, GST_VIDEO_FORMAT_RGB, guint(rgb->width()), guint(rgb->height()), 1,
                                       offsets, strides);
    }
    return buffer;
}

// Hands the picture on as the output of the frame of its time stamp: the hardware decoder's RGB
// picture by pointer, any other as a copy of its I420 planes.
void deliver(GstVideoDecoder* decoder, DecoderState* state, const DecodedCollector::Picture& picture)
{
    // Returns a reference, which the finish and drop calls below take over. Null means the frame
    // is no longer pending, so the picture has nowhere to go.
    GstVideoCodecFrame* frame = gst_video_decoder_get_frame(decoder, int(picture.timestamp));
    if (!frame)
        return;
    SurfacePtr rgb;
    std::shared_ptr<const media::PlanarBuffer> planar;
    // At most one of the two pointers gets set. If toI420 gives something other than a
    // PlanarBuffer, both stay null and the frame is dropped.
    if (picture.buffer->nativeKind() == media::kNativeRgbPicture)
        rgb = VideoBuffer::frameOf(picture.buffer.get());
    else
        planar = std::dynamic_pointer_cast<const media::PlanarBuffer>(picture.buffer->toI420());
    const bool usable = (rgb && !rgb->pixels().empty()) || planar;
    const GstVideoFormat format = rgb ? GST_VIDEO_FORMAT_RGB : GST_VIDEO_FORMAT_I420;
    const int width = rgb ? rgb->width() : planar ? planar->width() : 0;
    const int height = rgb ? rgb->height() : planar ? planar->height() : 0;
    if (!usable) {
        // The collector let this picture pass because it has a size, but it has no pixels, so the
        // signal is sent from here.
        if (rgb)
            state->collector.release(picture.buffer.get());
        gst_video_decoder_drop_frame(decoder, frame);
        return;
    }
    // Negotiates on a change alone. The new values are stored after success, so a failed
    // negotiation is tried again with the next picture.
    if (format != state->outputFormat || width != state->outputWidth || height != state->outputHeight) {
        GstVideoCodecState* output = gst_video_decoder_set_output_state(decoder, format, guint(width), guint(height), state->input);
        gst_video_codec_state_unref(output);
        if (!gst_video_decoder_negotiate(decoder)) {
            gst_video_decoder_drop_frame(decoder, frame);
            return;
        }
        state->outputFormat = format;
        state->outputWidth = width;
        state->outputHeight = height;
    }
    if (rgb) {
        // The frame gets a buffer made here instead of one from the negotiated pool, which is what
        // saves the copy.
        frame->output_buffer = wrapPicture(picture.buffer, rgb);
        state->delivered = true;
        gst_video_decoder_finish_frame(decoder, frame);
        return;
    }
    // Sizes the buffer by the output state, so it has to follow the negotiation above.
    if (gst_video_decoder_allocate_output_frame(decoder, frame) != GST_FLOW_OK) {
        gst_video_decoder_drop_frame(decoder, frame);
        return;
    }
    GstVideoCodecState* output = gst_video_decoder_get_output_state(decoder);
    GstVideoFrame video;
    // The mapped frame keeps its own copy of the video info, so the output state can be dropped
    // before the planes are written.
    const bool mapped = output && gst_video_frame_map(&video, &output->info, frame->output_buffer, GST_MAP_WRITE);
    if (output)
        gst_video_codec_state_unref(output);
    if (!mapped) {
        gst_video_decoder_drop_frame(decoder, frame);
        return;
    }
    copyPlane(planar->dataY(), planar->strideY(), static_cast<uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&video, 0)),
              GST_VIDEO_FRAME_PLANE_STRIDE(&video, 0), width, height);
    copyPlane(planar->dataU(), planar->strideU(), static_cast<uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&video, 1)),
              GST_VIDEO_FRAME_PLANE_STRIDE(&video, 1), planar->chromaWidth(), planar->chromaHeight());
    copyPlane(planar->dataV(), planar->strideV(), static_cast<uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&video, 2)),
              GST_VIDEO_FRAME_PLANE_STRIDE(&video, 2), planar->chromaWidth(), planar->chromaHeight());
    gst_video_frame_unmap(&video);
    state->delivered = true;
    gst_video_decoder_finish_frame(decoder, frame);
}

// Frames older than the newest picture will get none; too many waiting ones are given up, oldest
// first.
void releaseStaleFrames(GstVideoDecoder* decoder, int newest)
{
    // The list holds a reference to each frame, which the loop must give back: release_frame takes
    // it along with the pending entry, unref returns it and lets the frame wait.
    GList* frames = gst_video_decoder_get_frames(decoder);
    guint waiting = g_list_length(frames);
    for (GList* item = frames; item; item = item->next) {
        GstVideoCodecFrame* frame = static_cast<GstVideoCodecFrame*>(item->data);
        // newest is -1 when Decode gave no picture, so frames from 0 up stay unless there are too
        // many. With 18 waiting, the first two go and 16 remain.
        if (int(frame->system_frame_number) < newest || waiting > kMaxPendingFrames) {
            --waiting;
            gst_video_decoder_release_frame(decoder, frame);
        } else {
            gst_video_codec_frame_unref(frame);
        }
    }
    g_list_free(frames);
}

// Whether the access unit holds a slice of an IDR picture (NAL unit type 5).
bool holdsIdrPicture(const uint8_t* data, size_t size)
{
    // The three-byte start code is also the tail of the four-byte one, so both forms are found.
    // After it, 0x65 masked with 0x1f gives 5 and matches, while 0x41 gives 1 and does not. Adding
    // to i instead of subtracting from size keeps inputs under four bytes from wrapping around.
    for (size_t i = 0; i + 3 < size; ++i) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1 && (data[i + 3] & 0x1f) == 5)
            return true;
    }
    return false;
}

GstFlowReturn decoderHandleFrame(GstVideoDecoder* decoder, GstVideoCodecFrame* frame)
{
    DecoderState* state = decoderState(decoder);
    if (!state->codec) {
        gst_video_decoder_drop_frame(decoder, frame);
        return GST_FLOW_NOT_NEGOTIATED;
    }
    GstMapInfo map;
    if (!gst_buffer_map(frame->input_buffer, &map, GST_MAP_READ)) {
        gst_video_decoder_drop_frame(decoder, frame);
        return GST_FLOW_OK;
    }
    media::EncodedImage image;
    // The codec reads the mapped bytes directly, so the mapping must last until the final Decode,
    // the fallback's included.
    image.buffer = map.data;
    image.length = map.size;
    image.size = map.size;
    // Caps without a size give 0 here, and Decoder does not try to open its hardware on such an
    // input.
    image.encodedWidth = uint32_t(std::max(state->width, 0));
    image.encodedHeight = uint32_t(std::max(state->height, 0));
    // The frame's number travels as its time stamp, so that each picture finds its frame.
    image.timestamp = frame->system_frame_number;
    // The scan finds key frames in buffers that arrive without the sync point mark.
    image.frameType = GST_VIDEO_CODEC_FRAME_IS_SYNC_POINT(frame) || holdsIdrPicture(map.data, map.size) ? media::kVideoFrameKey
                                                                                                          : media::kVideoFrameDelta;
    image.completeFrame = true;
    state->collector.pictures.clear();
    int32_t result = state->codec->Decode(image, false, nullptr, nullptr, 0);
    // An error from a decoder whose hardware is open does not cause a switch; the codec stays and
    // the next frame is tried.
    if (result == media::kCodecError && !state->fallback && withoutDevice(state)) {
        LOG_INFO << "FFmpeg has no H.264 hardware device here; the Media SDK decodes the call's H.264";
        state->codec->Release();
        state->codec.reset();
        state->fallback = true;
        if (!startCodec(state, currentMakers().fallbackDecoder ? currentMakers().fallbackDecoder() : nullptr)) {
            gst_buffer_unmap(frame->input_buffer, &map);
            gst_video_decoder_drop_frame(decoder, frame);
            GST_ELEMENT_ERROR(decoder, STREAM, DECODE, ("No hardware H.264 decoder"), (nullptr));
            return GST_FLOW_ERROR;
        }
        // The same input is decoded again, so a key frame that the first decoder refused is not
        // lost in the switch.
        result = state->codec->Decode(image, false, nullptr, nullptr, 0);
    }
    gst_buffer_unmap(frame->input_buffer, &map);
    // Until the first picture, a refused frame means a key frame is needed.
    if (result != media::kCodecOk && !state->delivered)
        gst_video_decoder_request_sync_point(decoder, frame, GstVideoDecoderRequestSyncPointFlags(0));
    int newest = -1;
    const std::vector<DecodedCollector::Picture> pictures = std::move(state->collector.pictures);
    // A moved-from vector has no guaranteed content, so it is cleared explicitly.
    state->collector.pictures.clear();
    for (const DecodedCollector::Picture& picture : pictures) {
        deliver(decoder, state, picture);
        newest = std::max(newest, int(picture.timestamp));
    }
    // Gives back the reference that handle_frame was passed. A frame whose picture is still to
    // come stays in the base class's pending list.
    gst_video_codec_frame_unref(frame);
    releaseStaleFrames(decoder, newest);
    return GST_FLOW_OK;
}

void decoderInstanceInit(GTypeInstance* instance, gpointer)
{
    auto* self = reinterpret_cast<TessaryH264Dec*>(instance);
    self->state = new DecoderState();
    // A bare pointer on purpose: the element owns the collector through its state, and a reference
    // back would keep the element alive for ever.
    self->state->collector.element = GST_ELEMENT(instance);
    self->state->collector.picturesOut = &self->state->delivered;
}

void decoderFinalize(GObject* object)
{
    TessaryH264Dec* self = reinterpret_cast<TessaryH264Dec*>(object);
    // No signal from an element being finalised.
    self->state->collector.element = nullptr;
    // Must come before the delete, because the codec calls the collector inside the state when it
    // is released.
    releaseDecoder(self->state);
    delete self->state;
    self->state = nullptr;
    G_OBJECT_CLASS(s_decoderParent)->finalize(object);
}

void decoderClassInit(gpointer klass, gpointer)
{
    s_decoderParent = g_type_class_peek_parent(klass);
    G_OBJECT_CLASS(klass)->finalize = decoderFinalize;
    GstElementClass* elementClass = GST_ELEMENT_CLASS(klass);
    gst_element_class_add_pad_template(
        elementClass, gst_pad_template_new("sink", GST_PAD_SINK, GST_PAD_ALWAYS,
                                           gst_caps_from_string("video/x-h264, stream-format=byte-stream, alignment=au")));
    // The two formats are the ones deliver produces: RGB for wrapped pictures, I420 for copied
    // ones.
    gst_element_class_add_pad_template(
        elementClass, gst_pad_template_new("src", GST_PAD_SRC, GST_PAD_ALWAYS, gst_caps_from_string("video/x-raw, format={ I420, RGB }")));
    gst_element_class_set_static_metadata(elementClass, "Tessary hardware H.264 decoder", "Codec/Decoder/Video/Hardware",
                                          "H.264 on the graphics hardware through FFmpeg or the Media SDK", "Tessary Workspace");
    // The signal's argument is a plain pointer, so GObject takes no reference to the buffer it
    // carries.
    s_pictureReleased = g_signal_new(kPictureReleasedSignal, G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr, nullptr, nullptr,
                                     G_TYPE_NONE, 1, G_TYPE_POINTER);
    GstVideoDecoderClass* decoderClass = GST_VIDEO_DECODER_CLASS(klass);
    decoderClass->stop = decoderStop;
    decoderClass->set_format = decoderSetFormat;
    decoderClass->handle_frame = decoderHandleFrame;
}

GType decoderType()
{
    static const GType type = g_type_register_static_simple(GST_TYPE_VIDEO_DECODER, "TessaryH264Dec", sizeof(TessaryH264DecClass),
                                                            decoderClassInit, sizeof(TessaryH264Dec), decoderInstanceInit, GTypeFlags(0));
    return type;
}

} // namespace

HardwareCodecMakers defaultHardwareCodecMakers()
{
    HardwareCodecMakers makers;
    makers.encoder = [] { return std::unique_ptr<media::VideoEncoder>(H264Encoder::Create()); };
    makers.decoder = [] {
        // The factory can be a temporary, since the decoder it creates keeps no link to it.
        DecoderFactory factory;
        return std::unique_ptr<media::VideoDecoder>(factory.CreateVideoDecoder(media::kVideoCodecH264));
    };
    makers.fallbackDecoder = [] { return std::unique_ptr<media::VideoDecoder>(H264Decoder::Create()); };
    return makers;
}

std::shared_ptr<const media::VideoFrameBuffer> nativePictureOf(GstBuffer* buffer)
{
    // wrapPicture makes buffers of a single memory, so any other count cannot be its work.
    if (!buffer || gst_buffer_n_memory(buffer) != 1)
        return nullptr;
    GstMemory* memory = gst_buffer_peek_memory(buffer, 0);
    // Memory from elsewhere has no such mark and gives null.
    const auto* owner = static_cast<const NativePicture*>(gst_mini_object_get_qdata(GST_MINI_OBJECT(memory), pictureQuark()));
    if (!owner || !*owner)
        return nullptr;
    // The whole picture, where the wrapping put it.
    const SurfacePtr rgb = VideoBuffer::frameOf(owner->get());
    gsize offset = 0;
    // A cropped part must not pass for the whole picture, so both the offset and the size have to
    // match.
    const gsize size = gst_memory_get_sizes(memory, &offset, nullptr);
    if (!rgb || offset != 0 || size != rgb->pixels().size())
        return nullptr;
    GstMapInfo map;
    if (!gst_memory_map(memory, &map, GST_MAP_READ))
        return nullptr;
    // The address is compared as well, so a mark on memory with other bytes does not count.
    const bool same = map.data == rgb->pixels().data();
    gst_memory_unmap(memory, &map);
    return same ? *owner : nullptr;
}

void setHardwareCodecMakers(const HardwareCodecMakers& makers)
{
    std::lock_guard<std::mutex> lock(s_makersLock);
    s_makers = makers;
}

bool registerHardwareH264Elements()
{
    // Does nothing when GStreamer is already initialised, so callers need no particular order.
    gst_init(nullptr, nullptr);
    // Registration is tried once, and later calls repeat its result, even a failure. If the
    // encoder fails, the decoder is not tried. Rank NONE keeps automatic element selection from
    // picking either of them, so they have to be created by name.
    static const bool registered = gst_element_register(nullptr, kH264HardwareEncoder, GST_RANK_NONE, encoderType())
                                   && gst_element_register(nullptr, kH264HardwareDecoder, GST_RANK_NONE, decoderType());
    return registered;
}

} // namespace kvrtc
