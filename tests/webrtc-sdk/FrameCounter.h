#pragma once

#include "webrtc-sdk/src/videosink.h"

#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <mutex>
#include <vector>

// A video sink that records the size and arrival time of every frame, and lets a test wait for
// frames without the event loop.
class FrameCounter : public kvrtc::VideoSinkInterface
{
public:
    struct Arrival
    {
        int width;
        int height;
        int64_t timestampNs;
    };

    void OnFrame(const kvrtc::I420Frame& frame) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_frames.push_back({ frame.width, frame.height, frame.timestampNs });
        m_condition.notify_all();
    }

    // Waits until count frames have arrived since the call; false when they do not within time.
    bool waitForFrames(size_t count, int timeoutMs = 10000)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const size_t target = m_frames.size() + count;
        return m_condition.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_frames.size() >= target; });
    }

    std::vector<Arrival> frames() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames;
    }

    size_t count() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames.size();
    }

    // Frames a second over the last n frames, by their stream times (not by when they arrived,
    // which a busy machine delays unevenly).
    double rate(size_t n) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (n < 2 || m_frames.size() < n)
            return 0;
        const int64_t first = m_frames[m_frames.size() - n].timestampNs;
        const int64_t last = m_frames.back().timestampNs;
        return first >= 0 && last > first ? double(n - 1) * 1e9 / double(last - first) : 0;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_condition;
    std::vector<Arrival> m_frames;
};
