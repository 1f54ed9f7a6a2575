#pragma once

#include "tests/common/PeerProcess.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

// A PulseAudio server of the test's own (tests/peers/pulseaudio/run-pulseaudio.sh): two null
// sinks "tessary_speaker_a" and "tessary_speaker_b" (described "Test Speaker A" and "B", A the
// default) and two null sources "tessary_mic_a" and "tessary_mic_b", on a socket in a temporary
// folder. start() points this process's PulseAudio clients at it (XDG_RUNTIME_DIR,
// PULSE_RUNTIME_PATH, PULSE_SERVER), so it must run before anything connects.
class PulseAudioServer
{
public:
    PulseAudioServer();
    ~PulseAudioServer();

    bool start(int timeoutMs = 15000);
    QString errorText() const { return m_error; }
    // Runs pactl against the server; its standard output, empty when it fails.
    QByteArray pactl(const QStringList& arguments) const;
    // The sink (by name) each playing stream is on.
    QStringList sinkInputSinks() const;
    QStringList sourceOutputSources() const;

private:
    QTemporaryDir m_folder;
    PeerProcess m_process;
    QString m_error;
};
