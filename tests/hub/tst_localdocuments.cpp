// The local service's documents: each uploaded document is rendered as the service renders it
// (PDF pages with poppler, office documents converted to PDF by LibreOffice first), its record
// names its kind, its previews are its real pages, decodable, as many as it has, and a document
// that cannot be rendered is announced as such ("file-preview-failed") with no pages. Its address
// is a page that shows those pages to the viewer. A document is read as the kind it was accepted
// as, and nothing it links (a local file, another host) gets into its pages.

#include "tests/common/CloudStandIn.h"
#include "tests/common/StandInRequests.h"
#include "tests/common/DocumentFixtures.h"
#include "tests/common/TestEnvironment.h"

#include <QEventLoop>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslKey>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

namespace {

using Reply = StandInReply;

// The n-th of count vertical strips of the page (as the PDF fixture fills them), less a margin.
QRect strip(const QImage& page, int n, int count)
{
    const int width = page.width() / count;
    return QRect(n * width + width / 4, page.height() / 4, width / 2, page.height() / 2);
}

double meanLightness(const QImage& image, const QRect& area)
{
    qint64 sum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            sum += image.pixelColor(x, y).lightness();
    return double(sum) / (area.width() * area.height());
}

} // namespace

class TestLocalDocuments : public QObject
{
    Q_OBJECT

private:
    CloudStandIn m_cloud;
    QNetworkAccessManager m_network;
    QString m_token;
    QString m_workspace;

    Reply request(const QByteArray& verb, const QString& address, const QByteArray& body = QByteArray(),
                  const QList<QPair<QByteArray, QByteArray>>& headers = {}, bool clientCertificate = true)
    {
        return standInRequest(m_network, verb, address, m_token, body, headers, clientCertificate);
    }

    Reply upload(const QString& name, const QByteArray& data)
    {
        const QByteArray boundary = "tessary-local-documents";
        const QByteArray body = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"blob\"\r\n"
            "Content-Type: application/octet-stream\r\n\r\n" + data + "\r\n--" + boundary + "--\r\n";
        return request("POST", m_cloud.baseUrl() + "/sec/hub/workspaces/" + m_workspace + "/files/editable", body,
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

private slots:
    void initTestCase()
    {
        QVERIFY2(m_cloud.start(), qPrintable(m_cloud.errorText()));
        m_token = m_cloud.issueToken();
        const Reply created = request("POST", m_cloud.baseUrl() + "/sec/hub/workspaces",
                                      R"({"title":"Documents","description":"","width":1920,"height":1080})",
                                      { { "Content-Type", "application/json" } });
        QCOMPARE(created.status, 201);
        m_workspace = created.json().value("uuid").toString();
    }

    void rendering_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("pages");          // -1: cannot be rendered; 0: not a document
        QTest::addColumn<bool>("landscape");

        QTest::newRow("PDF of three pages") << "Quarterly report.pdf" << DocumentFixtures::pdf(3) << "pdf" << 3 << false;
        QTest::newRow("landscape PDF") << "wide.pdf" << DocumentFixtures::pdf(2, QSizeF(842, 595)) << "pdf" << 2 << true;
        QTest::newRow("text document") << "notes.docx" << DocumentFixtures::office("docx", 2) << "docx" << 2 << false;
        QTest::newRow("presentation") << "slides.pptx" << DocumentFixtures::office("pptx", 3) << "pptx" << 3 << true;
        QTest::newRow("spreadsheet") << "figures.xlsx" << DocumentFixtures::office("xlsx", 2) << "xlsx" << 2 << false;
        QTest::newRow("PDF that is not one") << "broken.pdf" << QByteArray("%PDF-1.4\n% nothing more\n%%EOF\n") << "pdf" << -1 << false;
        QTest::newRow("name that reads as options") << "--help; rm -rf ~ $(x).pdf" << DocumentFixtures::pdf(1) << "pdf" << 1 << false;
        QTest::newRow("picture") << "photo.png" << QByteArray("\x89PNG\r\n\x1a\n", 8) << "png" << 0 << false;
    }

    void rendering()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, data);
        QFETCH(QString, kind);
        QFETCH(int, pages);
        QFETCH(bool, landscape);
        QVERIFY(!data.isEmpty());

        const Reply uploaded = upload(name, data);
        QCOMPARE(uploaded.status, 201);
        const QString fileId = uploaded.json().value("uuid").toString();
        QCOMPARE(uploaded.json().value("mimeType").toString(), kind);
        const QString address = uploaded.json().value("url").toString();
        QCOMPARE(address, m_cloud.baseUrl() + "/sec/hub/workspaces/" + m_workspace + "/files/" + fileId + "/document");

