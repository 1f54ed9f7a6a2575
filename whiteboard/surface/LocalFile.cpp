/*
 * Maps a URL to a local path, decoding percent escapes when no scheme is given.
 */
#include "whiteboard/surface/LocalFile.h"

QString localFileOf(const QUrl& target)
{
    if (target.isLocalFile())
        return target.toLocalFile();
    if (target.scheme().isEmpty())
        return QUrl::fromLocalFile(target.path(QUrl::FullyDecoded)).toLocalFile();
    return QString();
}
