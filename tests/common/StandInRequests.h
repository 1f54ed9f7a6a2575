#pragma once

// Requests to the cloud stand-in (tests/peers/cloud) as any client of the service sends them,
// outside the program's REST client: for the tests that hold the stand-in to its own rules.

#include "tests/common/CloudStandIn.h"

#include <QByteArray>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPair>
#include <QSslConfiguration>
#include <QSslKey>
#include <QString>
#include <QTimer>
#include <QUrl>

// The answer: its status (0: none came), body and content type.
struct StandInReply
{
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

// Sends verb to address with body, the API token and headers, with the hub's client certificate or
// none (then on a connection of its own: an open one may have presented it), and waits up to
// timeoutMs for the answer.
inline StandInReply standInRequest(QNetworkAccessManager& network, const QByteArray& verb, const QString& address,
                                   const QString& token, const QByteArray& body = QByteArray(),
                                   const QList<QPair<QByteArray, QByteArray>>& headers = {}, bool clientCertificate = true,
                                   int timeoutMs = 30000)
{
    QNetworkRequest request { QUrl(address) };
    QSslConfiguration ssl = CloudStandIn::clientSslConfiguration();
    if (!clientCertificate) {
        ssl.setLocalCertificateChain({});
        ssl.setPrivateKey(QSslKey());
    }
    request.setSslConfiguration(ssl);
    request.setRawHeader("X-Api-Token", token.toUtf8());
    for (const auto& header : headers)
        request.setRawHeader(header.first, header.second);
    QNetworkAccessManager alone;
    QNetworkReply* reply = (clientCertificate ? network : alone).sendCustomRequest(request, verb, body);
    QEventLoop loop;
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    StandInReply answer { reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
                          reply->header(QNetworkRequest::ContentTypeHeader).toByteArray() };
    reply->deleteLater();
    return answer;
}
