// The local service's stored state under loads it must bound, as scripts/run starts it for a
// person: request bodies checked before they are read and never buffered past a limit, a board's
// undo history and record of events bounded, no record only tests read kept (and a test's records
// bounded), a change stored whole or refused, a change of nothing no step, feedback and shares
// bounded, the quotas of a workspace and of the service, uploads kept on disk and an upload ended
// early leaving nothing. The stand-in's memory and descriptors are read from /proc, not from what
// it says of itself. Its renderings of documents are tst_localrenderings'.

#include "tests/hub/LocalServiceFixture.h"
#include "tests/common/TestEnvironment.h"

#include <QUuid>

#include <functional>

using namespace localservice;

namespace {

const QList<QPair<QByteArray, QByteArray>> jsonType { { "Content-Type", "application/json" } };

// The bytes of the JSON a control route answers with (0: it answered no JSON, as a record the
// stand-in does not keep).
qint64 answerBytes(CloudStandIn& cloud, const QByteArray& path)
{
    const QJsonValue value = cloud.control("GET", path);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact).size();
    return value.isObject() ? QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact).size() : 0;
}

// Sends count requests (requestText(n)) on one TLS connection without a client certificate, a few
// at a time (the stand-in ends a connection that pipelines much more than a few requests' worth),
// each few once the last are answered; how many were answered.
int sendMany(quint16 port, int count, const std::function<QByteArray(int)>& requestText)
{
    QSslSocket socket;
    QSslConfiguration ssl = CloudStandIn::clientSslConfiguration();
    ssl.setLocalCertificateChain({});
    ssl.setPrivateKey(QSslKey());
    socket.setSslConfiguration(ssl);
    socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForEncrypted(10000))
        return 0;
    int answered = 0;
    QByteArray pending;
    for (int sent = 0; sent < count;) {
        const int batch = qMin(8, count - sent);
        for (int n = 0; n < batch; ++n)
            socket.write(requestText(sent + n));
        sent += batch;
        while (answered < sent) {
            if (socket.state() != QAbstractSocket::ConnectedState || !socket.waitForReadyRead(30000))
                return answered;
            pending += socket.readAll();
            for (int at = pending.indexOf("HTTP/1.1 "); at >= 0; at = pending.indexOf("HTTP/1.1 ")) {
                ++answered;
                pending.remove(0, at + 9);
            }
        }
    }
    return answered;
}

// The stand-in's open descriptors of files in its folder (/proc/<pid>/fd), a file removed but
// held open included ("... (deleted)").
QStringList openFilesIn(qint64 pid, const QString& folder)
{
    QStringList open;
    const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& name : descriptors.entryList(QDir::NoDotAndDotDot | QDir::System | QDir::Files)) {
        const QString target = QFileInfo(descriptors.filePath(name)).symLinkTarget();
        if (target.startsWith(folder))
            open << target;
    }
    return open;
}

} // namespace

