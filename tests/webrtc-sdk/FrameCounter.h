#pragma once

#include "webrtc-sdk/src/videosink.h"

#include <algorithm>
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
        // The picture's mean luma, from every 8th sample of every 8th row.
        int meanLuma;
        std::chrono::steady_clock::time_point arrived;
    };

    void OnFrame(const kvrtc::I420Frame& frame) override
    {
        int64_t sum = 0;
        int64_t samples = 0;
        for (int y = 0; frame.y && y < frame.height; y += 8) {
            for (int x = 0; x < frame.width; x += 8, ++samples)
                sum += frame.y[size_t(y) * size_t(frame.strideY) + size_t(x)];
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_frames.push_back({ frame.width, frame.height, frame.timestampNs, samples ? int(sum / samples) : 0,
                             std::chrono::steady_clock::now() });
        m_condition.notify_all();
    }

    // Waits until no frame has come for quietMs (at most timeoutMs); true when it got quiet.
    bool waitUntilQuiet(int quietMs, int timeoutMs = 10000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            if (!waitForFrames(1, quietMs))
                return true;
        }
        return false;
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

    // The source's rate, by the median spacing of the last n frames' stream times, and its
    // highest, by the shortest spacing. A live source on a busy machine drops a frame now and
    // then, which leaves a gap of two periods and lowers rate(); it never makes a gap shorter,
    // and the median stays one period while fewer than half of the frames are dropped.
    double typicalRate(size_t n) const { return rateOfSpacing(n, false); }
    double highestRate(size_t n) const { return rateOfSpacing(n, true); }

    // Frames a second over the last n frames, by when they arrived.
    double arrivalRate(size_t n) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (n < 2 || m_frames.size() < n)
            return 0;
        const double seconds = std::chrono::duration<double>(m_frames.back().arrived - m_frames[m_frames.size() - n].arrived).count();
        return seconds > 0 ? double(n - 1) / seconds : 0;
    }

private:
    double rateOfSpacing(size_t n, bool shortest) const
    {
        std::vector<int64_t> spacings;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (n < 2 || m_frames.size() < n)
                return 0;
            for (size_t i = m_frames.size() - n + 1; i < m_frames.size(); ++i) {
                if (m_frames[i - 1].timestampNs < 0 || m_frames[i].timestampNs <= m_frames[i - 1].timestampNs)
                    return 0;
                spacings.push_back(m_frames[i].timestampNs - m_frames[i - 1].timestampNs);
            }
        }
        std::sort(spacings.begin(), spacings.end());
        return 1e9 / double(shortest ? spacings.front() : spacings[spacings.size() / 2]);
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_condition;
    std::vector<Arrival> m_frames;
};
