/*
 * Turns pushed chunks into frames for the codecs, with a CircularBuffer between push and pull. On
 * the encoded side the ring is emptied into a bitstream; the H.264 reader first fills a staging
 * bitstream, searches it for start codes and passes on one frame per call, with a time stamp found
 * by stream offset. After a lost chunk or a resynchronisation it takes up the stream again only at
 * a key frame. On the raw side a chunk is one frame, copied row by row into a surface. Init must
 * precede reading, while the first push makes the ring.
 */
#include "hwcodec/src/private/buffered_readers.h"

#include "hwcodec/src/CodecConsole.h"
#include "hwcodec/src/sample_utils.h"

#include <algorithm>
#include <cstring>

namespace hwcodec {

namespace {
constexpr char kSourceName[] = "src/private/buffered_readers";

// The SDK splits the pitch into two 16-bit halves; PitchLow alone would be wrong from 65536 bytes
// upwards.
mfxU32 pitchOf(const mfxFrameData& data)
{
    return (mfxU32(data.PitchHigh) << 16) | data.PitchLow;
}

// The position of the next 00 00 01 at or after from whose following byte is still before end,
// or end.
const mfxU8* nextStartCode(const mfxU8* from, const mfxU8* end)
{
    // The 01 byte lies at position + 2 and must itself be before end - 1.
    const mfxU8* search = from + 2;
    while (search < end - 1) {
        const auto* one = static_cast<const mfxU8*>(std::memchr(search, 0x01, size_t(end - 1 - search)));
        if (!one)
            return end;
        // Looking for the rarer 01 and checking the two bytes before it lets memchr skip most of
        // the data. Both bytes are readable because the search starts two bytes after from.
        if (one[-1] == 0 && one[-2] == 0)
            return one - 2;
        search = one + 1;
    }
    return end;
}
} // namespace

// The first NAL unit of type 1 to 5 sets state 1, and the next start code of whatever type sets
// state 2. Parameter sets in front of the slice therefore stay with its frame. The boundary counts
// from bitstream.Data, not from DataOffset, so callers subtract the offset: with DataOffset 100
// and a boundary of 600 the frame is 500 bytes long.
FrameBoundary FindFrameBoundary(const mfxBitstream& bitstream)
{
    FrameBoundary result;
    if (!bitstream.Data || bitstream.DataLength < 4)
        return result;
    const mfxU8* begin = bitstream.Data + bitstream.DataOffset;
    const mfxU8* end = begin + bitstream.DataLength;
    for (const mfxU8* code = nextStartCode(begin, end); code < end; code = nextStartCode(code + 1, end)) {
        if (result.state == 1) {
            result.state = 2;
            result.boundary = mfxU32(code - bitstream.Data);
            return result;
        }
        // The low five bits of the byte after 00 00 01 are the H.264 NAL unit type.
        const int nalType = code[3] & 0x1F;
        if (nalType >= 1 && nalType <= 5)
            result.state = 1;
    }
    return result;
}

// ---------------------------------------------------------------- CBufferBitstreamReader

CBufferBitstreamReader::~CBufferBitstreamReader() = default;

void CBufferBitstreamReader::Close()
{
    m_initialized = false;
}

mfxStatus CBufferBitstreamReader::Init()
{
    Close();
    m_initialized = true;
    return MFX_ERR_NONE;
}

mfxStatus CBufferBitstreamReader::PushData(const mfxU8* data, mfxU32 length, mfxU64 timeStamp)
{
    if (!m_ring) {
        consolePrint("Creating CircularBuffer\n");
        m_ring = std::make_unique<CircularBuffer>(kRingCapacity);
    }
    if (length == 0 || !data)
        return MFX_ERR_MORE_DATA;
    if (m_lostData && !resumesAfterLoss(data, length))
        return MFX_ERR_MORE_DATA;
    // Checked ahead of Write so that a zero from Write can only mean that the chunk does not fit,
    // which is reported with a different status.
    if (m_ring->pendingChunks() >= CircularBuffer::kMaxPendingChunks) {
        m_lostData = true;
        return MFX_ERR_MORE_DATA;
    }
    if (m_ring->Write(data, length) == 0) {
        printReturnOnError(MFX_ERR_NOT_ENOUGH_BUFFER, kSourceName, __LINE__);
        m_lostData = true;
        return MFX_ERR_NOT_ENOUGH_BUFFER;
    }
    m_lostData = false;
    // The stamp takes the offset of the chunk's first byte, so it must be stored before
    // m_pushedBytes moves on. Refused chunks get no stamp and do not count.
    m_stamps.push_back({ m_pushedBytes, timeStamp });
    m_pushedBytes += length;
    return MFX_ERR_NONE;
}

mfxStatus CBufferBitstreamReader::ReadFrame(mfxBitstream* bitstream)
{
    if (!m_ring || m_ring->stored() == 0)
        return MFX_ERR_NOT_ENOUGH_BUFFER;
    if (!bitstream)
        return MFX_ERR_NULL_PTR;
    if (!m_initialized) {
        printReturnOnError(MFX_ERR_NOT_INITIALIZED, kSourceName, __LINE__);
        return MFX_ERR_NOT_INITIALIZED;
    }
    // Unread bytes move to the front, which frees the whole tail of the buffer for the append. The
    // regions may overlap, hence memmove.
    if (bitstream->DataOffset && bitstream->DataLength)
        std::memmove(bitstream->Data, bitstream->Data + bitstream->DataOffset, bitstream->DataLength);
    bitstream->DataOffset = 0;
    const mfxU32 count = m_ring->Read(bitstream->Data + bitstream->DataLength, bitstream->MaxLength - bitstream->DataLength);
    // The ring was found not empty above, so a count of zero means that the bitstream is full. The
    // H.264 reader relies on this to tell a full staging buffer from an empty ring.
    if (count == 0)
        return MFX_ERR_MORE_DATA;
    bitstream->DataLength += count;
    m_readBytes += count;
    return MFX_ERR_NONE;
}

// ---------------------------------------------------------------- CH264BufferedFrameReader

CH264BufferedFrameReader::CH264BufferedFrameReader() = default;
CH264BufferedFrameReader::~CH264BufferedFrameReader() = default;

void CH264BufferedFrameReader::Resynchronise()
{
    if (m_ring)
        m_ring->Clear();
    // The cleared bytes count as read; otherwise the stream offsets worked out in handOver would
    // lag behind those of the stamps pushed from now on.
    m_readBytes = m_pushedBytes;
    m_stamps.clear();
    m_staging.DataOffset = 0;
    m_staging.DataLength = 0;
    // Two flags cover the two ends: m_resynchronise makes ReadFrame skip staged bytes up to a key
    // frame, and m_lostData makes PushData refuse chunks that hold none.
    m_resynchronise = true;
    m_lostData = true;
}

bool CH264BufferedFrameReader::holdsKeyFrame(const mfxU8* data, mfxU32 length)
{
    if (!data || length < 4)
        return false;
    const mfxU8* end = data + length;
    for (const mfxU8* code = nextStartCode(data, end); code < end; code = nextStartCode(code + 1, end)) {
        const int nalType = code[3] & 0x1F;
        // Type 7 is a sequence parameter set and type 5 an IDR slice.
        if (nalType == 7 || nalType == 5)
            return true;
    }
    return false;
}

// Searches the staged bytes, throws them away when they hold no key frame, and refills from the
// ring until one is found or the refill fails. Each refill moves the kept bytes to the front, so a
// start code split between two chunks is still seen whole.
bool CH264BufferedFrameReader::skipToKeyFrame()
{
    for (;;) {
        if (m_staging.DataLength >= 4) {
            const mfxU8* begin = m_staging.Data + m_staging.DataOffset;
            const mfxU8* end = begin + m_staging.DataLength;
            for (const mfxU8* code = nextStartCode(begin, end); code < end; code = nextStartCode(code + 1, end)) {
                const int nalType = code[3] & 0x1F;
                if (nalType == 7 || nalType == 5) {
                    // A zero before 00 00 01 belongs to a four-byte start code and is kept with
                    // it.
                    const mfxU8* start = (code > begin && code[-1] == 0) ? code - 1 : code;
                    m_staging.DataOffset += mfxU32(start - begin);
                    m_staging.DataLength -= mfxU32(start - begin);
                    m_resynchronise = false;
                    return true;
                }
            }
            // Keep the last three bytes: they may begin the next start code.
            const mfxU32 dropped = m_staging.DataLength - 3;
            m_staging.DataOffset += dropped;
            m_staging.DataLength -= dropped;
        }
        if (CBufferBitstreamReader::ReadFrame(&m_staging) != MFX_ERR_NONE)
            return false;
    }
}

// Moves count bytes of staging to the target and gives them the stamp of the chunk in which they
// start, the last one whose offset is not beyond frameStart. With 5000 bytes read and 1200 still
// staged, the frame starts at 3800; of stamps at 0, 3000 and 4000, the one at 3000 is used.
mfxStatus CH264BufferedFrameReader::handOver(mfxBitstream* target, mfxU32 count)
{
    // Must be worked out before the move, which is to take bytes out of staging.
    const mfxU64 frameStart = m_readBytes - m_staging.DataLength;
    mfxU64 timeStamp = MFX_TIMESTAMP_UNKNOWN;
    for (const ChunkStamp& stamp : m_stamps) {
        if (stamp.streamOffset > frameStart)
            break;
        timeStamp = stamp.timeStamp;
    }
    const mfxStatus status = MoveBitstreamData(target, &m_staging, count);
    if (status != MFX_ERR_NONE) {
        printReturnOnError(status, kSourceName, __LINE__);
        return status;
    }
    target->TimeStamp = timeStamp;
    // The stamp of the chunk in which the next frame starts stays.
    const mfxU64 nextStart = frameStart + count;
    // A stamp is outdated once its successor starts at or before the next frame. In the example
    // above, a frame of 200 bytes puts the next start at 4000, and only the stamp at 4000 remains.
    while (m_stamps.size() > 1 && m_stamps[1].streamOffset <= nextStart)
        m_stamps.pop_front();
    return MFX_ERR_NONE;
}

// Tries the cheapest source first: a slice still waiting in the caller's bitstream, then a
// complete frame already in staging, then one refill from the ring. MFX_ERR_NOT_ENOUGH_BUFFER also
// stands for a frame whose end has not arrived; its bytes stay in staging for the next call.
mfxStatus CH264BufferedFrameReader::ReadFrame(mfxBitstream* bitstream)
{
    if (!bitstream)
        return MFX_ERR_NULL_PTR;
    bitstream->DataFlag = MFX_BITSTREAM_COMPLETE_FRAME;
    if (m_stagingStorage.empty()) {
        if (bitstream->MaxLength == 0)
            return MFX_ERR_NOT_ENOUGH_BUFFER;
        // The staging size is fixed by the first bitstream passed in and does not follow a later
        // growth of the caller's buffer.
        m_stagingStorage.assign(bitstream->MaxLength, 0);
        m_staging.Data = m_stagingStorage.data();
        m_staging.MaxLength = bitstream->MaxLength;
    }
    const FrameBoundary pending = FindFrameBoundary(*bitstream);
    // The decoder has not consumed its last input yet, so nothing is added; a second frame would
    // break the promise of one complete frame.
    if (pending.state != 0)
        return MFX_ERR_NONE;
    if (m_resynchronise && !skipToKeyFrame())
        return MFX_ERR_NOT_ENOUGH_BUFFER;

    FrameBoundary boundary = FindFrameBoundary(m_staging);
    if (boundary.state == 2)
        return handOver(bitstream, boundary.boundary - m_staging.DataOffset);

    const mfxStatus refill = CBufferBitstreamReader::ReadFrame(&m_staging);
    if (refill == MFX_ERR_MORE_DATA) {
        // The slice fills staging and no end can be found any more, so everything staged is handed
        // over as it is.
        if (boundary.state == 1)
            return handOver(bitstream, m_staging.DataLength);
        // A full staging buffer without a slice is nothing the decoder can take: start again at
        // the next key frame rather than wait here for good.
        m_resynchronise = true;
        if (!skipToKeyFrame())
            return MFX_ERR_NOT_ENOUGH_BUFFER;
    }
    // The refill may have moved the staged bytes and added new ones, so the earlier result no
    // longer holds.
    boundary = FindFrameBoundary(m_staging);
    if (boundary.state == 2)
        return handOver(bitstream, boundary.boundary - m_staging.DataOffset);
    printReturnOnError(MFX_ERR_NOT_ENOUGH_BUFFER, kSourceName, __LINE__);
    return MFX_ERR_NOT_ENOUGH_BUFFER;
}

// ---------------------------------------------------------------- CBufferedYUVReader

CBufferedYUVReader::~CBufferedYUVReader() = default;

void CBufferedYUVReader::Close()
{
    m_initialized = false;
}

mfxStatus CBufferedYUVReader::Init(mfxU32 colorFormat, mfxU32 /*numViews*/)
{
    Close();
    m_initialized = true;
    if (colorFormat != MFX_FOURCC_NV12 && colorFormat != MFX_FOURCC_YV12)
        return MFX_ERR_UNSUPPORTED;
    m_colorFormat = colorFormat;
    return MFX_ERR_NONE;
}

mfxStatus CBufferedYUVReader::PushData(const mfxU8* data, mfxU32 frameSize, bool keyFrameRequest)
{
    if (!m_ring) {
        consolePrint("Creating CircularBuffer for Frame: %u\n", frameSize);
        // Later frames of another size still go into this ring, which then holds more or fewer
        // than four of them.
        m_ring = std::make_unique<CircularBuffer>(4 * frameSize);
    }
    // The request is latched before the write, so it survives even when the ring refuses the frame
    // that carried it.
    if (!m_keyFrameRequest && keyFrameRequest)
        m_keyFrameRequest = true;
    return m_ring->Write(data, frameSize) > 0 ? MFX_ERR_NONE : MFX_ERR_MORE_DATA;
}

bool CBufferedYUVReader::DropFrame()
{
    return m_ring && m_ring->DropChunk() > 0;
}

mfxStatus CBufferedYUVReader::readRows(mfxU8* destination, mfxU32 pitch, mfxU16 rows, mfxU16 rowBytes)
{
    // Rows lie back to back in the ring but a pitch apart in the surface, so each needs its own
    // read.
    for (mfxU16 row = 0; row < rows; ++row) {
        if (m_ring->Read(destination + size_t(row) * pitch, rowBytes) < rowBytes)
            return MFX_ERR_MORE_DATA;
    }
    return MFX_ERR_NONE;
}

mfxStatus CBufferedYUVReader::LoadFrame(mfxFrameSurface1* surface, bool& keyFrame)
{
    if (!m_ring || !m_initialized || m_ring->stored() == 0)
        return MFX_ERR_NOT_ENOUGH_BUFFER;
    keyFrame = m_keyFrameRequest;
    if (!surface)
        return MFX_ERR_NULL_PTR;
    const mfxFrameInfo& info = surface->Info;
    if (info.FourCC != MFX_FOURCC_NV12 && info.FourCC != MFX_FOURCC_YV12)
        return MFX_ERR_UNSUPPORTED;
    // The crop size counts only when both dimensions are set; otherwise the whole surface is
    // filled.
    const bool cropped = info.CropH && info.CropW;
    const mfxU16 width = cropped ? info.CropW : info.Width;
    const mfxU16 height = cropped ? info.CropH : info.Height;
    const mfxU32 pitch = pitchOf(surface->Data);
    const mfxU16 halfWidth = mfxU16(width / 2);
    const mfxU16 halfHeight = mfxU16(height / 2);

    // A frame is one chunk. One that is too short for the surface is dropped whole, and whatever
    // a failed load leaves of its chunk goes with it, so that the next load starts at a frame.
    const mfxU32 chunk = m_ring->nextChunkSize();
    // Both layouts take 3110400 bytes at 1920x1080. They differ for odd sizes because YV12 halves
    // the width too: 5x5 needs 25 + 10 as NV12 and 25 + 8 as YV12.
    const mfxU32 frameBytes = mfxU32(width) * height
        + (m_colorFormat == MFX_FOURCC_NV12 ? mfxU32(width) * halfHeight : 2u * halfWidth * halfHeight);
    if (chunk < frameBytes) {
        m_ring->DropChunk();
        return MFX_ERR_MORE_DATA;
    }
    const mfxU32 storedBefore = m_ring->stored();
    auto finish = [&](mfxStatus status) {
        // Dropping is right only while part of this chunk is left; after a complete read the
        // oldest chunk is already the next frame.
        if (storedBefore - m_ring->stored() < chunk)
            m_ring->DropChunk();
        return status;
    };

    mfxFrameData& data = surface->Data;
    mfxStatus status = readRows(data.Y + size_t(info.CropY) * pitch + info.CropX, pitch, height, width);
    if (status != MFX_ERR_NONE)
        return finish(status);

    // Chroma has half the rows, but an interleaved row is as wide in bytes as a luma row, so CropX
    // is not halved: CropY 8, CropX 4 and pitch 2048 give 8196.
    const size_t chromaOffset = size_t(info.CropY / 2) * pitch + info.CropX;
    if (m_colorFormat == MFX_FOURCC_NV12)
        return finish(readRows(data.UV + chromaOffset, pitch, halfHeight, width));
    if (m_colorFormat != MFX_FOURCC_YV12)
        return finish(MFX_ERR_UNSUPPORTED);
    // Planar input for an interleaved surface: the first stored plane fills the even chroma bytes
    // and the second the odd ones, each row passing through scratch.
    if (info.FourCC == MFX_FOURCC_NV12) {
        constexpr mfxU16 kScratch = 2048;
        if (halfWidth > kScratch)
            return finish(MFX_ERR_UNSUPPORTED);
        mfxU8 scratch[kScratch];
        for (int plane = 0; plane < 2; ++plane) {
            for (mfxU16 row = 0; row < halfHeight; ++row) {
                if (m_ring->Read(scratch, halfWidth) < halfWidth)
                    return finish(MFX_ERR_MORE_DATA);
                mfxU8* destination = data.UV + chromaOffset + size_t(row) * pitch + plane;
                for (mfxU16 j = 0; j < halfWidth; ++j)
                    destination[2 * j] = scratch[j];
            }
        }
        return finish(MFX_ERR_NONE);
    }
    // Separate chroma planes have half the pitch as well, so both crop offsets are halved: the
    // values above give 4 * 1024 + 2 = 4098.
    const size_t halfOffset = size_t(info.CropY / 2) * (pitch / 2) + info.CropX / 2;
    status = readRows(data.U + halfOffset, pitch / 2, halfHeight, halfWidth);
    if (status == MFX_ERR_NONE)
        status = readRows(data.V + halfOffset, pitch / 2, halfHeight, halfWidth);
    return finish(status);
}

} // namespace hwcodec
