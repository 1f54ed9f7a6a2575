#pragma once

#include <cstdint>
#include <deque>
#include <vector>

namespace hwcodec {

// A byte FIFO of fixed capacity that knows its chunks: every write is one chunk, stored whole or
// not at all, and the chunk count is the number of chunks with bytes not yet read.
class CircularBuffer
{
public:
    // Writes are refused while this many chunks wait for reads.
    static constexpr int kMaxPendingChunks = 16;

    explicit CircularBuffer(uint32_t capacity);

    // Stores the chunk whole and returns its length; returns 0 and stores nothing when the chunk
    // is empty, does not fit, or too many chunks wait.
    uint32_t Write(const uint8_t* data, uint32_t length);
    // Copies out up to length bytes, across chunk boundaries; returns how many.
    uint32_t Read(uint8_t* destination, uint32_t length);
    // Drops the rest of the oldest chunk; returns how many bytes went.
    uint32_t DropChunk();
    // Drops everything.
    void Clear();

    uint32_t capacity() const { return m_capacity; }
    uint32_t stored() const { return m_stored; }
    uint32_t freeSpace() const { return m_capacity - m_stored; }
    int pendingChunks() const { return int(m_chunks.size()); }
    // Bytes left of the oldest chunk (0 when empty).
    uint32_t nextChunkSize() const { return m_chunks.empty() ? 0 : m_chunks.front(); }

private:
    void consume(uint32_t count);

    uint32_t m_readPosition = 0;
    uint32_t m_writePosition = 0;
    uint32_t m_stored = 0;
    uint32_t m_capacity;
    std::vector<uint8_t> m_storage;
    // Unread bytes of each chunk, oldest first.
    std::deque<uint32_t> m_chunks;
};

} // namespace hwcodec
