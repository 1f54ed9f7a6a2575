// The local service under loads it must bound, as scripts/run starts it for a person: request
// bodies checked before they are read and never buffered past a limit, document conversions
// queued a few at once and stopped once a newer upload overtakes them, rendered pages kept on
// disk and made on demand (every page of a long document, none held in memory), and the
// renderings ended with the service, their folders with the uploaded documents removed. The
// stand-in's memory and programs are read from /proc, not from what it says of itself.

#include "tests/common/CloudStandIn.h"
#include "tests/common/StandInRequests.h"
#include "tests/common/DocumentFixtures.h"
#include "tests/common/ProcessWatch.h"
#include "tests/common/TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslKey>
#include <QSslSocket>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using Reply = StandInReply;

constexpr qint64 megabyte = 1024 * 1024;
// The service's documented upload limit.
constexpr qint64 uploadLimit = 100 * megabyte;

// The files below the folder whose names end so.
QStringList filesIn(const QString& folder, const QString& suffix)
{
    QStringList found;
    QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (path.endsWith(suffix))
            found << path;
    }
    return found;
}

} // namespace

class TestLocalServiceBounds : public QObject
{
    Q_OBJECT

private:
    CloudStandIn m_cloud;
    QNetworkAccessManager m_network;
    QString m_token;
    QString m_workspace;

    Reply request(const QByteArray& verb, const QString& address, const QByteArray& body = QByteArray(),
                  const QList<QPair<QByteArray, QByteArray>>& headers = {})
    {
        return requestAs(m_token, verb, address, body, headers);
    }

    Reply requestAs(const QString& token, const QByteArray& verb, const QString& address, const QByteArray& body = QByteArray(),
                    const QList<QPair<QByteArray, QByteArray>>& headers = {})
    {
        return standInRequest(m_network, verb, address, token, body, headers, true, 60000);
    }

    QString filesAddress() const { return m_cloud.baseUrl() + "/sec/hub/workspaces/" + m_workspace + "/files"; }

    Reply upload(const QString& name, const QByteArray& data) { return uploadAs(m_token, filesAddress(), name, data); }

    Reply uploadAs(const QString& token, const QString& files, const QString& name, const QByteArray& data)
    {
        const QByteArray boundary = "tessary-service-bounds";
        const QByteArray body = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"blob\"\r\n"
            "Content-Type: application/octet-stream\r\n\r\n" + data + "\r\n--" + boundary + "--\r\n";
        return requestAs(token, "POST", files + "/editable", body,
                         { { "Content-Type", "multipart/form-data; boundary=" + boundary }, { "X-File-Name", QUrl::toPercentEncoding(name) },
                           { "X-Override-File", "true" } });
    }

    // The kinds of the preview events the service made for the file, in order.
    QStringList previewEventsOf(const QString& fileId) { return previewEventsOf(m_cloud, fileId); }

    static QStringList previewEventsOf(CloudStandIn& cloud, const QString& fileId)
    {
        QStringList kinds;
        for (const QJsonValue& event : cloud.events()) {
            const QString kind = event["kind"].toString();
            if (kind.startsWith("file-preview-") && event["xml"].toString().contains("file-uuid=\"" + fileId + "\""))
                kinds << kind;
        }
        return kinds;
    }

    // A stand-in of a test's own with the bounds given (control "/config"), and a workspace of a
    // test hub in it: its token and its files' address.
    struct Service
    {
        CloudStandIn cloud;
        QString token;
        QString workspace;
        QString files() const { return cloud.baseUrl() + "/sec/hub/workspaces/" + workspace + "/files"; }
        QString board;
    };

    bool startService(Service& service, const QJsonObject& config = QJsonObject())
    {
        if (!service.cloud.start())
            return false;
        if (!config.isEmpty() && service.cloud.control("POST", "/config", config).isNull())
            return false;
        service.token = service.cloud.issueToken();
        service.workspace = newWorkspace(service, service.token);
        service.board = service.cloud.control("GET", "/state")["boards"][0]["uuid"].toString();
        return !service.workspace.isEmpty();
    }

    // A new workspace of the hub the token names.
    QString newWorkspace(Service& service, const QString& token)
    {
        return requestAs(token, "POST", service.cloud.baseUrl() + "/sec/hub/workspaces", R"({"title":"Bounds","description":"","width":1920,"height":1080})",
                         { { "Content-Type", "application/json" } })
            .json()
            .value("uuid")
            .toString();
    }

    // Sends the request head and then a body of length bytes (chunked: without a length, in
    // chunks) on a connection of its own, a megabyte at a time while the service takes them,
    // until it answers or the body is sent; the answer's status, 0 when none came.
    static int sendBody(quint16 port, bool certificate, const QByteArray& head, qint64 length, bool chunked)
    {
        QSslSocket socket;
        QSslConfiguration ssl = CloudStandIn::clientSslConfiguration();
        if (!certificate) {
            ssl.setLocalCertificateChain({});
            ssl.setPrivateKey(QSslKey());
        }
        socket.setSslConfiguration(ssl);
        socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
        if (!socket.waitForEncrypted(10000))
            return 0;
        socket.write(head + (chunked ? QByteArray("Transfer-Encoding: chunked\r\n") : "Content-Length: " + QByteArray::number(length) + "\r\n")
                     + "\r\n");
        const QByteArray block(int(megabyte), 'x');
        QByteArray answer;
        qint64 sent = 0;
        QElapsedTimer timer;
        timer.start();
        while (socket.state() == QAbstractSocket::ConnectedState && !answer.contains("\r\n") && timer.elapsed() < 120000) {
            if (sent < length && socket.bytesToWrite() < 4 * megabyte) {
                const int size = int(qMin<qint64>(megabyte, length - sent));
                socket.write(chunked ? QByteArray::number(size, 16) + "\r\n" + block.left(size) + "\r\n" : block.left(size));
                sent += size;
                if (chunked && sent == length)
                    socket.write("0\r\n\r\n");
            }
            socket.waitForBytesWritten(20);
            socket.waitForReadyRead(sent < length ? 1 : 200);
            answer += socket.readAll();
        }
        answer += socket.readAll();
        const QList<QByteArray> statusLine = answer.left(answer.indexOf("\r\n")).split(' ');
        return statusLine.size() > 1 && statusLine.first().startsWith("HTTP/") ? statusLine.at(1).toInt() : 0;
    }

