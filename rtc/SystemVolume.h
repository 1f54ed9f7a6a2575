#pragma once

#include <QString>

// The volume and mute of the system's default playback device, through the PulseAudio client
// library (PipeWire's Pulse server answers it too). Each operation is complete in itself: it
// connects to the server, acts on the default sink, waits for the server's answer and
// disconnects, all on the calling thread and within the time-out. Never starts a server.
class SystemVolume
{
public:
    // How long one operation may wait for the server, in milliseconds.
    static constexpr int kDefaultTimeoutMs = 1000;

    explicit SystemVolume(int timeoutMs = kDefaultTimeoutMs);

    struct State {
        // The default sink's name.
        QString sink;
        // Percent of the server's normal volume (the loudest channel), as "pactl" shows it.
        int volume = 0;
        bool mute = false;
    };

    // Each returns false when the server could not be reached or refused; errorText() says why.
    bool read(State* state);
    // Sets the loudest channel to percent (0 to 100) of the normal volume, the others in
    // proportion, so that the balance stays.
    bool setVolume(int percent);
    bool setMute(bool mute);

    // Why the last operation failed; empty after one that succeeded.
    QString errorText() const { return m_error; }

private:
    int m_timeoutMs;
    QString m_error;
};
