// Two hubs as processes of their own (call_hub_driver) call each other through the hub controller
// with real media: the call bridge over the media layer, negotiation over the XMPP server, the
// test cameras and a PulseAudio server of the test's own, ICE on loopback. Either side hangs up;
// negotiation data forged by a third hub does not reach the call.

#include "tests/common/PulseAudioServer.h"
#include "tests/common/TestEnvironment.h"
#include "tests/hub/HubProcess.h"
#include "xmpp/XMPPMessenger.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

constexpr int kConnected = 4;
constexpr int kNoCall = -1;

QString driverProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/call_hub_driver");
}

bool callStatusIs(const HubProcess::Event& event, int status)
{
    return event.signal == QLatin1String("callStatusChanged") && event.status.value(0) == status;
}

} // namespace

class TestHubCalls : public QObject
{
    Q_OBJECT

private:
    PulseAudioServer m_pulse;
    HubPeers m_peers;
    TestHubAccount m_alpha, m_beta, m_forger;
    std::unique_ptr<HubProcess> m_a, m_b;

    std::unique_ptr<HubProcess> started(const TestHubAccount& account)
    {
        auto hub = std::make_unique<HubProcess>(m_peers, account, QStringList(),
                                                QVariantMap { { "rtc/iceLocalAddresses", "127.0.0.1" } });
        hub->setProgram(driverProgram());
        return hub->start() ? std::move(hub) : nullptr;
    }

    // The other hub's frames the hub has shown so far; -1 when it does not answer.
    static int framesShown(HubProcess& hub)
    {
        const int from = hub.mark();
        hub.call(QStringLiteral("frames"));
        const int index = hub.waitFor([](const HubProcess::Event& e) { return e.mark.startsWith(QLatin1String("frames:")); }, from);
        return index < 0 ? -1 : hub.events().at(index).mark.mid(7).toInt();
    }

    static bool framesGrow(HubProcess& hub, int by, int timeoutMs = 15000)
    {
        const int start = framesShown(hub);
        return start >= 0 && PeerProcess::waitUntil([&] { return framesShown(hub) >= start + by; }, timeoutMs);
    }

    static QStringList bridgeEvents(HubProcess& hub, int from)
    {
        return hub.bridgeOperations(from);
    }

private slots:
    void initTestCase()
    {
        // Both hubs' media go to this server (its address is in the environment they inherit).
        QVERIFY2(m_pulse.start(), qPrintable(m_pulse.errorText()));
        QString error;
        QVERIFY2(m_peers.start(&error), qPrintable(error));
        m_alpha = m_peers.addHub(QStringLiteral("3001"), QStringLiteral("Alpha"));
        m_beta = m_peers.addHub(QStringLiteral("3002"), QStringLiteral("Beta"));
        m_forger = m_peers.addHub(QStringLiteral("3003"), QStringLiteral("Gamma"));
        m_a = started(m_alpha);
        m_b = started(m_beta);
        QVERIFY(m_a && m_b);
        QVERIFY(m_a->signIn());
        QVERIFY(m_b->signIn());
    }

    void cleanupTestCase()
    {
        m_b.reset();
        m_a.reset();
    }

    // The call connects on both sides with each hub showing the other's camera; whoever hangs up,
    // both bridges report the end, both controllers return to no call, and the pictures stop.
    void callAndHangUp_data() { HubProcess::addHangUpRows(); }

    void callAndHangUp()
    {
        QFETCH(bool, callerHangsUp);
        const int fromA = m_a->mark(), fromB = m_b->mark();
        QVERIFY(HubProcess::connectCall(*m_a, *m_b, HubProcess::Bridges::Real, 20000));
        QVERIFY(framesGrow(*m_a, 20));
        QVERIFY(framesGrow(*m_b, 20));
        QVERIFY(bridgeEvents(*m_a, fromA).contains("userConnected"));
        QVERIFY(bridgeEvents(*m_b, fromB).contains("userConnected"));

        HubProcess& closing = callerHangsUp ? *m_a : *m_b;
        HubProcess& closed = callerHangsUp ? *m_b : *m_a;
        const int mark = closed.mark();
        closing.call("closeCall");
        QVERIFY(closed.waitForSignal("callClosed", mark) >= 0);
        for (HubProcess* hub : { &closing, &closed }) {
            const int from = hub == &closing ? (callerHangsUp ? fromA : fromB) : (callerHangsUp ? fromB : fromA);
            QVERIFY(hub->waitFor([](const HubProcess::Event& e) { return e.bridge == QLatin1String("userDisconnected"); }, from) >= 0);
            QVERIFY(hub->waitFor([](const HubProcess::Event& e) { return callStatusIs(e, kNoCall); }, from) >= 0);
            QVERIFY(!bridgeEvents(*hub, from).contains("userFailed"));
        }
        const int shown = framesShown(*m_a);
        QVERIFY(!PeerProcess::waitUntil([&] { return framesShown(*m_a) > shown + 3; }, 1500));
    }

    // A third hub sends an offer and a candidate to a hub in a call, under its own id and under
    // the peer's: neither reaches the call, which goes on with its pictures; the peer's own call
    // end is still taken.
    void forgedNegotiationIgnored()
    {
        XMPPMessenger forger;
        QVERIFY(m_peers.signInMessenger(forger, m_forger, m_alpha.id));

        QVERIFY(HubProcess::connectCall(*m_a, *m_b, HubProcess::Bridges::Real, 20000));
        QVERIFY(framesGrow(*m_a, 10));
        const int fromA = m_a->mark();
        const QString offer = QStringLiteral("v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n"
                                             "m=video 9 UDP/TLS/RTP/SAVPF 100\r\nc=IN IP4 0.0.0.0\r\na=mid:video0\r\n"
                                             "a=rtpmap:100 VP8/90000\r\na=sendrecv\r\n");
        forger.setHubName(m_forger.name);
        for (const QString& claimed : { m_forger.id, m_beta.id }) {
            forger.setHubId(claimed);
            QVERIFY(forger.webrtcNegotiation(m_alpha.id, QStringLiteral("offer"), 0, QString(), 0, offer));
            QVERIFY(forger.webrtcNegotiation(m_alpha.id, QStringLiteral("candidate"), 0, QStringLiteral("video0"), 0,
                                             QStringLiteral("candidate:1 1 UDP 2130706431 127.0.0.1 9 typ host")));
        }
        // Behind the forged data: A refuses a call as busy, so it has taken in what came before.
        forger.setHubId(m_forger.id);
        QSignalSpy busy(&forger, &XMPPMessenger::callRefusedReceived);
        QVERIFY(forger.callToHub(m_alpha.id));
        QVERIFY(busy.wait(10000));
        QVERIFY(framesGrow(*m_a, 10));
        QCOMPARE(bridgeEvents(*m_a, fromA), QStringList());
        QCOMPARE(m_a->status().value(0), kConnected);

        const int fromB = m_b->mark();
        m_a->call("closeCall");
        QVERIFY(m_b->waitForSignal("callClosed", fromB) >= 0);
        QVERIFY(m_a->waitFor([](const HubProcess::Event& e) { return callStatusIs(e, kNoCall); }, fromA) >= 0);
        forger.logout();
    }
};

QTEST_GUILESS_MAIN(TestHubCalls)
#include "tst_hubcalls.moc"
