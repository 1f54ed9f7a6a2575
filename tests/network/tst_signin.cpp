#include "app/AppConfiguration.h"
#include "app/WindowsUtils.h"
#include "network/NetworkAccessManager.h"
#include "network/rest/PlovantAPI.h"
#include "network/rest/responses/LoginResponse.h"
#include "network/rest/responses/RefreshLoginResponse.h"
#include "tests/common/CloudClientSettings.h"
#include "tests/common/CloudStandIn.h"
#include "tests/common/TestEnvironment.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <memory>

using Plovant::LoginResponse;
using Plovant::PlovantAPI;
using Plovant::RefreshLoginResponse;

namespace {

// Every message logged while it exists, to prove what never reaches the log.
class LogCapture
{
public:
    // The lines are static and outlive an object, so they are emptied before the handler goes in.
    // The former handler is kept twice: the member is for restoring it, the static copy is for the
    // handler, which has no object to ask. For the same reason just one capture may exist at a
    // time.
    LogCapture()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler(&LogCapture::handler);
        s_previous = m_previous;
    }
    // Puts back the handler found at construction, so captures have to end in the reverse order of
    // their creation.
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    QString all() const { return s_lines.join('\n'); }

private:
    // Static because qInstallMessageHandler takes a plain function pointer. Messages are passed on
    // to the former handler, so the test's usual output does not go missing.
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        s_lines.append(message);
        if (s_previous)
            s_previous(type, context, message);
    }
    static inline QStringList s_lines;
    static inline QtMessageHandler s_previous = nullptr;
    QtMessageHandler m_previous = nullptr;
};

} // namespace

// Sign-in and token refresh of the REST client against the cloud stand-in.
class TestSignIn : public QObject
{
    Q_OBJECT

private:
    // Started once in initTestCase() and shared by the tests; rules and recorded requests last
    // until the next init().
    CloudStandIn m_standIn;

    // The overload with settings serves tests that alter a field first. The client belongs to the
    // caller and ends with the test function unless it is reset earlier.
    std::unique_ptr<PlovantAPI> client(const Plovant::ClientSettings& settings)
    {
        return std::make_unique<PlovantAPI>(settings);
    }
    std::unique_ptr<PlovantAPI> client() { return client(cloudClientSettings(m_standIn)); }

