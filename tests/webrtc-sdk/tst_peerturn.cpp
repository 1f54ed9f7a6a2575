#include "CallHarness.h"
#include "FrameCounter.h"

#include "webrtc-sdk/src/factory.h"
#include "webrtc-sdk/src/kvrtc.h"
#include "webrtc-sdk/src/peer.h"
#include "webrtc-sdk/src/testcamera.h"

#include "tests/common/CloudStandIn.h"
#include "tests/common/PeerProcess.h"
#include "tests/common/ProxyServer.h"
#include "tests/common/PulseAudioServer.h"
#include "tests/common/TestEnvironment.h"

#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace kvrtc;

namespace {

const char kUser[] = "stunturn";
const char kPassword[] = "turn-test-Pa55";
// The name the proxies resolve to loopback: a hub sends names, never addresses, through a proxy.
const QString kTurnHost = QStringLiteral("turn.tessary.test");

} // namespace

// Two calls of one process that may only use relayed candidates, through Debian's coturn on
// loopback (its account the test's own, TLS with the test PKI): TURN over UDP, TCP and TLS, and
// TURN over TCP through tinyproxy (HTTP CONNECT) and danted (SOCKS5).
class TestPeerTurn : public QObject
{
    Q_OBJECT

private:
    PulseAudioServer m_pulse;
    QTemporaryDir m_folder;
    PeerProcess m_turn { 5000 };
    quint16 m_port = 0;
    quint16 m_tlsPort = 0;
    ProxyServer m_http { ProxyServer::Kind::Http };
    ProxyServer m_socks { ProxyServer::Kind::Socks5 };

