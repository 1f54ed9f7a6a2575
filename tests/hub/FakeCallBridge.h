#pragma once

#include "rtc/CallBridge.h"

#include <QStringList>

// A call bridge for the tests: it records what it is asked ("createCall(true)", "doCall",
// "hangUp", "enableCamera(true,false)", ...) and reports what the test tells it, queued as the
// real bridge's events arrive. With autoConnect, each call it makes reports connected.
class FakeCallBridge : public CallBridge
{
    Q_OBJECT

public:
    using CallBridge::CallBridge;

    void createCall(bool caller) override;
    void doCall() override { _record(QStringLiteral("doCall")); }
    void hangUp() override { _record(QStringLiteral("hangUp")); }
    void enableCamera(bool enable, bool remote) override;
    void enableMic(bool enable, bool remote) override;
    bool cameraEnabled() const override { return m_camera; }
    bool micEnabled() const override { return m_mic; }
    void toogleCamera() override;
    void stopLocalCamera() override { _record(QStringLiteral("stopLocalCamera")); }

    void setAutoConnect(bool on) { m_autoConnect = on; }
    // One of the six events ("userConnected", "userFailed", ...), queued.
    void report(const QString& event, const QString& message = QString());

    QStringList operations() const { return m_operations; }
    void clearOperations() { m_operations.clear(); }
    int count(const QString& operation) const { return m_operations.count(operation); }

signals:
    // Each operation as it is asked.
    void operation(QString text);

private:
    void _record(const QString& text);

    QStringList m_operations;
    bool m_camera = true;
    bool m_mic = true;
    bool m_autoConnect = false;
};
