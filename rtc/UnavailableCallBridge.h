#pragma once

#include "rtc/CallBridge.h"

// The call bridge of a build without call media: every call it is asked to make fails at once,
// with a log line, so that the call flow ends cleanly on both hubs. The camera and microphone
// are taken as on, as a real bridge starts them.
class UnavailableCallBridge : public CallBridge
{
    Q_OBJECT

public:
    using CallBridge::CallBridge;

    void createCall(bool caller) override;
    void doCall() override {}
    void hangUp() override {}
    void enableCamera(bool, bool) override {}
    void enableMic(bool, bool) override {}
    bool cameraEnabled() const override { return true; }
    bool micEnabled() const override { return true; }
    void toogleCamera() override {}
    void stopLocalCamera() override {}

    static QString unavailableText() { return QStringLiteral("Calls are not available in this build"); }
};
