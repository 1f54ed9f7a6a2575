// Who may ask the local service what, as scripts/run starts it for a person: its control ports
// (the cloud stand-in's, the hub server stand-in's and the room server's) answer only the run that
// started them (its secret, a loopback name, JSON, no web page), and the record of requests shows
// no credential;
// the content listener, which takes requests without a client certificate, serves page previews
// and documents' pages only; and the addresses the service hands out are on its own origin,
// whatever Host a request names.

#include "tests/common/CloudStandIn.h"
#include "tests/common/StandInRequests.h"
#include "tests/common/DocumentFixtures.h"
#include "tests/common/HubComponentStandIn.h"
#include "tests/common/ProsodyServer.h"
#include "tests/common/SocketIOStandIn.h"
#include "tests/common/TestEnvironment.h"
#include "xmpp/XMPPConstants.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

using Reply = StandInReply;

// Sends a whole request (it asks for "Connection: close") on a connection of its own, plain or
// TLS with the hub's certificate, and reads the answer until the service closes the connection.
Reply exchange(quint16 port, const QByteArray& request, bool tls)
{
    std::unique_ptr<QTcpSocket> socket;
    if (tls) {
        auto secure = std::make_unique<QSslSocket>();
        secure->setSslConfiguration(CloudStandIn::clientSslConfiguration());
        secure->setPeerVerifyMode(QSslSocket::VerifyNone);
        secure->connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
        if (!secure->waitForEncrypted(10000))
            return {};
        socket = std::move(secure);
    } else {
        socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QStringLiteral("127.0.0.1"), port);
        if (!socket->waitForConnected(10000))
            return {};
    }
    socket->write(request);
    QByteArray answer;
    while (socket->state() == QAbstractSocket::ConnectedState && socket->waitForReadyRead(15000))
        answer += socket->readAll();
    answer += socket->readAll();
    const int split = answer.indexOf("\r\n\r\n");
    const QList<QByteArray> statusLine = answer.left(answer.indexOf("\r\n")).split(' ');
    if (split < 0 || statusLine.size() < 2)
        return {};
    return { statusLine.at(1).toInt(), answer.mid(split + 4), QByteArray() };
}

} // namespace

class TestLocalServiceAccess : public QObject
{
    Q_OBJECT

private:
    CloudStandIn m_cloud;
    ProsodyServer m_xmpp;
    HubComponentStandIn m_hubServer;
    SocketIOStandIn m_room;
    QNetworkAccessManager m_network;
    QString m_token;
    QString m_workspace;
    QString m_document;

    // A request through Qt's network stack, with the hub's certificate (or none) and its token.
    Reply request(const QByteArray& verb, const QString& address, const QByteArray& body = QByteArray(), bool certificate = true,
                  QList<QPair<QByteArray, QByteArray>> headers = {})
    {
        headers.prepend({ "Content-Type", "application/json" });
        return standInRequest(m_network, verb, address, m_token, body, headers, certificate, 20000);
    }

    QString workspaceAddress() const { return m_cloud.baseUrl() + "/sec/hub/workspaces/" + m_workspace; }

    static QByteArray multipart(const QByteArray& data)
    {
        return "--access\r\nContent-Disposition: form-data; name=\"file\"; filename=\"blob\"\r\n"
               "Content-Type: application/octet-stream\r\n\r\n" + data + "\r\n--access--\r\n";
    }

