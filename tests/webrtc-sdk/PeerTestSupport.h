/*
 * Callbacks of a peer, a call or the signalling become lines of text in one list guarded by a
 * mutex, which a test compares or waits on. PeerReports, CallReports and RecordingSignaling do no
 * work of their own: their overrides pass a kind and a text to Reports::add, which wakes the
 * threads blocked in waitFor. The free functions prepare the other side of a test: describe builds
 * a PeerDescription, and peerIn makes a Peer from one and moves it to the wanted state.
 */
#pragma once

// What the peer and call tests share: reports of a peer, of a call and of the signalling, the
// descriptions they use and a peer in a given state.

#include "webrtc-sdk/src/callnotification.h"
#include "webrtc-sdk/src/peer.h"
#include "webrtc-sdk/src/peernotification.h"
#include "webrtc-sdk/src/sessiondescription.h"

#include "tests/common/TestEnvironment.h"

#include <QTest>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace kvrtc;

// Every report of a peer (or of a call) as "kind" or "kind:text", in order.
class Reports
{
public:
    // An empty text leaves out the colon as well: add("connected") records "connected",
    // add("error", "x") records "error:x", and an error with an empty message is just "error".
    void add(const std::string& kind, const std::string& text = std::string())
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back(text.empty() ? kind : kind + ":" + text);
        // Atomic because added() reads it without the mutex. clear() does not reset it, so it
        // counts the reports since construction while lines() starts over.
        ++m_added;
        // Wakes every waiter, since each may be waiting for a different line and checks its own.
        m_changed.notify_all();
    }
    // The reports so far, without a lock (a signal handler may ask).
    int added() const { return m_added.load(); }
    // Builds a copy under the lock, so the caller can compare it while further reports come in.
    QStringList lines() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        QStringList result;
        for (const std::string& line : m_lines)
            result.append(QString::fromStdString(line));
        return result;
    }
    // Compares whole lines, so "error" does not match "error:x". The list is searched before the
    // first sleep, so a line already recorded returns true at once; to wait for a repeat, call
    // clear() first.
    bool waitFor(const std::string& line, int timeoutMs = 10000)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [&] { return std::find(m_lines.begin(), m_lines.end(), line) != m_lines.end(); });
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.clear();
    }

private:
    // Mutable so that the const lines() can lock it.
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_lines;
    std::atomic<int> m_added { 0 };
};

// The id is dropped from each line, so two peers reporting to one object could not be told apart.
class PeerReports : public PeerNotification, public Reports
{
public:
    void initialized(const int&) override { add("initialized"); }
    void connected(const int&) override { add("connected"); }
    void disconnected(const int&) override { add("disconnected"); }
    void connectionClosed(const int&, const std::string& message) override { add("connectionClosed", message); }
    void connectionFailed(const int&, const std::string& message) override { add("connectionFailed", message); }
    void error(const int&, const std::string& message) override { add("error", message); }
    void warning(const int&, const std::string& message) override { add("warning", message); }
    void trackAdded(const int&, const std::string& id) override { add("trackAdded", id); }
    void trackRemoved(const int&, const std::string& id) override { add("trackRemoved", id); }
    void audioTrackAdded(const int&, const std::string& id) override { add("audioTrackAdded", id); }
    void audioTrackRemoved(const int&, const std::string& id) override { add("audioTrackRemoved", id); }
    void dataChannelAdded(const int&, const std::string& label) override { add("dataChannelAdded", label); }
};

// The state changes carry the call's id ("connected:3"), while closed, failed and error carry
// their message and no id.
class CallReports : public CallNotification, public Reports
{
public:
    void initialized(const int& callId) override { add("initialized", std::to_string(callId)); }
    void connected(const int& callId) override { add("connected", std::to_string(callId)); }
    void disconnected(const int& callId) override { add("disconnected", std::to_string(callId)); }
    void closed(const int&, const std::string& message) override { add("closed", message); }
    void failed(const int&, const std::string& message) override { add("failed", message); }
    void error(const int&, const std::string& message) override { add("error", message); }
};

// The SDP's type serves as the kind, so a description is recorded as type, colon and the whole
// SDP. For a candidate only its text is kept.
class RecordingSignaling : public SignalingInterface, public Reports
{
public:
    void sendSDP(const int&, const std::string& type, const std::string& sdp) override { add(type, sdp); }
    void sendICE(const int&, const int&, const std::string&, const std::string& candidate) override { add("candidate", candidate); }
};

inline PeerDescription describe(std::vector<TrackDescription> tracks, bool dataChannel = false)
{
    PeerDescription description;
    // All tracks go into a single media entry; the vector was taken by value and is moved in.
    description.media.emplace_back("conferenceMedia", std::move(tracks));
    description.dataChannel = dataChannel;
    description.dataChannelLabel = "files";
    return description;
}

inline const PeerDescription kScreenOnly = describe({ { TrackScreen, "screen" } });
inline const PeerDescription kAudioOnly = describe({ { TrackAudio, "audio" } });

// A peer in the state given, reached through the transition table itself.
inline std::shared_ptr<Peer> peerIn(Peer::State state, const PeerDescription& description = kScreenOnly)
{
    auto peer = std::make_shared<Peer>(0, description);
    // A new peer is taken to be in INIT already, so that state needs no transition.
    if (state != Peer::INIT)
        peer->transition(state);
    return peer;
}

// Everything the peer had queued has run.
inline void settle(Peer& peer)
{
    peer.peerConnection();
}

// QFINDTESTDATA expands here, so the source-relative search for "data/" starts from this header's
// directory, whichever test calls it.
inline QString fixture(const QString& name)
{
    return QString::fromUtf8(readWholeFile(QFINDTESTDATA("data/" + name)));
}