        // Rendered once, then announced: updated, or failed.
        const QString infoAddress = m_cloud.baseUrl() + "/sec/hub/workspaces/" + m_workspace + "/files/" + fileId + "/preview-info";
        if (pages == 0) {
            QCOMPARE(request("GET", infoAddress).status, 204);
            QCOMPARE(previewEventsOf(fileId), QStringList());
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(!previewEventsOf(fileId).isEmpty(), 90000);
        QCOMPARE(previewEventsOf(fileId),
                 QStringList { pages > 0 ? QStringLiteral("file-preview-updated") : QStringLiteral("file-preview-failed") });
        const Reply info = request("GET", infoAddress);
        const Reply state = request("GET", address + "/pages");
        QCOMPARE(state.status, 200);
        if (pages < 0) {
            QCOMPARE(info.status, 422);
            QCOMPARE(state.json().value("state").toString(), QString("failed"));
            return;
        }
        QCOMPARE(info.status, 200);
        QCOMPARE(info.json().value("numberOfPages").toInt(), pages);
        QCOMPARE(state.json(), (QJsonObject { { "state", "ready" }, { "pages", pages } }));
        const QJsonArray pagesInfo = info.json().value("pagesInfo").toArray();
        QCOMPARE(pagesInfo.size(), pages);

        // Each page is a picture of the page: decodable, the page's shape, its own content.
        QVector<QByteArray> seen;
        for (int n = 0; n < pages; ++n) {
            QCOMPARE(pagesInfo.at(n)["pageNumber"].toInt(), n + 1);
            const Reply picture = request("GET", pagesInfo.at(n)["pageUrl"].toString());
            QCOMPARE(picture.status, 200);
            QCOMPARE(picture.contentType, QByteArray("image/png"));
            QImage page;
            QVERIFY2(page.loadFromData(picture.body, "PNG"), qPrintable(QString("page %1 does not decode").arg(n + 1)));
            QVERIFY(qMax(page.width(), page.height()) >= 600);
            QCOMPARE(page.width() > page.height(), landscape);
            QVERIFY2(!seen.contains(picture.body), qPrintable(QString("page %1 is the same picture as an earlier one").arg(n + 1)));
            seen << picture.body;
            if (kind == "pdf") {
                // The PDF's page n has the n-th strip black, the others white.
                for (int s = 0; s < pages; ++s) {
                    const double lightness = meanLightness(page, strip(page, s, pages));
                    QVERIFY2(s == n ? lightness < 30 : lightness > 225,
                             qPrintable(QString("page %1, strip %2: lightness %3").arg(n + 1).arg(s + 1).arg(lightness)));
                }
            } else {
                // Something is written on every page.
                int dark = 0;
                for (int y = 0; y < page.height(); ++y)
                    for (int x = 0; x < page.width(); ++x)
                        dark += page.pixelColor(x, y).lightness() < 128;
                QVERIFY2(dark > 20, qPrintable(QString("page %1 is blank").arg(n + 1)));
            }
        }

        // The document's address is its page, which shows those pages through the channel.
        const Reply documentPage = request("GET", address + "?ts=1&user=Room&workspaceId=" + m_workspace + "&hubId=h");
        QCOMPARE(documentPage.status, 200);
        QVERIFY(documentPage.contentType.startsWith("text/html"));
        QVERIFY(documentPage.body.contains("openDocumentChannel("));
        QCOMPARE(request("GET", address + "/qwebchannel.js").status, 200);
        QVERIFY(request("GET", address + "/channel.js").body.contains("window.openDocumentChannel"));
        const Reply firstPage = request("GET", address + "/pages/1.png");
        QCOMPARE(firstPage.status, 200);
        QCOMPARE(firstPage.body, seen.first());
        QCOMPARE(request("GET", address + "/pages/" + QString::number(pages + 1) + ".png").status, 404);
    }

    // A document that links a picture instead of holding it, local or on another host: no page
    // shows it and no host is asked for it. A document that is not what its name says (a flat
    // OpenDocument text, an HTML page, named ".docx") is not rendered as what it is.
    void linkedContentIsNotDrawn_data()
    {
        QTest::addColumn<QString>("kind");   // the document: "flat text", "html" or "word"
        QTest::addColumn<bool>("remote");    // the picture is on another host, else a local file
        QTest::addColumn<bool>("rendered");  // else refused: file-preview-failed

        QTest::newRow("flat text named .docx linking a local picture") << "flat text" << false << false;
        QTest::newRow("HTML named .docx showing a local picture") << "html" << false << false;
        QTest::newRow("HTML named .docx showing a remote picture") << "html" << true << false;
        QTest::newRow("Word document linking a local picture") << "word" << false << true;
        QTest::newRow("Word document linking a remote picture") << "word" << true << true;
    }

