#pragma once

#include <QByteArray>
#include <QMutex>
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

// Watches every request of the office-document viewer's pages. Requests to the cloud service's
// origin (https, its host and port) carry the API token in the "X-Api-Token" header, so that the
// token never stands in a page's address. Requests to any other origin are refused, pages and
// their resources alike: the viewer shows the service's pages only, and no other host can receive
// the token, not even through a redirect.
class DocumentRequestInterceptor : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT

public:
    static constexpr const char* tokenHeader = "X-Api-Token";

    explicit DocumentRequestInterceptor(QObject* parent = nullptr);

    // The service's base URL ("rest/host"); only its scheme, host and port count. Anything but
    // https leaves no origin, so that no page is shown and no token is sent.
    void setServiceUrl(const QUrl& serviceUrl);
    QUrl serviceOrigin() const;
    void setApiToken(const QByteArray& token);

    // https, on the service's host and port.
    bool isServiceOrigin(const QUrl& url) const;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    mutable QMutex m_mutex;
    QUrl m_origin;
    QByteArray m_token;
};
