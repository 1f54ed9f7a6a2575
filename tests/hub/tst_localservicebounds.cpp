// The local service under loads it must bound, as scripts/run starts it for a person: request
// bodies checked before they are read and never buffered past a limit, document conversions
// queued a few at once and stopped once a newer upload overtakes them, rendered pages kept on
// disk and made on demand (every page of a long document, none held in memory), and the
// renderings ended with the service, their folders with the uploaded documents removed. The
// stand-in's memory and programs are read from /proc, not from what it says of itself.

#include "tests/common/CloudStandIn.h"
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

namespace {

struct Reply
{
    int status = 0;
    QByteArray body;
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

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
        QNetworkRequest request { QUrl(address) };
        request.setSslConfiguration(CloudStandIn::clientSslConfiguration());
        request.setRawHeader("X-Api-Token", m_token.toUtf8());
        for (const auto& header : headers)
            request.setRawHeader(header.first, header.second);
        QNetworkReply* reply = m_network.sendCustomRequest(request, verb, body);
        QEventLoop loop;
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        Reply answer { reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll() };
        reply->deleteLater();
        return answer;
    }

    QString filesAddress() const { return m_cloud.baseUrl() + "/sec/hub/workspaces/" + m_workspace + "/files"; }

    Reply upload(const QString& name, const QByteArray& data)
    {
        const QByteArray boundary = "tessary-service-bounds";
        const QByteArray body = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"blob\"\r\n"
            "Content-Type: application/octet-stream\r\n\r\n" + data + "\r\n--" + boundary + "--\r\n";
        return request("POST", filesAddress() + "/editable", body,
                       { { "Content-Type", "multipart/form-data; boundary=" + boundary }, { "X-File-Name", QUrl::toPercentEncoding(name) },
                         { "X-Override-File", "true" } });
    }

    // The kinds of the preview events the service made for the file, in order.
    QStringList previewEventsOf(const QString& fileId)
    {
        QStringList kinds;
        for (const QJsonValue& event : m_cloud.events()) {
            const QString kind = event["kind"].toString();
            if (kind.startsWith("file-preview-") && event["xml"].toString().contains("file-uuid=\"" + fileId + "\""))
                kinds << kind;
        }
        return kinds;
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
        QString document;
        QTRY_VERIFY_WITH_TIMEOUT(!(document = documentRead()).isEmpty(), 30000);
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
