#pragma once

#include <QObject>
#include <QString>

// What the hub controller asks of the call bridge, which carries a call's media, and the events
// it hears from it. The bridge holds one call at a time: createCall makes it (the caller then
// starts the offer with doCall), hangUp ends it, and the bridge reports disconnected once the
// call is gone. The events may be raised on another thread than the controller's; the controller
// takes them queued, so an event may reach it after the call it belongs to has been hung up.
class CallBridge : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~CallBridge() override;

    // caller: this hub placed the call. Nothing happens while a call exists.
    virtual void createCall(bool caller) = 0;
    virtual void doCall() = 0;
    virtual void hangUp() = 0;
    // Applies this hub's camera or microphone state to the call; remote is passed through.
    virtual void enableCamera(bool enable, bool remote) = 0;
    virtual void enableMic(bool enable, bool remote) = 0;
    virtual bool cameraEnabled() const = 0;
    virtual bool micEnabled() const = 0;
    // Both names as the interface spells them.
    virtual void toogleCamera() = 0;
    virtual void stopLocalCamera() = 0;

signals:
    void userInitialized();
    void userConnected();
    void userDisconnected();
    void userClosed(QString message);
    void userFailed(QString message);
    void userError(QString message);
};
