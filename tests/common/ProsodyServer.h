#pragma once

#include "tests/common/PeerProcess.h"

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QTemporaryDir>

// The test XMPP server: Debian's prosody on free loopback ports with a private configuration in
// a temporary folder (a virtual host for the test domain, encryption required, keep-alive pings,
// accounts registered by the test, the hub component with a secret). It ends with this object, or
// by itself when the test process is gone.
class ProsodyServer
{
public:
    static constexpr const char* domain = "xmpp.tessary.test";
    static constexpr const char* componentDomain = "hub.xmpp.tessary.test";

    enum class Certificate { Valid, WrongName };

    ProsodyServer();
    ~ProsodyServer();
    ProsodyServer(const ProsodyServer&) = delete;
    ProsodyServer& operator=(const ProsodyServer&) = delete;

    // Accounts can be added before or after the start.
    bool addAccount(const QString& user, const QString& password);
    bool start(Certificate certificate = Certificate::Valid);
    void stop() { m_process.stop(); }
    bool isRunning() const { return m_process.isRunning(); }
    QString errorText() const { return m_error; }

    // Freezes and thaws the server process: the connection stays open but nothing answers.
    bool pause();
    bool resume();
    // Ends the server at once, as a crash would (SIGKILL): connections drop without a goodbye.
    bool kill();

    // Before start: the log's lowest level ("info" unless set; "debug" logs the top element of
    // every stanza the server receives).
    void setLogLevel(const QString& level) { m_logLevel = level; }
    QByteArray log() const;

    quint16 clientPort() const { return m_clientPort; }
    quint16 componentPort() const { return m_componentPort; }
    QString componentSecret() const { return m_componentSecret; }

    // The test PKI, made on first use (tests/peers/prosody/make-pki.sh).
    static QString pkiFolder();
    static bool ensurePki();
    static QList<QSslCertificate> caCertificates();

private:
    bool _writeConfiguration(Certificate certificate);
    QString _configurationFile() const;
    qint64 _serverPid() const;
    static QByteArray readWholeLog(const QString& path);

    QTemporaryDir m_folder;
    PeerProcess m_process { 10000 };
    quint16 m_clientPort = 0;
    quint16 m_componentPort = 0;
    QString m_componentSecret;
    QString m_logLevel = QStringLiteral("info");
    QString m_error;
};
