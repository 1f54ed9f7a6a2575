#include "whiteboard/export/ExportRun.h"

#include <QSaveFile>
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

QString saveExportFile(ExportRun& run, const QString& path, const std::function<QString(QSaveFile& file)>& write)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    QString error = write(file);
    if (error.isEmpty() && run.leaveRunning(ExportRun::Finished)) {
        if (!file.commit()) {
            error = file.errorString();
            run.state = ExportRun::Failed;
        }
    } else {
        file.cancelWriting();
    }
    return error;
}
