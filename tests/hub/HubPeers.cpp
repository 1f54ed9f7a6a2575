/*
 * Brings up an XMPP server, a hub server and a cloud service, and makes hubs known to them. start
 * has to succeed first, because it writes the CA bundle and opens the ports that writeSettings
 * puts into a hub's file. addHub then returns the credentials that both writeSettings and
 * signInMessenger use, so a separate process or a messenger inside the test can sign in as the
 * same hub.
 */
#include "tests/hub/HubPeers.h"

#include "tests/common/TestEnvironment.h"
#include "xmpp/XMPPConstants.h"
#include "xmpp/XMPPMessenger.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>

QString TestHubAccount::jid() const
{
    return serial + QLatin1Char('@') + QLatin1String(ProsodyServer::domain) + QLatin1Char('/') + QLatin1String(resource);
}

bool HubPeers::start(QString* error)
{
    if (!CloudStandIn::ensurePki() || !ProsodyServer::ensurePki()) {
        *error = QStringLiteral("no test PKI");
        return false;
    }
    m_caBundle = m_folder.filePath(QStringLiteral("ca-bundle.pem"));
    QFile bundle(m_caBundle);
    if (!bundle.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write the CA bundle");
        return false;
    }
    // PEM certificates can be joined by writing one file after the other, so the one bundle covers
    // both servers. Closing it flushes the data before another process opens the file.
    bundle.write(readWholeFile(CloudStandIn::caCertificateFile()));
    bundle.write(readWholeFile(ProsodyServer::pkiFolder() + QStringLiteral("/ca.crt")));
    bundle.close();
    if (!m_xmpp.start()) {
        *error = m_xmpp.errorText();
        return false;
    }
    // The order of the three is fixed: the hub server is started on the running XMPP server, and
    // the cloud is later given the hub server's control address and secret.
    if (!m_hubServer.start(m_xmpp, QLatin1String(xmpp::kHubNamespace))) {
        *error = m_hubServer.errorText();
        return false;
    }
    m_hubServer.control("POST", "/workspaces", QJsonObject { { QStringLiteral("enabled"), true } });
    if (!m_cloud.start()) {
        *error = m_cloud.errorText();
        return false;
    }
    // The service tells the workspaces' hubs of every stored change through the hub server.
    m_cloud.connectHubServer(m_hubServer.controlUrl(), m_hubServer.controlSecret());
    return true;
}

void HubPeers::setWorkspaceLimit(int limit)
{
    m_hubServer.control("POST", "/workspaces", QJsonObject { { QStringLiteral("enabled"), true }, { QStringLiteral("limit"), limit } });
}

TestHubAccount HubPeers::addHub(const QString& id, const QString& name)
{
    // Serial number and password follow from the id: "a1" gives "tsy-a1" and "password-a1", and an
    // address that starts with "tsy-a1@" and ends with "/hub". Two hubs with one id would
    // therefore share an account.
    TestHubAccount hub { id, name, QStringLiteral("tsy-") + id, QStringLiteral("password-") + id };
    m_xmpp.addAccount(hub.serial, hub.password);
    m_cloud.control("POST", "/hubs",
                    QJsonObject { { QStringLiteral("serialNumber"), hub.serial }, { QStringLiteral("password"), hub.password },
                                  { QStringLiteral("hubId"), hub.id }, { QStringLiteral("hubName"), hub.name } });
    m_hubServer.addHub(hub.id, hub.jid(), hub.name);
    return hub;
}

QString HubPeers::writeSettings(const TestHubAccount& hub, const QString& folder, const QVariantMap& extra) const
{
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/TessaryWorkspaceSettings.ini");
    {
        // The inner scope matters: QSettings writes out its pending values when it is destroyed,
        // so the file exists with its full content when its permissions are set below.
        QSettings file(path, QSettings::IniFormat);
        file.setValue(QStringLiteral("app/hubid"), hub.id);
        file.setValue(QStringLiteral("app/hubname"), hub.name);
        file.setValue(QStringLiteral("app/serial"), hub.serial);
        file.setValue(QStringLiteral("app/password"), hub.password);
        file.setValue(QStringLiteral("xmpp/host"), QStringLiteral("127.0.0.1"));
        file.setValue(QStringLiteral("xmpp/port"), m_xmpp.clientPort());
        file.setValue(QStringLiteral("xmpp/domain"), QLatin1String(ProsodyServer::domain));
        file.setValue(QStringLiteral("xmpp/resource"), QLatin1String(TestHubAccount::resource));
        file.setValue(QStringLiteral("rest/host"), m_cloud.baseUrl());
        file.setValue(QStringLiteral("rest/clientCertificate"), CloudStandIn::clientCertificateFile());
        file.setValue(QStringLiteral("rest/clientKey"), CloudStandIn::clientKeyFile());
        file.setValue(QStringLiteral("rest/clientKeyPassphrase"), CloudStandIn::clientKeyPassphrase());
        file.setValue(QStringLiteral("rest/caCertificates"), m_caBundle);
        file.setValue(QStringLiteral("net/urlToCheckConnection"),
                      QStringLiteral("http://127.0.0.1:%1/check").arg(m_cloud.webPort()));
        // Coming last, an extra key replaces the same key above: "xmpp/port" in extra wins over
        // the server's own port.
        for (auto it = extra.constBegin(); it != extra.constEnd(); ++it)
            file.setValue(it.key(), it.value());
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

bool HubPeers::signInMessenger(XMPPMessenger& messenger, const TestHubAccount& hub, const QString& otherHubId)
{
    messenger.setCaCertificates(ProsodyServer::caCertificates());
    // The spy records from its construction on, so it is made before login. Its wait runs the
    // event loop, which the messenger needs to make progress, for up to 10 seconds.
    QSignalSpy connected(&messenger, &XMPPMessenger::connected);
    if (!messenger.login(QStringLiteral("127.0.0.1"), m_xmpp.clientPort(), hub.serial, QLatin1String(ProsodyServer::domain),
                         QLatin1String(TestHubAccount::resource), hub.password)
        || !connected.wait(10000))
        return false;
    QSignalSpy found(&messenger, &XMPPMessenger::getHubIdConnected);
    // When getHubJid returns false the wait is skipped, so that failure shows at once and not
    // after 5 seconds.
    return messenger.getHubJid(otherHubId) && found.wait(5000);
}
