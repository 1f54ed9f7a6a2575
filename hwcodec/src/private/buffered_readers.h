#pragma once

// The readers between the facade, which pushes one chunk at a time (an encoded frame for the
// decoder, a raw frame for the encoder), and the pipelines, which pull their input from them.
// Pushing and reading happen on one thread, one after the other; nothing here is locked.

#include "hwcodec/src/private/CircularBuffer.h"

#include <mfxstructures.h>

#include <deque>
#include <memory>
#include <vector>

namespace hwcodec {

// Where a slice starts and the frame around it ends, in an Annex B byte stream.
struct FrameBoundary {
    // 0: no slice yet; 1: a slice and no start code behind it; 2: a frame ends at boundary.
    int state = 0;
    mfxU32 boundary = 0;
};
FrameBoundary FindFrameBoundary(const mfxBitstream& bitstream);

// The reader of encoded data: a ring of 2 MiB made on the first push.
class CBufferBitstreamReader
{
public:
    static constexpr mfxU32 kRingCapacity = 2 * 1024 * 1024;

    CBufferBitstreamReader() = default;
    virtual ~CBufferBitstreamReader();
    CBufferBitstreamReader(const CBufferBitstreamReader&) = delete;
    CBufferBitstreamReader& operator=(const CBufferBitstreamReader&) = delete;

    virtual void Reset() {}
    virtual void Close();
    virtual mfxStatus Init();
    // Stores one chunk whole. MFX_ERR_MORE_DATA for an empty chunk or while 16 chunks wait;
    // MFX_ERR_NOT_ENOUGH_BUFFER when the chunk does not fit. A lost chunk leaves a gap in the
    // stream: what was stored before it stays, and later chunks are refused (MFX_ERR_MORE_DATA)
    // until one that may start the stream again (resumesAfterLoss). The time stamp travels with
    // the frame that starts in this chunk.
    virtual mfxStatus PushData(const mfxU8* data, mfxU32 length, mfxU64 timeStamp = MFX_TIMESTAMP_UNKNOWN);
    // Appends what the ring holds to the bitstream's present data.
    virtual mfxStatus ReadFrame(mfxBitstream* bitstream);

    bool isInitialized() const { return m_initialized; }
    const CircularBuffer* ring() const { return m_ring.get(); }

    // True while chunks are refused after a loss.
    bool isWaitingAfterLoss() const { return m_lostData; }

protected:
    // Whether a chunk may follow a gap in the stream.
    virtual bool resumesAfterLoss(const mfxU8* /*data*/, mfxU32 /*length*/) const { return true; }

    struct ChunkStamp {
        mfxU64 streamOffset;
        mfxU64 timeStamp;
    };

    bool m_initialized = false;
    bool m_lostData = false;
    std::unique_ptr<CircularBuffer> m_ring;
    // Bytes pushed and bytes read out of the ring since the reader was made (or last emptied).
    mfxU64 m_pushedBytes = 0;
    mfxU64 m_readBytes = 0;
    std::deque<ChunkStamp> m_stamps;
};

// Hands the decoder one complete H.264 frame at a time: a frame is cut at the start code that
// follows its slice, so it leaves only once the next one has begun to arrive.
class CH264BufferedFrameReader : public CBufferBitstreamReader
{
public:
    CH264BufferedFrameReader();
    ~CH264BufferedFrameReader() override;

    mfxStatus ReadFrame(mfxBitstream* bitstream) override;
    // Drops what waits and takes nothing more until a key frame (a sequence parameter set or an
    // IDR slice) begins: the decoder lost its place.
    void Resynchronise();
    // Whether the bytes hold a sequence parameter set or an IDR slice.
    static bool holdsKeyFrame(const mfxU8* data, mfxU32 length);
    bool isResynchronising() const { return m_resynchronise; }
    const mfxBitstream& staging() const { return m_staging; }

protected:
    bool resumesAfterLoss(const mfxU8* data, mfxU32 length) const override { return holdsKeyFrame(data, length); }

private:
    // Drops staged bytes up to the next key frame; false while none has arrived.
    bool skipToKeyFrame();
    mfxStatus handOver(mfxBitstream* target, mfxU32 count);

    mfxBitstream m_staging{};
    std::vector<mfxU8> m_stagingStorage;
    bool m_resynchronise = false;
};

// The reader of raw frames: a ring of four frames of the first pushed size, a latched key-frame
// request and a pending rate change for the encode pipeline.
class CBufferedYUVReader
{
public:
    CBufferedYUVReader() = default;
    virtual ~CBufferedYUVReader();
    CBufferedYUVReader(const CBufferedYUVReader&) = delete;
    CBufferedYUVReader& operator=(const CBufferedYUVReader&) = delete;

    virtual void Close();
    // "NV12" or "YV12" (I420 plane order); the number of views is not used.
    virtual mfxStatus Init(mfxU32 colorFormat, mfxU32 numViews);
    // Fills the surface (NV12 or YV12) with the next frame, row by row with the surface's pitch,
    // and reports whether a key frame is asked for.
    virtual mfxStatus LoadFrame(mfxFrameSurface1* surface, bool& keyFrame);
    // Stores one frame whole; MFX_ERR_MORE_DATA when nothing was stored.
    virtual mfxStatus PushData(const mfxU8* data, mfxU32 frameSize, bool keyFrameRequest);
    // Drops the oldest frame unread; false when there was none.
    bool DropFrame();

    mfxU32 colorFormat() const { return m_colorFormat; }
    const CircularBuffer* ring() const { return m_ring.get(); }

    bool m_keyFrameRequest = false;
    bool m_ratesChanged = false;
    int m_frameRate = 0;
    int m_bitrate = 0; // kbps

private:
    mfxStatus readRows(mfxU8* destination, mfxU32 pitch, mfxU16 rows, mfxU16 rowBytes);

    mfxU32 m_colorFormat = MFX_FOURCC_YV12;
    bool m_initialized = false;
    bool m_lostData = false;
    std::unique_ptr<CircularBuffer> m_ring;
};

} // namespace hwcodec
