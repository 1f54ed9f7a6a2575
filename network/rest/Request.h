#pragma once

#include <QNetworkRequest>
#include <QString>
#include <QUrl>

namespace Plovant {

// Base of the request objects of the REST client: the URL is the base URL's text followed by
// the endpoint's path, with its placeholders filled; every request carries "X-Version".
class Request : public QNetworkRequest
{
public:
    Request(const QUrl& baseUrl, const QString& path);

    QUrl baseUrl;
    QString path;

    // False when an argument cannot be sent (see fillPlaceholder); refusal() says why.
    bool isValid() const { return m_refusal.isEmpty(); }
    QString refusal() const { return m_refusal; }

protected:
    // Replaces every occurrence of the placeholder ("{uuid}") by the id, percent-encoded as one
    // path segment: an id from outside never adds or climbs a path level. An empty id, "." and
    // ".." cannot be a segment of their own and make the request invalid.
    void fillPlaceholder(const QString& placeholder, const QString& id);
    // Builds the URL again from the base URL and the current path.
    void rebuildUrl();
    void setJsonContent();
    // "X-File-Name": the base name of the path (after its last "/" or backslash), percent-encoded
    // as UTF-8. A name that is empty or holds control characters is refused.
    void setFileNameHeader(const QString& path);
    void refuse(const QString& reason);

private:
    QString m_refusal;
};

} // namespace Plovant