    // A stand-in that renders one page at a time (two at the service's start), with a PDF of 45
    // photograph-like pages and another of 3, both ready; and a way to ask for a page on a
    // connection of its own, as many hubs' requests would come.
    struct PageService : Service
    {
        QStringList documents;
        std::vector<std::unique_ptr<QNetworkAccessManager>> networks;

        QString pageAddress(int document, int page) const
        {
            return cloud.baseUrl() + "/previews/" + documents.at(document) + '/' + QString::number(page) + ".png";
        }
        QNetworkReply* ask(int document, int page)
        {
            networks.push_back(std::make_unique<QNetworkAccessManager>());
            QNetworkRequest request { QUrl(pageAddress(document, page)) };
            request.setSslConfiguration(CloudStandIn::clientSslConfiguration());
            return networks.back()->get(request);
        }
        // Page requests the stand-in has received since its record was last cleared.
        int pagesRequested()
        {
            int count = 0;
            for (const RecordedRequest& recorded : cloud.requests())
                count += recorded.path.contains("/previews/") ? 1 : 0;
            return count;
        }
    };

    bool startPageService(PageService& service)
    {
        if (!startService(service, QJsonObject { { "pageRenderings", 1 } }))
            return false;
        for (const QString& name : { QStringLiteral("photographs.pdf"), QStringLiteral("other.pdf") }) {
            const Reply uploaded = uploadAs(service.token, service.files(), name,
                                            name == "other.pdf" ? DocumentFixtures::pdf(3) : DocumentFixtures::noisePdf(45));
            if (uploaded.status != 201)
                return false;
            service.documents << uploaded.json().value("uuid").toString();
            if (!PeerProcess::waitUntil([&] { return !previewEventsOf(service.cloud, service.documents.last()).isEmpty(); }, 60000))
                return false;
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_cloud.start(), qPrintable(m_cloud.errorText()));
        m_token = m_cloud.issueToken();
        const Reply created = request("POST", m_cloud.baseUrl() + "/sec/hub/workspaces",
                                      R"({"title":"Bounds","description":"","width":1920,"height":1080})",
                                      { { "Content-Type", "application/json" } });
        QCOMPARE(created.status, 201);
        m_workspace = created.json().value("uuid").toString();
    }

    // Who sends a body decides how much of it is read: a request without a client certificate
    // or without a known API token is refused before its body (beyond a few kilobytes) is read, a
    // hub's body is read up to the upload limit; whatever comes, the stand-in does not grow by it.
    void bodiesCheckedBeforeTheyAreRead_data()
    {
        QTest::addColumn<bool>("certificate");
        QTest::addColumn<bool>("token");
        QTest::addColumn<bool>("documentPage"); // a document's page (taken without certificate), else an upload
        QTest::addColumn<qint64>("length");
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<qint64>("limit");      // the upload limit set for the row, 0: the service's own
        QTest::addColumn<int>("status");

        const qint64 huge = 300 * megabyte;
        QTest::newRow("no certificate, no token, to a document's page")
            << false << false << true << huge << false << qint64(0) << 401;
        QTest::newRow("no token, to the API") << true << false << false << huge << false << qint64(0) << 401;
        QTest::newRow("no token, no length given") << true << false << false << huge << true << qint64(0) << 401;
        QTest::newRow("token without certificate, to a document's page") << false << true << true << huge << false << qint64(0) << 413;
        QTest::newRow("hub's upload past the limit") << true << true << false << uploadLimit + 1 << false << qint64(0) << 413;
        QTest::newRow("hub's upload past the limit, no length given")
            << true << true << false << huge << true << 16 * megabyte << 413;
    }

    void bodiesCheckedBeforeTheyAreRead()
    {
        QFETCH(bool, certificate);
        QFETCH(bool, token);
        QFETCH(bool, documentPage);
        QFETCH(qint64, length);
        QFETCH(bool, chunked);
        QFETCH(qint64, limit);
        QFETCH(int, status);

        // A stand-in of the row's own: memory a body before took and freed would hide growth.
        CloudStandIn service;
        QVERIFY2(service.start(), qPrintable(service.errorText()));
        if (limit > 0)
            service.control("POST", "/config", QJsonObject { { "uploadLimit", double(limit) } });
        const QByteArray path = documentPage ? "/canvas/api/sec/hub/workspaces/w/files/f/document/session/page"
                                             : "/canvas/api/sec/hub/workspaces/w/files/editable";
        QByteArray head = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(service.restPort())
            + "\r\nContent-Type: multipart/form-data; boundary=b\r\nX-File-Name: big.pdf\r\n";
        if (token)
            head += "X-Api-Token: " + service.issueToken().toUtf8() + "\r\n";

        const ProcessWatch standIn(service.processId());
        const qint64 before = standIn.residentKib();
        QVERIFY(standIn.resetPeak());
        const int answered = sendBody(service.restPort(), certificate, head, length, chunked);
        const double grownMib = double(standIn.peakResidentKib() - before) / 1024;
        qInfo("the stand-in's resident set: %lld KiB before, grew by %.1f MiB at most", before, grownMib);
        QCOMPARE(answered, status);
        QVERIFY2(grownMib < 40, qPrintable(QString("the stand-in grew by %1 MiB while a body of %2 MiB came")
                                                .arg(grownMib, 0, 'f', 1).arg(length / megabyte)));
    }

