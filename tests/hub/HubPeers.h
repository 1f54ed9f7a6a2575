#pragma once

#include "tests/common/CloudStandIn.h"
#include "tests/common/HubComponentStandIn.h"
#include "tests/common/ProsodyServer.h"

#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>

class XMPPMessenger;

// One hub of the tests: its id and name, and the serial number and password it signs in with,
// to the cloud service and (the serial number as its account) to the XMPP server.
struct TestHubAccount
{
    QString id;
    QString name;
    QString serial;
    QString password;
    static constexpr const char* resource = "hub";

    // The address the hub server gives for it.
    QString jid() const;
};

// The peers of the hub controller's tests: the test XMPP server with the hub server stand-in
// (which keeps its workspaces' hubs) and the cloud stand-in, with the hubs that use them.
class HubPeers
{
public:
    HubPeers() = default;
    HubPeers(const HubPeers&) = delete;
    HubPeers& operator=(const HubPeers&) = delete;

    // Before start: the XMPP server's log level ("debug" shows every stanza it receives).
    void setXmppLogLevel(const QString& level) { m_xmpp.setLogLevel(level); }
    bool start(QString* error);

    // How many hubs the hub server lets into one workspace (2 unless set); forgets who is in
    // which workspace.
    void setWorkspaceLimit(int limit);

    // A hub known to all three: an account of the XMPP server, a hub of the cloud service and an
    // entry of the hub server's directory (connected, at its account's address).
    TestHubAccount addHub(const QString& id, const QString& name);
    // The hub's settings file in folder (owner-only): its credentials, the three peers'
    // addresses and TLS material, and the extra keys given; returns its path.
    QString writeSettings(const TestHubAccount& hub, const QString& folder, const QVariantMap& extra = QVariantMap()) const;

    // Signs the messenger in to the XMPP server as the hub and has it look up another hub's
    // address, as a hub does before it sends to it; false when either does not happen in time.
    bool signInMessenger(XMPPMessenger& messenger, const TestHubAccount& hub, const QString& otherHubId);

    ProsodyServer& xmpp() { return m_xmpp; }
    HubComponentStandIn& hubServer() { return m_hubServer; }
    CloudStandIn& cloud() { return m_cloud; }

private:
    QTemporaryDir m_folder;
    ProsodyServer m_xmpp;
    HubComponentStandIn m_hubServer;
    CloudStandIn m_cloud;
    // The cloud's and the XMPP server's CAs in one file, as "rest/caCertificates" names them.
    QString m_caBundle;
};