    // The control port's answer to a request of the run's own.
    Reply control(const QByteArray& verb, const QByteArray& path)
    {
        return exchange(m_cloud.controlPort(),
                        verb + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(m_cloud.controlPort())
                            + "\r\nAuthorization: Bearer " + m_cloud.controlSecret() + "\r\nConnection: close\r\n\r\n",
                        false);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_cloud.start(), qPrintable(m_cloud.errorText()));
        QVERIFY2(m_xmpp.start(), qPrintable(m_xmpp.errorText()));
        QVERIFY2(m_hubServer.start(m_xmpp, QLatin1String(xmpp::kHubNamespace)), qPrintable(m_hubServer.errorText()));
        QVERIFY2(m_room.start(), qPrintable(m_room.errorText()));
        m_token = m_cloud.issueToken();
        const Reply created = request("POST", m_cloud.baseUrl() + "/sec/hub/workspaces",
                                      R"({"title":"Access","description":"","width":1920,"height":1080})");
        QCOMPARE(created.status, 201);
        m_workspace = created.json().value("uuid").toString();
        // A document with stand-in pages, for the content listener's rows.
        m_cloud.control("POST", "/config", QJsonObject { { "previewPages", 2 } });
        const Reply uploaded = request("POST", workspaceAddress() + "/files/editable", multipart(DocumentFixtures::pdf(2)), true,
                                       { { "Content-Type", "multipart/form-data; boundary=access" }, { "X-File-Name", "deck.pdf" } });
        QCOMPARE(uploaded.status, 201);
        m_document = uploaded.json().value("uuid").toString();
    }

    // The control port answers the run that started the service only: a request without its
    // secret, to a name that is not loopback's (a name rebound to 127.0.0.1), from a web page
    // (a browser names its Origin) or whose body is not JSON (a page's form or plain text, which
    // a browser sends anywhere without asking) is refused, and its reset wipes nothing.
    void controlPortAnswersTheRunOnly_data()
    {
        // The request: "$port" and "$secret" stand for the peer's port and secret, "$change" for a
        // request line that changes the peer's state, and "$body" for its JSON body.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("status");

        const QByteArray change = "$change HTTP/1.1\r\nConnection: close\r\nContent-Length: $length\r\n";
        const QByteArray loopback = "Host: 127.0.0.1:$port\r\n";
        const QByteArray json = "Content-Type: application/json\r\n";
        const QByteArray secret = "Authorization: Bearer $secret\r\n";
        QTest::newRow("no secret") << change + loopback + json + "\r\n$body" << 401;
        QTest::newRow("a wrong secret") << change + loopback + json + "Authorization: Bearer 0123456789abcdef0123\r\n\r\n$body" << 401;
        QTest::newRow("a name rebound to loopback") << change + "Host: attacker.example:$port\r\n" + json + secret + "\r\n$body" << 403;
        QTest::newRow("a web page's request") << change + loopback + json + secret + "Origin: http://attacker.example\r\n\r\n$body" << 403;
        QTest::newRow("a plain text body") << change + loopback + "Content-Type: text/plain\r\n" + secret + "\r\n$body" << 415;
        QTest::newRow("a form's body") << change + loopback + "Content-Type: application/x-www-form-urlencoded\r\n" + secret + "\r\n$body"
                                       << 415;
        QTest::newRow("no content type") << change + loopback + secret + "\r\n$body" << 415;
        QTest::newRow("the run's own request") << "$read HTTP/1.1\r\nConnection: close\r\n" + loopback + json + secret + "\r\n" << 200;
    }

    void controlPortAnswersTheRunOnly()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, status);
        const QByteArray body = "{}";
        text.replace("$change", "POST /reset").replace("$read", "GET /counts").replace("$body", body);
        text.replace("$length", QByteArray::number(body.size())).replace("$port", QByteArray::number(m_cloud.controlPort()));
        text.replace("$secret", m_cloud.controlSecret());
        const Reply answer = exchange(m_cloud.controlPort(), text, false);
        QVERIFY2(answer.status == status, qPrintable(QString("answered %1 (%2), not %3").arg(answer.status).arg(QString(answer.body)).arg(status)));
        // Nothing was reset: the workspace and the hub's token are there.
        QCOMPARE(m_cloud.control("GET", "/state")["workspaces"].toArray().size(), 1);
        QCOMPARE(request("GET", m_cloud.baseUrl() + "/sec/hub/workspaces").status, 200);
    }

    // The hub server stand-in's control port, which scripts/run starts too, asks the same: it
    // pushes any stanza to any hub and hands out what they sent. A refused request keeps the
    // workspaces' hubs as they were (it would have them kept).
    void hubServerControlPortAnswersTheRunOnly_data() { controlPortAnswersTheRunOnly_data(); }
    void hubServerControlPortAnswersTheRunOnly()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, status);
        const QByteArray body = R"({"enabled":true})";
        const quint16 port = m_hubServer.controlPort();
        text.replace("$change", "POST /workspaces").replace("$read", "GET /presence").replace("$body", body);
        text.replace("$length", QByteArray::number(body.size())).replace("$port", QByteArray::number(port));
        text.replace("$secret", m_hubServer.controlSecret());
        const Reply answer = exchange(port, text, false);
        QVERIFY2(answer.status == status, qPrintable(QString("answered %1 (%2), not %3").arg(answer.status).arg(QString(answer.body)).arg(status)));
        QCOMPARE(m_hubServer.control("GET", "/presence")["kept"].toBool(), false);
    }

    // The room server's control port, which scripts/run starts too, asks the same: it puts any
    // command into any room, disconnects every hub and hands out the boards' live drawing. A
    // refused request leaves its record as it was (it would forget it).
    void roomServerControlPortAnswersTheRunOnly_data() { controlPortAnswersTheRunOnly_data(); }
    void roomServerControlPortAnswersTheRunOnly()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, status);
        // Something in the record: a CONNECT through the server's proxy.
        QTcpSocket tunnel;
        tunnel.connectToHost(QStringLiteral("127.0.0.1"), m_room.proxyPort());
        QVERIFY(tunnel.waitForConnected(10000));
        tunnel.write("CONNECT 127.0.0.1:9 HTTP/1.1\r\nHost: 127.0.0.1:9\r\n\r\n");
        QVERIFY(m_room.waitFor([](const QJsonArray& received) { return !received.isEmpty(); }));
        const QByteArray body = "{}";
        const quint16 port = m_room.controlPort();
        text.replace("$change", "DELETE /received").replace("$read", "GET /rooms").replace("$body", body);
        text.replace("$length", QByteArray::number(body.size())).replace("$port", QByteArray::number(port));
        text.replace("$secret", m_room.controlSecret());
        const Reply answer = exchange(port, text, false);
        QVERIFY2(answer.status == status, qPrintable(QString("answered %1 (%2), not %3").arg(answer.status).arg(QString(answer.body)).arg(status)));
        QVERIFY(!m_room.received().isEmpty());
    }

    // The record of requests, which the control port hands out, shows neither an API token nor
    // a sign-in's password: a token by its digest, a sign-in's body by its length and digest.
    void requestRecordShowsNoCredentials()
    {
        m_cloud.clearRequests();
        const Reply signedIn = request("POST", m_cloud.baseUrl() + "/login",
                                       R"({"hubSerialNumber":"TSY-TEST-0001","password":"test-password"})", true, { { "X-User-Id", "S-1-5-21" } });
        QCOMPARE(signedIn.status, 200);
        const QString token = signedIn.json().value("apiToken").toString();
        QVERIFY(!token.isEmpty());
        const QString saved = m_token;
        m_token = token;
        QCOMPARE(request("GET", m_cloud.baseUrl() + "/sec/hub/workspaces").status, 200);
        m_token = saved;

        const Reply record = control("GET", "/requests");
        QCOMPARE(record.status, 200);
        QCOMPARE(QJsonDocument::fromJson(record.body).array().size(), 2);
        QVERIFY2(!record.body.contains(token.toUtf8()), "the record shows the API token");
        QVERIFY2(!record.body.contains("test-password"), "the record shows the password");
        QVERIFY2(!record.body.contains(QByteArray("test-password").toBase64()), "the record shows the sign-in's body");
        QVERIFY(record.body.contains(CloudStandIn::recordedSecret(token.toUtf8())));
    }

    // The content listener takes requests without a client certificate, for what a content server
    // on another host holds: the page previews and the documents' pages the web views load. The
    // service's API is not there (sign-in with as many guesses as one likes, the workspaces and
    // their files), and a refused request's body is not read.
    void contentListenerServesPagesOnly_data()
    {
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<QString>("path"); // under the API base; $w and $f stand for the workspace and the document
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("sign-in") << QByteArray("POST") << "/login"
                                 << QByteArray(R"({"hubSerialNumber":"TSY-TEST-0001","password":"test-password"})") << 404;
        QTest::newRow("the workspaces, with a token") << QByteArray("GET") << "/sec/hub/workspaces" << QByteArray() << 404;
        QTest::newRow("a document's bytes, with a token") << QByteArray("GET") << "/sec/hub/workspaces/$w/files/$f/download" << QByteArray()
                                                          << 404;
        QTest::newRow("a page preview") << QByteArray("GET") << "/previews/$f/1.png" << QByteArray() << 200;
        QTest::newRow("a document's page, with a token") << QByteArray("GET") << "/sec/hub/workspaces/$w/files/$f/document" << QByteArray()
                                                         << 200;
        QTest::newRow("a document's page of previews, with a token")
            << QByteArray("GET") << "/sec/hub/workspaces/$w/files/$f/document/pages/2.png" << QByteArray() << 200;
        QTest::newRow("a workspace deleted, with a token") << QByteArray("DELETE") << "/sec/hub/workspaces/$w" << QByteArray() << 404;
    }

    void contentListenerServesPagesOnly()
    {
        QFETCH(QByteArray, verb);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        const QString address = QStringLiteral("https://localhost:%1/canvas/api").arg(m_cloud.contentPort())
            + QString(path).replace("$w", m_workspace).replace("$f", m_document);
        const Reply answer = request(verb, address, body, false, { { "X-User-Id", "S-1-5-21" } });
        QVERIFY2(answer.status == status, qPrintable(QString("answered %1 (%2), not %3").arg(answer.status).arg(QString(answer.body.left(200))).arg(status)));
        QCOMPARE(m_cloud.control("GET", "/state")["workspaces"].toArray().size(), 1);
    }

    // The addresses the service gives (a document's, each page preview's) are on its own origin:
    // a request naming another Host (a rebound name, a proxy that rewrites it) does not make the
    // document's address, which every other hub of the workspace is given, point elsewhere.
    void addressesOnTheServiceOrigin()
    {
        const QByteArray body = multipart(DocumentFixtures::pdf(1));
        const QByteArray head = "POST /canvas/api/sec/hub/workspaces/" + m_workspace.toUtf8()
            + "/files/editable HTTP/1.1\r\nHost: attacker.example:443\r\nConnection: close\r\nX-Api-Token: " + m_token.toUtf8()
            + "\r\nX-File-Name: hosted.pdf\r\nContent-Type: multipart/form-data; boundary=access\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\n\r\n";
        m_cloud.clearEvents();
        const Reply uploaded = exchange(m_cloud.restPort(), head + body, true);
        QCOMPARE(uploaded.status, 201);
        const QString origin = m_cloud.baseUrl() + '/';
        const QString url = uploaded.json().value("url").toString();
        QVERIFY2(url.startsWith(origin), qPrintable(url));
        // As the other hubs hear of it and list it.
        bool announced = false;
        for (const QJsonValue& event : m_cloud.events()) {
            if (event["kind"].toString() != "file-created")
                continue;
            announced = true;
            QVERIFY2(event["xml"].toString().contains("url=\"" + origin), qPrintable(event["xml"].toString()));
        }
        QVERIFY(announced);
        const QString id = uploaded.json().value("uuid").toString();
        for (const QJsonValue& file : request("GET", workspaceAddress() + "/files").json().value("files").toArray())
            if (file["uuid"].toString() == id)
                QCOMPARE(file["url"].toString(), url);

        const Reply pages = exchange(m_cloud.restPort(),
                                     "GET /canvas/api/sec/hub/workspaces/" + m_workspace.toUtf8() + "/files/" + id.toUtf8()
                                         + "/preview-info HTTP/1.1\r\nHost: attacker.example:443\r\nConnection: close\r\nX-Api-Token: "
                                         + m_token.toUtf8() + "\r\n\r\n",
                                     true);
        QCOMPARE(pages.status, 200);
        const QString page = pages.json().value("pagesInfo").toArray().first()["pageUrl"].toString();
        QVERIFY2(page.startsWith(QStringLiteral("https://127.0.0.1:%1/").arg(m_cloud.restPort())), qPrintable(page));
    }
};

TESSARY_TEST_MAIN(TestLocalServiceAccess, QCoreApplication)
#include "tst_localserviceaccess.moc"
