/*
 * Keeps the decoder's work surfaces moving between a free and a used list, and lets decoded
 * pictures outlive their turn in the pool. A surface is taken from the free list, filed as used,
 * and comes back through RecycleSurfaces once its lock count is zero. A SurfaceHold keeps that
 * count up and shares ownership of the surface array, while the shared FrameAccess decides whether
 * its pixels can still be read.
 */
#include "hwcodec/src/allocators/buffering.h"

#include "hwcodec/src/sample_utils.h"

#include <cstring>
#include <new>

namespace hwcodec {

SurfaceHold::SurfaceHold(std::shared_ptr<PoolSurface> surface, std::shared_ptr<FrameAccess> access)
    : m_surface(std::move(surface))
    , m_access(std::move(access))
{
    lockSurface(m_surface->frame);
}

SurfaceHold::~SurfaceHold()
{
    unlockSurface(m_surface->frame);
}

bool SurfaceHold::readNV12(std::vector<mfxU8>& pixels, int& width, int& height) const
{
    const mfxFrameSurface1& surface = m_surface->frame;
    if (surface.Info.FourCC != MFX_FOURCC_NV12 || !m_access)
        return false;
    const bool cropped = surface.Info.CropW && surface.Info.CropH;
    width = cropped ? surface.Info.CropW : surface.Info.Width;
    height = cropped ? surface.Info.CropH : surface.Info.Height;
    // Held until the copy is done, so setFrameAccess(nullptr) waits for a running read and the
    // allocator cannot be withdrawn in the middle of it.
    std::lock_guard<std::mutex> guard(m_access->lock);
    mfxFrameAllocator* allocator = m_access->allocator;
    if (!allocator || width <= 0 || height <= 0)
        return false;
    mfxFrameData data{};
    if (allocator->Lock(allocator->pthis, surface.Data.MemId, &data) != MFX_ERR_NONE)
        return false;
    const size_t pitch = (size_t(data.PitchHigh) << 16) | data.PitchLow;
    const int chromaRows = (height + 1) / 2;
    // Rows are widened to an even length because each chroma pair takes two bytes. A 5x3 picture
    // gets 6-byte rows, 3 of luma and 2 of chroma, 30 bytes in all; the sixth byte of each luma
    // row stays 0.
    const size_t rowBytes = size_t(width + (width & 1));
    pixels.assign(rowBytes * size_t(height + chromaRows), 0);
    const size_t luma = size_t(surface.Info.CropY) * pitch + surface.Info.CropX;
    // Chroma has half the rows but the same bytes per row, so only CropY is halved. With pitch 64,
    // CropX 4 and CropY 2, luma starts at 132 and chroma at 68.
    const size_t chroma = size_t(surface.Info.CropY / 2) * pitch + surface.Info.CropX;
    for (int row = 0; row < height; ++row)
        std::memcpy(pixels.data() + size_t(row) * rowBytes, data.Y + luma + size_t(row) * pitch, size_t(width));
    for (int row = 0; row < chromaRows; ++row)
        std::memcpy(pixels.data() + rowBytes * size_t(height + row), data.UV + chroma + size_t(row) * pitch, rowBytes);
    allocator->Unlock(allocator->pthis, surface.Data.MemId, &data);
    return true;
}

CBuffering::CBuffering() = default;

CBuffering::~CBuffering()
{
    // Holds may outlive the pool; clearing the allocator first makes their later reads return
    // false.
    setFrameAccess(nullptr);
    FreeSurfaces();
}

mfxStatus CBuffering::AllocateSurfaces(mfxU32 count)
{
    if (count == 0)
        return MFX_ERR_MEMORY_ALLOC;
    // A record count set beforehand is kept; otherwise there is one output record for each
    // surface.
    if (m_outputRecordCount == 0)
        m_outputRecordCount = count;
    m_surfaceCount = count;
    // The trailing parentheses zero every entry, which leaves the list links null and the frames
    // blank.
    auto* surfaces = new (std::nothrow) PoolSurface[count]();
    if (!surfaces)
        return MFX_ERR_MEMORY_ALLOC;
    m_surfaces = std::shared_ptr<PoolSurface>(surfaces, std::default_delete<PoolSurface[]>());

    for (mfxU32 i = 0; i < m_outputRecordCount; ++i) {
        auto* record = new (std::nothrow) OutputRecord();
        if (!record)
            return MFX_ERR_MEMORY_ALLOC;
        record->next = m_freeOutputs;
        m_freeOutputs = record;
    }
    m_freeHead = &surfaces[0];
    for (mfxU32 i = 0; i + 1 < count; ++i) {
        surfaces[i].next = &surfaces[i + 1];
        surfaces[i + 1].prev = &surfaces[i];
    }
    return MFX_ERR_NONE;
}

void CBuffering::FreeSurfaces()
{
    // Drops only the pool's share: the array stays alive while a hold refers to it. No list lock
    // is taken, so nothing else may use the pool meanwhile. Output records already taken are not
    // on the list and stay with their taker.
    m_surfaces.reset();
    while (m_freeOutputs) {
        OutputRecord* next = m_freeOutputs->next;
        delete m_freeOutputs;
        m_freeOutputs = next;
    }
    m_freeHead = m_usedHead = m_usedTail = nullptr;
}

PoolSurface* CBuffering::TakeFreeSurface()
{
    std::lock_guard<std::mutex> guard(m_lock);
    PoolSurface* surface = m_freeHead;
    if (!surface)
        return nullptr;
    m_freeHead = surface->next;
    if (m_freeHead)
        m_freeHead->prev = nullptr;
    // The surface is now on neither list; until AddUsedSurface files it, RecycleSurfaces cannot
    // find it.
    surface->prev = surface->next = nullptr;
    return surface;
}

void CBuffering::AddUsedSurface(PoolSurface* surface)
{
    if (!surface)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    surface->prev = m_usedTail;
    surface->next = nullptr;
    if (m_usedTail)
        m_usedTail->next = surface;
    else
        m_usedHead = surface;
    m_usedTail = surface;
}

void CBuffering::RecycleSurfaces()
{
    std::lock_guard<std::mutex> guard(m_lock);
    for (PoolSurface* surface = m_usedHead; surface; surface = surface->next) {
        // Locked surfaces are skipped, not waited for. With A locked and B and C unlocked, B moves
        // to the free list and A and C stay used, in that order.
        if (surfaceLocks(surface->frame) != 0)
            continue;
        if (surface->prev)
            surface->prev->next = surface->next;
        else
            m_usedHead = surface->next;
        if (surface->next)
            surface->next->prev = surface->prev;
        else
            m_usedTail = surface->prev;
        surface->prev = nullptr;
        surface->next = m_freeHead;
        if (m_freeHead)
            m_freeHead->prev = surface;
        m_freeHead = surface;
        // The walk has to end here, since the surface's next link now leads into the free list.
        return;
    }
}

OutputRecord* CBuffering::TakeOutputRecord()
{
    std::unique_lock<std::mutex> guard(m_lock);
    if (!m_freeOutputs) {
        // AllocateOutputRecord takes the same mutex, which is not recursive, so holding it across
        // the call would deadlock.
        guard.unlock();
        AllocateOutputRecord();
        guard.lock();
    }
    // Read again under the lock: the allocation may have failed, or another thread may have taken
    // the new record.
    OutputRecord* record = m_freeOutputs;
    if (!record)
        return nullptr;
    m_freeOutputs = record->next;
    record->next = nullptr;
    return record;
}

void CBuffering::AllocateOutputRecord()
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto* record = new (std::nothrow) OutputRecord();
    if (!record)
        return;
    record->next = m_freeOutputs;
    m_freeOutputs = record;
}

