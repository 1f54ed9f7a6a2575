/*
 * Drives the byte ring, the H.264 frame reader and the raw picture reader directly, with no codec
 * session behind them. A test pushes chunks, asks the reader for a frame into an mfxBitstream or
 * an mfxFrameSurface1, and compares status, bytes and what is left over. DecoderInput plays the
 * decoder: a reader delivers nothing new while its earlier slice is unread, so take() belongs
 * between two reads. Surface supplies pitched memory for pictures. Fill bytes differ from frame to
 * frame or plane to plane where a mix-up would otherwise go unseen.
 */
#include "hwcodec/src/private/buffered_readers.h"
#include "hwcodec/src/sample_utils.h"
#include "tests/common/OutputCapture.h"
#include "tests/hwcodec/HwCodecTestSupport.h"

#include <QTest>

using namespace hwcodec;
using hwtest::concat;
using hwtest::deltaFrame;
using hwtest::keyFrame;
using hwtest::nal;
using Bytes = std::vector<uint8_t>;

// addColumn<Bytes> and QFETCH carry values through QVariant, which needs this declaration; the
// macro has to stand outside every namespace.
Q_DECLARE_METATYPE(Bytes)

namespace {
// The decoder's input as the decode pipeline has it.
struct DecoderInput {
    // Pairs InitBitstream with FreeBitstream, so an instance should be handed on by reference: a
    // copy would share the same Data pointer and free it again.
    explicit DecoderInput(mfxU32 size = 1024 * 1024) { InitBitstream(&stream, size); }
    ~DecoderInput() { FreeBitstream(&stream); }
    // Consumes the input as a decoder that used up everything would: the valid range is copied
    // out, then DataOffset moves past it and DataLength becomes 0. The zero length is what allows
    // the reader to deliver the next frame.
    Bytes take()
    {
        Bytes bytes(stream.Data + stream.DataOffset, stream.Data + stream.DataOffset + stream.DataLength);
        stream.DataOffset += stream.DataLength;
        stream.DataLength = 0;
        return bytes;
    }
    mfxBitstream stream{};
};

mfxStatus push(CBufferBitstreamReader& reader, const Bytes& bytes, mfxU64 stamp = MFX_TIMESTAMP_UNKNOWN)
{
    return reader.PushData(bytes.data(), mfxU32(bytes.size()), stamp);
}

// An NV12 or YV12 surface in memory of the given pitch.
struct Surface {
    // The storage of pitch x height x 2 is more than the 1.5 that 4:2:0 needs, and starts at zero
    // so that a stray write shows. The frame points into bytes, so a copied Surface would still
    // write to the first one's memory.
    Surface(mfxU32 fourcc, mfxU16 width, mfxU16 height, mfxU16 cropW, mfxU16 cropH, mfxU32 pitch)
        : bytes(size_t(pitch) * height * 2, 0)
    {
        frame.Info.FourCC = fourcc;
        frame.Info.Width = width;
        frame.Info.Height = height;
        frame.Info.CropW = cropW;
        frame.Info.CropH = cropH;
        frame.Data.PitchLow = mfxU16(pitch);
        frame.Data.Y = bytes.data();
        if (fourcc == MFX_FOURCC_NV12) {
            frame.Data.UV = bytes.data() + size_t(pitch) * height;
        } else {
            // YV12 puts V before U, and each has half the pitch and half the rows, a quarter of
            // the luma. With pitch 64 and height 16, V starts at 1024 and U at 1024 + 256 = 1280.
            frame.Data.V = bytes.data() + size_t(pitch) * height;
            frame.Data.U = frame.Data.V + size_t(pitch) * height / 4;
        }
    }
    Bytes bytes;
    mfxFrameSurface1 frame{};
};

// An I420 frame whose luma bytes are 1, chroma U 2 and V 3.
Bytes i420(int width, int height)
{
    // For 20 x 6 this gives 120 luma bytes, then 30 of U and 30 of V, 180 in all. Odd sizes would
    // round the chroma down, so callers pass even ones.
    Bytes bytes(size_t(width) * height, 1);
    bytes.insert(bytes.end(), size_t(width / 2) * (height / 2), 2);
    bytes.insert(bytes.end(), size_t(width / 2) * (height / 2), 3);
    return bytes;
}
} // namespace

