#pragma once

#include "tests/common/PeerProcess.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QSslConfiguration>
#include <QString>
#include <QVector>

// One part of a multipart body as the cloud stand-in received it.
struct RecordedPart
{
    QList<QPair<QByteArray, QByteArray>> headers; // in the order sent
    QString name;
    QString filename;
    qint64 length = 0;
    QByteArray sha256; // hex
    QByteArray text;   // the content of a small part
};

// One request as the cloud stand-in received it.
struct RecordedRequest
{
    QString listener;            // "rest", "untrusted" or "content"
    QByteArray method;
    QByteArray path;             // raw, as sent on the request line
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;             // empty above 1 MB: see bodyLength and bodySha256
    qint64 bodyLength = 0;
    QByteArray bodySha256;       // hex
    QList<RecordedPart> parts;   // of a multipart body
    QString clientCertificate;   // common name of the client certificate, empty without one

    bool hasHeader(const QByteArray& name) const;
    // The first value of the header (case-insensitive name), empty when absent.
    QByteArray header(const QByteArray& name) const;
    QList<QByteArray> headerNames() const;
};

// The cloud service stand-in (tests/peers/cloud), one per test process on ephemeral loopback
// ports. The process ends with this object, or by itself when the test process is gone. Its
// control port takes the secret this object makes for it (a new one for each start), given to the
// stand-in through its environment.
class CloudStandIn
{
public:
    static constexpr const char* serialNumber = "TSY-TEST-0001";
    static constexpr const char* password = "test-password";

    CloudStandIn() = default;
    ~CloudStandIn();

    // Before start: whether the stand-in keeps what only tests read back (the record of requests,
    // the item history, the write log, the count of requests under way, the record of events),
    // and whether that record of requests keeps their bodies. The tests' stand-ins keep both; a
    // person's local service (scripts/run) keeps neither.
    void setRecord(bool record) { m_record = record; }
    void setRecordBodies(bool record) { m_recordBodies = record; }
    bool start();
    void stop() { m_process.stop(); }
    bool isRunning() const { return m_process.isRunning(); }
    // The stand-in's process (node), while it runs; 0 otherwise.
    qint64 processId() const { return m_process.processId(); }
    QString errorText() const { return m_error; }

    // "https://127.0.0.1:<port>/canvas/api"
    QString baseUrl() const;
    // The same service behind a certificate from a CA the client does not trust.
    QString untrustedBaseUrl() const;
    quint16 restPort() const { return m_restPort; }
    // A content server on another host: the client certificate is asked for but not required,
    // and only page previews, timed uploads, releases and documents' pages are served (anything
    // else is 404); its requests record whether a certificate was offered. Serve page previews
    // from it with control "/config" {"previewHost": "localhost:<contentPort>"}.
    quint16 contentPort() const { return m_contentPort; }
    // A plain HTTP proxy in front of the service that asks for Basic credentials
    // (proxyUser/proxyPassword unless the test sets others with control "/config").
    quint16 proxyPort() const { return m_proxyPort; }
    // A plain HTTP server (tests/peers/cloud/lib/web.js): the connection-check host and PAC files,
    // answered by rules with "listener": "web" (see webRule), else 200 with an empty body.
    quint16 webPort() const { return m_webPort; }
    static QJsonObject webRule(const QJsonObject& rule);
    // Publishes a release of the release service (tests/peers/cloud/lib/releases.js); an empty
    // object withdraws it.
    void publishRelease(const QJsonObject& release);
    static constexpr const char* proxyUser = "proxy-user";
    static constexpr const char* proxyPassword = "proxy-pass";

    // The test PKI, made on first use (tests/peers/cloud/make-pki.sh).
    static QString pkiFolder();
    static bool ensurePki();
    static QString caCertificateFile();
    static QString clientCertificateFile();
    static QString clientKeyFile();
    static QString clientKeyPassphrase();
    static QString rogueClientCertificateFile();
    static QString rogueClientKeyFile();
    // Trusts the test CA and presents the hub's client certificate: for requests made without
    // the REST client.
    static QSslConfiguration clientSslConfiguration();
    // Qt's qwebchannel.js, which the pages of documents load (written from Qt's resources into
    // the build tree); empty when it cannot be written.
    static QString channelScriptFile();

    // The control interface; each call blocks briefly without running the event loop.
    QJsonValue control(const QByteArray& verb, const QByteArray& path, const QJsonValue& body = QJsonValue());
    // The control port and its secret, for a test of the port itself.
    quint16 controlPort() const { return m_controlPort; }
    QByteArray controlSecret() const { return m_controlSecret; }
    // How the record of requests shows a credential's header (an API token): "sha256:<hex>" of
    // it, empty for empty.
    static QByteArray recordedSecret(const QByteArray& value);
    // From now on the events of every stored change go to the hub server stand-in at that control
    // address (with the secret its control port asks for), which sends them to the workspace's
    // hubs as the service does.
    void connectHubServer(const QString& controlUrl, const QByteArray& controlSecret);
    // Every event the service made since the start or the last clearEvents, in order: {audience
    // ("all", "others" or "board"), workspace, board, hub (the hub that made the change), kind
    // (the element's name), xml}.
    QJsonArray events();
    void clearEvents();
    QVector<RecordedRequest> requests();
    // Runs the event loop until at least count requests have arrived.
    bool waitForRequests(int count, int timeoutMs = 10000);
    // Sends a request of the test's own to the service on a new connection and runs the event
    // loop until it is answered. The stand-in takes requests in the order they arrive and keeps
    // this one out of requests() and the request log, so requests() then holds every request the
    // program had sent before: checks that nothing more was sent wait on this, not on a fixed time.
    bool waitForMarker(int timeoutMs = 10000);
    void clearRequests();
    // A rule of tests/peers/cloud/lib/script.js.
    void script(const QJsonObject& rule);
    void clearScript();
    void reset();
    // A valid API token for the hub, without a sign-in.
    QString issueToken(const QString& hubSerialNumber = QString::fromLatin1(serialNumber));

private:
    PeerProcess m_process;
    quint16 m_restPort = 0;
    quint16 m_untrustedPort = 0;
    quint16 m_contentPort = 0;
    quint16 m_controlPort = 0;
    quint16 m_proxyPort = 0;
    quint16 m_webPort = 0;
    QByteArray m_controlSecret;
    bool m_record = true;
    bool m_recordBodies = true;
    QString m_error;
};
