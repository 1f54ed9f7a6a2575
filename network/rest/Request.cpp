#include "network/rest/Request.h"

#include "app/Version.h"

#include <QFile>

#include <algorithm>

namespace Plovant {

Request::Request(const QUrl& baseUrl, const Endpoint& endpoint, const QStringList& ids)
    : m_endpoint(endpoint)
{
    setUrl(QUrl(baseUrl.toString() + _filledPath(ids), QUrl::TolerantMode));
    setRawHeader(QByteArrayLiteral("X-Version"), QByteArrayLiteral(TESSARY_VERSION_TEXT));
    // Redirects are answered to the caller, never followed with the token and certificate.
    setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (endpoint.content == Content::Json)
        setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
}

QString Request::_filledPath(const QStringList& ids)
{
    const QString path = QString::fromLatin1(m_endpoint.path);
    QString filled;
    int next = 0;
    int from = 0;
    for (int open = path.indexOf(QLatin1Char('{')); open >= 0; open = path.indexOf(QLatin1Char('{'), from)) {
        const int close = path.indexOf(QLatin1Char('}'), open);
        const QString placeholder = path.mid(open, close - open + 1);
        const QString id = ids.value(next++);
        filled += path.mid(from, open - from);
        from = close + 1;
        if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String("..")) {
            refuse(QStringLiteral("the id %1 %2 cannot be a path segment")
                       .arg(placeholder, id.isEmpty() ? QStringLiteral("is empty and") : QStringLiteral("\"") + id + QStringLiteral("\"")));
            filled += placeholder;
            continue;
        }
        filled += QString::fromLatin1(QUrl::toPercentEncoding(id));
    }
    Q_ASSERT(next == ids.size());
    return filled + path.mid(from);
}

QNetworkAccessManager::Operation Request::operation() const
{
    switch (m_endpoint.verb) {
    case Verb::Get:
        return QNetworkAccessManager::GetOperation;
    case Verb::Post:
        return QNetworkAccessManager::PostOperation;
    case Verb::Put:
        return QNetworkAccessManager::PutOperation;
    case Verb::Delete:
        return QNetworkAccessManager::DeleteOperation;
    case Verb::DeleteWithBody:
        break;
    }
    return QNetworkAccessManager::CustomOperation;
}

QString Request::baseName(const QString& path)
{
    const int separator = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(separator + 1);
}

void Request::setFileNameHeader(const QString& name, FileNameEncoding encoding)
{
    const bool control = std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || control) {
        refuse(QStringLiteral("the file name cannot be sent"));
        return;
    }
    setRawHeader(QByteArrayLiteral("X-File-Name"),
                 encoding == FileNameEncoding::PercentEncoded ? QUrl::toPercentEncoding(name) : QFile::encodeName(name));
}

void Request::refuse(const QString& reason)
{
    if (m_refusal.isEmpty())
        m_refusal = reason;
}

} // namespace Plovant
