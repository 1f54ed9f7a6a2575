#pragma once

#include "webrtc-sdk/src/videosink.h"

#include <chrono>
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
        std::chrono::steady_clock::time_point time;
    };

    void OnFrame(const kvrtc::I420Frame& frame) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_frames.push_back({ frame.width, frame.height, std::chrono::steady_clock::now() });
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

    // Frames a second over the last n arrivals.
    double rate(size_t n) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (n < 2 || m_frames.size() < n)
            return 0;
        const auto& first = m_frames[m_frames.size() - n];
        const auto& last = m_frames.back();
        const double seconds = std::chrono::duration<double>(last.time - first.time).count();
        return seconds > 0 ? double(n - 1) / seconds : 0;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_condition;
    std::vector<Arrival> m_frames;
};
