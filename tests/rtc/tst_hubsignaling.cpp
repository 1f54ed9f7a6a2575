#include "rtc/HubSignaling.h"
#include "xmpp/XMPPMessenger.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {
const QString kOwn = QStringLiteral("4001");
const QString kPeer = QStringLiteral("4002");
const QString kOther = QStringLiteral("4003");
} // namespace

// The negotiation transport's side of received messages: what reaches the call, and what is
// dropped because it is not from the call's peer, not for this hub, or of no known type.
class TestHubSignaling : public QObject
{
    Q_OBJECT

private slots:
    void received_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("expected"); // "sdp", "ice" or "" for nothing

        QTest::newRow("offer of the peer") << kPeer << kPeer << kOwn << "offer" << "sdp";
        QTest::newRow("answer of the peer") << kPeer << kPeer << kOwn << "answer" << "sdp";
        QTest::newRow("candidate of the peer") << kPeer << kPeer << kOwn << "candidate" << "ice";
        QTest::newRow("type in other case") << kPeer << kPeer << kOwn << "Offer" << "";
        QTest::newRow("unknown type") << kPeer << kPeer << kOwn << "bye" << "";
        QTest::newRow("offer of a third hub") << kPeer << kOther << kOwn << "offer" << "";
        QTest::newRow("candidate of a third hub") << kPeer << kOther << kOwn << "candidate" << "";
        QTest::newRow("before any call peer") << QString() << kPeer << kOwn << "offer" << "";
        QTest::newRow("without a sender") << QString() << QString() << kOwn << "offer" << "";
        QTest::newRow("for another hub") << kPeer << kPeer << kOther << "offer" << "";
    }

    void received()
    {
        QFETCH(QString, target);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, type);
        QFETCH(QString, expected);
        XMPPMessenger messenger;
        HubSignaling signaling(&messenger, kOwn);
        signaling.onCallhubidOtherpeerChanged(target);
        QSignalSpy sdp(&signaling, &HubSignaling::sdpReceived);
        QSignalSpy ice(&signaling, &HubSignaling::iceReceived);
        // Data not of the call is logged; data of no known type is not.
        if (target.isEmpty() || from != target || to != kOwn)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Dropped negotiation data")));
        emit messenger.webrtcNegotiationReceived(from, to, type, 3, QStringLiteral("audio0"), 1, QStringLiteral("body text"));
        QCOMPARE(sdp.count(), expected == QLatin1String("sdp") ? 1 : 0);
        QCOMPARE(ice.count(), expected == QLatin1String("ice") ? 1 : 0);
        if (!sdp.isEmpty())
            QCOMPARE(sdp.first(), QVariantList({ QStringLiteral("body text"), type, 3 }));
        if (!ice.isEmpty())
            QCOMPARE(ice.first(), QVariantList({ QStringLiteral("audio0"), 1, QStringLiteral("body text"), 3 }));
    }

    // The peer of the call follows the controller: after a change only the new peer is heard.
    void peerChanges()
    {
        XMPPMessenger messenger;
        HubSignaling signaling(&messenger, kOwn);
        QSignalSpy sdp(&signaling, &HubSignaling::sdpReceived);
        signaling.onCallhubidOtherpeerChanged(kPeer);
        signaling.onCallhubidOtherpeerChanged(kOther);
        QCOMPARE(signaling.targetHubId(), kOther);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Dropped negotiation data of hub \"4002\"")));
        emit messenger.webrtcNegotiationReceived(kPeer, kOwn, QStringLiteral("offer"), 0, QString(), 0, QStringLiteral("v=0"));
        emit messenger.webrtcNegotiationReceived(kOther, kOwn, QStringLiteral("offer"), 0, QString(), 0, QStringLiteral("v=0"));
        QCOMPARE(sdp.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestHubSignaling)
#include "tst_hubsignaling.moc"
