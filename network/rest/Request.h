#pragma once

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace Plovant {

enum class Verb { Get, Post, Put, Delete, DeleteWithBody };
// Content-Type of a request's body; a multipart body sets its own when it is made.
enum class Content { None, Json };
// An ordinary request ends after the request time-out; a transfer (upload, download) after a
// time without progress.
enum class Timing { Ordinary, Transfer };

// The largest answer an endpoint takes, in bytes, by its kind: a request's answer that states a
// larger body or grows beyond it is refused (the reply is aborted), so that an answer that never
// ends or is far larger than its kind ever is costs neither memory nor disk.
namespace answers {
inline constexpr qint64 MiB = 1024 * 1024;
// A record, an id, a status.
inline constexpr qint64 record = 1 * MiB;
// A workspace with its boards, a document's page list.
inline constexpr qint64 workspace = 8 * MiB;
// A list of workspaces or of documents.
inline constexpr qint64 list = 32 * MiB;
// A board with its items: every shape's JSON, a stroke's points included.
inline constexpr qint64 board = 256 * MiB;
// A picture: a board's thumbnail, a document page's preview.
inline constexpr qint64 picture = 32 * MiB;
// A document kept in the workspace.
inline constexpr qint64 document = 1024 * MiB;
} // namespace answers

// How one endpoint of the service is reached. The path is appended to the base URL's text; its
// placeholders ("{workspace-uuid}") are filled, in order, with the ids the request is given.
struct Endpoint
{
    Verb verb;
    const char* path;
    Content content;
    Timing timing;
    // The largest answer taken (answers::...).
    qint64 largestAnswer;
};

// Base of the request objects of the REST client: the URL is the base URL's text followed by
// the endpoint's path, with its placeholders filled; every request carries "X-Version".
class Request : public QNetworkRequest
{
public:
    Request(const QUrl& baseUrl, const Endpoint& endpoint, const QStringList& ids = QStringList());

    const Endpoint& endpoint() const { return m_endpoint; }
    QNetworkAccessManager::Operation operation() const;

    // False when an argument cannot be sent (see the constructor); refusal() says why.
    bool isValid() const { return m_refusal.isEmpty(); }
    QString refusal() const { return m_refusal; }
    // Makes the request invalid: it is not sent, and its response fails without a status.
    void refuse(const QString& reason);

    enum class FileNameEncoding {
        PercentEncoded, // UTF-8, every byte but the unreserved characters percent-encoded
        Local8Bit,      // the local 8-bit file-name encoding, as it stands
    };
    // "X-File-Name". A name that is empty, "." or "..", or holds control characters (which could
    // split the header) is refused.
    void setFileNameHeader(const QString& name, FileNameEncoding encoding);
    // The name after the last "/" or backslash of a path.
    static QString baseName(const QString& path);

private:
    // Each placeholder takes the next id, percent-encoded as one path segment: an id from
    // outside never adds or climbs a path level, and text of an id is never filled again. An
    // empty id, "." and ".." cannot be a segment of their own and make the request invalid.
    QString _filledPath(const QStringList& ids);

    Endpoint m_endpoint;
    QString m_refusal;
};

// The request of one endpoint, by the name its endpoint has: GetBoardRequest(baseUrl,
// workspaceUuid, boardUuid).
template <const Endpoint& theEndpoint>
class EndpointRequest : public Request
{
public:
    template <typename... Ids>
    explicit EndpointRequest(const QUrl& baseUrl, const Ids&... ids)
        : Request(baseUrl, theEndpoint, QStringList { ids... })
    {
    }
};

} // namespace Plovant
