#pragma once

#include <QObject>

class AppConfiguration;

namespace networkstate {
class Monitor;
}

// Whether the hub is online, for the screens that offer a retry (NETWORK_CONTROL): the
// connectivity monitor's internet state, or a successful sign-in since its last report.
class NetworkControl : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isOnline READ isOnline NOTIFY isOnlineChanged)

public:
    explicit NetworkControl(const AppConfiguration& configuration, QObject* parent = nullptr);
    ~NetworkControl() override;

    bool isOnline() const { return m_isOnline; }
    // Without a signal: a sign-in proves the connection.
    void setOnline(bool online) { m_isOnline = online; }

    networkstate::Monitor* monitor() const { return m_monitor; }

signals:
    void isOnlineChanged();

public slots:
    void internetChanged();

private:
    networkstate::Monitor* m_monitor = nullptr;
    bool m_isOnline = true;
};