class TestLocalServiceBounds : public QObject, public LocalServiceFixture
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QString failed = startShared();
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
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

    // What only tests read is kept only when the test asks for it, and bounded even then: the
    // record of requests, the count of requests under way, the item history and the write log.
    // A person's service, hammered with requests it cannot answer, keeps none of it (each control
    // route of a record answers 404) and stays as it was; a test's keeps each within its bound,
    // lowered here through "/config": a picture's address of 6 MB is noted by its length, not kept
    // whole in every note. Before: 20,000 requests without a certificate to missing previews, each
    // path a new kind of request, grew the stand-in by some 120 MB; the notes of one picture
    // updated 16 times kept 96 MB, and bulk deletions naming ids nobody holds kept every id.
    void testRecordsBounded_data()
    {
        QTest::addColumn<bool>("record");
        QTest::addColumn<QJsonObject>("config");
        QTest::addColumn<QString>("traffic"); // "previews", "picture", "notes" or "deletions"
        QTest::addColumn<QByteArray>("route"); // the record read back, with its most bytes
        QTest::addColumn<qint64>("most");
        QTest::newRow("requests to missing previews, a person's service")
            << false << QJsonObject() << "previews" << QByteArray() << qint64(0);
        QTest::newRow("requests to missing previews, a test's record of requests")
            << true << QJsonObject { { "recordBytes", 4 * megabyte } } << "previews" << QByteArray("/requests") << 4 * megabyte + 64 * 1024;
        QTest::newRow("requests to missing previews, a test's count of requests under way")
            << true << QJsonObject { { "concurrencyKinds", 100 } } << "previews" << QByteArray("/concurrency") << 100 * 700LL;
        QTest::newRow("a picture's address of 6 MB in the item history")
            << true << QJsonObject() << "picture" << QByteArray("/history") << megabyte;
        QTest::newRow("notes of texts past the history's bytes")
            << true << QJsonObject { { "historyBytes", 2 * megabyte } } << "notes" << QByteArray("/history") << 2 * megabyte + 64 * 1024;
        QTest::newRow("bulk deletions naming ids nobody holds, a test's write log")
            << true << QJsonObject { { "writeLogBytes", megabyte } } << "deletions" << QByteArray("/writes") << megabyte + 64 * 1024;
    }

    void testRecordsBounded()
    {
        QFETCH(bool, record);
        QFETCH(QJsonObject, config);
        QFETCH(QString, traffic);
        QFETCH(QByteArray, route);
        QFETCH(qint64, most);
        Service service;
        service.cloud.setRecord(record);
        QVERIFY2(startService(service, config), qPrintable(service.cloud.errorText()));
        const QString items = service.cloud.baseUrl() + "/sec/hub/workspaces/" + service.workspace + "/boards/" + service.board + "/items";
        const ProcessWatch standIn(service.cloud.processId());
        const QByteArray filler(4000, 'p');
        const auto missingPreviews = [&](const QByteArray& prefix, int count) {
            return sendMany(service.cloud.contentPort(), count, [&](int n) {
                return "GET /canvas/api/previews/" + prefix + QByteArray::number(n) + filler + "/1.png HTTP/1.1\r\nHost: localhost\r\n\r\n";
            }) == count;
        };
        // A first few thousand: the stand-in's heap grows to its working size.
        if (traffic == "previews")
            QVERIFY(missingPreviews("first", 5000));
        const qint64 before = standIn.residentKib();
        if (traffic == "previews") {
            QVERIFY(missingPreviews("then", 20000));
        } else if (traffic == "picture" || traffic == "notes") {
            const int versions = traffic == "picture" ? 16 : 200;
            const auto content = [&](int version) {
                const QString filler(traffic == "picture" ? 6 * 1000 * 1000 : 60 * 1000, QChar('a' + version % 26));
                return QJsonDocument(QJsonObject { { "content", QString::fromUtf8(QJsonDocument(QJsonObject {
                    { "uuid", "{00000000-0000-4000-8000-000000000001}" }, { "type", 8 },
                    { traffic == "picture" ? "url" : "text", filler } }).toJson(QJsonDocument::Compact)) } }).toJson();
            };
            const Reply created = requestAs(service.token, "POST", items, content(0), jsonType);
            QCOMPARE(created.status, 201);
            for (int version = 1; version < versions; ++version)
                QCOMPARE(requestAs(service.token, "PUT", items + '/' + created.json().value("uuid").toString(), content(version), jsonType).status,
                         200);
            const QJsonArray notes = service.cloud.control("GET", "/history").toObject().begin()->toArray();
            if (traffic == "picture")
                QCOMPARE(notes.last()["urlLength"].toInt(), 6 * 1000 * 1000 + 0);
        } else {
            QStringList ids;
            for (int n = 0; n < 200000; ++n)
                ids << QUuid::createUuid().toString(QUuid::WithoutBraces);
            const QByteArray body = QJsonDocument(QJsonArray::fromStringList(ids)).toJson(QJsonDocument::Compact);
            for (int n = 0; n < 8; ++n)
                QVERIFY(requestAs(service.token, "DELETE", items + "/bulk", body, jsonType).status != 0);
        }
        const double grownMib = double(standIn.residentKib() - before) / 1024;
        if (!record) {
            qInfo("%s: the stand-in's resident set grew by %.1f MiB", qPrintable(traffic), grownMib);
            QVERIFY2(grownMib < 24, qPrintable(QString("the stand-in grew by %1 MiB").arg(grownMib, 0, 'f', 1)));
            for (const char* kept : { "/requests", "/history", "/writes", "/concurrency", "/events" })
                QVERIFY2(service.cloud.control("GET", kept).isNull(), kept);
            return;
        }
        const qint64 bytes = answerBytes(service.cloud, route);
        qInfo("%s: %lld bytes (the bound %lld)", route.constData(), bytes, most);
        QVERIFY(bytes > 0);
        QVERIFY2(bytes <= most, qPrintable(QString("%1 holds %2 bytes, past %3").arg(QString(route)).arg(bytes).arg(most)));
    }

    // A bulk change that finds nothing to change is answered as the deletion of an unknown item is,
    // and is no step: the board's undo and redo stay, and no hub hears of it. Before, a bulk
    // deletion of an item another hub had deleted first was answered 204, pushed an empty undo step
    // and took every hub's redo ("nothing to redo", 412).
    void changesOfNothingAreNoStep_data()
    {
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<QString>("body"); // "$gone" stands for an item deleted already
        QTest::newRow("bulk deletion of an item deleted already") << QByteArray("DELETE") << R"(["$gone"])";
        QTest::newRow("bulk deletion of items nobody holds") << QByteArray("DELETE") << R"(["no-such-item","$gone"])";
        QTest::newRow("bulk deletion naming nothing") << QByteArray("DELETE") << "[]";
        QTest::newRow("bulk update naming nothing") << QByteArray("PUT") << "[]";
    }

    void changesOfNothingAreNoStep()
    {
        QFETCH(QByteArray, verb);
        QFETCH(QString, body);
        Service service;
        QVERIFY2(startService(service), qPrintable(service.cloud.errorText()));
        const QString board = service.cloud.baseUrl() + "/sec/hub/workspaces/" + service.workspace + "/boards/" + service.board;
        QStringList ids;
        for (int n = 0; n < 2; ++n) {
            const Reply created = requestAs(service.token, "POST", board + "/items", QJsonDocument(QJsonObject { { "content", QString("item %1").arg(n) } }).toJson(), jsonType);
            QCOMPARE(created.status, 201);
            ids << created.json().value("uuid").toString();
        }
        // One deleted, then another deleted and undone: there is something to redo.
        QCOMPARE(requestAs(service.token, "DELETE", board + "/items/bulk", QJsonDocument(QJsonArray { ids.at(0) }).toJson(), jsonType).status, 204);
        QCOMPARE(requestAs(service.token, "DELETE", board + "/items/bulk", QJsonDocument(QJsonArray { ids.at(1) }).toJson(), jsonType).status, 204);
        QCOMPARE(requestAs(service.token, "POST", board + "/undo").status, 204);
        const QJsonObject before = service.cloud.control("GET", "/state")["boards"][0].toObject();
        QCOMPARE(before["redo"].toInt(), 1);
        const int eventsBefore = service.cloud.control("GET", "/counts")["events"].toInt();

        const Reply unknown = requestAs(service.token, "DELETE", board + "/items/no-such-item");
        const Reply answer = requestAs(service.token, verb, board + "/items/bulk", body.replace("$gone", ids.at(0)).toUtf8(), jsonType);
        QCOMPARE(answer.status, unknown.status);
        QCOMPARE(answer.body, unknown.body);
        const QJsonObject after = service.cloud.control("GET", "/state")["boards"][0].toObject();
        QCOMPARE(after["undo"].toInt(), before["undo"].toInt());
        QCOMPARE(after["redo"].toInt(), 1);
        QCOMPARE(after["items"].toArray(), before["items"].toArray());
        QCOMPARE(service.cloud.control("GET", "/counts")["events"].toInt(), eventsBefore);
        QCOMPARE(requestAs(service.token, "POST", board + "/redo").status, 204);
    }

    // Feedback and shares are bounded: a text past its bound (64 KiB: a field of the feedback, a
    // share's message) is refused with 413 and nothing kept, and of many the latest are kept (the
    // older shares' files go with them). Each row lowers the count kept. Before, feedback of 24 MB
    // was kept whole, and every post for good.
    void feedbackAndSharesBounded_data()
    {
        QTest::addColumn<QString>("endpoint"); // "feedback" or "share"
        QTest::addColumn<QJsonObject>("config");
        QTest::addColumn<int>("textBytes");
        QTest::addColumn<int>("posts");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("kept");
        QTest::newRow("feedback of 24 MB") << "feedback" << QJsonObject() << 24 * 1000 * 1000 << 1 << 413 << 0;
        QTest::newRow("feedback at the bound of a text") << "feedback" << QJsonObject() << 64 * 1024 << 1 << 204 << 1;
        QTest::newRow("more feedback than is kept") << "feedback" << QJsonObject { { "feedbackEntries", 3 } } << 100 << 5 << 204 << 3;
        QTest::newRow("more feedback than its bytes") << "feedback" << QJsonObject { { "feedbackBytes", 100 * 1024 } } << 40 * 1024 << 5 << 204 << 2;
        QTest::newRow("a share's message of 24 MB") << "share" << QJsonObject() << 24 * 1000 * 1000 << 1 << 413 << 0;
        QTest::newRow("more shares than are kept") << "share" << QJsonObject { { "sharesKept", 2 } } << 100 << 4 << 204 << 2;
    }

    void feedbackAndSharesBounded()
    {
        QFETCH(QString, endpoint);
        QFETCH(QJsonObject, config);
        QFETCH(int, textBytes);
        QFETCH(int, posts);
        QFETCH(int, status);
        QFETCH(int, kept);
        Service service;
        QVERIFY2(startService(service, config), qPrintable(service.cloud.errorText()));
        const auto field = [](const QByteArray& name, const QByteArray& value) {
            return "--fb\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
        };
        for (int post = 0; post < posts; ++post) {
            const QByteArray text = QByteArray::number(post) + QByteArray(textBytes - 1, 't');
            QByteArray body;
            QString address = service.cloud.baseUrl() + "/sec/hub/feedback";
            if (endpoint == "feedback") {
                body = field("firstName", "Ada") + field("lastName", "Lovelace") + field("email", "ada@example.test") + field("comments", text);
            } else {
                address = service.cloud.baseUrl() + "/sec/hub/workspaces/" + service.workspace + "/share";
                body = "--fb\r\nContent-Disposition: form-data; name=\"file\"; filename=\"board.pdf\"\r\nContent-Type: application/pdf\r\n\r\n"
                    + QByteArray(2048, char('a' + post)) + "\r\n" + field("destination", "someone@example.test") + field("message", text);
            }
            body += "--fb--\r\n";
            const Reply answered = requestAs(service.token, "POST", address, body,
                                             { { "Content-Type", "multipart/form-data; boundary=fb" }, { "X-File-Name", "board.pdf" } });
            QVERIFY2(answered.status == status, qPrintable(QString("post %1 answered %2 (%3)").arg(post).arg(answered.status).arg(QString(answered.body.left(200)))));
        }
        const QJsonArray stored = service.cloud.control("GET", "/state")[endpoint == "feedback" ? "feedback" : "shares"].toArray();
        QCOMPARE(stored.size(), kept);
        // The latest are kept.
        if (kept > 0)
            QVERIFY(stored.last()[endpoint == "feedback" ? "comments" : "message"].toString().startsWith(QString::number(posts - 1)));
        if (endpoint == "share") {
            const QString folder = service.cloud.control("GET", "/renderings")["folder"].toString();
            QCOMPARE(filesIn(folder, QString()).size(), kept);
        }
    }

    // An upload that ends early leaves nothing: its client goes away in the middle of a part, or
    // its body passes the upload limit (lowered to 8 MiB) in the middle of one; each time the part
    // being written is closed and removed. Before, the files were removed but held open, and their
    // bytes stayed on the disk where no folder shows them.
    void uploadsEndedEarlyLeaveNothing_data()
    {
        QTest::addColumn<bool>("clientGoes"); // else the body passes the limit
        QTest::newRow("the client goes away in the middle of a part") << true;
        QTest::newRow("the body passes the limit in the middle of a part") << false;
    }

    void uploadsEndedEarlyLeaveNothing()
    {
        QFETCH(bool, clientGoes);
        Service service;
        QVERIFY2(startService(service, QJsonObject { { "uploadLimit", 8 * megabyte } }), qPrintable(service.cloud.errorText()));
        const QString folder = service.cloud.control("GET", "/renderings")["folder"].toString();
        const qint64 pid = service.cloud.processId();
        const QByteArray head = "POST /canvas/api/sec/hub/workspaces/" + service.workspace.toUtf8() + "/files/editable HTTP/1.1\r\nHost: 127.0.0.1\r\n"
            "X-Api-Token: " + service.token.toUtf8() + "\r\nX-File-Name: big.pdf\r\nContent-Type: multipart/form-data; boundary=cut\r\n";
        const QByteArray partHead = "--cut\r\nContent-Disposition: form-data; name=\"file\"; filename=\"big.pdf\"\r\n"
                                    "Content-Type: application/pdf\r\n\r\n";
        for (int upload = 0; upload < 5; ++upload) {
            QSslSocket socket;
            socket.setSslConfiguration(CloudStandIn::clientSslConfiguration());
            socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), service.cloud.restPort());
            QVERIFY(socket.waitForEncrypted(10000));
            // Declared within the limit when the client goes, sent without a length when it passes it.
            socket.write(head + (clientGoes ? "Content-Length: " + QByteArray::number(7 * megabyte) + "\r\n\r\n" : QByteArray("Transfer-Encoding: chunked\r\n\r\n")));
            const QByteArray block(int(megabyte), 'x');
            QByteArray answer;
            for (int sent = 0; sent < 24 && answer.isEmpty() && socket.state() == QAbstractSocket::ConnectedState; ++sent) {
                const QByteArray data = (sent == 0 ? partHead : QByteArray()) + block;
                socket.write(clientGoes ? data : QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n");
                while (socket.bytesToWrite() > 0 && socket.state() == QAbstractSocket::ConnectedState)
                    socket.waitForBytesWritten(1000);
                socket.waitForReadyRead(10);
                answer += socket.readAll();
                // The client goes once the part's file holds some of it.
                if (clientGoes && sent >= 3 && PeerProcess::waitUntil([&] { return !openFilesIn(pid, folder).isEmpty(); }, 10000))
                    break;
            }
            if (clientGoes) {
                QVERIFY(!openFilesIn(pid, folder).isEmpty());
                socket.abort();
            } else {
                QVERIFY(PeerProcess::waitUntil([&] { answer += socket.readAll(); return answer.contains("\r\n"); }, 10000));
                QVERIFY2(answer.startsWith("HTTP/1.1 413"), answer.left(100).constData());
            }
            QVERIFY2(PeerProcess::waitUntil([&] { return openFilesIn(pid, folder).isEmpty(); }, 10000),
                     qPrintable("held open: " + openFilesIn(pid, folder).join(", ")));
        }
        QVERIFY(PeerProcess::waitUntil([&] { return filesIn(folder, QString()).isEmpty(); }, 10000));
        QCOMPARE(service.cloud.control("GET", "/state")["files"].toArray().size(), 0);
    }
};

TESSARY_TEST_MAIN(TestLocalServiceBounds, QCoreApplication)
#include "tst_localservicebounds.moc"
