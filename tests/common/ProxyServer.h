#pragma once

#include "tests/common/PeerProcess.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A real proxy on a free loopback port for the tests (tests/peers/proxies): Debian's tinyproxy
// as the HTTP proxy, optionally asking for Basic credentials, or Dante's danted as the SOCKS5
// proxy. Both resolve the names given with addHost to 127.0.0.1 (the hub sends names, never
// loopback addresses, through a proxy) and write what they forward to a log the test reads; the
// hosts file, configuration and log live in a temporary folder of this object, and no namespace
// or privilege is needed. The proxy ends with this object, or by itself when the test process
// is gone.
class ProxyServer
{
public:
    enum class Kind { Http, Socks5 };

    explicit ProxyServer(Kind kind);
    ~ProxyServer();
    ProxyServer(const ProxyServer&) = delete;
    ProxyServer& operator=(const ProxyServer&) = delete;

    // Before start: the HTTP proxy then answers 407 without these Basic credentials.
    void requireCredentials(const QString& user, const QString& password);
    void addHost(const QString& name);

    bool start();
    void stop() { m_process.stop(); }
    bool isRunning() const { return m_process.isRunning(); }
    QString errorText() const { return m_error; }

    quint16 port() const { return m_port; }
    QByteArray log() const;
    // Runs the event loop until the log holds the text.
    bool waitForLog(const QByteArray& text, int timeoutMs = 10000) const;

    // Whether this machine has the program and can point its host look-ups at a test's file.
    static bool available(Kind kind, QString* why);

private:
    bool _writeConfiguration();

    Kind m_kind;
    QTemporaryDir m_folder;
    PeerProcess m_process { 10000 };
    quint16 m_port = 0;
    QString m_user;
    QString m_password;
    QStringList m_hosts;
    QString m_error;
};
