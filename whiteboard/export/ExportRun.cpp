#include "whiteboard/export/ExportRun.h"

#include <QUrl>

QString exportTargetPath(const QUrl& url, const QString& lowerSuffix)
{
    if (!url.isLocalFile())
        return QString();
    QString path = url.toLocalFile();
    if (path.isEmpty())
        return path;
    if (!path.endsWith(lowerSuffix) && !path.endsWith(lowerSuffix.toUpper()))
        path += lowerSuffix;
    return path;
}
