#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class AppConfiguration;

// The stored choice of microphone, loudspeaker, camera and capture resolution for the interface
// (MEDIA_CONTROL), over the "media/" keys of the settings file; an empty text means no choice
// yet. It only stores: the screens apply the choices through the call bridge. A text that cannot
// be a choice (a device name with control characters or longer than kMaxDeviceNameLength, a
// resolution outside offeredResolutions()) is refused: the setting keeps its value, the log says
// so and choiceRefused is raised.
class MediaControl : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString audioInput READ audioInput WRITE setAudioInput NOTIFY audioInputChanged)
    Q_PROPERTY(QString audioOutput READ audioOutput WRITE setAudioOutput NOTIFY audioOutputChanged)
    Q_PROPERTY(QString videoInput READ videoInput WRITE setVideoInput NOTIFY videoInputChanged)
    Q_PROPERTY(QString videoResolution READ videoResolution WRITE setVideoResolution NOTIFY videoResolutionChanged)

public:
    explicit MediaControl(AppConfiguration& configuration, QObject* parent = nullptr);

    static constexpr int kMaxDeviceNameLength = 256;
    // The capture resolutions offered to the user, smallest first.
    static QStringList offeredResolutions();
    static bool isDeviceName(const QString& text);
    static bool isResolution(const QString& text);

    QString audioInput() const;
    QString audioOutput() const;
    QString videoInput() const;
    QString videoResolution() const;

    // Each stores the text and raises the property's signal when it differs from the stored one;
    // false when the text was refused.
    Q_INVOKABLE bool setAudioInput(const QString& value);
    Q_INVOKABLE bool setAudioOutput(const QString& value);
    Q_INVOKABLE bool setVideoInput(const QString& value);
    Q_INVOKABLE bool setVideoResolution(const QString& value);

signals:
    void audioInputChanged();
    void audioOutputChanged();
    void videoInputChanged();
    void videoResolutionChanged();
    // property: the property's name ("videoResolution").
    void choiceRefused(const QString& property, const QString& value);

private:
    struct Choice;
    static const Choice kAudioInput;
    static const Choice kAudioOutput;
    static const Choice kVideoInput;
    static const Choice kVideoResolution;

    bool _store(const Choice& choice, const QString& value);

    AppConfiguration& m_configuration;
};
