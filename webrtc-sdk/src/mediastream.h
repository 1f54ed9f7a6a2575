/*
 * Keeps the video and audio tracks of one labelled stream in two lists behind a single mutex.
 * Adding, removing and finding go through private templates that take the lock themselves and work
 * on whichever list they are given. Tracks are shared, so one that has been handed out outlives
 * its removal from the stream.
 */
#pragma once

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kvrtc {

// Names are enough here; code that calls FindVideoTrack() or FindAudioTrack() needs the full track
// type, because find() uses its id().
class AudioTrack;
class RemoteAudioTrack;
class RemoteVideoTrack;
class VideoTrack;

// A labelled group of video and audio tracks, as one msid stream names them. Thread-safe.
template<typename Video, typename Audio>
class MediaStream
{
public:
    explicit MediaStream(std::string label)
        : m_label(std::move(label))
    {
    }

    const std::string& label() const { return m_label; }

    // Returns a copy of the list, so a caller can iterate without the lock while another thread
    // adds or removes tracks.
    std::vector<std::shared_ptr<Video>> GetVideoTracks() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_video;
    }
    std::vector<std::shared_ptr<Audio>> GetAudioTracks() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_audio;
    }
    // Only a reference to the list is passed here; its contents are first read inside find(),
    // under the lock.
    std::shared_ptr<Video> FindVideoTrack(const std::string& id) const { return find(m_video, id); }
    std::shared_ptr<Audio> FindAudioTrack(const std::string& id) const { return find(m_audio, id); }
    bool AddTrack(const std::shared_ptr<Video>& track) { return add(m_video, track); }
    bool AddTrack(const std::shared_ptr<Audio>& track) { return add(m_audio, track); }
    bool RemoveTrack(const std::shared_ptr<Video>& track) { return remove(m_video, track); }
    bool RemoveTrack(const std::shared_ptr<Audio>& track) { return remove(m_audio, track); }

private:
    template<typename Track>
    std::shared_ptr<Track> find(const std::vector<std::shared_ptr<Track>>& tracks, const std::string& id) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const std::shared_ptr<Track>& track : tracks) {
            if (track->id() == id)
                return track;
        }
        return nullptr;
    }
    // Refuses null and a track already in the list. The comparison is by pointer, so two different
    // tracks with equal ids can both be added, and find() then returns the earlier one.
    template<typename Track>
    bool add(std::vector<std::shared_ptr<Track>>& tracks, const std::shared_ptr<Track>& track)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!track || std::find(tracks.begin(), tracks.end(), track) != tracks.end())
            return false;
        tracks.push_back(track);
        return true;
    }
    template<typename Track>
    bool remove(std::vector<std::shared_ptr<Track>>& tracks, const std::shared_ptr<Track>& track)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = std::find(tracks.begin(), tracks.end(), track);
        if (found == tracks.end())
            return false;
        tracks.erase(found);
        return true;
    }

    // Constant after construction, which lets label() return a reference without locking.
    const std::string m_label;
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<Video>> m_video;
    std::vector<std::shared_ptr<Audio>> m_audio;
};

// What this side sends, and what the other side sends as its remote description announces it.
using LocalMediaStream = MediaStream<VideoTrack, AudioTrack>;
using RemoteMediaStream = MediaStream<RemoteVideoTrack, RemoteAudioTrack>;

} // namespace kvrtc
