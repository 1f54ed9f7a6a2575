#include "network/NetworkAccessManager.h"
#include "tests/common/CloudStandIn.h"
#include "tests/common/TestEnvironment.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

// The pooled HTTP access layer against the cloud stand-in (HTTPS with the test PKI) and its
// authenticating proxy.
class TestNetworkAccessManager : public QObject
{
    Q_OBJECT

private:
    CloudStandIn m_standIn;

    QNetworkRequest request(const QString& path) const
    {
        // The path is appended to a base URL that has a path of its own: "/slow" is requested as
        // "/canvas/api/slow", which is the form the outcomes further down compare with.
        QNetworkRequest request(QUrl(m_standIn.baseUrl() + path));
        request.setSslConfiguration(CloudStandIn::clientSslConfiguration());
        return request;
    }

    // Waits for the reply's end and tells its error, or -1 when it never ends.
    static int waitForEnd(QNetworkReply* reply, int timeoutMs = 15000)
    {
        // A finished reply does not emit finished again, so waiting on it would use up the whole
        // time-out and give -1. That value cannot be mistaken for an outcome, as QNetworkReply's
        // errors start at 0 with NoError.
        if (!reply->isFinished()) {
            QSignalSpy finished(reply, &QNetworkReply::finished);
            if (!finished.wait(timeoutMs))
                return -1;
        }
        // Read straight after the wait, before the event loop runs again. A reply delivered
        // through the manager's finished signal is deleted later from that loop, so callers must
        // also take what they need at once.
        return reply->error();
    }

    // TCP_NODELAY of each of this process's TCP connections to the port.
    static QList<int> lowDelayOfConnectionsTo(quint16 port)
    {
        QList<int> options;
        // The entries are links named by descriptor number. QDir counts those that lead to sockets
        // as system entries, so without QDir::System the listing would leave them out.
        for (const QString& name : QDir("/proc/self/fd").entryList(QDir::System | QDir::NoDotAndDotDot)) {
            const int descriptor = name.toInt();
            sockaddr_in peer {};
            socklen_t length = sizeof peer;
            int type = 0;
            socklen_t typeLength = sizeof type;
            // The checks narrow step by step: getsockopt fails for what is not a socket or is
            // closed by now, getpeername fails for listening and unconnected sockets. The peer's
            // port is in network byte order, hence ntohs. Connections over IPv6 are passed over.
            if (getsockopt(descriptor, SOL_SOCKET, SO_TYPE, &type, &typeLength) != 0 || type != SOCK_STREAM
                || getpeername(descriptor, reinterpret_cast<sockaddr*>(&peer), &length) != 0 || peer.sin_family != AF_INET
                || ntohs(peer.sin_port) != port)
                continue;
            int option = 0;
            socklen_t optionLength = sizeof option;
            getsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &option, &optionLength);
            // Any non-zero option value becomes 1, so that the caller can count the ones and
            // compare with the list's size.
            options.append(option ? 1 : 0);
        }
        return options;
    }

