#include "rtc/MediaControl.h"

#include "app/AppConfiguration.h"
#include "app/Logging.h"

#include <QStringView>

// What one property reads, writes, announces and accepts.
struct MediaControl::Choice {
    const char* property;
    QString (AppConfiguration::*read)() const;
    void (AppConfiguration::*write)(const QString&);
    void (MediaControl::*changed)();
    bool (*accepts)(const QString&);
};

const MediaControl::Choice MediaControl::kAudioInput = { "audioInput", &AppConfiguration::audioInput, &AppConfiguration::setAudioInput,
                                                         &MediaControl::audioInputChanged, &MediaControl::isDeviceName };
const MediaControl::Choice MediaControl::kAudioOutput = { "audioOutput", &AppConfiguration::audioOutput, &AppConfiguration::setAudioOutput,
                                                          &MediaControl::audioOutputChanged, &MediaControl::isDeviceName };
const MediaControl::Choice MediaControl::kVideoInput = { "videoInput", &AppConfiguration::videoInput, &AppConfiguration::setVideoInput,
                                                         &MediaControl::videoInputChanged, &MediaControl::isDeviceName };
const MediaControl::Choice MediaControl::kVideoResolution = { "videoResolution", &AppConfiguration::videoResolution,
                                                              &AppConfiguration::setVideoResolution,
                                                              &MediaControl::videoResolutionChanged, &MediaControl::isResolution };

MediaControl::MediaControl(AppConfiguration& configuration, QObject* parent)
    : QObject(parent)
    , m_configuration(configuration)
{
}

QStringList MediaControl::offeredResolutions()
{
    return { QStringLiteral("360p"), QStringLiteral("480p"), QStringLiteral("720p"), QStringLiteral("1080p") };
}

// Names come from the media layer's devices; a name no device can have (a line break, a NUL,
// text that is not whole UTF-16) is taken for a fault of the caller.
bool MediaControl::isDeviceName(const QString& text)
{
    if (text.size() > kMaxDeviceNameLength || !QStringView(text).isValidUtf16())
        return false;
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

bool MediaControl::isResolution(const QString& text)
{
    return text.isEmpty() || offeredResolutions().contains(text);
}

QString MediaControl::audioInput() const { return m_configuration.audioInput(); }
QString MediaControl::audioOutput() const { return m_configuration.audioOutput(); }
QString MediaControl::videoInput() const { return m_configuration.videoInput(); }
QString MediaControl::videoResolution() const { return m_configuration.videoResolution(); }

bool MediaControl::setAudioInput(const QString& value) { return _store(kAudioInput, value); }
bool MediaControl::setAudioOutput(const QString& value) { return _store(kAudioOutput, value); }
bool MediaControl::setVideoInput(const QString& value) { return _store(kVideoInput, value); }
bool MediaControl::setVideoResolution(const QString& value) { return _store(kVideoResolution, value); }

bool MediaControl::_store(const Choice& choice, const QString& value)
{
    if (!choice.accepts(value)) {
        // Cut, so that a hostile text cannot flood the log.
        LOG_WARN << "Refused as" << choice.property << ":" << value.left(kMaxDeviceNameLength) << "length" << value.size();
        emit choiceRefused(QLatin1String(choice.property), value);
        return false;
    }
    if (value == (m_configuration.*choice.read)())
        return true;
    (m_configuration.*choice.write)(value);
    emit(this->*choice.changed)();
    return true;
}