// The byte ring and the readers between the facade and the pipelines.
class TestHwCodecReaders : public QObject
{
    Q_OBJECT

private slots:
    // Every chunk is counted until its last byte is read, and a chunk is stored whole or not at all.
    void ringCountsChunks()
    {
        CircularBuffer ring(1000);
        const Bytes chunk(10, 7);
        for (int i = 0; i < 16; ++i)
            QCOMPARE(ring.Write(chunk.data(), 10), 10u);
        // 160 of the 1000 bytes are in use, so it is the limit of 16 chunks that refuses this one,
        // not a lack of room.
        QCOMPARE(ring.Write(chunk.data(), 10), 0u);
        QCOMPARE(ring.stored(), 160u);

        Bytes out(1000);
        // 15 bytes use up the first chunk and half of the second. The half-read chunk still
        // counts, which leaves 15 pending.
        QCOMPARE(ring.Read(out.data(), 15), 15u);
        QCOMPARE(ring.pendingChunks(), 15);
        // Asking for more than is stored gives what there is: 160 - 15 = 145.
        QCOMPARE(ring.Read(out.data(), 1000), 145u);
        QCOMPARE(ring.pendingChunks(), 0);

        // An empty write must not take one of the 16 places, or a count would remain with no byte
        // to read it away.
        QCOMPARE(ring.Write(chunk.data(), 0), 0u);
        QCOMPARE(ring.pendingChunks(), 0);
        const Bytes large(1001, 1);
        QCOMPARE(ring.Write(large.data(), 1001), 0u);
        QCOMPARE(ring.stored(), 0u);
    }

    // Bytes come out in the order they went in when they wrap round the end of the storage.
    void ringWraps()
    {
        CircularBuffer ring(10);
        Bytes out(10);
        const Bytes first{ 1, 2, 3, 4, 5, 6, 7 };
        // The seven bytes take places 0 to 6. Once five are read, the second write has three
        // places left before the end, 7 to 9, and its last two bytes go to places 0 and 1.
        QCOMPARE(ring.Write(first.data(), 7), 7u);
        QCOMPARE(ring.Read(out.data(), 5), 5u);
        const Bytes second{ 8, 9, 10, 11, 12 };
        QCOMPARE(ring.Write(second.data(), 5), 5u);
        QCOMPARE(ring.Read(out.data(), 10), 7u);
        QCOMPARE(Bytes(out.begin(), out.begin() + 7), (Bytes{ 6, 7, 8, 9, 10, 11, 12 }));
        // Dropping from an empty ring is allowed and reports 0 bytes.
        QCOMPARE(ring.DropChunk(), 0u);
    }

    // lastStatus is the result of the final push alone, and stored is what the ring holds after
    // all of them. A full ring and an empty push answer MFX_ERR_MORE_DATA, while a chunk that
    // could not fit even into an empty ring answers MFX_ERR_NOT_ENOUGH_BUFFER.
    void pushes_data()
    {
        QTest::addColumn<int>("chunks");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("lastStatus");
        QTest::addColumn<int>("stored");
        QTest::newRow("empty push") << 1 << 0 << int(MFX_ERR_MORE_DATA) << 0;
        QTest::newRow("sixteen waiting") << 16 << 100 << int(MFX_ERR_NONE) << 1600;
        QTest::newRow("seventeenth refused") << 17 << 100 << int(MFX_ERR_MORE_DATA) << 1600;
        QTest::newRow("larger than the ring") << 1 << int(CBufferBitstreamReader::kRingCapacity) + 1
                                              << int(MFX_ERR_NOT_ENOUGH_BUFFER) << 0;
    }
    void pushes()
    {
        QFETCH(int, chunks);
        QFETCH(int, size);
        QFETCH(int, lastStatus);
        QFETCH(int, stored);
        CBufferBitstreamReader reader;
        StdoutCapture output;
        mfxStatus status = MFX_ERR_NONE;
        const Bytes chunk(size_t(size), 0);
        for (int i = 0; i < chunks; ++i)
            status = push(reader, chunk);
        // The capture began after the reader was constructed, so the message shows that the ring
        // is made by the first push, even when that push is empty or refused.
        QVERIFY(output.restore().startsWith("Creating CircularBuffer\n"));
        QCOMPARE(int(status), lastStatus);
        QVERIFY(reader.ring());
        QCOMPARE(int(reader.ring()->stored()), stored);
    }

