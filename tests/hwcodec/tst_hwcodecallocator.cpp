/*
 * Checks VaFrameAllocator and CBuffering without a graphics device. The allocator runs over a fake
 * device whose shared state counts live and mapped surfaces, so the tests can see what was really
 * created and released, not just the returned status. Calls go through the allocator's callback
 * table with pthis, the way a Media SDK runtime makes them. One test gives the device a fixed
 * mapping to check plane addresses, one runs the pool alone, and the last joins pool and allocator
 * to read a held surface. Each test must free its sets, because cleanup expects no live surface.
 */
#include "hwcodec/src/allocators/buffering.h"
#include "hwcodec/src/allocators/va_allocator.h"
#include "tests/hwcodec/HwCodecTestSupport.h"

#include <QTest>

using namespace hwcodec;

namespace {
// The combination a decoder asks for. The external and from-decode flags together put a set among
// the shared ones; the encoder requests below lack the external flag and are counted as private.
constexpr mfxU16 kDecoderSet = MFX_MEMTYPE_EXTERNAL_FRAME | MFX_MEMTYPE_FROM_DECODE | MFX_MEMTYPE_VIDEO_MEMORY_DECODER_TARGET;

// Builds a request whose surface size is the crop rounded up to a multiple of 16: 1080 becomes
// (1080 + 15) & ~15 = 1088, 1920 stays, and 6x4 becomes 16x16. Minimum and suggested counts are
// equal, so it does not matter which one the allocator goes by.
mfxFrameAllocRequest request(mfxU16 type, mfxU16 frames, mfxU16 cropW = 1920, mfxU16 cropH = 1080,
                             mfxU32 fourcc = MFX_FOURCC_NV12)
{
    mfxFrameAllocRequest result{};
    result.Type = type;
    result.NumFrameSuggested = frames;
    result.NumFrameMin = frames;
    result.Info.FourCC = fourcc;
    result.Info.Width = mfxU16((cropW + 15) & ~15);
    result.Info.Height = mfxU16((cropH + 15) & ~15);
    result.Info.CropW = cropW;
    result.Info.CropH = cropH;
    return result;
}

// A device whose one surface maps to a chosen address, pitch and height.
class MappingDevice : public hwtest::FakeDevice
{
public:
    // Ignores the surface id and always succeeds, so the plane pointers depend only on the three
    // fields below and on the format.
    mfxStatus MapSurface(mfxU32, SurfaceMapping& mapping) override
    {
        mapping.base = base;
        mapping.pitch = pitch;
        mapping.planeHeight = height;
        return MFX_ERR_NONE;
    }
    // An address with no memory behind it. The test only subtracts it from the returned pointers,
    // so nothing may read or write pixels through this device.
    mfxU8* base = reinterpret_cast<mfxU8*>(0x10000000);
    mfxU32 pitch = 2048;
    // Fixes the start of the second plane together with the pitch: 2048 * 1088 = 2,228,224 bytes.
    mfxU32 height = 1088;
};
} // namespace

// The frame allocator's book of sets, its formats and locks, and the decoder's surface pool.
class TestHwCodecAllocator : public QObject
{
    Q_OBJECT

private:
    // Shared with the device, so the counts can be read whatever happens to the device itself.
    std::shared_ptr<hwtest::FakeDevice::State> m_state;
    std::unique_ptr<hwtest::FakeDevice> m_device;
    // Declared after the device, so that it is destroyed before it even when a failed check ends
    // cleanup early.
    std::unique_ptr<VaFrameAllocator> m_allocator;
    VaAllocatorParams m_params;

private slots:
    // Qt Test runs this before every test function and every data row, so no row sees sets left by
    // another.
    void init()
    {
        m_state = std::make_shared<hwtest::FakeDevice::State>();
        m_device = std::make_unique<hwtest::FakeDevice>(m_state);
        m_allocator = std::make_unique<VaFrameAllocator>();
        m_params.device = m_device.get();
        QCOMPARE(m_allocator->Setup(&m_params), MFX_ERR_NONE);
    }
    void cleanup()
    {
        // The allocator goes first, while its device is still there to release surfaces, and the
        // count is checked after that.
        m_allocator.reset();
        QCOMPARE(m_state->liveSurfaces, 0);
        m_device.reset();
    }

