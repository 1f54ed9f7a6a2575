#include "network/UrlText.h"

QString loggedUrl(const QUrl& url)
{
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
}

QString withoutQueries(const QString& text, const QUrl& url)
{
    if (!url.hasQuery() && !url.hasFragment() && url.userInfo().isEmpty())
        return text;
    QString result = text;
    for (const QString& spelling : { url.toString(), url.toString(QUrl::FullyEncoded), url.toDisplayString() })
        result.replace(spelling, loggedUrl(url));
    return result;
}
