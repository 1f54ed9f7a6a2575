#include "whiteboard/export/ExportRun.h"

#include <QImage>
#include <QImageWriter>

#include <QSaveFile>
#include <QUrl>

#include <cerrno>
#include <unistd.h>

namespace {

// A QSaveFile that keeps the first write that failed. QFileDevice forgets a failed write at the
// next one, a write the disk took only in part reports no reason, and in Qt 5 commit() renames
// the file even when its last buffered bytes fail to reach the disk as it closes.
class CheckedSaveFile : public QSaveFile
{
public:
    using QSaveFile::QSaveFile;

    QString writeError() const { return m_writeError; }

    // Every byte on the disk, or the reason why not. The data is synced here, so the close in
    // commit() has nothing left that could fail.
    QString finish()
    {
        errno = 0;
        if (!flush())
            _failed(errno);
        if (m_writeError.isEmpty() && ::fdatasync(handle()) != 0)
            _failed(errno);
        return m_writeError;
    }

protected:
    qint64 writeData(const char* data, qint64 length) override
    {
        errno = 0;
        const qint64 written = QSaveFile::writeData(data, length);
        if (written != length)
            _failed(errno);
        return written;
    }

private:
    void _failed(int code)
    {
        if (!m_writeError.isEmpty())
            return;
        // A short write leaves the system's reason in errno only.
        if (code != 0)
            m_writeError = qt_error_string(code);
        else if (error() != QFileDevice::NoError)
            m_writeError = errorString();
        else
            m_writeError = QStringLiteral("the file could not be written whole");
    }

    QString m_writeError;
};

} // namespace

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
    CheckedSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    QString error = write(file);
    // The disk's reason comes first: a writer that met it may tell only that it failed.
    if (!file.writeError().isEmpty())
        error = file.writeError();
    else if (error.isEmpty())
        error = file.finish();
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

QString savePngFile(const QString& path, const QImage& image)
{
    if (image.isNull())
        return QStringLiteral("no picture to write");
    ExportRun run;
    return saveExportFile(run, path, [&image](QSaveFile& file) {
        QImageWriter writer(&file, "png");
        return writer.write(image) ? QString() : writer.errorString();
    });
}
