#pragma once

#include <mfxvideo.h>

#include <memory>
#include <mutex>
#include <vector>

namespace hwcodec {

// One work surface of the decoder. The frame comes first, so that an entry and its frame share
// one address.
struct PoolSurface {
    mfxFrameSurface1 frame;
    PoolSurface* prev;
    PoolSurface* next;
};

struct OutputRecord {
    PoolSurface* surface;
    mfxSyncPoint syncPoint;
    OutputRecord* next;
};

// The way to a pool's pixels: its frame allocator while the pipeline that owns it lives. The
// pipeline clears it before the allocator goes.
struct FrameAccess {
    std::mutex lock;
    mfxFrameAllocator* allocator = nullptr;
};

// A decoded surface handed out with a frame: it stays locked (the pool does not give it to the
// decoder again) until the last holder lets go, and its storage lives as long as the hold, even
// past the pool.
class SurfaceHold
{
public:
    SurfaceHold(std::shared_ptr<PoolSurface> surface, std::shared_ptr<FrameAccess> access);
    ~SurfaceHold();
    SurfaceHold(const SurfaceHold&) = delete;
    SurfaceHold& operator=(const SurfaceHold&) = delete;

    const mfxFrameSurface1& frame() const { return m_surface->frame; }
    // Copies the visible picture of an NV12 surface out, packed (width x height luma, then the
    // interleaved chroma rows); false once the pipeline is gone or the surface cannot be read.
    bool readNV12(std::vector<mfxU8>& pixels, int& width, int& height) const;

private:
    std::shared_ptr<PoolSurface> m_surface;
    std::shared_ptr<FrameAccess> m_access;
};

// The decoder's pool of work surfaces: one array threaded on a free list (last in, first out) and
// a used list (oldest first), and the output records the decode loop takes. The lists are guarded
// by one lock; whether a surface is free is read from its Data.Locked, which the Media SDK and the
// holds change.
class CBuffering
{
public:
    CBuffering();
    virtual ~CBuffering();
    CBuffering(const CBuffering&) = delete;
    CBuffering& operator=(const CBuffering&) = delete;

    mfxStatus AllocateSurfaces(mfxU32 count);
    void FreeSurfaces();
    PoolSurface* TakeFreeSurface();
    void AddUsedSurface(PoolSurface* surface);
    // Moves at most one used surface that nobody holds any more to the free list.
    void RecycleSurfaces();
    OutputRecord* TakeOutputRecord();
    void AllocateOutputRecord();
    void FreeOutputRecord(OutputRecord* record);
    // Locks the surface for a frame handed out.
    std::shared_ptr<SurfaceHold> HoldSurface(PoolSurface* surface);
    // Lets holds read pixels through the allocator, or no more (null).
    void setFrameAccess(mfxFrameAllocator* allocator);

    mfxU32 surfaceCount() const { return m_surfaceCount; }
    mfxU32 outputRecordCount() const { return m_outputRecordCount; }
    PoolSurface* surfaceAt(mfxU32 index) const { return index < m_surfaceCount && m_surfaces ? &m_surfaces.get()[index] : nullptr; }
    int freeCount() const;
    int usedCount() const;
    int freeOutputRecords() const;

protected:
    mfxU32 m_surfaceCount = 0;
    mfxU32 m_outputRecordCount = 0;
    // Shared with the holds.
    std::shared_ptr<PoolSurface> m_surfaces;
    mutable std::mutex m_lock;
    std::shared_ptr<FrameAccess> m_access = std::make_shared<FrameAccess>();
    PoolSurface* m_freeHead = nullptr;
    PoolSurface* m_usedHead = nullptr;
    PoolSurface* m_usedTail = nullptr;
    OutputRecord* m_freeOutputs = nullptr;
};

} // namespace hwcodec
