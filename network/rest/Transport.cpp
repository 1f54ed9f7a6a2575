#include "network/rest/Transport.h"

#include "app/Logging.h"
#include "network/NetworkAccessManager.h"
#include "network/UrlText.h"
#include "network/rest/Request.h"
#include "network/rest/UploadBody.h"

#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QTimer>

namespace Plovant {

namespace {

const QByteArray tokenHeaderName = QByteArrayLiteral("X-Api-Token");

} // namespace

Transport::Transport(NetworkAccessManager* manager, const ClientSettings& settings)
    : m_manager(manager)
    , m_settings(settings)
    , m_serviceUrl(settings.host, QUrl::TolerantMode)
    , m_tls(settings)
{
}

QNetworkReply* Transport::send(Request& request, const QByteArray& body)
{
    return _send(request, body, &m_apiToken);
}

QNetworkReply* Transport::sendWithToken(Request& request, const QByteArray& body, const QString& token)
{
    return _send(request, body, &token);
}

QNetworkReply* Transport::sendWithoutToken(Request& request, const QByteArray& body)
{
    return _send(request, body, nullptr);
}

// Qt's HTTP thread waits for this thread to hear that a new connection is encrypted before the
// first request goes out on it. At start this thread is busy with the window's first frames for
// a second or more, and the sign-in would wait all that time; a connection set up while the
// interface loads is ready by then, and the sign-in leaves on it at once.
void Transport::openServiceConnection()
{
    if (!m_manager || m_serviceUrl.scheme() != QLatin1String("https") || m_serviceUrl.host().isEmpty())
        return;
    m_manager->connectToHostEncrypted(m_serviceUrl.host(), quint16(m_serviceUrl.port(443)), m_tls.serviceConfiguration());
}

void Transport::_prepare(Request& request, const QString* token)
{
    if (token)
        _setTokenHeader(request, *token);
    _applySslConfiguration(request);
    // No cookie of an earlier answer reaches a later request.
    _resetCookies();
}

QNetworkReply* Transport::_send(Request& request, const QByteArray& body, const QString* token)
{
    if (!m_manager)
        return nullptr;
    _prepare(request, token);
    // Transfers are watched for progress instead of a time-out on the whole.
    const int timeout = request.endpoint().timing == Timing::Ordinary ? m_settings.requestTimeoutMs : 0;
    QNetworkReply* reply = nullptr;
    switch (request.endpoint().verb) {
    case Verb::Get:
        reply = m_manager->get(request, timeout);
        break;
    case Verb::Post: {
        auto* device = new UploadBody();
        device->append(body);
        reply = _sendBody(request, device, timeout);
        break;
    }
    case Verb::Put:
        reply = m_manager->put(request, body, timeout);
        break;
    case Verb::Delete:
        reply = m_manager->deleteResource(request, timeout);
        break;
    case Verb::DeleteWithBody:
        reply = m_manager->deleteResource(request, body, timeout);
        break;
    }
    return _started(reply, request);
}

QNetworkReply* Transport::sendMultipart(Request& request, MultipartBody* body)
{
    body->finish();
    if (!m_manager) {
        delete body;
        return nullptr;
    }
    _prepare(request, &m_apiToken);
    // The body gives the length of what it sends; no other length is declared.
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("multipart/form-data; boundary=" + body->boundary()));
    request.setRawHeader(QByteArrayLiteral("MIME-Version"), QByteArrayLiteral("1.0"));
    return _started(_sendBody(request, body, 0), request);
}

QNetworkReply* Transport::_sendBody(Request& request, UploadBody* body, int timeoutMs)
{
    const bool post = request.endpoint().verb == Verb::Post;
    body->setOneShot(post);
    QNetworkReply* reply = post ? m_manager->post(request, body, timeoutMs) : m_manager->put(request, body, timeoutMs);
    if (reply)
        body->setParent(reply);
    else
        delete body;
    return reply;
}

QNetworkReply* Transport::_started(QNetworkReply* reply, const Request& request)
{
    if (reply && request.endpoint().timing == Timing::Transfer)
        _watchTransfer(reply);
    if (reply)
        _boundAnswer(reply, request.endpoint().largestAnswer);
    return reply;
}

void Transport::_boundAnswer(QNetworkReply* reply, qint64 largest)
{
    if (largest <= 0)
        return;
    // Refused as soon as the answer states a larger body, or its body grows beyond the bound.
    auto refuse = [reply, largest](qint64 size) {
        if (size <= largest || reply->isFinished())
            return;
        LOG_WARN << "The answer of" << loggedUrl(reply->url()) << "is larger than its kind ever is:" << size << "bytes, at most"
                 << largest << "taken; refused";
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, refuse]() {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid())
            refuse(length.toLongLong());
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [refuse](qint64 received, qint64 total) {
        refuse(qMax(received, total));
    });
}

void Transport::_watchTransfer(QNetworkReply* reply)
{
    auto* watchdog = new QTimer(reply);
    watchdog->setSingleShot(true);
    watchdog->setInterval(m_settings.transferTimeoutMs);
    QObject::connect(watchdog, &QTimer::timeout, reply, [reply]() {
        if (!reply->isFinished()) {
            LOG_WARN << "No progress on" << loggedUrl(reply->url()) << "for too long";
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::uploadProgress, watchdog, [watchdog]() { watchdog->start(); });
    QObject::connect(reply, &QNetworkReply::downloadProgress, watchdog, [watchdog]() { watchdog->start(); });
    QObject::connect(reply, &QNetworkReply::finished, watchdog, &QTimer::stop);
    watchdog->start();
}

void Transport::_setTokenHeader(Request& request, const QString& token)
{
    // The token opens the hub's account: it goes to the service and nowhere else.
    if (!m_tls.isServiceOrigin(request.url())) {
        LOG_WARN << "No API token sent to" << request.url().host() << ": it is not the service's origin";
        return;
    }
    // Before sign-in the header goes out empty (a null value would drop it).
    QByteArray value = token.toUtf8();
    if (value.isNull())
        value = QByteArrayLiteral("");
    request.setRawHeader(tokenHeaderName, value);
}

void Transport::_resetCookies()
{
    if (QNetworkCookieJar* old = m_manager->cookieJar())
        old->deleteLater();
    m_manager->setCookieJar(new QNetworkCookieJar());
}

void Transport::_applySslConfiguration(QNetworkRequest& request)
{
    m_tls.apply(request);
}

} // namespace Plovant
