#include "whiteboard/export/ScreenshotWorker.h"

#include "app/Logging.h"
#include "app/StandardPaths.h"

#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPixmap>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>
#include <QUuid>

#include <fcntl.h>
#include <unistd.h>

namespace {

QImage grabDesktop(int x, int y, int width, int height)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QImage();
    return screen->grabWindow(0, x, y, width, height).toImage();
}

// A new file only this user can read: made with O_EXCL, so no file or link that was there is
// written through.
bool savePrivately(const QImage& image, const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool written = false;
    {
        QFile file;
        if (file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            QImageWriter writer(&file, "png");
            written = writer.write(image) && file.flush();
        } else {
            ::close(fd);
        }
    }
    if (!written)
        QFile::remove(path);
    return written;
}

} // namespace

ScreenshotWorker::ScreenshotWorker(int x, int y, int width, int height, QObject* parent)
    : QObject(parent)
    , m_x(x)
    , m_y(y)
    , m_width(width)
    , m_height(height)
{
}

bool ScreenshotWorker::isSupportedPlatform(const QString& platformName)
{
    return platformName == QLatin1String("xcb") || platformName == QLatin1String("offscreen");
}

void ScreenshotWorker::process()
{
    if (!isSupportedPlatform(QGuiApplication::platformName())) {
        LOG_WARN << "Desktop capture is not supported on the platform" << QGuiApplication::platformName();
        emit finished(false, QString());
        return;
    }
    if (m_delayMs > 0)
        QThread::msleep(ulong(m_delayMs));
    // On this thread: X11's pixmaps may be made on any thread, and a wait for the GUI thread here
    // could meet the GUI thread waiting for this one.
    const QImage image = grabDesktop(m_x, m_y, m_width, m_height);
    const QString folder = firstStandardLocation(QStandardPaths::TempLocation);
    if (image.isNull() || folder.isEmpty()) {
        LOG_WARN << "Desktop capture failed:" << (image.isNull() ? "no picture of the screen" : "no private folder");
        emit finished(false, QString());
        return;
    }
    const QString path = folder + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithBraces) + QStringLiteral(".png");
    const bool saved = savePrivately(image, path);
    if (!saved)
        LOG_WARN << "Desktop capture could not be saved to" << path;
    emit finished(saved, saved ? path : QString());
}