    // Conversions run a few at once (two), and the conversion of a document that a newer upload
    // of it overtakes is stopped: its LibreOffice is killed at once instead of running on.
    void conversionsQueuedAndOvertakenOnesStopped()
    {
        const ProcessWatch standIn(m_cloud.processId());
        m_cloud.clearEvents();
        // Long enough to hold LibreOffice for a good half minute, unless it is stopped.
        const Reply first = upload("long.docx", DocumentFixtures::longWordDocument(60000));
        QCOMPARE(first.status, 201);
        const QString firstId = first.json().value("uuid").toString();
        // One LibreOffice launcher (oosplash) per conversion: its office process restarts once with
        // a new profile, the launcher stays.
        QList<ProcessWatch::Entry> overtaken;
        QTRY_VERIFY_WITH_TIMEOUT(!(overtaken = standIn.descendants("oosplash")).isEmpty(), 30000);
        QStringList ids { firstId };
        for (int n = 1; n <= 3; ++n) {
            const Reply queued = upload(QString("queued %1.docx").arg(n), DocumentFixtures::longWordDocument(15000));
            QCOMPARE(queued.status, 201);
            ids << queued.json().value("uuid").toString();
        }

        // The long document is replaced by a short one while it is converted.
        QElapsedTimer replaced;
        replaced.start();
        QCOMPARE(upload("long.docx", DocumentFixtures::office("docx", 1)).status, 201);
        const bool stopped = PeerProcess::waitUntil([&] { return !ProcessWatch::isRunning(overtaken.first()); }, 5000);
        QVERIFY2(stopped, qPrintable(QString("the overtaken conversion (process %1) still runs %2 ms after the newer upload")
                                         .arg(overtaken.first().pid).arg(replaced.elapsed())));
        qInfo("the overtaken conversion ended %lld ms after the newer upload", replaced.elapsed());

        // Until every document is announced, never more than two conversions at once.
        int most = 0;
        const auto allAnnounced = [&] {
            most = qMax(most, int(standIn.descendants("oosplash").size()));
            for (const QString& id : ids)
                if (previewEventsOf(id).isEmpty())
                    return false;
            return true;
        };
        QVERIFY2(PeerProcess::waitUntil(allAnnounced, 240000), "not every document was announced");
        qInfo("conversions at once: at most %d", most);
        QVERIFY2(most <= 2, qPrintable(QString("%1 conversions ran at once").arg(most)));
        QCOMPARE(most, 2);
        // Each upload's pages once: the short document's, not the overtaken one's.
        for (const QString& id : ids)
            QCOMPARE(previewEventsOf(id), QStringList { "file-preview-updated" });
        const Reply info = request("GET", filesAddress() + "/" + firstId + "/preview-info");
        QCOMPARE(info.json().value("numberOfPages").toInt(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(standIn.descendants("oosplash").size(), 0, 10000);
    }

    // Rendered pages stay on disk, in the service's folder, and are sent from there: looking at
    // every page of a document of large pages does not make the stand-in grow by their size.
    // They go when the document is replaced or removed.
    void pagesKeptOnDisk()
    {
        const ProcessWatch standIn(m_cloud.processId());
        const QString folder = m_cloud.control("GET", "/renderings")["folder"].toString();
        const int earlier = folder.isEmpty() ? 0 : filesIn(folder, ".png").size();
        const qint64 before = standIn.residentKib();
        const Reply uploaded = upload("photographs.pdf", DocumentFixtures::noisePdf(50));
        QCOMPARE(uploaded.status, 201);
        const QString fileId = uploaded.json().value("uuid").toString();
        QTRY_COMPARE_WITH_TIMEOUT(previewEventsOf(fileId), QStringList { "file-preview-updated" }, 60000);
        const Reply info = request("GET", filesAddress() + "/" + fileId + "/preview-info");
        QCOMPARE(info.json().value("numberOfPages").toInt(), 50);
        qint64 total = 0;
        for (const QJsonValue& page : info.json().value("pagesInfo").toArray()) {
            const Reply picture = request("GET", page["pageUrl"].toString());
            QCOMPARE(picture.status, 200);
            QImage image;
            QVERIFY2(image.loadFromData(picture.body, "PNG"), qPrintable(page["pageUrl"].toString()));
            QCOMPARE(qMax(image.width(), image.height()), 1280);
            total += picture.body.size();
        }
        const double grownMib = double(standIn.residentKib() - before) / 1024;
        qInfo("50 pages of %.1f MiB in all; the stand-in's resident set grew by %.1f MiB", double(total) / megabyte, grownMib);
        QVERIFY2(total > 50 * megabyte, "the fixture's pages are too small to tell");
        QVERIFY2(grownMib < 24, qPrintable(QString("the stand-in grew by %1 MiB for pages of %2 MiB")
                                                .arg(grownMib, 0, 'f', 1).arg(double(total) / megabyte, 0, 'f', 1)));

        // In the service's folder, beside the pages of the documents before it.
        QVERIFY(!folder.isEmpty());
        QCOMPARE(filesIn(folder, ".png").size(), earlier + 50);
        const int documents = filesIn(folder, ".pdf").size();
        m_cloud.clearEvents();
        QCOMPARE(upload("photographs.pdf", DocumentFixtures::pdf(1)).status, 201);
        QTRY_COMPARE_WITH_TIMEOUT(previewEventsOf(fileId), QStringList { "file-preview-updated" }, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(filesIn(folder, ".png").size(), earlier + 1, 5000);
        QCOMPARE(request("DELETE", filesAddress() + "/" + fileId).status, 204);
        QTRY_COMPARE_WITH_TIMEOUT(filesIn(folder, ".png").size(), earlier, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(filesIn(folder, ".pdf").size(), documents - 1, 5000);
    }

    // Every page of a long document is counted and can be seen, the last one too: the page count
    // the hubs show ("Page x of N") is the document's. Only a document of more than 5,000 pages
    // gets no previews at all.
    void everyPageOfALongDocument()
    {
        const int pages = 230;
        const Reply uploaded = upload("long.pdf", DocumentFixtures::pdf(pages));
        QCOMPARE(uploaded.status, 201);
        const QString fileId = uploaded.json().value("uuid").toString();
        QTRY_COMPARE_WITH_TIMEOUT(previewEventsOf(fileId), QStringList { "file-preview-updated" }, 60000);
        const Reply info = request("GET", filesAddress() + "/" + fileId + "/preview-info");
        QCOMPARE(info.json().value("numberOfPages").toInt(), pages);
        QCOMPARE(info.json().value("pagesInfo").toArray().size(), pages);
        const QString address = uploaded.json().value("url").toString();
        QCOMPARE(request("GET", address + "/pages").json().value("pages").toInt(), pages);

        // The last page is its own: the PDF's page n has the n-th of its vertical strips black.
        const Reply last = request("GET", address + "/pages/" + QString::number(pages) + ".png");
        QCOMPARE(last.status, 200);
        QImage page;
        QVERIFY(page.loadFromData(last.body, "PNG"));
        const auto lightnessAt = [&](double strip) {
            const int x = int((strip + 0.5) * page.width() / pages);
            return page.pixelColor(x, page.height() / 2).lightness();
        };
        QVERIFY2(lightnessAt(pages - 1) < 60, qPrintable(QString("lightness %1").arg(lightnessAt(pages - 1))));
        QVERIFY2(lightnessAt(pages / 2) > 200, qPrintable(QString("lightness %1").arg(lightnessAt(pages / 2))));
        QCOMPARE(request("GET", address + "/pages/" + QString::number(pages + 1) + ".png").status, 404);

        // Past the most pages the service previews, a document has none rather than some: it
        // cannot be shown, and no page count that is not its own is given.
        const Reply tooLong = upload("too long.pdf", DocumentFixtures::pdf(5001));
        QCOMPARE(tooLong.status, 201);
        const QString tooLongId = tooLong.json().value("uuid").toString();
        QTRY_COMPARE_WITH_TIMEOUT(previewEventsOf(tooLongId), QStringList { "file-preview-failed" }, 60000);
        QCOMPARE(request("GET", filesAddress() + "/" + tooLongId + "/preview-info").status, 422);
    }

    // The state of a board is bounded whatever a hub sends: its undo history (undo and redo
    // together) keeps its newest steps within a count and a size, and so does the record of the
    // events. Each row lowers one bound through the control port (the service's own are 100
    // steps and 32 MiB a board, 10,000 events and 32 MiB) and changes one item many times: what
    // stays is within the bound, and the newest change is still undone.
    void boardStateBounded_data()
    {
        QTest::addColumn<QJsonObject>("config");
        QTest::addColumn<int>("contentBytes");
        QTest::addColumn<QString>("measure"); // "undo" steps, "events" or "eventBytes" of the record
        QTest::addColumn<qint64>("most");
        QTest::newRow("undo history by steps") << QJsonObject { { "undoSteps", 5 } } << 64 << "undo" << qint64(5);
        QTest::newRow("undo history by bytes") << QJsonObject { { "undoBytes", 4 * megabyte } } << int(megabyte) << "undo" << qint64(2);
        QTest::newRow("event record by entries") << QJsonObject { { "eventLogEntries", 10 } } << 64 << "events" << qint64(10);
        QTest::newRow("event record by bytes") << QJsonObject { { "eventLogBytes", 3 * megabyte } } << int(megabyte) << "eventBytes"
                                               << 3 * megabyte;
    }

    void boardStateBounded()
    {
        QFETCH(QJsonObject, config);
        QFETCH(int, contentBytes);
        QFETCH(QString, measure);
        QFETCH(qint64, most);
        Service service;
        QVERIFY2(startService(service, config), qPrintable(service.cloud.errorText()));
        const QString items = service.cloud.baseUrl() + "/sec/hub/workspaces/" + service.workspace + "/boards/" + service.board + "/items";
        const auto contentOf = [contentBytes](int version) { return QString(contentBytes, QChar('a' + version)); };
        const auto body = [](const QString& content) { return QJsonDocument(QJsonObject { { "content", content } }).toJson(); };
        const QList<QPair<QByteArray, QByteArray>> json { { "Content-Type", "application/json" } };
        const Reply created = requestAs(service.token, "POST", items, body(contentOf(0)), json);
        QCOMPARE(created.status, 201);
        const QString item = created.json().value("uuid").toString();
        const int updates = 12;
        for (int version = 1; version <= updates; ++version)
            QCOMPARE(requestAs(service.token, "PUT", items + '/' + item, body(contentOf(version)), json).status, 200);

        const QJsonObject board = service.cloud.control("GET", "/state")["boards"][0].toObject();
        const QJsonArray events = service.cloud.events();
        qint64 eventBytes = 0;
        for (const QJsonValue& event : events)
            eventBytes += event["xml"].toString().size();
        const qint64 kept = measure == "undo" ? board["undo"].toInt() : measure == "events" ? events.size() : eventBytes;
        qInfo("%s: %lld kept (the bound %lld), %d undo steps, %d events of %lld bytes, %d made", qPrintable(measure), kept, most,
              board["undo"].toInt(), int(events.size()), eventBytes, service.cloud.control("GET", "/counts")["events"].toInt());
        QVERIFY2(kept <= most, qPrintable(QString("%1 %2 kept, past the bound of %3").arg(kept).arg(measure).arg(most)));
        QCOMPARE(service.cloud.control("GET", "/counts")["events"].toInt(), 2 * (updates + 1));
        // The newest are kept: the last event is the last change's, and it is undone.
        QCOMPARE(events.last()["kind"].toString(), QString("undo-redo-status"));
        QVERIFY(events.at(events.size() - 2)["xml"].toString().contains(contentOf(updates).left(64)));
        QCOMPARE(requestAs(service.token, "POST", service.cloud.baseUrl() + "/sec/hub/workspaces/" + service.workspace + "/boards/"
                                                      + service.board + "/undo").status,
                 204);
        const QJsonArray stored = service.cloud.control("GET", "/state")["boards"][0]["items"].toArray();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first()["content"].toString(), contentOf(updates - 1));
    }

    // A person's local service keeps no request bodies: the record tells each request by its
    // length and digest (the tests' stand-ins keep bodies, which they read back).
    void requestBodiesNotKeptByDefault()
    {
        Service service;
        service.cloud.setRecordBodies(false);
        QVERIFY2(startService(service), qPrintable(service.cloud.errorText()));
        const QVector<RecordedRequest> requests = service.cloud.requests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().method, QByteArray("POST"));
        QVERIFY(requests.first().bodyLength > 0);
        QVERIFY2(requests.first().body.isEmpty(), requests.first().body.constData());
    }

    // An item's content is bounded (8 MiB, a clear 413 past it), and a change is stored and
    // announced whole or refused and not stored at all: one whose events cannot be made (a bulk
    // change of large items past the events' bound, lowered here to 1 MiB from 64 MiB) leaves the
    // board, its undo history and the hubs as they were, however often it is tried.
    void itemChangesWholeOrRefused_data()
    {
        QTest::addColumn<QString>("change"); // "create", "update" or "bulk" (an update of the three items)
        QTest::addColumn<QJsonObject>("config");
        QTest::addColumn<int>("contentBytes");
        QTest::addColumn<int>("status");
        const int limit = int(8 * megabyte);
        QTest::newRow("an item created at the content limit") << "create" << QJsonObject() << limit << 201;
        QTest::newRow("an item created past the content limit") << "create" << QJsonObject() << limit + 1 << 413;
        QTest::newRow("an item updated past the content limit") << "update" << QJsonObject() << limit + 1 << 413;
        QTest::newRow("a bulk update whose events pass their bound")
            << "bulk" << QJsonObject { { "eventLimit", megabyte } } << int(400 * 1024) << 413;
        QTest::newRow("a bulk update whose events fit") << "bulk" << QJsonObject { { "eventLimit", megabyte } } << int(100 * 1024) << 204;
    }

    void itemChangesWholeOrRefused()
    {
        QFETCH(QString, change);
        QFETCH(QJsonObject, config);
        QFETCH(int, contentBytes);
        QFETCH(int, status);
        Service service;
        QVERIFY2(startService(service, config), qPrintable(service.cloud.errorText()));
        const QString board = service.cloud.baseUrl() + "/sec/hub/workspaces/" + service.workspace + "/boards/" + service.board;
        const QList<QPair<QByteArray, QByteArray>> json { { "Content-Type", "application/json" } };
        QStringList ids;
        for (int n = 0; n < 3; ++n) {
            const Reply created = requestAs(service.token, "POST", board + "/items",
                                            QJsonDocument(QJsonObject { { "content", QString("small %1").arg(n) } }).toJson(), json);
            QCOMPARE(created.status, 201);
            ids << created.json().value("uuid").toString();
        }
        const auto boardState = [&] { return service.cloud.control("GET", "/state")["boards"][0].toObject(); };
        const QJsonObject before = boardState();
        const int eventsBefore = service.cloud.control("GET", "/counts")["events"].toInt();

        const QString content(contentBytes, QChar('x'));
        for (int attempt = 1; attempt <= 2; ++attempt) {
            Reply answer;
            if (change == "create") {
                answer = requestAs(service.token, "POST", board + "/items", QJsonDocument(QJsonObject { { "content", content } }).toJson(), json);
            } else if (change == "update") {
                answer = requestAs(service.token, "PUT", board + "/items/" + ids.first(),
                                   QJsonDocument(QJsonObject { { "content", content } }).toJson(), json);
            } else {
                QJsonArray entries;
                for (const QString& id : ids)
                    entries.append(QJsonObject { { "uuid", id }, { "content", content } });
                answer = requestAs(service.token, "PUT", board + "/items/bulk", QJsonDocument(entries).toJson(), json);
            }
            QVERIFY2(answer.status == status, qPrintable(QString("attempt %1 answered %2 (%3), not %4")
                                                              .arg(attempt).arg(answer.status).arg(QString(answer.body.left(200))).arg(status)));
            if (status != 413)
                break;
            // Refused: nothing stored, nothing told.
            const QJsonObject after = boardState();
            QCOMPARE(after["items"].toArray(), before["items"].toArray());
            QCOMPARE(after["undo"].toInt(), before["undo"].toInt());
            QCOMPARE(service.cloud.control("GET", "/counts")["events"].toInt(), eventsBefore);
        }
        if (status == 413)
            return;
        // Stored: announced with the content, and undone as one step.
        const QJsonArray events = service.cloud.events();
        QCOMPARE(service.cloud.control("GET", "/counts")["events"].toInt(), eventsBefore + 2);
        QVERIFY(events.at(events.size() - 2)["xml"].toString().contains(content));
        QCOMPARE(boardState()["undo"].toInt(), before["undo"].toInt() + 1);
    }

    // What the service stores for a workspace (its documents and thumbnails) is bounded, and so is
    // all it stores: past the workspace's quota an upload is refused with 413, past the service's
    // with 507, and a refused upload is not stored. A replaced document frees its bytes. Each
    // row's quotas are lowered to a few megabytes (the service's own: 512 MiB a workspace,
    // 2 GiB in all).
    void quotas_data()
    {
        QTest::addColumn<QStringList>("uploads"); // "<workspace A or B> <name> <KiB> <status>"
        QTest::newRow("a workspace's quota")
            << QStringList { "A one 1024 201", "A two 1024 201", "A three 1024 201", "A four 1024 413", "A one 1024 201", "A one 1536 413",
                             "A one 512 201", "A four 512 201", "B other 1024 201" };
        QTest::newRow("the service's quota")
            << QStringList { "A one 2048 201", "A two 1024 201", "B one 1024 201", "B two 1024 201", "B three 1024 507", "A two 1024 201",
                             "B two 512 201", "B three 512 201", "B four 1 507" };
    }

    void quotas()
    {
        QFETCH(QStringList, uploads);
        Service service;
        QVERIFY2(startService(service, QJsonObject { { "workspaceQuota", 3 * megabyte }, { "totalQuota", 5 * megabyte } }),
                 qPrintable(service.cloud.errorText()));
        const QString second = newWorkspace(service, service.token);
        QVERIFY(!second.isEmpty());
        QHash<QString, qint64> sizes; // by "<workspace> <name>", as stored
        for (const QString& step : uploads) {
            const QStringList words = step.split(' ');
            const QString workspace = words.at(0) == "A" ? service.workspace : second;
            const QString files = service.cloud.baseUrl() + "/sec/hub/workspaces/" + workspace + "/files";
            const qint64 bytes = words.at(2).toLongLong() * 1024;
            const int status = words.at(3).toInt();
            const int eventsBefore = service.cloud.control("GET", "/counts")["events"].toInt();
            const Reply answer = uploadAs(service.token, files, words.at(1) + ".bin", QByteArray(int(bytes), 'q'));
            QVERIFY2(answer.status == status, qPrintable(QString("%1: answered %2 (%3)").arg(step).arg(answer.status).arg(QString(answer.body))));
            if (status == 201)
                sizes.insert(words.at(0) + ' ' + words.at(1), bytes);
            else
                QCOMPARE(service.cloud.control("GET", "/counts")["events"].toInt(), eventsBefore);
            // The service stores what it took, and nothing it refused.
            QHash<QString, qint64> stored;
            for (const QJsonValue& file : service.cloud.control("GET", "/state")["files"].toArray())
                stored.insert(QString(file["workspace"].toString() == service.workspace ? "A " : "B ") + file["name"].toString().chopped(4),
                              qint64(file["length"].toDouble()));
            QCOMPARE(stored, sizes);
        }
    }

    // Uploaded bytes go to disk, in the service's folder, as they come, not into its memory: once
    // a few uploads have warmed it up (its buffers, its heap), ten more large documents leave the
    // stand-in's resident set about as it was (each upload's bytes kept in memory grew it by their
    // size), and each is sent back whole.
    void uploadsKeptOnDisk()
    {
        Service service;
        QVERIFY2(startService(service), qPrintable(service.cloud.errorText()));
        const ProcessWatch standIn(service.cloud.processId());
        const qint64 size = 12 * megabyte;
        QStringList ids;
        const auto uploadSome = [&](int count) {
            for (int n = 0; n < count; ++n) {
                const int number = int(ids.size());
                const Reply uploaded = uploadAs(service.token, service.files(), QString("blob %1.bin").arg(number),
                                                QByteArray(int(size), char('a' + number % 26)));
                if (uploaded.status != 201)
                    return false;
                ids << uploaded.json().value("uuid").toString();
            }
            return true;
        };
        QVERIFY(uploadSome(4));
        const qint64 before = standIn.residentKib();
        QVERIFY(uploadSome(10));
        const double grownMib = double(standIn.residentKib() - before) / 1024;
        qInfo("10 more uploads of %lld MiB: the stand-in's resident set grew by %.1f MiB", size / megabyte, grownMib);
        QVERIFY2(grownMib < 24, qPrintable(QString("the stand-in grew by %1 MiB while 120 MiB were uploaded").arg(grownMib, 0, 'f', 1)));
        const QString folder = service.cloud.control("GET", "/renderings")["folder"].toString();
        qint64 onDisk = 0;
        QDirIterator stored(folder, QDir::Files, QDirIterator::Subdirectories);
        while (stored.hasNext())
            onDisk += QFileInfo(stored.next()).size();
        QCOMPARE(onDisk, ids.size() * size);
        const Reply downloaded = requestAs(service.token, "GET", service.files() + '/' + ids.at(7) + "/download");
        QCOMPARE(downloaded.status, 200);
        QCOMPARE(downloaded.body, QByteArray(int(size), 'h'));
    }

    // A conversion runs with a bounded address space (2 GiB): LibreOffice, which a hostile
    // document can drive to gigabytes, is held to it by the kernel.
    void conversionsBoundedInMemory()
    {
        const ProcessWatch standIn(m_cloud.processId());
        const Reply uploaded = upload("held.docx", DocumentFixtures::longWordDocument(60000));
        QCOMPARE(uploaded.status, 201);
        // LibreOffice starts its office process again once it has made its new profile: the first
        // one can end between being found and its limits being read (which then tell nothing), and
        // the one that runs next is read instead. A bound counts only if its process still ran
        // after it was read, so that it is not another process's that took the same id. (Waited
        // for once: a QTRY macro would look again after its wait, maybe between the two.)
        qint64 bound = 0;
        const bool read = PeerProcess::waitUntil([&standIn, &bound] {
            for (const ProcessWatch::Entry& office : standIn.descendants("soffice.bin")) {
                bound = ProcessWatch::addressSpaceLimit(office);
                if (bound != 0 && ProcessWatch::isRunning(office))
                    return true;
            }
            return false;
        }, 30000);
        QVERIFY2(read, "no LibreOffice whose limits could be read");
        QCOMPARE(request("DELETE", filesAddress() + '/' + uploaded.json().value("uuid").toString()).status, 204);
        QVERIFY2(bound == 2048 * megabyte, qPrintable(QString("LibreOffice's address space: %1").arg(bound < 0 ? QString("unlimited") : QString::number(bound))));
        QTRY_COMPARE_WITH_TIMEOUT(standIn.descendants("soffice.bin").size(), 0, 10000);
    }

    // An office document whose parts inflate past a bound (256 MiB; lowered here to 8 MiB) is
    // refused before it is converted: no LibreOffice starts for it, and it gets no previews; one
    // that inflates within the bound is converted.
    void inflatingDocumentsRefused_data()
    {
        QTest::addColumn<qint64>("inflated");
        QTest::addColumn<QString>("preview");
        QTest::newRow("past the bound") << 32 * megabyte << "file-preview-failed";
        QTest::newRow("within the bound") << 4 * megabyte << "file-preview-updated";
    }

    void inflatingDocumentsRefused()
    {
        QFETCH(qint64, inflated);
        QFETCH(QString, preview);
        Service service;
        QVERIFY2(startService(service, QJsonObject { { "inflateLimit", 8 * megabyte } }), qPrintable(service.cloud.errorText()));
        const ProcessWatch standIn(service.cloud.processId());
        const QByteArray document = DocumentFixtures::inflatingWordDocument(inflated);
        qInfo("%lld bytes inflating to %lld MiB", qint64(document.size()), inflated / megabyte);
        const Reply uploaded = uploadAs(service.token, service.files(), "inflating.docx", document);
        QCOMPARE(uploaded.status, 201);
        const QString id = uploaded.json().value("uuid").toString();
        int conversions = 0;
        const bool announced = PeerProcess::waitUntil([&] {
            conversions = qMax(conversions, int(standIn.descendants("oosplash").size() + standIn.descendants("soffice.bin").size()));
            return !previewEventsOf(service.cloud, id).isEmpty();
        }, 120000);
        QVERIFY2(announced, "the document's previews were never announced");
        QCOMPARE(previewEventsOf(service.cloud, id), QStringList { preview });
        if (preview == "file-preview-failed")
            QCOMPARE(conversions, 0);
    }

    // A page whose client went away before its turn is not rendered.
    void pagesOfClientsGoneNotRendered()
    {
        PageService service;
        QVERIFY2(startPageService(service), qPrintable(service.cloud.errorText()));
        const QString folder = service.cloud.control("GET", "/renderings")["folder"].toString();
        const int rendered = filesIn(folder, ".png").size();
        service.cloud.clearRequests();
        QList<QNetworkReply*> given;
        for (int page = 2; page <= 13; ++page)
            given << service.ask(0, page);
        QTRY_COMPARE_WITH_TIMEOUT(service.pagesRequested(), 12, 20000);
        for (QNetworkReply* reply : given)
            reply->abort();
        QTRY_COMPARE_WITH_TIMEOUT(service.cloud.control("GET", "/counts")["underWay"].toInt(), 0, 60000);
        const int renderedForNobody = filesIn(folder, ".png").size() - rendered;
        qInfo("%d of 12 pages rendered after their clients had gone", renderedForNobody);
        QVERIFY2(renderedForNobody <= 2, qPrintable(QString("%1 pages were rendered for clients that had gone").arg(renderedForNobody)));
    }

    // Page renderings take turns between documents (and hubs): another document's page waits for
    // one page of the first, not for all that were asked for before it.
    void pageRenderingsTakeTurns()
    {
        PageService service;
        QVERIFY2(startPageService(service), qPrintable(service.cloud.errorText()));
        QStringList finished;
        QList<QNetworkReply*> waiting;
        service.cloud.clearRequests();
        for (int page = 2; page <= 11; ++page) {
            waiting << service.ask(0, page);
            connect(waiting.last(), &QNetworkReply::finished, this, [&finished, page] { finished << QString::number(page); });
        }
        QTRY_COMPARE_WITH_TIMEOUT(service.pagesRequested(), 10, 20000);
        waiting << service.ask(1, 2);
        connect(waiting.last(), &QNetworkReply::finished, this, [&finished] { finished << "other"; });
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 11, 120000);
        qInfo("answered in the order %s", qPrintable(finished.join(' ')));
        for (QNetworkReply* reply : waiting)
            QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QVERIFY2(finished.indexOf("other") <= 2, qPrintable("the other document's page came after " + finished.join(' ')));
    }

    // A few page renderings wait per hub and document (16 at the service's start, 4 here): of 30
    // pages asked for at once, those past them are told to come back (503) rather than queued
    // without end.
    void pageRenderingsWaitingBounded()
    {
        PageService service;
        QVERIFY2(startPageService(service), qPrintable(service.cloud.errorText()));
        service.cloud.control("POST", "/config", QJsonObject { { "pagesWaiting", 4 } });
        QList<QNetworkReply*> crowd;
        for (int page = 2; page <= 31; ++page)
            crowd << service.ask(0, page);
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(crowd.begin(), crowd.end(), [](QNetworkReply* reply) { return reply->isFinished(); }), 120000);
        int refused = 0;
        for (QNetworkReply* reply : crowd) {
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            QVERIFY2(status == 200 || status == 503, qPrintable(QString::number(status)));
            refused += status == 503 ? 1 : 0;
        }
        qInfo("%d of %d page requests refused while the queue was full", refused, int(crowd.size()));
        QVERIFY2(refused >= 5, qPrintable(QString("%1 of %2 page requests refused").arg(refused).arg(crowd.size())));
        QVERIFY(refused < crowd.size());
    }

