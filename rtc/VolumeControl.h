#pragma once

#include "rtc/SystemVolume.h"

#include <QObject>
#include <QString>

class AppConfiguration;

// The system's playback volume and mute for the interface (VOLUME_CONTROL), applied to the
// default playback device and kept in the settings file, and the stored volume of the ringtone
// and alerts. Every read gives the stored value; a change made by another program to the system
// volume is not seen. Volumes are held to minVolume..maxVolume. When the system refuses a change
// or cannot be reached, the setting keeps its value, the log says why and systemVolumeFailed is
// raised. GUI thread only: each change waits for the sound server (SystemVolume's time-out).
class VolumeControl : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int volume READ volume WRITE setVolume NOTIFY volumeChanged)
    Q_PROPERTY(int alertVolume READ alertVolume WRITE setAlertVolume NOTIFY alertVolumeChanged)
    Q_PROPERTY(int minVolume READ minVolume CONSTANT)
    Q_PROPERTY(int maxVolume READ maxVolume CONSTANT)
    Q_PROPERTY(bool mute READ mute WRITE setMute NOTIFY muteChanged)

public:
    // Applies the stored volume, then the stored mute, to the default playback device, without
    // raising signals or writing the settings.
    explicit VolumeControl(AppConfiguration& configuration, QObject* parent = nullptr);

    int volume() const;
    int alertVolume() const;
    int minVolume() const { return m_minVolume; }
    int maxVolume() const { return m_maxVolume; }
    bool mute() const;

    // Each does nothing when the (held) value equals the stored one, and answers false only when
    // the system refused the change.
    Q_INVOKABLE bool setVolume(int value);
    Q_INVOKABLE bool setAlertVolume(int value);
    Q_INVOKABLE bool setMute(bool value);

signals:
    void volumeChanged();
    void alertVolumeChanged();
    void muteChanged();
    // The system's volume or mute could not be changed; the property kept its value.
    void systemVolumeFailed(const QString& reason);

private:
    int _held(int value) const;
    void _applyStored();
    void _failed(const QString& what);

    AppConfiguration& m_configuration;
    SystemVolume m_system;
    const int m_minVolume = 0;
    const int m_maxVolume = 100;
};