    // External decoder sets of one crop size are shared and counted; the last free releases them.
    void sharedDecoderSets()
    {
        mfxFrameAllocRequest first = request(kDecoderSet, 4);
        mfxFrameAllocResponse a{};
        QCOMPARE(m_allocator->Alloc(m_allocator->pthis, &first, &a), MFX_ERR_NONE);
        QCOMPARE(int(a.NumFrameActual), 4);

        // Five surfaces do not fit the existing set of four, and a set already handed out cannot
        // grow, so the request is refused. The refusal must leave the reference count at 1.
        mfxFrameAllocRequest more = request(kDecoderSet, 5);
        mfxFrameAllocResponse refused{};
        QCOMPARE(m_allocator->Alloc(m_allocator->pthis, &more, &refused), MFX_ERR_MEMORY_ALLOC);
        QCOMPARE(m_allocator->sharedReferences(1920, 1080), 1u);

        // Three fit into four, so the same array of ids comes back with a second reference.
        // Comparing the mids pointers proves the sharing; no new surface is made.
        mfxFrameAllocRequest same = request(kDecoderSet, 3);
        mfxFrameAllocResponse b{};
        QCOMPARE(m_allocator->Alloc(m_allocator->pthis, &same, &b), MFX_ERR_NONE);
        QCOMPARE(b.mids, a.mids);
        QCOMPARE(m_allocator->sharedReferences(1920, 1080), 2u);

        // Another crop size starts a set of its own, which brings the live surfaces to 4 + 2 = 6.
        mfxFrameAllocRequest other = request(kDecoderSet, 2, 1280, 720);
        mfxFrameAllocResponse c{};
        QCOMPARE(m_allocator->Alloc(m_allocator->pthis, &other, &c), MFX_ERR_NONE);
        QCOMPARE(int(m_allocator->sharedSetCount()), 2);
        QCOMPARE(m_state->liveSurfaces, 6);

        // The first free only drops a reference and all six surfaces stay. The second one releases
        // the four, leaving the two of the smaller size.
        QCOMPARE(m_allocator->Free(m_allocator->pthis, &b), MFX_ERR_NONE);
        QCOMPARE(m_state->liveSurfaces, 6);
        QCOMPARE(m_allocator->Free(m_allocator->pthis, &a), MFX_ERR_NONE);
        QCOMPARE(m_state->liveSurfaces, 2);
        QCOMPARE(m_allocator->Free(m_allocator->pthis, &c), MFX_ERR_NONE);
        QCOMPARE(int(m_allocator->sharedSetCount()), 0);
    }