private slots:
    void initTestCase()
    {
        // When this check fails, Qt Test runs none of the test functions, so they need not ask
        // whether the server is up.
        QVERIFY2(m_standIn.start(), qPrintable(m_standIn.errorText()));
    }

    void init()
    {
        // Qt Test calls this before each test function and also before each data row, so rows of
        // one table do not see each other's rules.
        m_standIn.reset();
    }

    // The pool is keyed by the owner object: the same owner gets the same manager again, another
    // owner gets another one. QPointer turns null when its object is destroyed, which makes the
    // moment of deletion visible.
    void poolGivesEachOwnerItsOwnWrapper()
    {
        QObject first;
        QObject second;
        QObject stranger;
        QPointer<NetworkAccessManager> a = NetworkAccessManager::acquire(&first);
        QPointer<NetworkAccessManager> b = NetworkAccessManager::acquire(&second);
        QVERIFY(a && b && a != b);
        QCOMPARE(NetworkAccessManager::acquire(&first), a.data());

        // Releasing for an object that never acquired anything must leave the other owners'
        // managers alone.
        NetworkAccessManager::release(&stranger);
        QVERIFY(a && b);

        // The manager is gone as soon as release() returns. A deferred deletion would leave the
        // pointer set here, since no event loop runs in between.
        NetworkAccessManager::release(&first);
        QVERIFY(a.isNull());
        QVERIFY(b);
        NetworkAccessManager::release(&second);
        QVERIFY(b.isNull());
    }

    void timeouts_data()
    {
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<int>("expectedError");

        // The answer comes after 600 ms and the time-out is 0, which means none. Were 0 taken as a
        // time-out of no length, this row would end as cancelled.
        QTest::newRow("no time-out keeps no timer and waits") << 0 << "respond" << 600 << int(QNetworkReply::NoError);
        QTest::newRow("answer before the time-out") << 5000 << "respond" << 0 << int(QNetworkReply::NoError);
        QTest::newRow("stalled past the time-out is aborted") << 400 << "stall" << 0 << int(QNetworkReply::OperationCanceledError);
    }

    void timeouts()
    {
        QFETCH(int, timeoutMs);
        QFETCH(QString, action);
        QFETCH(int, delayMs);
        QFETCH(int, expectedError);

        m_standIn.script({ { "path", "/slow" }, { "action", action }, { "delayMs", delayMs }, { "status", 200 },
                           { "body", "late" } });
        QObject owner;
        NetworkAccessManager* manager = NetworkAccessManager::acquire(&owner);
        QSignalSpy finished(manager, &NetworkAccessManager::finished);
        QElapsedTimer clock;
        clock.start();
        QPointer<QNetworkReply> reply = manager->get(request("/slow"), timeoutMs);
        QVERIFY(reply);
        // A timer exists just for a positive time-out, so the first row expects none, while its
        // reply is still counted as pending.
        QCOMPARE(manager->hasTimer(reply), timeoutMs > 0);
        QCOMPARE(manager->pendingReplyCount(), 1);

        QCOMPARE(waitForEnd(reply), expectedError);
        // An abort by the timer also ends in one finished signal, not in two or none. By then the
        // timer and the pending entry must both be gone.
        QCOMPARE(finished.count(), 1);
        QVERIFY(!manager->hasTimer(reply));
        QCOMPARE(manager->pendingReplyCount(), 0);
        // The 50 ms are slack for a timer that fires a little early: with a time-out of 400 ms, an
        // abort after 350 ms or more passes.
        if (expectedError == QNetworkReply::OperationCanceledError)
            QVERIFY(clock.elapsed() >= timeoutMs - 50);
        else
            QCOMPARE(reply->readAll(), QByteArray("late"));
        // Delivered through finished: the wrapper deletes the reply.
        QTRY_VERIFY(reply.isNull());
        NetworkAccessManager::release(&owner);
    }

    void replyDeletedByItsOwnerLeavesTheWrapper_data()
    {
        QTest::addColumn<int>("timeoutMs");
        QTest::newRow("without a time-out") << 0;
        QTest::newRow("with a time-out that fires later") << 300;
    }

    void replyDeletedByItsOwnerLeavesTheWrapper()
    {
        QFETCH(int, timeoutMs);
        m_standIn.script({ { "path", "/forever" }, { "action", "stall" } });
        QObject owner;
        NetworkAccessManager* manager = NetworkAccessManager::acquire(&owner);
        QSignalSpy finished(manager, &NetworkAccessManager::finished);
        // An owner that gives up on a request may delete its reply while it runs.
        QNetworkReply* reply = manager->get(request("/forever"), timeoutMs);
        // The request must have reached the server first, so that the deletion hits a reply that
        // is really running.
        QVERIFY(m_standIn.waitForRequests(1));
        // A plain delete, not deleteLater(): the manager has to forget the reply during the
        // destructor, as the next lines check without running the event loop.
        delete reply;
        QCOMPARE(manager->pendingReplyCount(), 0);
        QVERIFY(!manager->hasTimer(reply));
        // Waits 200 ms beyond the time-out, 500 ms for the second row, so that a timer left behind
        // would have fired by now.
        QTest::qWait(timeoutMs + 200);
        // Nothing of the deleted reply is reached again: not by its timer, not at exit.
        manager->abortRunningReplies();
        QCOMPARE(finished.count(), 0);
        NetworkAccessManager::release(&owner);
    }

    void callbackTakesEveryReplyOfItsUrl()
    {
        QObject owner;
        NetworkAccessManager* manager = NetworkAccessManager::acquire(&owner);
        QSignalSpy finished(manager, &NetworkAccessManager::finished);
        const QNetworkRequest same = request("/same");
        QList<int> statuses;
        // Replies of a URL with a callback go to the callback instead of the finished signal, and
        // the callback takes over their deletion, hence the deleteLater() in it.
        manager->registerCallback(same.url().toString(), [&statuses](QNetworkReply* reply) {
            statuses.append(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
            reply->deleteLater();
        });
        manager->get(same, 0);
        manager->get(same, 0);
        QTRY_COMPARE_WITH_TIMEOUT(statuses.size(), 2, 15000);
        // Nothing is scripted for this path, so the server answers 404. The callback gets failed
        // replies too, and it stays registered after the first one.
        QCOMPARE(statuses, QList<int>({ 404, 404 }));
        QCOMPARE(finished.count(), 0);

        // The callback is looked up by the URL's text: another spelling of it does not match.
        manager->registerCallback(m_standIn.baseUrl() + "/caf%C3%A9", [&statuses](QNetworkReply* reply) {
            statuses.append(-1);
            reply->deleteLater();
        });
        // The callback was registered with "%C3%A9", but QUrl::toString() shows these bytes as
        // "é". The texts differ, so the reply goes to finished, and a -1 in statuses would show a
        // wrong match.
        QNetworkReply* other = manager->get(request("/caf%C3%A9"), 0);
        QCOMPARE(other->url().toString(), m_standIn.baseUrl() + QString::fromUtf8("/café"));
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);
        QCOMPARE(statuses.size(), 2);
        NetworkAccessManager::release(&owner);
    }

    void anErrorAnswerDoesNotLoseARunningRequest()
    {
        // The slow request is running on its connection when the other one fails with 404.
        m_standIn.script({ { "path", "/slow" }, { "action", "respond" }, { "delayMs", 2000 }, { "status", 200 }, { "body", "late" } });
        QObject owner;
        NetworkAccessManager* manager = NetworkAccessManager::acquire(&owner);
        // Replies are deleted after the signal, so their outcome is taken inside it.
        QStringList outcomes;
        connect(manager, &NetworkAccessManager::finished, manager, [&outcomes](QNetworkReply* reply) {
            outcomes << QStringLiteral("%1 %2 %3").arg(reply->url().path()).arg(reply->error())
                            .arg(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
        });
        // The answer is held back for 2 seconds, which leaves time for the second request to fail
        // while this one runs.
        manager->get(request("/slow"), 0);
        QVERIFY(m_standIn.waitForRequests(1));
        manager->get(request("/missing"), 0);
        QTRY_COMPARE_WITH_TIMEOUT(outcomes.size(), 2, 15000);
        // Normally the 404 comes first; a loaded machine may swap them, which proves nothing either way.
        outcomes.sort();
        // Sorting puts "missing" before "slow" whatever the order of arrival. In the second text 0
        // is NoError and 200 the HTTP status.
        QCOMPARE(outcomes, QStringList({ QStringLiteral("/canvas/api/missing %1 404").arg(QNetworkReply::ContentNotFoundError),
                                         QStringLiteral("/canvas/api/slow 0 200") }));
        NetworkAccessManager::release(&owner);
    }

    void proxyCredentials_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("proxyWants");
        QTest::addColumn<int>("expectedError");
        // The values expected in the proxy authentication callback, one for each call: true when
        // credentials had already been given to the proxy, false when there were none to give. An
        // empty list means that it is not called.
        QTest::addColumn<QList<bool>>("callbackCalls");
        QTest::addColumn<QString>("warning");

        QTest::newRow("right credentials are given once")
            << "proxy-user" << "proxy-pass" << "proxy-pass" << int(QNetworkReply::NoError) << QList<bool>() << QString();
        QTest::newRow("rejected credentials are not given again")
            << "proxy-user" << "old-pass" << "proxy-pass" << int(QNetworkReply::ProxyAuthenticationRequiredError)
            << QList<bool>({ true }) << "Incorrect user or password.";
        QTest::newRow("no credentials set up")
            << "" << "" << "proxy-pass" << int(QNetworkReply::ProxyAuthenticationRequiredError)
            << QList<bool>({ false }) << "Proxy authentication info is not set up.";
    }

    void proxyCredentials()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, proxyWants);
        QFETCH(int, expectedError);
        QFETCH(QList<bool>, callbackCalls);
        QFETCH(QString, warning);

        m_standIn.control("POST", "/config", QJsonObject { { "proxyPassword", proxyWants } });
        // The application proxy is the process's: no later case goes through it, even when this one fails.
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", m_standIn.proxyPort()));
        const auto noProxy = qScopeGuard([]() { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); });

        QObject owner;
        NetworkAccessManager* manager = NetworkAccessManager::acquire(&owner);
        int asked = 0;
        // The credentials are fetched through this function when the proxy asks for them, not
        // stored beforehand. The counter proves that the source was asked, even in the row where
        // it has nothing to offer.
        manager->setProxyCredentialsSource([&asked, user, password]() {
            ++asked;
            return ProxyCredentials { user, password };
        });
        QList<bool> calls;
        manager->setProxyAuthenticationCallback([&calls](bool alreadySupplied) { calls.append(alreadySupplied); });
        // Qt Test also fails a case whose announced message does not come, so this checks the
        // warning as well as silencing it.
        if (!warning.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));
        // Loopback addresses never go through a proxy; the proxy answers for this host itself.
        QNetworkReply* reply = manager->get(QNetworkRequest(QUrl("http://service.tessary.test/through-proxy")), 0);
        QCOMPARE(waitForEnd(reply), expectedError);
        QCOMPARE(calls, callbackCalls);
        QVERIFY(asked > 0);
        // Tells that credentials were handed over, not that they were accepted: it is true for the
        // rejected password too, and false for the empty user.
        QCOMPARE(manager->credentialsSupplied(), !user.isEmpty());
        if (expectedError == QNetworkReply::NoError)
            QCOMPARE(reply->readAll(), QByteArray("proxied http://service.tessary.test/through-proxy"));

        // A static call that reaches managers already acquired: this one has to forget that it
        // supplied credentials.
        NetworkAccessManager::resetAllAuthentication();
        QVERIFY(!manager->credentialsSupplied());
        NetworkAccessManager::release(&owner);
    }

    // Qt writes a request's headers and body apart; with Nagle's algorithm the body would wait for
    // the service's delayed acknowledgement of the headers (some 40 ms for every POST and PUT).
    void connectionsSendWithoutDelay()
    {
        QObject owner;
        NetworkAccessManager* manager = NetworkAccessManager::acquire(&owner);
        QNetworkReply* reply = manager->put(request("/login"), QByteArray("{}"), 0);
        // The outcome of the PUT does not matter, just that it ended. Its connection is kept open
        // for reuse, so its socket can still be found among the descriptors.
        QVERIFY(waitForEnd(reply) != -1);
        const QList<int> lowDelay = lowDelayOfConnectionsTo(m_standIn.restPort());
        // An empty list would pass the next comparison as 0 equal to 0, so at least one connection
        // must have been found.
        QVERIFY(!lowDelay.isEmpty());
        QCOMPARE(lowDelay.count(1), lowDelay.size());
        NetworkAccessManager::release(&owner);
    }

    void tlsErrorsAreNeverIgnored()
    {
        QObject owner;
        NetworkAccessManager* manager = NetworkAccessManager::acquire(&owner);
        // The client's TLS configuration is the one used for the ordinary requests, so the failure
        // comes from the server's side of the handshake.
        QNetworkRequest untrusted(QUrl(m_standIn.untrustedBaseUrl() + "/login"));
        untrusted.setSslConfiguration(CloudStandIn::clientSslConfiguration());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("\\[ WARN \\] NetworkAccessManager::onSslErrors error"));
        QNetworkReply* reply = manager->get(untrusted, 0);
        QCOMPARE(waitForEnd(reply), int(QNetworkReply::SslHandshakeFailedError));
        NetworkAccessManager::release(&owner);
    }

    void runningRepliesAreAbortedAtExit()
    {
        m_standIn.script({ { "path", "/forever" }, { "action", "stall" } });
        QObject owner;
        NetworkAccessManager* manager = NetworkAccessManager::acquire(&owner);
        QList<int> errors;
        connect(manager, &NetworkAccessManager::finished, this, [&errors](QNetworkReply* reply) { errors.append(reply->error()); });
        QPointer<QNetworkReply> reply = manager->get(request("/forever"), 0);
        QVERIFY(m_standIn.waitForRequests(1));

        // The abort and its finished signal happen inside this call. The error is therefore in the
        // list on the next line without any wait.
        NetworkAccessManager::releaseAll();
        QCOMPARE(errors, QList<int>({ int(QNetworkReply::OperationCanceledError) }));
        // Released with the pool: acquiring again makes a new wrapper.
        QPointer<NetworkAccessManager> again = NetworkAccessManager::acquire(&owner);
        QVERIFY(again);
        NetworkAccessManager::release(&owner);
        QVERIFY(again.isNull());
    }
};

// Q_OBJECT is used in a source file here, so moc's output must be included after the class.
// Without it the program would not link.
TESSARY_TEST_MAIN(TestNetworkAccessManager, QCoreApplication)
#include "tst_networkaccessmanager.moc"
