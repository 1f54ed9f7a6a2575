#include "rtc/VolumeControl.h"

#include "app/AppConfiguration.h"
#include "app/Logging.h"

VolumeControl::VolumeControl(AppConfiguration& configuration, QObject* parent)
    : QObject(parent)
    , m_configuration(configuration)
{
    _applyStored();
}

int VolumeControl::_held(int value) const
{
    return qBound(m_minVolume, value, m_maxVolume);
}

// A value out of range in the file is held to the range too, so that no start plays louder than
// the normal volume.
int VolumeControl::volume() const { return _held(m_configuration.volume()); }
int VolumeControl::alertVolume() const { return _held(m_configuration.alertVolume()); }
bool VolumeControl::mute() const { return m_configuration.mute(); }

void VolumeControl::_applyStored()
{
    const int stored = volume();
    const bool muted = mute();
    bool applied = true;
    if (!m_system.setVolume(stored)) {
        LOG_WARN << "Cannot set the system volume to" << stored << "% at start:" << m_system.errorText();
        applied = false;
    }
    // Tried even when the volume was not: a muted hub must stay quiet.
    if (!m_system.setMute(muted)) {
        LOG_WARN << "Cannot set the system mute to" << muted << "at start:" << m_system.errorText();
        applied = false;
    }
    if (!applied)
        return;
    SystemVolume::State state;
    if (m_system.read(&state))
        LOG_INFO << "System volume of" << state.sink << ":" << state.volume << "%, muted" << state.mute;
    else
        LOG_WARN << "Cannot read the system volume back:" << m_system.errorText();
}

void VolumeControl::_failed(const QString& what)
{
    const QString reason = what + QStringLiteral(": ") + m_system.errorText();
    LOG_WARN << reason;
    emit systemVolumeFailed(reason);
}

bool VolumeControl::setVolume(int value)
{
    const int held = _held(value);
    if (held == volume())
        return true;
    if (!m_system.setVolume(held)) {
        _failed(QStringLiteral("Cannot set the system volume to %1 %").arg(held));
        return false;
    }
    m_configuration.setVolume(held);
    emit volumeChanged();
    return true;
}

bool VolumeControl::setMute(bool value)
{
    if (value == mute())
        return true;
    if (!m_system.setMute(value)) {
        _failed(value ? QStringLiteral("Cannot mute the system") : QStringLiteral("Cannot unmute the system"));
        return false;
    }
    m_configuration.setMute(value);
    emit muteChanged();
    return true;
}

// The ringtone plays at this volume itself; nothing of the system changes.
bool VolumeControl::setAlertVolume(int value)
{
    const int held = _held(value);
    if (held == alertVolume())
        return true;
    m_configuration.setAlertVolume(held);
    emit alertVolumeChanged();
    return true;
}