    // Conversions take turns between the hubs that uploaded the documents: another hub's one-page
    // PDF waits for one of the first hub's conversions, not for all of its queue.
    void conversionsTakeTurnsByHub()
    {
        Service service;
        QVERIFY2(startService(service, QJsonObject { { "renderings", 1 } }), qPrintable(service.cloud.errorText()));
        const ProcessWatch standIn(service.cloud.processId());
        const Reply held = uploadAs(service.token, service.files(), "long.docx", DocumentFixtures::longWordDocument(120000));
        QCOMPARE(held.status, 201);
        QTRY_VERIFY_WITH_TIMEOUT(!standIn.descendants("oosplash").isEmpty(), 30000);
        QStringList first;
        for (int n = 1; n <= 3; ++n) {
            const Reply queued = uploadAs(service.token, service.files(), QString("first %1.pdf").arg(n), DocumentFixtures::pdf(2));
            QCOMPARE(queued.status, 201);
            first << queued.json().value("uuid").toString();
        }
        const QString otherToken = service.cloud.issueToken(QStringLiteral("TSY-TEST-0002"));
        const QString otherWorkspace = newWorkspace(service, otherToken);
        const Reply other = uploadAs(otherToken, service.cloud.baseUrl() + "/sec/hub/workspaces/" + otherWorkspace + "/files", "other.pdf",
                                     DocumentFixtures::pdf(1));
        QCOMPARE(other.status, 201);
        const QString otherId = other.json().value("uuid").toString();
        // The long conversion goes: the queue moves on.
        QCOMPARE(requestAs(service.token, "DELETE", service.files() + '/' + held.json().value("uuid").toString()).status, 204);
        QTRY_VERIFY_WITH_TIMEOUT(!previewEventsOf(service.cloud, first.last()).isEmpty() && !previewEventsOf(service.cloud, otherId).isEmpty(),
                                 60000);
        QStringList order;
        for (const QJsonValue& event : service.cloud.events()) {
            if (event["kind"].toString() != "file-preview-updated")
                continue;
            for (const QString& id : first + QStringList { otherId })
                if (event["xml"].toString().contains(id))
                    order << (id == otherId ? QStringLiteral("other") : QStringLiteral("first %1").arg(first.indexOf(id) + 1));
        }
        qInfo("previews in the order %s", qPrintable(order.join(", ")));
        QVERIFY2(order.indexOf("other") <= 1, qPrintable("the other hub's document came after " + order.join(", ")));
    }

