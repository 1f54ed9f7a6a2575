#pragma once

#include "rtc/CallBridge.h"
#include "webrtc-sdk/src/apinotification.h"
#include "webrtc-sdk/src/mediadescription.h"

#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <mutex>

class AppConfiguration;
class HubSignaling;
class WorkerExecutor;

namespace kvrtc {
class VideoSource;
}

// The call bridge over the RTC layer: holds the hub's one call, makes, starts and ends it for
// the hub controller, passes the negotiation data received from the other hub into the layer,
// turns the layer's call notifications into signals, and owns the four video sinks the screens
// show (the other hub's camera, and the local camera three times).
//
// A notification that names another call than the current one (late, of an ended call) is
// dropped. A bridge destroyed during a call hangs it up and waits for it to end, and the layer
// lets go of the sinks (the preview's too) before they are deleted, so that the layer never
// reaches the bridge or its sinks afterwards.
class WebrtcConnection : public CallBridge, public kvrtc::APINotification
{
    Q_OBJECT
    Q_PROPERTY(QObject* videoSource READ videoSource NOTIFY videoSourceChanged)
    Q_PROPERTY(QObject* localBigCameraSink READ localBigCameraSink NOTIFY localBigCameraSinkChanged)
    Q_PROPERTY(QObject* localLittleCameraSink READ localLittleCameraSink NOTIFY localLittleCameraSinkChanged)
    Q_PROPERTY(QObject* settingsCameraSink READ settingsCameraSink NOTIFY settingsCameraSinkChanged)
    Q_PROPERTY(bool cameraEnabled READ cameraEnabled WRITE setCameraEnabled NOTIFY cameraEnabledChanged)
    Q_PROPERTY(bool micEnabled READ micEnabled WRITE setMicEnabled NOTIFY micEnabledChanged)
    Q_PROPERTY(bool localCameraStarted READ localCameraStarted WRITE setLocalCameraStarted NOTIFY localCameraStartedChanged)

public:
    // The settings give every call its servers and proxy; the transport carries its negotiation.
    WebrtcConnection(HubSignaling* signaling, const AppConfiguration* configuration, QObject* parent = nullptr);
    ~WebrtcConnection() override;

    QObject* videoSource() const;
    QObject* localBigCameraSink() const;
    QObject* localLittleCameraSink() const;
    QObject* settingsCameraSink() const;
    bool cameraEnabled() const override { return m_cameraEnabled; }
    bool micEnabled() const override { return m_micEnabled; }
    bool localCameraStarted() const { return m_localCameraStarted; }
    void setCameraEnabled(bool value);
    void setMicEnabled(bool value);
    void setLocalCameraStarted(bool value);

    // The layer's id of the current call; -1 when there is none.
    int callId() const { return m_callId; }

    Q_INVOKABLE void doCall() override;
    Q_INVOKABLE void hangUp() override;
    Q_INVOKABLE void createCall(bool caller) override;
    Q_INVOKABLE void enableCamera(bool enable, bool remote) override;
    Q_INVOKABLE void enableMic(bool enable, bool remote) override;
    Q_INVOKABLE void startLocalCamera();
    Q_INVOKABLE void stopLocalCamera() override;
    Q_INVOKABLE void toogleCamera() override;
    Q_INVOKABLE void toogleMic();
    Q_INVOKABLE void refreshRecordingAudioDevices();
    Q_INVOKABLE void refreshPlayoutAudioDevices();
    Q_INVOKABLE void refreshVideoDevices();
    Q_INVOKABLE QString getCurrentVideoDevice();
    Q_INVOKABLE QString getVideoResolution(QString camera);
    Q_INVOKABLE QStringList videoDeviceResolutions(QString camera);
    // False, changing nothing, for a camera or mode that no device has; a change the layer
    // fails to make later on the worker raises videoChangeFailed.
    Q_INVOKABLE bool changeVideoResolution(QString camera, QString resolution);
    Q_INVOKABLE bool changeVideoDevice(QString camera);
    Q_INVOKABLE bool changeRecordingAudioDevice(QString name);
    Q_INVOKABLE bool changePlayoutAudioDevice(QString name);

    // The layer's notifications, on its notification thread.
    void initialized(const int& callId) override;
    void connected(const int& callId) override;
    void disconnected(const int& callId) override;
    void closed(const int& callId, const std::string& message) override;
    void failed(const int& callId, const std::string& message) override;
    void error(const int& callId, const std::string& message) override;

signals:
    void videoSourceChanged();
    void localBigCameraSinkChanged();
    void localLittleCameraSinkChanged();
    void settingsCameraSinkChanged();
    void cameraEnabledChanged();
    void micEnabledChanged();
    void localCameraStartedChanged();
    void recordingAudioDevices(QStringList devices);
    void playoutAudioDevices(QStringList devices);
    void videoDevices(QStringList devices);
    // A change of camera (resolution empty) or of its mode that the layer could not make; the
    // camera goes on as it was.
    void videoChangeFailed(QString camera, QString resolution);

private slots:
    void onDisconnected();
    void onICEReceived(QString mid, int lineIndex, QString ice, int peerId);
    void onSDPReceived(QString sdp, QString type, int peerId);

private:
    // False (with a log line) for a notification of another call than the current one.
    bool _isCurrent(const char* signature, int callId) const;
    // Hangs the current call up and waits until the layer reports its end.
    void _endCall();

    std::atomic<int> m_callId { -1 };
    HubSignaling* m_signaling;
    const AppConfiguration* m_configuration;
    kvrtc::VideoSource* m_videoSource;
    kvrtc::VideoSource* m_localBigCameraSink;
    kvrtc::VideoSource* m_localLittleCameraSink;
    kvrtc::VideoSource* m_settingsCameraSink;
    std::atomic<bool> m_cameraEnabled { true };
    std::atomic<bool> m_micEnabled { true };
    kvrtc::ProxyConfig m_proxy;
    bool m_localCameraStarted = false;
    WorkerExecutor* m_worker;
    // The destructor waits on it for the end of a call it hung up.
    std::mutex m_endMutex;
    std::condition_variable m_ended;
    int m_endedCall = -1;
};