    // A frame leaves only once the next one has begun; a four-byte start code leaves its first
    // zero with the frame before it.
    void frameLeavesWithTheNextStartCode()
    {
        CH264BufferedFrameReader reader;
        reader.Init();
        DecoderInput input;
        const Bytes key = keyFrame();
        QCOMPARE(push(reader, key), MFX_ERR_NONE);
        StdoutCapture output;
        // The key frame is complete, but without a following start code the reader can't know
        // that. The failed read still moves the bytes from the ring to staging, where they wait
        // for the next call.
        QCOMPARE(reader.ReadFrame(&input.stream), MFX_ERR_NOT_ENOUGH_BUFFER);
        QVERIFY(output.restore().contains("Return on error: error code -5"));
        QCOMPARE(uint(reader.staging().DataLength), uint(key.size()));

        QCOMPARE(push(reader, deltaFrame()), MFX_ERR_NONE);
        QCOMPARE(reader.ReadFrame(&input.stream), MFX_ERR_NONE);
        // The delta frame opens with 00 00 00 01 and the cut falls at 00 00 01, so the extra zero
        // goes out at the end of the key frame.
        QCOMPARE(input.take(), concat({ key, Bytes{ 0 } }));
    }

    void frameCutting_data()
    {
        QTest::addColumn<Bytes>("stream");
        QTest::addColumn<QVector<int>>("frameSizes");
        // With false the unit gets a three-byte start code, so no stray zero moves to the frame
        // before and the expected sizes are plain sums.
        const Bytes firstSlice = nal(5, 20, false);
        const Bytes secondSlice = nal(5, 30, false);
        // Types 7 and 8 are parameter sets and hold no slice, so they go out with the slice behind
        // them. The closing type 1 slice marks the end of the second frame and stays behind
        // itself, hence two sizes for three slices.
        QTest::newRow("two slices are two frames")
            << concat({ nal(7), nal(8), firstSlice, secondSlice, nal(1, 10, false) })
            << QVector<int>{ int(nal(7).size() + nal(8).size() + firstSlice.size()), int(secondSlice.size()) };
        // The + 1 is the first zero of the four-byte start code that opens the last unit.
        QTest::newRow("data before the first slice stays with it")
            << concat({ Bytes{ 9, 9, 9 }, nal(9, 2), nal(5, 10), nal(1, 10) })
            << QVector<int>{ int(3 + nal(9, 2).size() + nal(5, 10).size()) + 1 };
        // 00 00 01 in the last three bytes is no start code yet.
        QTest::newRow("start code in the last bytes") << concat({ nal(5, 10, false), Bytes{ 0, 0, 1 } }) << QVector<int>{};
    }
    void frameCutting()
    {
        QFETCH(Bytes, stream);
        QFETCH(QVector<int>, frameSizes);
        CH264BufferedFrameReader reader;
        reader.Init();
        DecoderInput input;
        StdoutCapture output;
        push(reader, stream);
        QVector<int> sizes;
        // take() has to run on every pass: with a slice still pending, a read succeeds without
        // delivering more and the loop would not end. The length check stops it if a read succeeds
        // with nothing delivered.
        while (reader.ReadFrame(&input.stream) == MFX_ERR_NONE && input.stream.DataLength)
            sizes.append(int(input.take().size()));
        output.restore();
        QCOMPARE(sizes, frameSizes);
    }

    // While the decoder's input still holds a slice, nothing more is taken.
    void pendingSliceTakesNothing()
    {
        CH264BufferedFrameReader reader;
        reader.Init();
        DecoderInput input;
        push(reader, concat({ keyFrame(), deltaFrame(), deltaFrame() }));
        QCOMPARE(reader.ReadFrame(&input.stream), MFX_ERR_NONE);
        const mfxU32 first = input.stream.DataLength;
        // Two complete frames were available, so the unchanged length comes from the pending slice
        // and not from a shortage of data. The call still reports success.
        QCOMPARE(reader.ReadFrame(&input.stream), MFX_ERR_NONE);
        QCOMPARE(input.stream.DataLength, first);
    }

    // Each frame carries the time stamp of the chunk it came in, also when it leaves with the
    // next chunk.
    void framesCarryTheirOwnTimeStamps()
    {
        CH264BufferedFrameReader reader;
        reader.Init();
        DecoderInput input;
        StdoutCapture output;
        push(reader, keyFrame(), 1000);
        QCOMPARE(reader.ReadFrame(&input.stream), MFX_ERR_NOT_ENOUGH_BUFFER);
        QVector<quint64> stamps;
        // Each push releases the frame before it: 4000 lets out the key frame stamped 1000, 7000
        // the one stamped 4000, and 10000 the one stamped 7000. A reader that used the newest
        // chunk's stamp would report 4000, 7000, 10000.
        for (mfxU64 stamp = 4000; stamp <= 10000; stamp += 3000) {
            push(reader, deltaFrame(), stamp);
            QCOMPARE(reader.ReadFrame(&input.stream), MFX_ERR_NONE);
            stamps.append(input.stream.TimeStamp);
            input.take();
        }
        output.restore();
        QCOMPARE(stamps, (QVector<quint64>{ 1000, 4000, 7000 }));
    }