void CBuffering::FreeOutputRecord(OutputRecord* record)
{
    // The record is destroyed, not put back on the free list, so a long run goes on to allocate
    // new ones when the list is empty.
    delete record;
}

std::shared_ptr<SurfaceHold> CBuffering::HoldSurface(PoolSurface* surface)
{
    if (!surface || !m_surfaces)
        return nullptr;
    // The inner pointer aims at one entry but shares ownership of the whole array, so a single
    // hold keeps the storage of all surfaces.
    return std::make_shared<SurfaceHold>(std::shared_ptr<PoolSurface>(m_surfaces, surface), m_access);
}

void CBuffering::setFrameAccess(mfxFrameAllocator* allocator)
{
    std::lock_guard<std::mutex> guard(m_access->lock);
    m_access->allocator = allocator;
}

int CBuffering::freeCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    int count = 0;
    for (PoolSurface* surface = m_freeHead; surface; surface = surface->next)
        ++count;
    return count;
}

int CBuffering::usedCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    int count = 0;
    for (PoolSurface* surface = m_usedHead; surface; surface = surface->next)
        ++count;
    return count;
}

int CBuffering::freeOutputRecords() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    int count = 0;
    for (OutputRecord* record = m_freeOutputs; record; record = record->next)
        ++count;
    return count;
}

} // namespace hwcodec
