// What another hub's requests leave in this hub's log. A hostile hub (a bare messenger whose own
// name is over a hundred times as long as a hub may be named) sends call requests, join requests,
// invitations and cancels to a hub of this process, whose messages go through the program's
// message handler into a log file of its own: a line takes a hub name at most at the length a hub
// may be named, however long the peer makes it, and the log grows by lines, not by names.

#include "app/LogFile.h"
#include "app/MessageHandler.h"
#include "hub/HubFlow.h"
#include "tests/common/OutputCapture.h"
#include "tests/common/TestEnvironment.h"
#include "tests/hub/TestHub.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// The characters of the hostile hub's name. Its stanza stays within one read of the XMPP server
// (8 KiB): the server's XML parser may hold back a start tag that came in pieces until more of
// the stream arrives, so a name that spans reads can stall the last request of a burst however
// the parser is built. Written whole, kRequests of them would add six times the bound below.
constexpr int kNameLength = 3000;
constexpr int kRequests = 40;

// Sends one request of a kind to the hub named.
using Send = std::function<bool(XMPPMessenger&, const QString&)>;

} // namespace

Q_DECLARE_METATYPE(Send)

class TestHubPeerLog : public QObject
{
    Q_OBJECT

private:
    HubPeers m_peers;
    TestHubAccount m_victim, m_hostile;
    QTemporaryDir m_logFolder;
    QString m_logPath;
    std::unique_ptr<XMPPMessenger> m_other;
    QString m_name;

    // Bytes in the run's log file and its rotated files.
    qint64 logBytes() const
    {
        qint64 bytes = QFileInfo(m_logPath).size();
        for (int n = 1; n <= tessary::log::LogFile::kRotatedFiles; ++n)
            bytes += QFileInfo(tessary::log::LogFile::rotatedPath(m_logPath, n)).size();
        return bytes;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_logFolder.isValid());
        m_logPath = tessary::log::buildLogPath(m_logFolder.path(), QDateTime::currentDateTime());
        tessary::log::setLogPath(m_logPath);
        tessary::log::installMessageHandler();

        QString error;
        QVERIFY2(m_peers.start(&error), qPrintable(error));
        m_victim = m_peers.addHub(QStringLiteral("1001"), QStringLiteral("Alpha"));
        m_hostile = m_peers.addHub(QStringLiteral("1003"), QStringLiteral("Gamma"));
        m_other = std::make_unique<XMPPMessenger>();
        m_other->setCaCertificates(ProsodyServer::caCertificates());
        QSignalSpy connected(m_other.get(), &XMPPMessenger::connected);
        QVERIFY(m_other->login(QStringLiteral("127.0.0.1"), m_peers.xmpp().clientPort(), m_hostile.serial,
                               QLatin1String(ProsodyServer::domain), QLatin1String(TestHubAccount::resource), m_hostile.password));
        QVERIFY(connected.wait(10000));
        m_other->setHubId(m_hostile.id);
        m_name = QStringLiteral("Hostile ") + QString(kNameLength - 8, QChar(0x00e9));
        m_other->setHubName(m_name);
        QSignalSpy found(m_other.get(), &XMPPMessenger::getHubIdConnected);
        QVERIFY(m_other->getHubJid(m_victim.id) && found.wait(5000));
    }

    void cleanupTestCase()
    {
        m_other.reset();
        qInstallMessageHandler(nullptr);
    }

    void requests_data()
    {
        QTest::addColumn<QByteArray>("received"); // the victim's messenger signal
        QTest::addColumn<QByteArray>("logged"); // the start of the request's line
        QTest::addColumn<Send>("send");
        QTest::newRow("call requests") << QByteArray(SIGNAL(callToHubReceived(QString, QString, QString)))
                                       << QByteArray("void CallFlow::_onCallToHubReceived")
                                       << Send([](XMPPMessenger& m, const QString& to) { return m.callToHub(to); });
        QTest::newRow("join requests") << QByteArray(SIGNAL(joinToHubReceived(QString, QString, QString)))
                                       << QByteArray("void WorkspaceFlow::_onJoinToHubReceived")
                                       << Send([](XMPPMessenger& m, const QString& to) { return m.joinToHub(to); });
        QTest::newRow("invitations") << QByteArray(SIGNAL(inviteToHubReceived(QString, QString, QString, QString)))
                                     << QByteArray("void InvitationFlow::_onInviteToHubReceived")
                                     << Send([](XMPPMessenger& m, const QString& to) {
                                            return m.inviteToHub(to, QStringLiteral("{0b7e8f7a-0c55-4d36-9a0e-6c1c2b2f3d41}"));
                                        });
        QTest::newRow("invitation cancels") << QByteArray(SIGNAL(cancelInviteReceived(QString, QString, QString)))
                                            << QByteArray("void InvitationFlow::_onCancelInviteReceived")
                                            << Send([](XMPPMessenger& m, const QString& to) { return m.cancelInvite(to); });
    }
    // Every request is logged with the peer's name cut to a hub name's length and the length it
    // had; kRequests names of kNameLength characters add a line each, not a name each. Each
    // request is sent once the one before it has arrived, so that every one arrives whole.
    void requests()
    {
        QFETCH(QByteArray, received);
        QFETCH(QByteArray, logged);
        QFETCH(Send, send);
        TestHub victim(m_peers, m_victim);
        QVERIFY(victim.signIn());
        QSignalSpy arrived(victim.messenger.get(), received.constData());
        StdoutCapture quiet;

        const qint64 before = logBytes();
        QElapsedTimer timer;
        timer.start();
        int sent = 0;
        while (sent < kRequests && send(*m_other, m_victim.id)
               && QTest::qWaitFor([&] { return arrived.count() > sent; }, 30000))
            ++sent;
        const qint64 grown = logBytes() - before;
        quiet.restore();
        qInfo("%d requests with names of %d characters: the log grew by %lld bytes in %lld ms", sent, kNameLength, grown,
              timer.elapsed());
        QCOMPARE(sent, kRequests);
        QCOMPARE(arrived.count(), kRequests);

        QVERIFY2(grown < kRequests * 1024, qPrintable(QString::number(grown)));
        const QByteArray log = readWholeFile(m_logPath);
        const QByteArray cut = tessary::log::peerText(m_name, HubFlow::kMaxHubNameLength).toUtf8();
        QVERIFY(cut.startsWith(m_name.left(HubFlow::kMaxHubNameLength).toUtf8()));
        QVERIFY(cut.endsWith(" (" + QByteArray::number(kNameLength) + " characters)"));
        int lines = 0;
        for (const QByteArray& line : log.split('\n')) {
            if (!line.startsWith(logged) || !line.contains(", current"))
                continue;
            ++lines;
            QVERIFY2(line.contains(" \"" + cut + "\" "), line.left(200).constData());
            QVERIFY2(line.size() < 300, qPrintable(QString::number(line.size())));
        }
        QVERIFY2(lines >= kRequests, qPrintable(QString::number(lines)));
    }
};

TESSARY_TEST_MAIN(TestHubPeerLog, QCoreApplication)
#include "tst_hubpeerlog.moc"