    // Leaves matching requests to the sign-in path without an answer. "POST" stalls signing in and
    // "PUT" stalls the refresh; -1 keeps the rule for as many requests as come.
    void stall(const char* method, int times = -1)
    {
        m_standIn.script({ { "method", method }, { "path", "/login" }, { "action", "stall" }, { "times", times } });
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_standIn.start(), qPrintable(m_standIn.errorText()));
    }

    void init()
    {
        m_standIn.reset();
    }

    void clientReadsTheRestSettings()
    {
        // The settings file is the process's: what this case writes is gone before and after it.
        AppConfiguration& configuration = AppConfiguration::instance();
        const auto forget = [&configuration]() {
            QSettings file(configuration.filePath(), QSettings::IniFormat);
            file.remove("rest");
            file.remove("proxy");
        };
        forget();
        // The guard also runs when a check fails, because QVERIFY and QCOMPARE leave the function
        // early.
        const auto cleanUp = qScopeGuard(forget);
        // With both groups removed, these lines see the defaults: certificate paths, an empty pass
        // phrase and a time limit of 30000.
        QVERIFY(configuration.restClientCertificate().endsWith("/TessaryWorkspace/certificates/hub_client.crt"));
        QVERIFY(configuration.restClientKey().endsWith("/TessaryWorkspace/certificates/hub_client.key"));
        QCOMPARE(configuration.restClientKeyPassphrase(), QString());
        QCOMPARE(configuration.restCaCertificates(), QString());
        QCOMPARE(configuration.restRequestTimeout(), 30000);

        {
            // The inner scope destroys the QSettings object, which writes its changes out before
            // the configuration is read again.
            QSettings file(configuration.filePath(), QSettings::IniFormat);
            file.setValue("rest/host", m_standIn.baseUrl());
            file.setValue("rest/clientCertificate", CloudStandIn::clientCertificateFile());
            file.setValue("rest/clientKey", CloudStandIn::clientKeyFile());
            file.setValue("rest/clientKeyPassphrase", CloudStandIn::clientKeyPassphrase());
            file.setValue("rest/caCertificates", CloudStandIn::caCertificateFile());
            file.setValue("rest/requestTimeout", 0);
        }
        // A stored limit of 0 is not taken over: the default of 30000 comes back.
        QCOMPARE(configuration.restRequestTimeout(), 30000);

        const Plovant::ClientSettings settings = Plovant::ClientSettings::fromConfiguration(configuration);
        // The proxy credentials are read when a proxy asks, not when the client is made.
        configuration.setProxyUser("someone");
        configuration.setProxyPassword("secret");
        QCOMPARE(settings.proxyCredentials().user, QString("someone"));
        QCOMPARE(settings.proxyCredentials().password, QString("secret"));

        PlovantAPI api(settings);
        QCOMPARE(api.serviceUrl().toString(), m_standIn.baseUrl());
        // A complete sign-in proves that host, certificates, key and pass phrase all came through
        // from the settings file, since the TLS handshake needs them together.
        LoginResponse* response = api.login(CloudStandIn::password, CloudStandIn::serialNumber);
        QSignalSpy ok(response, &LoginResponse::loginOk);
        QVERIFY(ok.wait(15000));
        // value(0) yields an empty record if nothing was received, so the comparison fails instead
        // of reading past the list. The id is that of the real user here, whereas
        // cloudClientSettings() supplies a fixed one.
        QCOMPARE(m_standIn.requests().value(0).header("X-User-Id"), WindowsUtils::currentUserSid().toUtf8());
    }

    void signInSendsItsHeadersAndBody_data()
    {
        QTest::addColumn<QByteArray>("expectedBody");
        // The file serves as both input and expectation: the credentials are parsed out of it, and
        // the body sent must match it byte for byte.
        QTest::newRow("awkward characters (golden file)") << readWholeFile(QFINDTESTDATA("data/login-body-awkward.json"));
        // Fixes the written form too: no blanks, and "hubSerialNumber" in front of "password".
        QTest::newRow("empty credentials") << QByteArray(R"({"hubSerialNumber":"","password":""})");
    }

    void signInSendsItsHeadersAndBody()
    {
        QFETCH(QByteArray, expectedBody);
        const QJsonObject credentials = QJsonDocument::fromJson(expectedBody).object();
        // An empty body would parse to empty credentials and hide that the golden file was not
        // found.
        QVERIFY(!expectedBody.isEmpty());
        const QString serial = credentials.value("hubSerialNumber").toString();
        const QString password = credentials.value("password").toString();
        m_standIn.control("POST", "/hubs", QJsonObject { { "serialNumber", serial }, { "password", password } });

        auto api = client();
        // Set so that the missing X-Api-Token header further down means something: the client has
        // a token but must leave it out of a sign-in.
        api->setApiToken("token-of-an-earlier-sign-in");
        LoginResponse* response = api->login(password, serial);
        QSignalSpy ok(response, &LoginResponse::loginOk);
        QSignalSpy error(response, &LoginResponse::loginError);
        QVERIFY(ok.wait(15000));
        QCOMPARE(error.count(), 0);
        QVERIFY(!ok.at(0).at(0).toString().isEmpty());
        QCOMPARE(ok.at(0).at(1).toInt(), 3600);

        const auto requests = m_standIn.requests();
        QCOMPARE(requests.size(), 1);
        const RecordedRequest& sent = requests.first();
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.path, QByteArray("/canvas/api/login"));
        QCOMPARE(sent.header("X-Version"), QByteArray("v1.1.0.13"));
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(sent.header("X-User-Id"), QByteArray("S-1-5-21-1-2-3-1001"));
        QVERIFY(!sent.hasHeader("X-Api-Token"));
        QVERIFY(!sent.hasHeader("Cookie"));
        // The body as sent, by its length and digest: the record shows the password by its digest.
        QCOMPARE(sent.bodyLength, qint64(expectedBody.size()));
        QCOMPARE(sent.bodySha256, QCryptographicHash::hash(expectedBody, QCryptographicHash::Sha256).toHex());
        const QJsonObject recorded = QJsonDocument::fromJson(sent.body).object();
        QCOMPARE(recorded.value("hubSerialNumber").toString(), serial);
        QCOMPARE(recorded.value("password").toString().toUtf8(), CloudStandIn::recordedSecret(password.toUtf8()));
        // Taken from the TLS connection, so it shows that the client presented its certificate.
        QCOMPARE(sent.clientCertificate, QString("Tessary test hub"));
    }

    void signInOutcomes_data()
    {
        QTest::addColumn<QJsonObject>("rule");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expectedToken"); // "*": any token; empty: a loginError
        QTest::addColumn<int>("expected");          // duration, or the error code

        const QString right = CloudStandIn::password;
        // An object is sent as JSON and anything else as raw text, which is how a row gets a body
        // that does not parse.
        auto answer = [](int status, const QJsonValue& body) {
            QJsonObject rule { { "method", "POST" }, { "path", "/login" }, { "status", status } };
            if (body.isObject())
                rule.insert("json", body);
            else
                rule.insert("body", body);
            return rule;
        };
        const QJsonObject token { { "apiToken", "tok" }, { "apiTokenDuration", 60 } };

        QTest::newRow("200 from the service") << QJsonObject() << right << "*" << 3600;
        QTest::newRow("401 wrong password") << QJsonObject() << "wrong" << "" << 401;
        QTest::newRow("201 is no sign-in") << answer(201, token) << right << "" << 201;
        QTest::newRow("204 is no sign-in") << answer(204, "") << right << "" << 204;
        // The service says 200, so the status cannot serve as the error. This row and the next
        // three expect 600 when a 200 brings no usable token.
        QTest::newRow("200 whose body is not JSON") << answer(200, "<html>maintenance</html>") << right << "" << 600;
        QTest::newRow("200 without a token") << answer(200, QJsonObject { { "apiTokenDuration", 60 } }) << right << "" << 600;
        QTest::newRow("200 with an empty token")
            << answer(200, QJsonObject { { "apiToken", "" }, { "apiTokenDuration", 60 } }) << right << "" << 600;
        QTest::newRow("200 with a token that is not text")
            << answer(200, QJsonObject { { "apiToken", 42 }, { "apiTokenDuration", 60 } }) << right << "" << 600;
        QTest::newRow("duration 60") << answer(200, token) << right << "tok" << 60;
        // QJsonValue::toInt gives its default for a number that is not whole. The sign-in still
        // succeeds, with a duration of 0.
        QTest::newRow("duration 60.5 reads as 0")
            << answer(200, QJsonObject { { "apiToken", "tok" }, { "apiTokenDuration", 60.5 } }) << right << "tok" << 0;
        // Dropping without end also defeats a repeated attempt. No HTTP status ever arrives, so
        // the code is 0.
        QTest::newRow("connection dropped") << QJsonObject { { "method", "POST" }, { "path", "/login" }, { "action", "drop" }, { "times", -1 } }
                                            << right << "" << 0;
    }

    void signInOutcomes()
    {
        QFETCH(QJsonObject, rule);
        QFETCH(QString, password);
        QFETCH(QString, expectedToken);
        QFETCH(int, expected);
        if (!rule.isEmpty())
            m_standIn.script(rule);

        auto api = client();
        LoginResponse* response = api->login(password, CloudStandIn::serialNumber);
        QSignalSpy ok(response, &LoginResponse::loginOk);
        QSignalSpy error(response, &LoginResponse::loginError);
        // Waits for either signal, since the row decides which one is due. A sum of 1 also rules
        // out both arriving together.
        QTRY_COMPARE_WITH_TIMEOUT(ok.count() + error.count(), 1, 15000);
        // The empty token selects the error branch, and "expected" is then read as an error code
        // instead of a duration.
        if (expectedToken.isEmpty()) {
            QCOMPARE(ok.count(), 0);
            QCOMPARE(error.at(0).at(0).toInt(), expected);
        } else {
            QCOMPARE(ok.count(), 1);
            if (expectedToken != "*")
                QCOMPARE(ok.at(0).at(0).toString(), expectedToken);
            QCOMPARE(ok.at(0).at(1).toInt(), expected);
        }
        // An answered request must leave the client's count of pending ones.
        QCOMPARE(api->pendingCount(), 0);
    }

    // An empty "X-User-Id" is never sent: the sign-in fails before any request.
    void signInWithoutUserIdIsNeverSent()
    {
        auto settings = cloudClientSettings(m_standIn);
        // The id is supplied by a callable, so a test can replace it without touching the system's
        // user.
        settings.userId = [] { return QString(); };
        auto api = client(settings);
        LoginResponse* response = api->login(CloudStandIn::password, CloudStandIn::serialNumber);
        QSignalSpy ok(response, &LoginResponse::loginOk);
        QSignalSpy error(response, &LoginResponse::loginError);
        QPointer<LoginResponse> alive(response);
        // QSignalSpy::wait only notices signals emitted while it waits. Passing here shows that
        // the refusal comes later through the event loop and not from inside login(), which lets
        // callers connect after the call.
        QVERIFY(error.wait(15000));
        QCOMPARE(error.at(0).at(0).toInt(), 0);
        // Deleted after its answer: no second answer can follow.
        QTRY_VERIFY(alive.isNull());
        QCOMPARE(error.count(), 1);
        QCOMPARE(ok.count(), 0);
        QCOMPARE(m_standIn.requests().size(), 0);
    }

    void tokenRefresh_data()
    {
        QTest::addColumn<QJsonObject>("rule");
        QTest::addColumn<bool>("validToken");
        QTest::addColumn<QString>("expectedToken"); // "*": a new token; empty: refreshLoginError
        QTest::addColumn<int>("expected");          // duration, or the error code

        // A refreshed token comes back in headers, as a 204 has no body, so these rules vary
        // headers where those for signing in vary the body.
        auto answer = [](int status, const QJsonObject& headers) {
            return QJsonObject { { "method", "PUT" }, { "path", "/login" }, { "status", status }, { "headers", headers } };
        };
        QTest::newRow("204 from the service") << QJsonObject() << true << "*" << 3600;
        QTest::newRow("unknown token") << QJsonObject() << false << "" << 401;
        QTest::newRow("200 is no refresh")
            << answer(200, { { "X-Api-Token", "n" }, { "X-Api-Token-Duration", "60" } }) << true << "" << 200;
        QTest::newRow("204 without the duration") << answer(204, { { "X-Api-Token", "n" } }) << true << "" << 0;
        QTest::newRow("204 without the token") << answer(204, { { "X-Api-Token-Duration", "60" } }) << true << "" << 0;
        // An empty token would be sent with every later request and fail them all: no refresh.
        QTest::newRow("204 with an empty token")
            << answer(204, { { "X-Api-Token", "" }, { "X-Api-Token-Duration", "60" } }) << true << "" << 0;
        // The duration header has to be present but need not be a number: "abc" gives 0 and the
        // new token is still accepted, while the row without the header fails.
        QTest::newRow("204 with letters as the duration")
            << answer(204, { { "X-Api-Token", "n" }, { "X-Api-Token-Duration", "abc" } }) << true << "n" << 0;
    }

    void tokenRefresh()
    {
        QFETCH(QJsonObject, rule);
        QFETCH(bool, validToken);
        QFETCH(QString, expectedToken);
        QFETCH(int, expected);
        if (!rule.isEmpty())
            m_standIn.script(rule);
        const QString token = validToken ? m_standIn.issueToken() : QStringLiteral("not-a-token");

        auto api = client();
        // Differs from the token passed to refreshLogin(), so the recorded header shows which of
        // the two was sent.
        api->setApiToken("the-client-token");
        RefreshLoginResponse* response = api->refreshLogin(token);
        QSignalSpy ok(response, &RefreshLoginResponse::refreshLoginOk);
        QSignalSpy error(response, &RefreshLoginResponse::refreshLoginError);
        QTRY_COMPARE_WITH_TIMEOUT(ok.count() + error.count(), 1, 15000);
        if (expectedToken.isEmpty()) {
            QCOMPARE(ok.count(), 0);
            QCOMPARE(error.at(0).at(0).toInt(), expected);
        } else {
            QCOMPARE(ok.count(), 1);
            const QString fresh = ok.at(0).at(0).toString();
            // The new token must differ from the one handed in, or an echo of the old one would
            // pass as a refresh.
            QVERIFY(!fresh.isEmpty() && fresh != token);
            if (expectedToken != "*")
                QCOMPARE(fresh, expectedToken);
            QCOMPARE(ok.at(0).at(1).toInt(), expected);
        }

        const RecordedRequest sent = m_standIn.requests().value(0);
        QCOMPARE(sent.method, QByteArray("PUT"));
        QCOMPARE(sent.path, QByteArray("/canvas/api/login"));
        QCOMPARE(sent.header("X-Api-Token"), CloudStandIn::recordedSecret(token.toUtf8()));
        QCOMPARE(sent.header("X-Version"), QByteArray("v1.1.0.13"));
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(sent.body, QByteArray("{}"));
    }

    void noCookieReachesALaterRequest()
    {
        // The stand-in sets a cookie on every answer, and a plain manager sends it back.
        {
            QNetworkAccessManager plain;
            QNetworkRequest request(QUrl(m_standIn.baseUrl() + "/login"));
            request.setSslConfiguration(CloudStandIn::clientSslConfiguration());
            // The first answer brings the cookie and the second request returns it, hence index 1
            // in the check.
            for (int i = 0; i < 2; ++i) {
                QNetworkReply* reply = plain.get(request);
                QSignalSpy finished(reply, &QNetworkReply::finished);
                QVERIFY(finished.wait(15000));
                delete reply;
            }
            QVERIFY(m_standIn.requests().value(1).header("Cookie").startsWith("cloudsession="));
            // Drops the two control requests, so that the count of 4 below covers the client's
            // alone.
            m_standIn.clearRequests();
        }

        auto api = client();
        const QString token = m_standIn.issueToken();
        for (int round = 0; round < 2; ++round) {
            api->login(CloudStandIn::password, CloudStandIn::serialNumber);
            // Each request starts after the previous answer has been handled; a cookie from that
            // answer would then already be there to send. Two rounds of sign-in and refresh make
            // the 4 requests.
            QTRY_COMPARE_WITH_TIMEOUT(api->pendingCount(), 0, 15000);
            api->refreshLogin(token);
            QTRY_COMPARE_WITH_TIMEOUT(api->pendingCount(), 0, 15000);
        }
        const auto requests = m_standIn.requests();
        QCOMPARE(requests.size(), 4);
        for (const RecordedRequest& request : requests)
            QVERIFY2(!request.hasHeader("Cookie"), request.header("Cookie").constData());
    }

    void abortAllEndsEveryRequestInFlight()
    {
        auto api = client();
        // With nothing in flight the call must leave the client usable for the requests that
        // follow.
        api->abortAll();
        QCOMPARE(api->pendingCount(), 0);

        stall("PUT");
        QList<QPointer<RefreshLoginResponse>> responses;
        // A QSignalSpy is a QObject and cannot be copied into a list, so the list holds shared
        // pointers.
        QList<std::shared_ptr<QSignalSpy>> errors;
        for (int i = 0; i < 3; ++i) {
            responses.append(api->refreshLogin(m_standIn.issueToken()));
            errors.append(std::make_shared<QSignalSpy>(responses.last(), &RefreshLoginResponse::refreshLoginError));
        }
        // Makes sure that the requests are really under way; aborting earlier would test requests
        // that had not left yet.
        QVERIFY(m_standIn.waitForRequests(3));
        QCOMPARE(api->pendingCount(), 3);

        api->abortAll();
        // Checked without running the event loop: the count drops inside abortAll(), while the
        // response objects are deleted later.
        QCOMPARE(api->pendingCount(), 0);
        // Each answered and was then deleted: no second answer can follow.
        QTRY_VERIFY(std::all_of(responses.cbegin(), responses.cend(), [](const auto& response) { return response.isNull(); }));
        for (const auto& error : errors) {
            QCOMPARE(error->count(), 1);
            QCOMPARE(error->at(0).at(0).toInt(), 0);
        }
    }

    void unansweredResponsesGoWithTheClient()
    {
        stall("POST");
        auto api = client();
        QPointer<LoginResponse> response = api->login(CloudStandIn::password, CloudStandIn::serialNumber);
        QSignalSpy error(response, &LoginResponse::loginError);
        QVERIFY(m_standIn.waitForRequests(1));
        // Destroying the client deletes its open responses at once and in silence. The owner of a
        // client that goes away therefore gets no loginError to clean up after.
        api.reset();
        QVERIFY(response.isNull());
        QCOMPARE(error.count(), 0);
    }

    void abortLoginEndsOnlyTheSignIn()
    {
        auto api = client();
        // Aborting without a running sign-in must not disturb the two requests made next.
        api->abortLogin();

        // Both methods stall, so neither request can end by itself and blur what the abort did.
        stall("POST");
        stall("PUT");
        QPointer<LoginResponse> login = api->login(CloudStandIn::password, CloudStandIn::serialNumber);
        QPointer<RefreshLoginResponse> refresh = api->refreshLogin(m_standIn.issueToken());
        QSignalSpy loginError(login, &LoginResponse::loginError);
        QSignalSpy refreshError(refresh, &RefreshLoginResponse::refreshLoginError);
        QVERIFY(m_standIn.waitForRequests(2));

        api->abortLogin();
        // The sign-in answered and went; the refresh still waits for its answer.
        QTRY_VERIFY(login.isNull());
        QCOMPARE(loginError.count(), 1);
        QCOMPARE(loginError.at(0).at(0).toInt(), 0);
        // The pointer would be null if the refresh had been aborted and deleted along with the
        // sign-in.
        QVERIFY(refresh);
        QCOMPARE(refreshError.count(), 0);
        QCOMPARE(api->pendingCount(), 1);
        // A second abort finds no sign-in any more, so the count stays at 1.
        api->abortLogin();
        QCOMPARE(loginError.count(), 1);

        api->abortAll();
        // No event loop runs in between: abortAll() emits the error before it returns.
        QCOMPARE(refreshError.count(), 1);
    }

    // While this thread is busy (as under the window's first frames) it gives the network a turn
    // of its event loop only now and then. A sign-in on the connection set up beforehand reaches
    // the service in two turns (the request, then its body); a new connection would cost one more
    // turn, in which Qt's HTTP thread waits to tell this thread that it is encrypted.
    void signInNeedsNoTurnForTheConnection()
    {
        auto api = client();
        // Attached before the connection is opened, so that the manager's finished signal, which
        // marks the end of the set-up, cannot be missed.
        QSignalSpy connected(NetworkAccessManager::acquire(api.get()), &NetworkAccessManager::finished);
        api->openServiceConnection();
        QVERIFY(connected.wait(10000));
        // Opening the connection must not look like a request to the service.
        QCOMPARE(m_standIn.requests().size(), 0);

        LoginResponse* response = api->login(CloudStandIn::password, CloudStandIn::serialNumber);
        QSignalSpy ok(response, &LoginResponse::loginOk);
        int turns = 0;
        // The limit of 5 turns ends the loop when the request never arrives; the comparisons after
        // it then fail instead of the test hanging.
        while (m_standIn.requests().isEmpty() && turns < 5) {
            QCoreApplication::processEvents();
            ++turns;
            // Keeps this thread busy without an event loop while Qt's HTTP thread works on what
            // the turn gave it. After the first turn the record is still empty; after the second
            // the body is through and the loop ends with turns at 2. A turn lost on the handshake
            // would make it 3.
            QThread::msleep(500);
        }
        QCOMPARE(m_standIn.requests().size(), 1);
        QCOMPARE(turns, 2);
        QVERIFY(ok.wait(10000));
    }

    void stalledServerEndsInTheTimeOut()
    {
        stall("POST");
        auto settings = cloudClientSettings(m_standIn);
        settings.requestTimeoutMs = 500;
        auto api = client(settings);
        QElapsedTimer clock;
        clock.start();
        LoginResponse* response = api->login(CloudStandIn::password, CloudStandIn::serialNumber);
        QSignalSpy error(response, &LoginResponse::loginError);
        QVERIFY(error.wait(10000));
        // Shows that the error came from the time limit and not from an early failure. The bound
        // lies below 500 because a coarse Qt timer may fire up to 5 percent early, which would be
        // at 475.
        QVERIFY(clock.elapsed() >= 450);
        QCOMPARE(error.at(0).at(0).toInt(), 0);
        QCOMPARE(api->pendingCount(), 0);
    }

    void serverWithUntrustedCertificateIsRefused()
    {
        auto api = client(cloudClientSettings(m_standIn, true));
        LoginResponse* response = api->login(CloudStandIn::password, CloudStandIn::serialNumber);
        QSignalSpy error(response, &LoginResponse::loginError);
        QVERIFY(error.wait(10000));
        QCOMPARE(error.at(0).at(0).toInt(), 0);
        // The certificate is checked during the handshake, before any HTTP data, so the password
        // has not left the client.
        QCOMPARE(m_standIn.requests().size(), 0);
    }

    void connectionWithoutTheClientCertificateIsRefused_data()
    {
        QTest::addColumn<QString>("certificate");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("passphrase");

        // The three rows fail for different reasons: no files to load, a certificate the service
        // does not accept, and a key that cannot be decrypted. The caller sees the same for each,
        // a loginError with code 0.
        QTest::newRow("no certificate") << "/nonexistent/hub_client.crt" << "/nonexistent/hub_client.key" << "";
        QTest::newRow("certificate of another CA")
            << CloudStandIn::rogueClientCertificateFile() << CloudStandIn::rogueClientKeyFile() << "";
        QTest::newRow("wrong pass phrase")
            << CloudStandIn::clientCertificateFile() << CloudStandIn::clientKeyFile() << "not-the-pass-phrase";
    }

    void connectionWithoutTheClientCertificateIsRefused()
    {
        QFETCH(QString, certificate);
        QFETCH(QString, key);
        QFETCH(QString, passphrase);
        auto settings = cloudClientSettings(m_standIn);
        settings.certificateFile = certificate;
        settings.privateKeyFile = key;
        settings.privateKeyPassphrase = passphrase;

        // Installed before the client is made, so that messages about loading the key are caught
        // as well.
        LogCapture log;
        auto api = client(settings);
        LoginResponse* response = api->login(CloudStandIn::password, CloudStandIn::serialNumber);
        QSignalSpy ok(response, &LoginResponse::loginOk);
        QSignalSpy error(response, &LoginResponse::loginError);
        QTRY_COMPARE_WITH_TIMEOUT(ok.count() + error.count(), 1, 10000);
        QCOMPARE(error.value(0).value(0).toInt(), 0);
        // The handshake never completed: the service saw no request.
        QCOMPARE(m_standIn.requests().size(), 0);
        // Rows without a pass phrase are left out, since every text contains the empty string and
        // the check would fail.
        if (!passphrase.isEmpty())
            QVERIFY(!log.all().contains(passphrase));
    }

    void secretsNeverReachTheLog()
    {
        // Covers the client's whole life, from reading the key to the refused sign-in at the end.
        LogCapture log;
        auto api = client();
        LoginResponse* login = api->login(CloudStandIn::password, CloudStandIn::serialNumber);
        QSignalSpy ok(login, &LoginResponse::loginOk);
        QVERIFY(ok.wait(15000));
        const QString token = ok.at(0).at(0).toString();
        api->setApiToken(token);

        // A failed request is the likeliest to be logged in detail, and this one carries the token
        // in its header.
        m_standIn.script({ { "method", "PUT" }, { "path", "/login" }, { "action", "drop" }, { "times", -1 } });
        RefreshLoginResponse* refresh = api->refreshLogin(token);
        QSignalSpy refreshError(refresh, &RefreshLoginResponse::refreshLoginError);
        QVERIFY(refreshError.wait(15000));
        // The wrong password starts with the right one, so the search for the right one below
        // would also find this one in the log.
        LoginResponse* refused = api->login(CloudStandIn::password + QStringLiteral("-wrong"), CloudStandIn::serialNumber);
        QSignalSpy refusedError(refused, &LoginResponse::loginError);
        QVERIFY(refusedError.wait(15000));

        const QString logged = log.all();
        // The searches that follow would pass on an empty log too, so this shows that messages
        // were really captured.
        QVERIFY(!logged.isEmpty());
        QVERIFY(!logged.contains(token));
        QVERIFY(!logged.contains(CloudStandIn::password));
        QVERIFY(!logged.contains(CloudStandIn::clientKeyPassphrase()));
    }
};

TESSARY_TEST_MAIN(TestSignIn, QCoreApplication)
#include "tst_signin.moc"