    // A staging buffer filled with bytes that hold no slice is dropped, and the stream is taken
    // up again at the next key frame instead of waiting for good.
    void resynchronisesAfterGarbage()
    {
        CH264BufferedFrameReader reader;
        reader.Init();
        // The input is kept small, 4096 bytes, against the 6000 bytes of garbage pushed below.
        // 0x5A repeated contains no start code, so no frame can be cut from it.
        DecoderInput input(4096);
        StdoutCapture output;
        for (int i = 0; i < 3; ++i)
            push(reader, Bytes(2000, 0x5A));
        QVERIFY(reader.ReadFrame(&input.stream) != MFX_ERR_NONE);
        QVERIFY(reader.ReadFrame(&input.stream) != MFX_ERR_NONE);
        const Bytes key = keyFrame();
        push(reader, key);
        push(reader, deltaFrame());
        mfxStatus status = MFX_ERR_MORE_DATA;
        // Getting rid of the garbage may cost some reads before a frame comes out. The limit of
        // four makes a reader that is stuck fail here instead of hanging.
        for (int attempt = 0; attempt < 4 && status != MFX_ERR_NONE; ++attempt)
            status = reader.ReadFrame(&input.stream);
        output.restore();
        QCOMPARE(status, MFX_ERR_NONE);
        QCOMPARE(input.take(), concat({ key, Bytes{ 0 } }));
    }

    // A chunk that is lost leaves a gap: what came before it still leaves, what follows is
    // refused until a key frame, and decoding takes up again there.
    void lostChunkWaitsForKeyFrame()
    {
        CH264BufferedFrameReader reader;
        reader.Init();
        DecoderInput input;
        StdoutCapture output;
        const Bytes key = keyFrame(32, 0x11);
        QCOMPARE(push(reader, key), MFX_ERR_NONE);
        QCOMPARE(push(reader, deltaFrame(32, 0x22)), MFX_ERR_NONE);
        // The payload alone is as large as the ring, so with its start code the chunk can't be
        // stored whole and is lost.
        const Bytes huge = deltaFrame(CBufferBitstreamReader::kRingCapacity, 0x33);
        QCOMPARE(push(reader, huge), MFX_ERR_NOT_ENOUGH_BUFFER);
        QVERIFY(reader.isWaitingAfterLoss());
        // This chunk would fit, but a delta frame builds on pictures that may be among the lost
        // ones, so it is refused until a key frame arrives.
        QCOMPARE(push(reader, deltaFrame(32, 0x44)), MFX_ERR_MORE_DATA);
        const Bytes nextKey = keyFrame(32, 0x55);
        QCOMPARE(push(reader, nextKey), MFX_ERR_NONE);
        QVERIFY(!reader.isWaitingAfterLoss());
        QCOMPARE(push(reader, deltaFrame(32, 0x66)), MFX_ERR_NONE);

        QVector<Bytes> frames;
        while (reader.ReadFrame(&input.stream) == MFX_ERR_NONE && input.stream.DataLength)
            frames.append(input.take());
        output.restore();
        // The key frame, the 0x22 delta and the second key frame come out. The 0x66 delta only
        // ends that key frame and waits for a start code of its own.
        QCOMPARE(frames.size(), 3);
        QCOMPARE(frames[0], concat({ key, Bytes{ 0 } }));
        const Bytes delta = deltaFrame(32, 0x22);
        // From the second frame on, each has lost its first zero to the frame before it and gained
        // the first zero of the one after, so its length is unchanged.
        QCOMPARE(frames[1], concat({ Bytes(delta.begin() + 1, delta.end()), Bytes{ 0 } }));
        QCOMPARE(frames[2], concat({ Bytes(nextKey.begin() + 1, nextKey.end()), Bytes{ 0 } }));
    }