    // A few conversions wait per hub (8 at the service's start, 2 here; 32 in all): a document
    // past them gets no previews at once (file-preview-failed) rather than a place at the end of
    // a queue without end; those that wait are converted in their turn.
    void conversionsWaitingBounded()
    {
        Service service;
        QVERIFY2(startService(service, QJsonObject { { "renderings", 1 }, { "conversionsWaiting", 2 } }),
                 qPrintable(service.cloud.errorText()));
        const ProcessWatch standIn(service.cloud.processId());
        const Reply held = uploadAs(service.token, service.files(), "long.docx", DocumentFixtures::longWordDocument(120000));
        QCOMPARE(held.status, 201);
        QTRY_VERIFY_WITH_TIMEOUT(!standIn.descendants("oosplash").isEmpty(), 30000);
        QStringList queued;
        for (int n = 1; n <= 3; ++n) {
            const Reply uploaded = uploadAs(service.token, service.files(), QString("queued %1.pdf").arg(n), DocumentFixtures::pdf(1));
            QCOMPARE(uploaded.status, 201);
            queued << uploaded.json().value("uuid").toString();
        }
        QTRY_COMPARE_WITH_TIMEOUT(previewEventsOf(service.cloud, queued.last()), QStringList { "file-preview-failed" }, 10000);
        QVERIFY2(!standIn.descendants("oosplash").isEmpty(), "the first conversion ended before the queue was full");
        QCOMPARE(requestAs(service.token, "DELETE", service.files() + '/' + held.json().value("uuid").toString()).status, 204);
        for (const QString& id : queued.mid(0, 2))
            QTRY_COMPARE_WITH_TIMEOUT(previewEventsOf(service.cloud, id), QStringList { "file-preview-updated" }, 60000);
    }

