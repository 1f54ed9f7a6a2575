#pragma once

#include "tests/common/CloudStandIn.h"
#include "tests/common/StandInRequests.h"
#include "tests/common/DocumentFixtures.h"
#include "tests/common/ProcessWatch.h"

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
#include <QNetworkRequest>
#include <QSslKey>
#include <QSslSocket>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <vector>

namespace localservice {

using Reply = StandInReply;

constexpr qint64 megabyte = 1024 * 1024;
// The service's documented upload limit.
constexpr qint64 uploadLimit = 100 * megabyte;

// The files below the folder whose names end so.
inline QStringList filesIn(const QString& folder, const QString& suffix)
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

} // namespace localservice

// What the tests of the local service's bounds share: the stand-in a test class's functions use
// (with a workspace of a test hub), stand-ins of a test's own started with the bounds it gives, and
// the requests, uploads and raw bodies sent to them.
class LocalServiceFixture
{
protected:
    using Reply = localservice::Reply;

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
        const QByteArray block(int(localservice::megabyte), 'x');
        QByteArray answer;
        qint64 sent = 0;
        QElapsedTimer timer;
        timer.start();
        while (socket.state() == QAbstractSocket::ConnectedState && !answer.contains("\r\n") && timer.elapsed() < 120000) {
            if (sent < length && socket.bytesToWrite() < 4 * localservice::megabyte) {
                const int size = int(qMin<qint64>(localservice::megabyte, length - sent));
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

    // The shared stand-in started, with a workspace of a test hub: empty, else what went wrong.
    QString startShared()
    {
        if (!m_cloud.start())
            return m_cloud.errorText();
        m_token = m_cloud.issueToken();
        const Reply created = request("POST", m_cloud.baseUrl() + "/sec/hub/workspaces",
                                      R"({"title":"Bounds","description":"","width":1920,"height":1080})",
                                      { { "Content-Type", "application/json" } });
        if (created.status != 201)
            return QStringLiteral("the workspace was not made: %1").arg(created.status);
        m_workspace = created.json().value("uuid").toString();
        return QString();
    }
};