    bool startTurn(QString* why)
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("turnserver"));
        if (program.isEmpty()) {
            *why = QStringLiteral("coturn is not installed (scripts/setup installs it)");
            return false;
        }
        if (!CloudStandIn::ensurePki()) {
            *why = QStringLiteral("no test PKI");
            return false;
        }
        m_port = PeerProcess::freePort();
        m_tlsPort = PeerProcess::freePort();
        const QString pki = CloudStandIn::pkiFolder();
        QFile configuration(m_folder.filePath(QStringLiteral("turnserver.conf")));
        if (!configuration.open(QIODevice::WriteOnly))
            return false;
        // Relays on loopback to loopback peers only; no command port, no database of its own.
        configuration.write(QStringLiteral("listening-ip=127.0.0.1\nrelay-ip=127.0.0.1\nlistening-port=%1\ntls-listening-port=%2\n"
                                           "fingerprint\nlt-cred-mech\nuser=%3:%4\nrealm=tessary.test\n"
                                           "cert=%5/server.crt\npkey=%5/server.key\nallow-loopback-peers\nno-cli\n"
                                           "no-multicast-peers\nno-dtls\nlog-file=stdout\nsimple-log\npidfile=%6\nuserdb=%7\n")
                                .arg(m_port)
                                .arg(m_tlsPort)
                                .arg(QLatin1String(kUser), QLatin1String(kPassword), pki,
                                     m_folder.filePath(QStringLiteral("turnserver.pid")), m_folder.filePath(QStringLiteral("turndb")))
                                .toUtf8());
        configuration.close();
        // Through a script that ends it when this process is gone, even after a crash.
        if (!m_turn.launch(sourceTree() + QStringLiteral("/tests/peers/turn/run-turnserver.sh"),
                           { configuration.fileName(), m_folder.filePath(QStringLiteral("turnserver.log")) }, QStringLiteral("coturn"))
            || !m_turn.waitForPorts({ m_port, m_tlsPort })) {
            *why = m_turn.errorText();
            return false;
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(startTurn(&why), qPrintable(why));
        QVERIFY2(ProxyServer::available(ProxyServer::Kind::Http, &why) && ProxyServer::available(ProxyServer::Kind::Socks5, &why),
                 qPrintable(why));
        for (ProxyServer* proxy : { &m_http, &m_socks }) {
            proxy->addHost(kTurnHost);
            QVERIFY2(proxy->start(), qPrintable(proxy->errorText()));
        }
        QVERIFY2(m_pulse.start(), qPrintable(m_pulse.errorText()));
        QVERIFY(startMediaLayer());
    }

    void cleanupTestCase()
    {
        QVERIFY(stopMediaLayer());
    }

    void relayed_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("proxy"); // ProxyConfig's type

        const QString direct = QStringLiteral("127.0.0.1:%1").arg(m_port);
        const QString named = QStringLiteral("%1:%2").arg(kTurnHost).arg(m_port);
        QTest::newRow("UDP") << QStringLiteral("turn:") + direct << int(ProxyConfig::None);
        QTest::newRow("TCP") << QStringLiteral("turn:") + direct + QStringLiteral("?protocol=tcp") << int(ProxyConfig::None);
        QTest::newRow("TLS") << QStringLiteral("turns:127.0.0.1:%1?protocol=tcp").arg(m_tlsPort) << int(ProxyConfig::None);
        // "?protocol=tcp" as the settings write it, "?transport=tcp" as the URI scheme has it.
        QTest::newRow("TCP through an HTTP proxy") << QStringLiteral("turn:") + named + QStringLiteral("?protocol=tcp")
                                                   << int(ProxyConfig::Http);
        QTest::newRow("TCP through a SOCKS5 proxy") << QStringLiteral("turn:") + named + QStringLiteral("?transport=tcp")
                                                    << int(ProxyConfig::Socks5);
    }

    // Both calls gather relayed candidates only, connect through the server and see each other.
    void relayed()
    {
        QFETCH(QString, url);
        QFETCH(int, proxy);
        IceServers servers;
        servers.setUser(kUser);
        servers.setPassword(kPassword);
        servers.addTurnUrl(url.toStdString());
        servers.setRelayOnly(true);
        servers.setCaCertificates(CloudStandIn::caCertificateFile().toStdString());
        const ProxyServer* proxyServer = proxy == ProxyConfig::Http ? &m_http : proxy == ProxyConfig::Socks5 ? &m_socks : nullptr;
        const ProxyConfig proxyConfig = proxyServer ? ProxyConfig(proxy, "127.0.0.1", proxyServer->port(), "", "", "", "") : ProxyConfig();

        RecordingNotification events;
        LoopbackSignaling signalingA, signalingB;
        FrameCounter framesAtB;
        const int a = createCall(&signalingA, &events, servers, proxyConfig);
        const int b = createCall(&signalingB, &events, servers, proxyConfig);
        // The calls hold this function's objects: they end before it returns, also on a failure.
        auto end = qScopeGuard([&] {
            hangUp(a);
            hangUp(b);
            events.waitFor(a, "disconnected");
            events.waitFor(b, "disconnected");
        });
        signalingA.connectTo(b);
        signalingB.connectTo(a);
        ApiManager::instance()->setRemoteVideoSink(b, &framesAtB);
        QVERIFY(events.waitFor(a, "initialized"));
        QVERIFY(events.waitFor(b, "initialized"));
        doCall(a);
        QVERIFY2(events.waitFor(a, "connected", 30000), events.describe().c_str());
        QVERIFY2(events.waitFor(b, "connected", 30000), events.describe().c_str());
        QVERIFY(framesAtB.waitForFrames(12, 15000));

        QVERIFY(!signalingA.candidates().empty());
        for (const std::string& candidate : signalingA.candidates())
            QVERIFY2(candidate.find(" typ relay") != std::string::npos, candidate.c_str());
        // tinyproxy logs the name it was asked for, danted the address it connected to.
        if (proxy == ProxyConfig::Http)
            QVERIFY2(m_http.waitForLog("CONNECT " + kTurnHost.toUtf8()), m_http.log().constData());
        if (proxy == ProxyConfig::Socks5)
            QVERIFY2(m_socks.waitForLog(" 127.0.0.1." + QByteArray::number(m_port)), m_socks.log().constData());

        end.dismiss();
        hangUp(a);
        hangUp(b);
        QVERIFY(events.waitFor(a, "disconnected"));
        QVERIFY(events.waitFor(b, "disconnected"));
    }
};

QTEST_GUILESS_MAIN(TestPeerTurn)
#include "tst_peerturn.moc"