    // Deleting a workspace forgets its documents' renderings: a conversion under way ends, the
    // rendered pages and the stored documents leave the disk, and the documents' page sessions
    // end.
    void workspaceDeletionForgetsRenderings()
    {
        Service service;
        QVERIFY2(startService(service), qPrintable(service.cloud.errorText()));
        const ProcessWatch standIn(service.cloud.processId());
        const Reply ready = uploadAs(service.token, service.files(), "ready.pdf", DocumentFixtures::pdf(2));
        QCOMPARE(ready.status, 201);
        const QString readyId = ready.json().value("uuid").toString();
        QTRY_COMPARE_WITH_TIMEOUT(previewEventsOf(service.cloud, readyId), QStringList { "file-preview-updated" }, 60000);
        const QString document = ready.json().value("url").toString();
        QCOMPARE(requestAs(service.token, "GET", document + "/pages/2.png").status, 200);
        QCOMPARE(uploadAs(service.token, service.files(), "long.docx", DocumentFixtures::longWordDocument(120000)).status, 201);
        QList<ProcessWatch::Entry> conversion;
        QTRY_VERIFY_WITH_TIMEOUT(!(conversion = standIn.descendants("oosplash")).isEmpty(), 30000);
        // The ready document's page has its session open.
        QNetworkRequest streamRequest { QUrl(document + "/session/events?page=0") };
        streamRequest.setSslConfiguration(CloudStandIn::clientSslConfiguration());
        streamRequest.setRawHeader("X-Api-Token", service.token.toUtf8());
        std::unique_ptr<QNetworkReply> stream(m_network.get(streamRequest));
        QByteArray streamed;
        connect(stream.get(), &QNetworkReply::readyRead, this, [&] { streamed += stream->readAll(); });
        QTRY_VERIFY_WITH_TIMEOUT(streamed.contains("presences"), 5000);

        const QString folder = service.cloud.control("GET", "/renderings")["folder"].toString();
        const auto left = [&folder] {
            QStringList files;
            QDirIterator found(folder, QDir::Files, QDirIterator::Subdirectories);
            while (found.hasNext())
                files << found.next();
            return files;
        };
        QVERIFY(!left().isEmpty());
        QCOMPARE(requestAs(service.token, "DELETE", service.cloud.baseUrl() + "/sec/hub/workspaces/" + service.workspace).status, 204);
        QVERIFY2(PeerProcess::waitUntil([&] { return !ProcessWatch::isRunning(conversion.first()); }, 5000),
                 "the conversion of the deleted workspace's document still runs");
        QTRY_VERIFY2_WITH_TIMEOUT(left().isEmpty(), qPrintable("left on disk: " + left().join(", ")), 5000);
        QTRY_VERIFY2_WITH_TIMEOUT(stream->isFinished(), "the page session of the deleted workspace's document goes on", 5000);
    }

