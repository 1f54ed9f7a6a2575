#include "app/AppConfiguration.h"
#include "network/NetworkAccessManager.h"
#include "network/proxy/ProxyControl.h"
#include "network/proxy/ProxyHelper.h"
#include "network/proxy/ProxyUtils.h"
#include "tests/common/CloudStandIn.h"
#include "tests/common/OutputCapture.h"
#include "tests/common/ProxyServer.h"
#include "tests/common/RefusingPort.h"
#include "tests/common/TestEnvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The host names the proxies resolve to loopback; the hub reaches the stand-in's web listener by them.
const QString checkHost = QStringLiteral("netcheck.tessary.test");
// Used for the requests the tests send themselves. A PAC script can pick them out by this name and
// leave the other hosts direct.
const QString otherHost = QStringLiteral("www.tessary.test");
// The proxies resolve this name like the other two. It is out of reach only because
// unreachableCheckHost() pairs it with a port that refuses connections.
const QString unreachableHost = QStringLiteral("unreachable.tessary.test");

} // namespace

// The process-wide proxy against real proxies on loopback: tinyproxy for HTTP (with and without
// credentials) and danted for SOCKS5, each resolving the test's host names to the stand-in's
// plain web listener, which plays the connection-check host.
class TestProxy : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before all tests, and a failure here keeps them from running. Host
    // names and credentials are given to the proxies before start().
    void initTestCase()
    {
        // The proxies need no namespace of their own: here an unshare that always fails comes
        // first in PATH, as on a machine (a container, a chroot) that gives none.
        QVERIFY(m_noNamespace.isValid());
        QFile unshare(m_noNamespace.filePath(QStringLiteral("unshare")));
        QVERIFY(unshare.open(QIODevice::WriteOnly));
        unshare.write("#!/bin/sh\necho \"unshare: unshare failed: Operation not permitted\" >&2\nexit 1\n");
        // Closing flushes what QFile has buffered, so the script is complete on disk before
        // anything can run it.
        unshare.close();
        QVERIFY(unshare.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        // The old PATH stays behind the new folder, so the shell and the other programs are still
        // found. This comes before the first use of ProxyServer, because child processes inherit
        // the environment as it is when they start.
        qputenv("PATH", QFile::encodeName(m_noNamespace.path()) + ':' + qgetenv("PATH"));

        // The second check runs only if the first kind is available, and the text is read only
        // after one of the two has returned false.
        QString why;
        if (!ProxyServer::available(ProxyServer::Kind::Http, &why) || !ProxyServer::available(ProxyServer::Kind::Socks5, &why))
            QFAIL(qPrintable(why));
        QVERIFY2(m_standIn.start(), qPrintable(m_standIn.errorText()));
        for (ProxyServer* proxy : { &m_http, &m_authenticating, &m_socks }) {
            for (const QString& host : { checkHost, otherHost, unreachableHost })
                proxy->addHost(host);
        }
        // The same pair is used by the "right" row of credentials_data() and by
        // credentialsWithheld(), so a change here must be made there too.
        m_authenticating.requireCredentials(QStringLiteral("hub"), QStringLiteral("s3cret"));
        QVERIFY2(m_http.start(), qPrintable(m_http.errorText()));
        QVERIFY2(m_authenticating.start(), qPrintable(m_authenticating.errorText()));
        QVERIFY2(m_socks.start(), qPrintable(m_socks.errorText()));
    }

    // Runs before each test function and each data row. The control works on the configuration
    // object it is given, so cleanup() must have destroyed the old control before this replaces
    // the old configuration.
    void init()
    {
        m_standIn.clearScript();
        m_standIn.clearRequests();
        m_folder = std::make_unique<QTemporaryDir>();
        m_configuration = std::make_unique<AppConfiguration>(m_folder->filePath(QStringLiteral("settings.ini")));
        setCheckUrl(QStringLiteral("http://%1:%2/favicon.ico").arg(checkHost).arg(m_standIn.webPort()));
        m_control = std::make_unique<ProxyControl>(*m_configuration);
        // Shorter than the default of 3000 that pacEvaluationTimeout() expects, and set only on
        // this control's ProxyUtils.
        m_control->proxyUtils().setPacEvaluationTimeout(1000);
    }

    // Runs after each test, also after a failed one. The control goes first, while its
    // configuration still exists; what follows is state of the process that would otherwise reach
    // the next test.
    void cleanup()
    {
        m_control.reset();
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        NetworkAccessManager::setProxyTrust(nullptr);
        qunsetenv("http_proxy");
        qunsetenv("no_proxy");
    }

    // The names of the settings and of the interface's lists.
    void typeNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::newRow("None") << "None" << int(ProxyUtils::NoProxy);
        QTest::newRow("HTTP") << "HTTP" << int(ProxyUtils::HttpProxy);
        QTest::newRow("SOCKS5") << "SOCKS5" << int(ProxyUtils::Socks5);
        QTest::newRow("System") << "System" << int(ProxyUtils::SystemProxy);
        QTest::newRow("PAC") << "PAC" << int(ProxyUtils::ProxyAutoConfiguration);
        // Names are matched exactly: "HTTP" is a type, "http" is an unknown one.
        QTest::newRow("case matters") << "http" << int(ProxyUtils::UnkownProxy);
    }

    // Goes from name to type and back again. The unknown type is left out of the way back because
    // it is written as "None": "http" would return as "None" and not as itself.
    void typeNames()
    {
        QFETCH(QString, name);
        QFETCH(int, type);
        QCOMPARE(int(ProxyHelper::getProxyType(name)), type);
        if (type != ProxyUtils::UnkownProxy)
            QCOMPARE(ProxyHelper::getProxyString(ProxyUtils::ProxyType(type)), name);
        QCOMPARE(ProxyHelper::getProxyString(ProxyUtils::UnkownProxy), QStringLiteral("None"));
        QCOMPARE(ProxyHelper().proxyTypeList(), QStringList({ "None", "HTTP", "SOCKS5", "System", "PAC" }));
    }

    // A change signal is expected only when the stored value really changes. Setting the default
    // type sends none, and setting the same address twice sends one.
    void typeProperty()
    {
        QSignalSpy changed(m_control.get(), &ProxyControl::typeChanged);
        m_control->setType(ProxyUtils::SystemProxy); // the default
        QCOMPARE(changed.count(), 0);
        // The unknown type is stored as "None", which differs from the default "System", so this
        // counts as one change.
        m_control->setType(ProxyUtils::UnkownProxy);
        QCOMPARE(m_configuration->proxyType(), QStringLiteral("None"));
        QCOMPARE(changed.count(), 1);
        QSignalSpy ip(m_control.get(), &ProxyControl::ipChanged);
        m_control->setIp(QStringLiteral("proxy.example.com"));
        m_control->setIp(QStringLiteral("proxy.example.com"));
        QCOMPARE(ip.count(), 1);
        QCOMPARE(m_configuration->proxyIp(), QStringLiteral("proxy.example.com"));
    }

    // The PAC evaluation time-out that the README promises.
    void pacEvaluationTimeout()
    {
        // A separate ProxyUtils is needed here, because init() has already lowered the limit of
        // the control's own one to 1000.
        QCOMPARE(ProxyUtils(*m_configuration).pacEvaluationTimeout(), 3000);
    }

    // A request through each kind of proxy reaches the check host, and the proxy says it forwarded it.
    void throughProxy_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("socks");
        QTest::addColumn<QString>("ip");
        QTest::newRow("HTTP, bare address") << "HTTP" << false << "127.0.0.1";
        QTest::newRow("HTTP, URL") << "HTTP" << false << "http://127.0.0.1";
        QTest::newRow("SOCKS5") << "SOCKS5" << true << "127.0.0.1";
        QTest::newRow("SOCKS5, URL") << "SOCKS5" << true << "socks5://127.0.0.1";
    }

    // applySettings() returning Ok means only that the settings were accepted; the result of the
    // connection check follows as a signal. The test then asks both ends, the web listener and the
    // proxy, since a request that went direct could satisfy the first alone.
    void throughProxy()
    {
        QFETCH(QString, type);
        QFETCH(bool, socks);
        QFETCH(QString, ip);
        ProxyServer& proxy = socks ? m_socks : m_http;
        configure(type, ip, QString::number(proxy.port()));
        // The spies are attached before applySettings(), so that a signal sent during the call is
        // counted too.
        QSignalSpy ok(m_control.get(), &ProxyControl::proxyConfiguredOk);
        QSignalSpy error(m_control.get(), &ProxyControl::proxyError);
        QCOMPARE(m_control->applySettings(false), ProxyUtils::Ok);
        QVERIFY(ok.wait(20000));
        QCOMPARE(error.count(), 0);
        QCOMPARE(m_configuration->proxyType(), type);
        QVERIFY(m_control->proxyUtils().usingProxy());
        QVERIFY(arrivedAtWeb("HEAD", "/favicon.ico"));
        QVERIFY2(proxy.waitForLog(socks ? QByteArray("127.0.0.1.") + QByteArray::number(m_standIn.webPort())
                                        : QByteArray("HEAD http://") + checkHost.toUtf8()),
                 proxy.log().constData());
    }

    // The proxy chosen by a PAC script carries the requests; no connection check is made.
    void throughPac()
    {
        const QString script = writePac(QStringLiteral("function FindProxyForURL(url, host) {"
                                                       "  if (host == '%1') return 'PROXY 127.0.0.1:%2';"
                                                       "  return 'DIRECT'; }")
                                            .arg(otherHost)
                                            .arg(m_http.port()));
        configure(QStringLiteral("PAC"), QString(), QString(), script);
        QSignalSpy ok(m_control.get(), &ProxyControl::proxyConfiguredOk);
        QCOMPARE(m_control->applySettings(false), ProxyUtils::Ok);
        // Counted without waiting: with no check to wait for, the signal must have been sent
        // before applySettings() returned.
        QCOMPARE(ok.count(), 1);
        QCOMPARE(m_configuration->proxyType(), QStringLiteral("PAC"));

        const QString path = QStringLiteral("/through-pac");
        const QUrl url(QStringLiteral("http://%1:%2%3").arg(otherHost).arg(m_standIn.webPort()).arg(path));
        QCOMPARE(replyError(get(url)), QNetworkReply::NoError);
        // A client asks an HTTP proxy for the full URL, so the log line holds scheme, host and
        // port as well as the path.
        QVERIFY(m_http.waitForLog(QByteArray("GET ") + url.toEncoded()));
        QVERIFY(arrivedAtWeb("GET", path.toUtf8()));
    }

    void systemFollowsEnvironment()
    {
        // The variable must be set before applySettings() for the System type to find it;
        // cleanup() removes it again.
        qputenv("http_proxy", QStringLiteral("http://127.0.0.1:%1").arg(m_http.port()).toUtf8());
        configure(QStringLiteral("System"));
        QSignalSpy ok(m_control.get(), &ProxyControl::proxyConfiguredOk);
        QCOMPARE(m_control->applySettings(false), ProxyUtils::Ok);
        QVERIFY(ok.wait(20000));
        QVERIFY(m_http.waitForLog(QByteArray("HEAD http://") + checkHost.toUtf8()));
        QCOMPARE(m_configuration->proxyType(), QStringLiteral("System"));
    }

    // A system configuration that goes direct for the check host reports at once.
    void systemDirect()
    {
        // The HTTP proxy is offered here as well, so that no_proxy alone makes the difference to
        // systemFollowsEnvironment(). Its entry .tessary.test covers the check host
        // netcheck.tessary.test.
        qputenv("http_proxy", QStringLiteral("http://127.0.0.1:%1").arg(m_http.port()).toUtf8());
        qputenv("no_proxy", QStringLiteral("localhost,.tessary.test").toUtf8());
        configure(QStringLiteral("System"));
        QSignalSpy configured(&m_control->proxyUtils(), &ProxyUtils::proxyConfigured);
        QCOMPARE(m_control->applySettings(false), ProxyUtils::Ok);
        // No waiting here either: the outcome must be there when applySettings() returns, and its
        // empty text stands for success.
        QCOMPARE(configured.count(), 1);
        QCOMPARE(configured.first().first().toString(), QString());
        // Proving that nothing arrives uses up the whole time given, hence 300 ms in place of the
        // default 10 seconds.
        QVERIFY(!arrivedAtWeb("HEAD", "/favicon.ico", 300));
    }

    void credentials_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        // An empty list means that the proxy lets the request through. Otherwise its first text is
        // compared with the first error signal, while the second signal only has to carry some
        // text.
        QTest::addColumn<QStringList>("errors");
        QTest::newRow("right") << "hub" << "s3cret" << QStringList();
        QTest::newRow("none") << "" << "" << QStringList({ "Authentication required", "" });
        QTest::newRow("wrong") << "hub" << "guess" << QStringList({ "Authentication incorrect", "" });
    }

    void credentials()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QStringList, errors);
        configure(QStringLiteral("HTTP"), QStringLiteral("127.0.0.1"), QString::number(m_authenticating.port()));
        // Set after configure(), which empties both fields.
        m_configuration->setProxyUser(user);
        m_configuration->setProxyPassword(password);
        QSignalSpy ok(m_control.get(), &ProxyControl::proxyConfiguredOk);
        QSignalSpy error(m_control.get(), &ProxyControl::proxyError);
        QSignalSpy configured(&m_control->proxyUtils(), &ProxyUtils::proxyConfigured);
        m_control->applySettings(false);
        // This signal comes on success and on failure alike, so one wait serves all rows. The
        // counts below are read straight after it, so the other signals must have been sent by
        // then.
        QVERIFY(configured.wait(20000));
        if (errors.isEmpty()) {
            QCOMPARE(ok.count(), 1);
            QCOMPARE(error.count(), 0);
            return;
        }
        QCOMPARE(ok.count(), 0);
        // The credential signal, then the check's own outcome.
        QCOMPARE(error.count(), 2);
        QCOMPARE(error.at(0).first().toString(), errors.first());
        QVERIFY(!error.at(1).first().toString().isEmpty());
        QCOMPARE(configured.count(), 1);
    }

    // Only the configured proxy gets the credentials: not a proxy that a PAC script chose, nor a
    // web server that answers 407 to a direct request.
    void credentialsWithheld()
    {
        const QString script = writePac(QStringLiteral("function FindProxyForURL(url, host) {"
                                                       "  return host == '%1' ? 'PROXY 127.0.0.1:%2' : 'DIRECT'; }")
                                            .arg(otherHost)
                                            .arg(m_authenticating.port()));
        configure(QStringLiteral("PAC"), QString(), QString(), script);
        m_configuration->setProxyUser(QStringLiteral("hub"));
        m_configuration->setProxyPassword(QStringLiteral("s3cret"));
        QCOMPARE(m_control->applySettings(false), ProxyUtils::Ok);

        NetworkAccessManager* manager = NetworkAccessManager::acquire(this);
        // The lambda keeps this plain pointer and reads user and password each time it is called.
        // The configuration must therefore outlive the requests made through this manager; it is
        // replaced only by the next init().
        const AppConfiguration* configuration = m_configuration.get();
        manager->setProxyCredentialsSource(
            [configuration]() { return ProxyCredentials { configuration->proxyUser(), configuration->proxyPassword() }; });
        // Created before the request, so that a message logged while the request runs is captured.
        MessageCapture capture;
        QNetworkReply* reply = manager->get(QNetworkRequest(QUrl(QStringLiteral("http://%1:%2/chosen").arg(otherHost).arg(m_standIn.webPort()))), 15000);
        // The proxy chosen by the script demands credentials and gets none, so the request ends
        // with its refusal.
        QCOMPARE(replyError(reply), QNetworkReply::ProxyAuthenticationRequiredError);
        QVERIFY(capture.contains(QStringLiteral("Proxy credentials withheld")));

        // Named in the settings, the same proxy gets them.
        m_configuration->setProxyIp(QStringLiteral("127.0.0.1"));
        m_configuration->setProxyPort(QString::number(m_authenticating.port()));
        // The type is still PAC and the script is unchanged, so it picks the same proxy as before.
        // The difference is that the address and port settings, left empty by configure(), now
        // name that proxy.
        QCOMPARE(m_control->applySettings(false), ProxyUtils::Ok);
        reply = manager->get(QNetworkRequest(QUrl(QStringLiteral("http://%1:%2/named").arg(otherHost).arg(m_standIn.webPort()))), 15000);
        QCOMPARE(replyError(reply), QNetworkReply::NoError);

        // A web server reached directly that asks as a proxy would.
        m_standIn.script(CloudStandIn::webRule(QJsonObject { { "path", "/asks" }, { "status", 407 },
                                                             { "headers", QJsonObject { { "Proxy-Authenticate", "Basic realm=\"x\"" } } },
                                                             { "times", -1 } }));
        reply = manager->get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/asks").arg(m_standIn.webPort()))), 15000);
        QVERIFY(replyError(reply) != QNetworkReply::NoError);
        // Looks at what was recorded since init(), so /named is covered as well: its credentials
        // are meant for the proxy and must not travel on to the web server.
        for (const RecordedRequest& request : m_standIn.requests())
            QVERIFY2(!request.hasHeader("Proxy-Authorization"), request.path.constData());
        NetworkAccessManager::release(this);
    }

    void incompleteParameters_data()
    {
        // Each row breaks one rule: a host must be present, the port must be a number from 1 to
        // 65535, a scheme in the address must fit the type, and the address must not carry a port
        // of its own.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("port");
        QTest::newRow("no port") << "HTTP" << "127.0.0.1" << "";
        QTest::newRow("port 0") << "HTTP" << "127.0.0.1" << "0";
        // Does not fit into 16 bits: cut down to them, 70000 would turn into 4464 and look like a
        // valid port.
        QTest::newRow("port above 65535") << "HTTP" << "127.0.0.1" << "70000";
        QTest::newRow("port not a number") << "SOCKS5" << "127.0.0.1" << "socks";
        QTest::newRow("no host") << "HTTP" << "" << "3128";
        QTest::newRow("scheme of the other type") << "SOCKS5" << "http://127.0.0.1" << "1080";
        QTest::newRow("host and port in the address") << "HTTP" << "proxy.example.com:3128" << "3128";
    }

    // Bad parameters are refused within the call, so nothing is waited for. Besides the return
    // value and a single error signal, the stored type falls back to "None" and no application
    // proxy is in force.
    void incompleteParameters()
    {
        QFETCH(QString, type);
        QFETCH(QString, ip);
        QFETCH(QString, port);
        configure(type, ip, port);
        QSignalSpy error(m_control.get(), &ProxyControl::proxyError);
        QCOMPARE(m_control->applySettings(), ProxyUtils::IncompleteParameters);
        QCOMPARE(error.count(), 1);
        QCOMPARE(error.first().first().toString(), ProxyUtils::incompleteParametersText());
        QCOMPARE(m_configuration->proxyType(), QStringLiteral("None"));
        QCOMPARE(QNetworkProxy::applicationProxy().type(), QNetworkProxy::NoProxy);
    }

    // A wrong script is a configuration fault; a script server that is down for now is not.
    void pacFailures_data()
    {
        QTest::addColumn<QString>("location"); // with the web listener's port and a closed one
        // The type expected in the settings afterwards. A fault of the script turns it to "None",
        // while a server that is down leaves "PAC" stored.
        QTest::addColumn<QString>("storedType");
        QTest::addColumn<QString>("errorText");
        QTest::newRow("404") << "http://127.0.0.1:{web}/missing.pac" << "None" << ProxyUtils::invalidPacFileText();
        QTest::newRow("empty") << "http://127.0.0.1:{web}/empty.pac" << "None" << ProxyUtils::invalidPacFileText();
        QTest::newRow("missing file") << "/nonexistent/proxy.pac" << "None" << ProxyUtils::invalidPacFileText();
        QTest::newRow("server down") << "http://127.0.0.1:{closed}/proxy.pac" << "PAC" << ProxyUtils::unreachablePacFileText();
    }

    void pacFailures()
    {
        QFETCH(QString, location);
        QFETCH(QString, storedType);
        QFETCH(QString, errorText);
        // The body is a script on purpose: the 404 status alone must be enough to reject the
        // answer.
        m_standIn.script(CloudStandIn::webRule(QJsonObject { { "path", "/missing.pac" }, { "status", 404 }, { "body", "function FindProxyForURL() {}" } }));
        const RefusingPort closed;
        QVERIFY(closed.port() != 0);
        const quint16 closedPort = closed.port();
        // The ports are known only at run time, so they are filled in here. A row holds at most
        // one of the two marks, and replacing an absent one changes nothing.
        configure(QStringLiteral("PAC"), QString(), QString(), QString(location).replace("{web}", QString::number(m_standIn.webPort())).replace("{closed}", QString::number(closedPort)));
        QSignalSpy error(m_control.get(), &ProxyControl::proxyError);
        // The return value is the same in every row, also when the server is down. Only the error
        // text and the stored type tell the cases apart.
        QCOMPARE(m_control->applySettings(), ProxyUtils::InvalidPacFile);
        QCOMPARE(error.count(), 1);
        QCOMPARE(error.first().first().toString(), errorText);
        QCOMPARE(m_configuration->proxyType(), storedType);
        QCOMPARE(QNetworkProxy::applicationProxy().type(), QNetworkProxy::NoProxy);
    }

    // A check host that cannot be reached through the proxy names the proxy as the fault.
    void unreachableCheckHost()
    {
        const RefusingPort closed;
        QVERIFY(closed.port() != 0);
        const quint16 closedPort = closed.port();
        // Replaces the URL written by init(). The proxy itself works and resolves the name, but
        // its onward connection to this port is refused.
        setCheckUrl(QStringLiteral("http://%1:%2/favicon.ico").arg(unreachableHost).arg(closedPort));
        configure(QStringLiteral("HTTP"), QStringLiteral("127.0.0.1"), QString::number(m_http.port()));
        QSignalSpy error(m_control.get(), &ProxyControl::proxyError);
        // The parameters are complete, so the call succeeds and the fault shows up only when the
        // check has run. The stored type then stays "HTTP", unlike in incompleteParameters().
        QCOMPARE(m_control->applySettings(), ProxyUtils::Ok);
        QVERIFY(error.wait(20000));
        QCOMPARE(error.first().first().toString(), ProxyControl::badConfigurationText());
        QCOMPARE(m_configuration->proxyType(), QStringLiteral("HTTP"));
    }

    // Each application ends with its own outcome, also when the check URL is not written as Qt
    // writes it back, and an unknown type still goes through the check.
    void oneOutcomePerApplication()
    {
        // QUrl turns host names into lower case, so NETCHECK comes back as netcheck and a plain
        // comparison of the two strings would fail.
        setCheckUrl(QStringLiteral("http://NETCHECK.tessary.test:%1/favicon.ico").arg(m_standIn.webPort()));
        configure(QStringLiteral("HTTP"), QStringLiteral("127.0.0.1"), QString::number(m_http.port()));
        // This one spy counts through the whole test: two outcomes for the two calls made back to
        // back, then a third for the unknown type.
        QSignalSpy configured(&m_control->proxyUtils(), &ProxyUtils::proxyConfigured);
        m_control->applySettings();
        m_control->applySettings();
        QTRY_COMPARE_WITH_TIMEOUT(configured.count(), 2, 20000);
        QCOMPARE(configured.at(0).first().toString(), QString());
        QCOMPARE(configured.at(1).first().toString(), QString());

        // "Squid" is not a known type name. It is announced as NoProxy and ends up stored as
        // "None".
        configure(QStringLiteral("Squid"));
        m_standIn.clearRequests();
        QSignalSpy type(&m_control->proxyUtils(), &ProxyUtils::configuredTypeChanged);
        QCOMPARE(m_control->applySettings(), ProxyUtils::Ok);
        QCOMPARE(type.count(), 1);
        QCOMPARE(type.first().first().value<ProxyUtils::ProxyType>(), ProxyUtils::NoProxy);
        // Only the arrival of a third outcome is required; its text is not compared.
        QTRY_COMPARE_WITH_TIMEOUT(configured.count(), 3, 20000);
        QCOMPARE(m_configuration->proxyType(), QStringLiteral("None"));
    }

    // A proxy change clears a connection cache only once its requests have ended; the running
    // one still gets its answer.
    void cacheClearedWhenIdle()
    {
        NetworkAccessManager* manager = NetworkAccessManager::acquire(this);
        // The delay of 500 ms keeps the request running while the caches are cleared below, which
        // is what makes the clearing pending.
        m_standIn.script(CloudStandIn::webRule(QJsonObject { { "path", "/slow" }, { "delayMs", 500 }, { "action", "pass" } }));
        QNetworkReply* reply = manager->get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/slow").arg(m_standIn.webPort()))), 15000);
        NetworkAccessManager::clearAllAccessCaches();
        QVERIFY(manager->clearCachePending());
        // replyError() waits for the reply to finish, so the next line sees the manager with its
        // request ended.
        QCOMPARE(replyError(reply), QNetworkReply::NoError);
        QVERIFY(!manager->clearCachePending());
        // With no request running there is nothing to wait for, so this call must not leave a
        // clearing pending.
        NetworkAccessManager::clearAllAccessCaches();
        QVERIFY(!manager->clearCachePending());
        NetworkAccessManager::release(this);
    }

