#pragma once

#include "tests/common/PeerProcess.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

class ProsodyServer;

// The hub server stand-in (tests/peers/cloud/hub-component.js), an external component of the test
// XMPP server: it answers the hub's requests from its hub directory and the test's script, and
// pushes events on command. The process ends with this object, or by itself when the test
// process is gone.
class HubComponentStandIn
{
public:
    HubComponentStandIn() = default;
    ~HubComponentStandIn();
    HubComponentStandIn(const HubComponentStandIn&) = delete;
    HubComponentStandIn& operator=(const HubComponentStandIn&) = delete;

    // Before start: whether the stand-in keeps the stanzas it receives and sends, which received()
    // and sent() read (the tests' stand-ins do; a person's hub server, scripts/run, keeps none).
    void setRecord(bool record) { m_record = record; }
    // hubNamespace: the namespace of the "hub" wrapper.
    bool start(const ProsodyServer& server, const QString& hubNamespace);
    // The stand-in's process (node), while it runs; 0 otherwise.
    qint64 processId() const { return m_process.processId(); }
    void stop() { m_process.stop(); }
    bool isRunning() const { return m_process.isRunning(); }
    QString errorText() const { return m_error; }

    // The hub directory: where get-hub-jid finds a hub.
    void addHub(const QString& hubId, const QString& jid, const QString& name, const QString& status = QStringLiteral("connected"));
    // A rule of tests/peers/cloud/lib/hubserver/script.js.
    void script(const QJsonObject& rule);
    void clearScript();
    // Sends the kind's element (XML text) inside the hub wrapper to an address, count times.
    bool push(const QString& to, const QString& element, int count = 1, const QJsonObject& options = QJsonObject());
    // Every stanza the component received, as XML text.
    QStringList received();
    void clearReceived();
    // Every stanza the component sent (answers and pushes), as XML text, once it was written to
    // the server: what it sends after that reaches the same addressee after it.
    QStringList sent();
    void clearSent();

    QJsonValue control(const QByteArray& verb, const QByteArray& path, const QJsonValue& body = QJsonValue());
    // "http://127.0.0.1:<port>" of the control interface: where the cloud stand-in hands the
    // events of its stored changes (CloudStandIn::connectHubServer), with this secret, which the
    // control port asks of every request (its run made it; the stand-in reads it from its
    // environment).
    QString controlUrl() const;
    QByteArray controlSecret() const { return m_controlSecret; }
    quint16 controlPort() const { return m_process.port("control"); }

private:
    QStringList _stanzas(const QByteArray& path);

    // It leaves the XMPP server before it ends, which takes up to 2 s.
    PeerProcess m_process { 5000 };
    QByteArray m_controlSecret;
    bool m_record = true;
    QString m_error;
};