    // After the decoder lost its place, everything waiting goes and the next key frame starts over.
    void resynchroniseDropsToTheNextKeyFrame()
    {
        CH264BufferedFrameReader reader;
        reader.Init();
        DecoderInput input;
        StdoutCapture output;
        push(reader, keyFrame());
        push(reader, deltaFrame());
        // Without the drop, the key frame pushed first would come out below in place of the 0x77
        // one.
        reader.Resynchronise();
        QCOMPARE(push(reader, deltaFrame()), MFX_ERR_MORE_DATA);
        const Bytes key = keyFrame(16, 0x77);
        QCOMPARE(push(reader, key), MFX_ERR_NONE);
        push(reader, deltaFrame());
        QCOMPARE(reader.ReadFrame(&input.stream), MFX_ERR_NONE);
        output.restore();
        QCOMPARE(input.take(), concat({ key, Bytes{ 0 } }));
    }

    void yuvLoads_data()
    {
        QTest::addColumn<uint>("readerFormat");
        QTest::addColumn<uint>("surfaceFormat");
        QTest::addColumn<int>("status");
        QTest::newRow("YV12 into NV12 interleaves") << uint(MFX_FOURCC_YV12) << uint(MFX_FOURCC_NV12) << int(MFX_ERR_NONE);
        QTest::newRow("YV12 into YV12") << uint(MFX_FOURCC_YV12) << uint(MFX_FOURCC_YV12) << int(MFX_ERR_NONE);
        QTest::newRow("NV12 into NV12") << uint(MFX_FOURCC_NV12) << uint(MFX_FOURCC_NV12) << int(MFX_ERR_NONE);
        QTest::newRow("RGB4 surface") << uint(MFX_FOURCC_YV12) << uint(MFX_FOURCC_RGB4) << int(MFX_ERR_UNSUPPORTED);
    }
    // Rows go to the crop area with the surface's pitch; nothing beyond the crop width is written.
    void yuvLoads()
    {
        QFETCH(uint, readerFormat);
        QFETCH(uint, surfaceFormat);
        QFETCH(int, status);
        CBufferedYUVReader reader;
        QCOMPARE(reader.Init(readerFormat, 1), MFX_ERR_NONE);
        const int width = 20;
        const int height = 6;
        Bytes frame = i420(width, height);
        if (readerFormat == MFX_FOURCC_NV12) {
            // Keeps the 120 luma bytes and replaces the two chroma planes with 60 bytes of U and V
            // in turn; the frame is 180 bytes in either format.
            frame.resize(size_t(width) * height);
            for (int i = 0; i < width * height / 2; ++i)
                frame.push_back(i % 2 ? 3 : 2);
        }
        StdoutCapture output;
        QCOMPARE(reader.PushData(frame.data(), mfxU32(frame.size()), false), MFX_ERR_NONE);
        output.restore();
        // Crop 20 x 6, size 32 x 16 and pitch 64 all differ, so taking one for another shows in
        // the checks. An RGB4 surface is built as NV12 first, so that its plane pointers are laid
        // out before the format is changed.
        Surface surface(surfaceFormat == MFX_FOURCC_RGB4 ? mfxU32(MFX_FOURCC_NV12) : mfxU32(surfaceFormat), 32, 16, width, height, 64);
        surface.frame.Info.FourCC = surfaceFormat;
        bool key = true;
        QCOMPARE(int(reader.LoadFrame(&surface.frame, key)), status);
        // The flag went in as true: once a frame is waiting, the reader overwrites it, even when
        // the surface format is then refused.
        QCOMPARE(key, false);
        if (status != MFX_ERR_NONE)
            return;
        const mfxFrameData& data = surface.frame.Data;
        QCOMPARE(int(data.Y[0]), 1);
        // The last visible luma byte is in row 5, column 19, at 5 x 64 + 19 = 339. Column 20,
        // checked next in row 0, must still be zero.
        QCOMPARE(int(data.Y[5 * 64 + width - 1]), 1);
        QCOMPARE(int(data.Y[width]), 0);
        if (surfaceFormat == MFX_FOURCC_NV12) {
            // The reader was set to YV12 but fed U before V, and U also comes first here.
            QCOMPARE(Bytes(data.UV, data.UV + 4), (Bytes{ 2, 3, 2, 3 }));
            QCOMPARE(int(data.UV[2 * 64 + width - 1]), 3);
            QCOMPARE(int(data.UV[width]), 0);
        } else {
            QCOMPARE(int(data.U[0]), 2);
            QCOMPARE(int(data.V[0]), 3);
            // A YV12 chroma row is 32 bytes apart, half the luma pitch, and 10 bytes wide.
            QCOMPARE(int(data.U[2 * 32 + width / 2 - 1]), 2);
        }
        QCOMPARE(reader.ring()->stored(), 0u);
    }