    // Ending the service ends its renderings: no LibreOffice of it runs on, and the rendering's
    // folder (with the uploaded document in it) is gone, as is the service's folder.
    void renderingsEndWithTheService()
    {
        const ProcessWatch standIn(m_cloud.processId());
        QCOMPARE(upload("endless.docx", DocumentFixtures::longWordDocument(60000)).status, 201);
        // Where LibreOffice reads the uploaded document from: a word of its command line. A process
        // found can end before its command line is read (LibreOffice may start itself again), so
        // the one that converts is waited for.
        const auto documentRead = [&standIn] {
            for (const ProcessWatch::Entry& conversion : standIn.descendants("soffice.bin")) {
                QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(conversion.pid));
                if (!commandLine.open(QIODevice::ReadOnly))
                    continue;
                for (const QByteArray& word : commandLine.readAll().split('\0'))
                    if (word.contains("/document."))
                        return QString::fromLocal8Bit(word);
            }
            return QString();
        };
        // Waited for once: a QTRY macro would look again after its wait, and find nothing when
        // that look came while LibreOffice started itself again.
        QString document;
        QVERIFY2(PeerProcess::waitUntil([&] { return !(document = documentRead()).isEmpty(); }, 30000), "document not read");
        const QList<ProcessWatch::Entry> programs = standIn.descendants();
        QVERIFY2(QFileInfo(document).isFile(), qPrintable(document));
        const QString serviceFolder = m_cloud.control("GET", "/renderings")["folder"].toString();

        m_cloud.stop();
        for (const ProcessWatch::Entry& program : programs)
            QVERIFY2(PeerProcess::waitUntil([&] { return !ProcessWatch::isRunning(program); }, 5000),
                     qPrintable(QString("%1 (process %2) still runs after the service ended").arg(QString(program.name)).arg(program.pid)));
        QVERIFY2(!QFileInfo::exists(QFileInfo(document).absolutePath()),
                 qPrintable(QFileInfo(document).absolutePath() + " is still there after the service ended"));
        QVERIFY2(serviceFolder.isEmpty() || !QFileInfo::exists(serviceFolder), qPrintable(serviceFolder));
    }
};

TESSARY_TEST_MAIN(TestLocalServiceBounds, QCoreApplication)
#include "tst_localservicebounds.moc"