    void linkedContentIsNotDrawn()
    {
        QFETCH(QString, kind);
        QFETCH(bool, remote);
        QFETCH(bool, rendered);

        // A picture of a colour that nothing else on a page has, in a folder of this machine and
        // on a host of the test's that counts who asks for it.
        const QColor secret(255, 0, 255);
        QImage picture(64, 64, QImage::Format_RGB32);
        picture.fill(secret);
        QTemporaryDir folder;
        const QString path = folder.filePath("secret.png");
        QVERIFY(picture.save(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray png = file.readAll();
        QTcpServer host;
        QVERIFY(host.listen(QHostAddress::LocalHost));
        int asked = 0;
        connect(&host, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket* socket = host.nextPendingConnection()) {
                ++asked;
                connect(socket, &QTcpSocket::readyRead, socket, [socket, png] {
                    socket->readAll();
                    socket->write("HTTP/1.0 200 OK\r\nContent-Type: image/png\r\nContent-Length: " + QByteArray::number(png.size())
                                  + "\r\n\r\n" + png);
                    socket->disconnectFromHost();
                });
            }
        });
        const QString address = remote ? QString("http://127.0.0.1:%1/secret.png").arg(host.serverPort())
                                       : QUrl::fromLocalFile(path).toString();
        const QByteArray data = kind == "flat text" ? DocumentFixtures::flatTextLinking(address)
            : kind == "html"                        ? DocumentFixtures::htmlLinking(address)
                                                    : DocumentFixtures::wordLinking(address);

        static int documents = 0;
        const Reply uploaded = upload(QString("linked %1.docx").arg(++documents), data);
        QCOMPARE(uploaded.status, 201);
        const QString fileId = uploaded.json().value("uuid").toString();
        QTRY_VERIFY_WITH_TIMEOUT(!previewEventsOf(fileId).isEmpty(), 90000);
        const QString infoAddress = m_cloud.baseUrl() + "/sec/hub/workspaces/" + m_workspace + "/files/" + fileId + "/preview-info";
        const Reply info = request("GET", infoAddress);
        QCOMPARE(asked + int(host.hasPendingConnections()), 0);
        if (!rendered) {
            QCOMPARE(previewEventsOf(fileId), QStringList { "file-preview-failed" });
            QCOMPARE(info.status, 422);
            return;
        }
        QCOMPARE(previewEventsOf(fileId), QStringList { "file-preview-updated" });
        QCOMPARE(info.status, 200);
        for (const QJsonValue& pageInfo : info.json().value("pagesInfo").toArray()) {
            QImage page;
            QVERIFY(page.loadFromData(request("GET", pageInfo["pageUrl"].toString()).body, "PNG"));
            int shown = 0;
            int written = 0;
            for (int y = 0; y < page.height(); ++y)
                for (int x = 0; x < page.width(); ++x) {
                    const QColor colour = page.pixelColor(x, y);
                    shown += colour.red() > 200 && colour.green() < 60 && colour.blue() > 200;
                    written += colour.lightness() < 128;
                }
            QVERIFY2(shown == 0, qPrintable(QString("%1 pixels of the linked picture on page %2").arg(shown).arg(pageInfo["pageNumber"].toInt())));
            if (pageInfo["pageNumber"].toInt() == 1)
                QVERIFY2(written > 20, "page 1 is blank: the document's own text is missing");
        }
    }

    // The web views that show the pages present no client certificate: the pages and what they
    // load come without one, with the API token; the service's API does not, nor do pages
    // without the token.
    void documentPagesNeedNoClientCertificate()
    {
        const Reply uploaded = upload("plain.pdf", DocumentFixtures::pdf(1));
        QCOMPARE(uploaded.status, 201);
        const QString address = uploaded.json().value("url").toString();
        const QString fileId = uploaded.json().value("uuid").toString();
        QTRY_VERIFY_WITH_TIMEOUT(!previewEventsOf(fileId).isEmpty(), 30000);
        QCOMPARE(request("GET", address, {}, {}, false).status, 200);
        QCOMPARE(request("GET", address + "/pages", {}, {}, false).status, 200);
        QCOMPARE(request("GET", address + "/pages/1.png", {}, {}, false).status, 200);
        m_cloud.clearRequests();
        QCOMPARE(request("GET", m_cloud.baseUrl() + "/sec/hub/workspaces/" + m_workspace + "/files", {}, {}, false).status, 0);
        QCOMPARE(request("GET", address.left(address.lastIndexOf('/')) + "/preview-info", {}, {}, false).status, 0);
        QVERIFY(m_cloud.waitForMarker());
        QCOMPARE(m_cloud.requests().size(), 0);
        const QString token = m_token;
        m_token = QStringLiteral("not-a-token");
        const int withoutToken = request("GET", address, {}, {}, false).status;
        m_token = token;
        QCOMPARE(withoutToken, 401);
    }
};

TESSARY_TEST_MAIN(TestLocalDocuments, QCoreApplication)
#include "tst_localdocuments.moc"