    // The key-frame request is latched until the encode pipeline clears it; an empty ring leaves
    // the caller's flag alone.
    void keyFrameRequestLatches()
    {
        CBufferedYUVReader reader;
        reader.Init(MFX_FOURCC_YV12, 1);
        Surface surface(MFX_FOURCC_NV12, 16, 16, 16, 16, 64);
        bool key = true;
        // Nothing has been pushed yet, so there is no request to report and the caller's true must
        // survive.
        QCOMPARE(reader.LoadFrame(&surface.frame, key), MFX_ERR_NOT_ENOUGH_BUFFER);
        QCOMPARE(key, true);
        const Bytes frame = i420(16, 16);
        StdoutCapture output;
        QCOMPARE(reader.PushData(frame.data(), mfxU32(frame.size()), true), MFX_ERR_NONE);
        QVERIFY(output.restore().contains("Creating CircularBuffer for Frame: 384"));
        reader.PushData(frame.data(), mfxU32(frame.size()), false);
        reader.PushData(frame.data(), mfxU32(frame.size()), true);
        QVERIFY(reader.m_keyFrameRequest);
        key = false;
        QCOMPARE(reader.LoadFrame(&surface.frame, key), MFX_ERR_NONE);
        QCOMPARE(key, true);
        // This frame was pushed with false and still reports true, because the request belongs to
        // the reader and not to a single frame.
        QCOMPARE(reader.LoadFrame(&surface.frame, key), MFX_ERR_NONE);
        QCOMPARE(key, true);
        reader.m_keyFrameRequest = false;
        // The third frame was pushed with true, yet clearing the latch before the load settles the
        // answer.
        QCOMPARE(reader.LoadFrame(&surface.frame, key), MFX_ERR_NONE);
        QCOMPARE(key, false);
    }

    // A YV12 frame too wide for the interleaving is refused after its luma, and the rest of it is
    // dropped so that the next load starts at the next frame; so is a frame too short.
    void yuvFramesStayAligned()
    {
        CBufferedYUVReader reader;
        QCOMPARE(reader.Init(MFX_FOURCC_RGB4, 1), MFX_ERR_UNSUPPORTED);
        QCOMPARE(reader.Init(MFX_FOURCC_YV12, 1), MFX_ERR_NONE);
        const Bytes wide = i420(4098, 2);
        StdoutCapture output;
        reader.PushData(wide.data(), mfxU32(wide.size()), false);
        output.restore();
        Surface wideSurface(MFX_FOURCC_NV12, 4112, 2, 4098, 2, 4160);
        bool key = false;
        QCOMPARE(reader.LoadFrame(&wideSurface.frame, key), MFX_ERR_UNSUPPORTED);
        QCOMPARE(int(wideSurface.frame.Data.Y[4097]), 1);
        // The frame has 8196 luma and 2 x 2049 chroma bytes. If the 4098 chroma bytes stayed in
        // the ring, the next load would read them as luma.
        QCOMPARE(reader.ring()->stored(), 0u);

        CBufferedYUVReader second;
        second.Init(MFX_FOURCC_YV12, 1);
        const Bytes small = i420(8, 8);
        const Bytes right = i420(16, 16);
        StdoutCapture quiet;
        second.PushData(right.data(), mfxU32(right.size()), false);
        second.PushData(small.data(), mfxU32(small.size()), false);
        second.PushData(right.data(), mfxU32(right.size()), false);
        quiet.restore();
        Surface surface(MFX_FOURCC_NV12, 16, 16, 16, 16, 64);
        QCOMPARE(second.LoadFrame(&surface.frame, key), MFX_ERR_NONE);
        // An 8 x 8 frame has 96 bytes where 384 are needed. Filling the gap from the next chunk
        // would shift every later frame, so the load fails and the following one finds its frame
        // intact.
        QCOMPARE(second.LoadFrame(&surface.frame, key), MFX_ERR_MORE_DATA);
        QCOMPARE(second.LoadFrame(&surface.frame, key), MFX_ERR_NONE);
        QCOMPARE(second.ring()->stored(), 0u);
    }
};

QTEST_APPLESS_MAIN(TestHwCodecReaders)
#include "tst_hwcodecreaders.moc"