private:
    void setCheckUrl(const QString& url)
    {
        // Writes to the configuration's own file through a separate QSettings, which saves the
        // value at the latest when it is destroyed on return.
        QSettings file(m_configuration->filePath(), QSettings::IniFormat);
        file.setValue(QStringLiteral("net/urlToCheckConnection"), url);
    }

    // Sets every proxy field, so nothing is left over from an earlier call in the same test. An
    // omitted argument empties its field, and user and password are always emptied, so tests that
    // need them set them afterwards. Nothing takes effect until applySettings().
    void configure(const QString& type, const QString& ip = QString(), const QString& port = QString(), const QString& pac = QString())
    {
        m_configuration->setProxyType(type);
        m_configuration->setProxyIp(ip);
        m_configuration->setProxyPort(port);
        m_configuration->setProxyPac(pac);
        m_configuration->setProxyUser(QString());
        m_configuration->setProxyPassword(QString());
    }

    // Returns the path to use as the PAC location, or a null string if the file cannot be opened.
    // The file is flushed and closed when the QFile goes out of scope, so the script is complete
    // before the caller uses the path. A second call in the same test overwrites the first script.
    QString writePac(const QString& script)
    {
        const QString path = m_folder->filePath(QStringLiteral("proxy.pac"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write(script.toUtf8());
        return path;
    }

    // Returns without waiting for the answer; callers pass the reply to replyError() for that.
    QNetworkReply* get(const QUrl& url)
    {
        return NetworkAccessManager::acquire(this)->get(QNetworkRequest(url), 15000);
    }

    // Waits up to 20 seconds for a running reply and returns its error code. A null reply counts
    // as a failure, so it cannot pass for NoError.
    static QNetworkReply::NetworkError replyError(QNetworkReply* reply)
    {
        if (!reply)
            return QNetworkReply::UnknownNetworkError;
        // A finished reply has already sent its signal, and waiting for another would use up the
        // full 20 seconds.
        if (!reply->isFinished()) {
            QSignalSpy finished(reply, &QNetworkReply::finished);
            finished.wait(20000);
        }
        return reply->error();
    }

    bool arrivedAtWeb(const QByteArray& method, const QByteArray& path, int timeoutMs = 10000)
    {
        QDeadlineTimer deadline(timeoutMs);
        do {
            for (const RecordedRequest& request : m_standIn.requests())
                if (request.listener == QLatin1String("web") && request.method == method && request.path.endsWith(path))
                    return true;
            // qWait() keeps the event loop running, so network work in this process goes on
            // between two looks.
            QTest::qWait(50);
        } while (!deadline.hasExpired());
        return false;
    }

    // A member and not a local of initTestCase(), because PATH points into this folder for the
    // rest of the run and it is deleted together with the object.
    QTemporaryDir m_noNamespace;
    CloudStandIn m_standIn;
    ProxyServer m_http { ProxyServer::Kind::Http };
    ProxyServer m_authenticating { ProxyServer::Kind::Http };
    ProxyServer m_socks { ProxyServer::Kind::Socks5 };
    // Members are destroyed in reverse order, so the control goes before the configuration it
    // works on, and the configuration before the folder with its file.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<AppConfiguration> m_configuration;
    std::unique_ptr<ProxyControl> m_control;
};

// The moc output is included below because the class with Q_OBJECT is declared in a source file
// and not in a header; without it the class's meta-object code would be missing at link time.
TESSARY_TEST_MAIN(TestProxy, QCoreApplication)

#include "tst_proxy.moc"
