/*
 * Keeps a byte ring together with a queue of each chunk's unread length, so that bytes can be read
 * across chunk boundaries while chunks can still be counted and dropped. Write adds to both, Read
 * and DropChunk take from both through consume, and the queued lengths add up to m_stored.
 */
#include "hwcodec/src/private/CircularBuffer.h"

#include <algorithm>
#include <cstring>

namespace hwcodec {

CircularBuffer::CircularBuffer(uint32_t capacity)
    : m_capacity(capacity)
    , m_storage(capacity)
{
}

uint32_t CircularBuffer::Write(const uint8_t* data, uint32_t length)
{
    if (length == 0 || !data || length > freeSpace() || pendingChunks() >= kMaxPendingChunks)
        return 0;
    // The part beyond the end of the storage wraps to its start: with capacity 10 and write
    // position 8, a chunk of 5 is split into 2 and 3.
    const uint32_t first = std::min(length, m_capacity - m_writePosition);
    std::memcpy(m_storage.data() + m_writePosition, data, first);
    if (first < length)
        std::memcpy(m_storage.data(), data + first, length - first);
    m_writePosition = (m_writePosition + length) % m_capacity;
    m_stored += length;
    m_chunks.push_back(length);
    return length;
}

uint32_t CircularBuffer::Read(uint8_t* destination, uint32_t length)
{
    const uint32_t count = std::min(length, m_stored);
    if (count == 0)
        return 0;
    const uint32_t first = std::min(count, m_capacity - m_readPosition);
    std::memcpy(destination, m_storage.data() + m_readPosition, first);
    if (first < count)
        std::memcpy(destination + first, m_storage.data(), count - first);
    consume(count);
    return count;
}

uint32_t CircularBuffer::DropChunk()
{
    const uint32_t count = nextChunkSize();
    consume(count);
    return count;
}

void CircularBuffer::Clear()
{
    m_readPosition = m_writePosition = m_stored = 0;
    m_chunks.clear();
}

void CircularBuffer::consume(uint32_t count)
{
    if (count == 0)
        return;
    m_readPosition = (m_readPosition + count) % m_capacity;
    m_stored -= count;
    // Taking 7 bytes from chunks of 5 and 4 removes the first and leaves 2 of the second.
    while (count > 0) {
        const uint32_t taken = std::min(count, m_chunks.front());
        m_chunks.front() -= taken;
        count -= taken;
        if (m_chunks.front() == 0)
            m_chunks.pop_front();
    }
}

} // namespace hwcodec