    // Includes accepted requests among the refused ones, so that the test would also notice an
    // allocator that turns everything down.
    void refusedRequests_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<uint>("fourcc");
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("status");
        // Valid in itself, so the rows that use it fail, if they do, because of their format or
        // frame count alone.
        const int encoderSet = MFX_MEMTYPE_FROM_ENCODE | MFX_MEMTYPE_VIDEO_MEMORY_DECODER_TARGET;
        QTest::newRow("system memory only") << int(MFX_MEMTYPE_FROM_DECODE | MFX_MEMTYPE_SYSTEM_MEMORY)
                                            << uint(MFX_FOURCC_NV12) << 2 << int(MFX_ERR_UNSUPPORTED);
        QTest::newRow("no component") << int(MFX_MEMTYPE_VIDEO_MEMORY_DECODER_TARGET) << uint(MFX_FOURCC_NV12) << 2
                                      << int(MFX_ERR_UNSUPPORTED);
        QTest::newRow("P010") << encoderSet << uint(MFX_FOURCC_P010) << 2 << int(MFX_ERR_UNSUPPORTED);
        QTest::newRow("24-bit RGB") << encoderSet << uint(MFX_FOURCC_RGB3) << 2 << int(MFX_ERR_UNSUPPORTED);
        // A count of zero is an allocation failure, unlike the unsupported types and formats
        // above.
        QTest::newRow("no frames") << encoderSet << uint(MFX_FOURCC_NV12) << 0 << int(MFX_ERR_MEMORY_ALLOC);
        QTest::newRow("YV12") << encoderSet << uint(MFX_FOURCC_YV12) << 2 << int(MFX_ERR_NONE);
        QTest::newRow("processor target") << int(MFX_MEMTYPE_FROM_VPPOUT | MFX_MEMTYPE_VIDEO_MEMORY_PROCESSOR_TARGET)
                                          << uint(MFX_FOURCC_RGB4) << 1 << int(MFX_ERR_NONE);
    }
    void refusedRequests()
    {
        QFETCH(int, type);
        QFETCH(uint, fourcc);
        QFETCH(int, frames);
        QFETCH(int, status);
        mfxFrameAllocRequest asked = request(mfxU16(type), mfxU16(frames), 64, 64, fourcc);
        mfxFrameAllocResponse response{};
        QCOMPARE(int(m_allocator->Alloc(m_allocator->pthis, &asked, &response)), status);
        // A refused request must leave no entry in the allocator's book; an accepted one is
        // private, as no row sets the external flag.
        QCOMPARE(int(m_allocator->privateSetCount()), status == MFX_ERR_NONE ? 1 : 0);
        if (status == MFX_ERR_NONE)
            QCOMPARE(m_allocator->Free(m_allocator->pthis, &response), MFX_ERR_NONE);
    }

    // A free of a set the allocator never gave out changes nothing.
    void unknownSetsAreRefused()
    {
        mfxFrameAllocRequest asked = request(MFX_MEMTYPE_FROM_ENCODE | MFX_MEMTYPE_VIDEO_MEMORY_DECODER_TARGET, 3);
        mfxFrameAllocResponse response{};
        QCOMPARE(m_allocator->Alloc(m_allocator->pthis, &asked, &response), MFX_ERR_NONE);
        // A set is recognised by its id array and its count together. Here the array is right and
        // the count is wrong; further down the count is right and the array is a different one.
        mfxFrameAllocResponse fewer = response;
        fewer.NumFrameActual = 2;
        QCOMPARE(m_allocator->Free(m_allocator->pthis, &fewer), MFX_ERR_INVALID_HANDLE);
        mfxMemId otherMids[3] = {};
        mfxFrameAllocResponse other = response;
        other.mids = otherMids;
        QCOMPARE(m_allocator->Free(m_allocator->pthis, &other), MFX_ERR_INVALID_HANDLE);
        QCOMPARE(m_allocator->Free(m_allocator->pthis, nullptr), MFX_ERR_INVALID_HANDLE);
        // The three refused frees must not have released anything; only the exact response does.
        QCOMPARE(m_state->liveSurfaces, 3);
        QCOMPARE(m_allocator->Free(m_allocator->pthis, &response), MFX_ERR_NONE);
        QCOMPARE(m_state->liveSurfaces, 0);

        // Copies the callback table so that pthis can be nulled without harming the real
        // allocator. The callbacks then have no object to work on and must return an error instead
        // of using the null pointer.
        mfxFrameAllocator table = *m_allocator;
        table.pthis = nullptr;
        QCOMPARE(table.Alloc(table.pthis, &asked, &response), MFX_ERR_MEMORY_ALLOC);
        QCOMPARE(table.Free(table.pthis, &response), MFX_ERR_MEMORY_ALLOC);
        VaFrameAllocator unset;
        QCOMPARE(unset.Setup(nullptr), MFX_ERR_NOT_INITIALIZED);
    }

    void lockPointers_data()
    {
        QTest::addColumn<uint>("fourcc");
        QTest::addColumn<qlonglong>("y");
        QTest::addColumn<qlonglong>("u");
        QTest::addColumn<qlonglong>("v");
        // Chroma is interleaved in NV12, so V lies one byte after U.
        QTest::newRow("NV12") << uint(MFX_FOURCC_NV12) << 0ll << 2228224ll << 2228225ll;
        // YV12 stores the V plane before the U plane. Each has half the pitch and half the rows,
        // 1024 * 544 = 557,056 bytes, and U begins that far after V.
        QTest::newRow("YV12") << uint(MFX_FOURCC_YV12) << 0ll << 2228224ll + 557056ll << 2228224ll;
        // YUY2 packs its samples as Y, U, Y, V in one plane, which puts U at byte 1 and V at byte
        // 3.
        QTest::newRow("YUY2") << uint(MFX_FOURCC_YUY2) << 0ll << 1ll << 3ll;
    }
    // An NV12 surface 1088 rows high with a pitch of 2048 puts U 2,228,224 bytes after Y.
    void lockPointers()
    {
        QFETCH(uint, fourcc);
        QFETCH(qlonglong, y);
        QFETCH(qlonglong, u);
        QFETCH(qlonglong, v);
        // A device and allocator of the test's own, since the fixture's device has no chosen
        // mapping. The device is declared first so that it outlives the allocator using it.
        MappingDevice device;
        VaAllocatorParams params;
        params.device = &device;
        VaFrameAllocator allocator;
        QCOMPARE(allocator.Setup(&params), MFX_ERR_NONE);
        // A crop height of 1088 is already a multiple of 16, so the surface height agrees with the
        // mapped height.
        mfxFrameAllocRequest asked = request(MFX_MEMTYPE_FROM_ENCODE | MFX_MEMTYPE_VIDEO_MEMORY_DECODER_TARGET, 1, 1920, 1088, fourcc);
        mfxFrameAllocResponse response{};
        QCOMPARE(allocator.Alloc(allocator.pthis, &asked, &response), MFX_ERR_NONE);
        mfxFrameData data{};
        QCOMPARE(allocator.Lock(allocator.pthis, response.mids[0], &data), MFX_ERR_NONE);
        QCOMPARE(int(data.PitchLow), 2048);
        QCOMPARE(data.Y - device.base, y);
        QCOMPARE(data.U - device.base, u);
        QCOMPARE(data.V - device.base, v);
        // Unlocking without frame data is allowed. The second call passes the data and must clear
        // its pointers and pitch, so that the caller cannot go on using an unmapped address.
        QCOMPARE(allocator.Unlock(allocator.pthis, response.mids[0], nullptr), MFX_ERR_NONE);
        QCOMPARE(allocator.Unlock(allocator.pthis, response.mids[0], &data), MFX_ERR_NONE);
        QVERIFY(!data.Y && !data.U && !data.V && data.PitchLow == 0);
        mfxHDL handle = nullptr;
        QCOMPARE(allocator.GetHDL(allocator.pthis, response.mids[0], &handle), MFX_ERR_NONE);
        // Each id points to an mfxHDLPair, and GetHDL hands out the first half of it.
        QCOMPARE(handle, static_cast<mfxHDLPair*>(response.mids[0])->first);
        QCOMPARE(allocator.GetHDL(allocator.pthis, nullptr, &handle), MFX_ERR_NULL_PTR);
        QCOMPARE(allocator.Lock(allocator.pthis, nullptr, &data), MFX_ERR_NULL_PTR);
        QCOMPARE(allocator.Free(allocator.pthis, &response), MFX_ERR_NONE);
    }

    // The pool: allocation, the free list (last in, first out), recycling one surface per call,
    // and the output record count set only once.
    void pool()
    {
        CBuffering pool;
        QCOMPARE(pool.AllocateSurfaces(0), MFX_ERR_MEMORY_ALLOC);
        QCOMPARE(pool.AllocateSurfaces(4), MFX_ERR_NONE);
        QCOMPARE(pool.freeCount(), 4);
        QCOMPARE(pool.freeOutputRecords(), 4);
        PoolSurface* taken[3];
        // Iterates by reference to fill the array. Taking a surface does not put it on the used
        // list; the caller has to add it, and only listed surfaces can be recycled.
        for (PoolSurface*& surface : taken) {
            surface = pool.TakeFreeSurface();
            QVERIFY(surface);
            pool.AddUsedSurface(surface);
        }
        QCOMPARE(taken[0], pool.surfaceAt(0));
        QCOMPARE(pool.usedCount(), 3);
        // All three used surfaces are unlocked, yet one call returns just one, the oldest. It is
        // then taken before surface 3, which has been free all along, because the free list hands
        // out the last one returned first.
        pool.RecycleSurfaces();
        QCOMPARE(pool.usedCount(), 2);
        QCOMPARE(pool.TakeFreeSurface(), taken[0]);
        // The lock makes recycling pass over taken[1] and return taken[2] instead. With taken[0]
        // out again and taken[1] still in use, taken[2] and surface 3 are the last two free ones,
        // and the next request gets a null pointer.
        taken[1]->frame.Data.Locked = 1;
        pool.RecycleSurfaces();
        QCOMPARE(pool.usedCount(), 1);
        QCOMPARE(pool.TakeFreeSurface(), taken[2]);
        QCOMPARE(pool.TakeFreeSurface(), pool.surfaceAt(3));
        QCOMPARE(pool.TakeFreeSurface(), nullptr);

        // The surfaces are made anew with the larger count, but the output records keep the four
        // from the first allocation.
        pool.FreeSurfaces();
        QCOMPARE(pool.AllocateSurfaces(6), MFX_ERR_NONE);
        QCOMPARE(pool.freeCount(), 6);
        QCOMPARE(int(pool.outputRecordCount()), 4);
        QCOMPARE(pool.freeOutputRecords(), 4);
        // One more than the record count, so the fifth request has to succeed although no free
        // record is left.
        OutputRecord* records[5];
        for (OutputRecord*& record : records)
            QVERIFY((record = pool.TakeOutputRecord()));
        for (OutputRecord* record : records)
            pool.FreeOutputRecord(record);
    }

    // A surface handed out with a frame stays locked, and is not recycled, until the last hold
    // on it goes; the hold keeps its storage even after the pool is gone.
    void holdsKeepSurfacesLocked()
    {
        // A 6x4 picture in a 16x16 surface, so that reading the crop gives a different size from
        // reading the whole surface.
        mfxFrameAllocRequest asked = request(kDecoderSet, 1, 6, 4);
        mfxFrameAllocResponse response{};
        QCOMPARE(m_allocator->Alloc(m_allocator->pthis, &asked, &response), MFX_ERR_NONE);
        auto pool = std::make_unique<CBuffering>();
        QCOMPARE(pool->AllocateSurfaces(2), MFX_ERR_NONE);
        // Gives the pool the allocator through which a hold maps its surface; readNV12 depends on
        // it.
        pool->setFrameAccess(m_allocator.get());
        PoolSurface* surface = pool->TakeFreeSurface();
        // The pool's surface knows neither size nor memory by itself. Info supplies the crop to
        // read and MemId ties it to the allocator's surface.
        surface->frame.Info = asked.Info;
        surface->frame.Data.MemId = response.mids[0];
        pool->AddUsedSurface(surface);
        std::shared_ptr<SurfaceHold> hold = pool->HoldSurface(surface);
        // Copying the shared pointer adds an owner, not a lock: Locked stays 1 and falls only when
        // the last copy goes.
        std::shared_ptr<SurfaceHold> second = hold;
        QCOMPARE(int(surface->frame.Data.Locked), 1);
        // The surface is on the used list but locked, so it must stay there.
        pool->RecycleSurfaces();
        QCOMPARE(pool->usedCount(), 1);
        hold.reset();
        QCOMPARE(int(surface->frame.Data.Locked), 1);

        std::vector<mfxU8> pixels;
        int width = 0;
        int height = 0;
        QVERIFY(second->readNV12(pixels, width, height));
        QCOMPARE(width, 6);
        QCOMPARE(height, 4);
        // Packed NV12 of the crop: 24 luma bytes and 12 chroma bytes, 36 in all. The mapped count
        // of 0 then shows that the read undid its own mapping.
        QCOMPARE(int(pixels.size()), 6 * 4 + 6 * 2);
        QCOMPARE(m_state->mapped, 0);
        // Without the pool the pixels can no longer be read, and readNV12 has to say so by
        // returning false. The frame itself stays readable through the hold, so the test goes
        // through second here and no longer uses surface.
        pool.reset();
        QVERIFY(!second->readNV12(pixels, width, height));
        QCOMPARE(int(second->frame().Data.Locked), 1);
        // The last hold goes before its memory id is freed, so no frame refers to a released
        // surface.
        second.reset();
        QCOMPARE(m_allocator->Free(m_allocator->pthis, &response), MFX_ERR_NONE);
    }
};

// Makes a main without an application object, as nothing here needs an event loop. The moc output
// is included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_APPLESS_MAIN(TestHwCodecAllocator)
#include "tst_hwcodecallocator.moc"
