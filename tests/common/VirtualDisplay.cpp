/*
 * Runs an Xvfb server as a child process and reads its screen. start() launches it, learns the
 * display number from its standard output and tries a connection before it reports success. grab()
 * opens a connection of its own for each picture and turns the server's pixels into a QImage,
 * which saveScreenshot() writes as PNG. stop() ends the server and also cleans up after a failed
 * start.
 */
#include "tests/common/VirtualDisplay.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QStandardPaths>
#include <QThread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <csignal>
#include <sys/prctl.h>

namespace {

// The server is told to end when the process that started it does.
class ServerProcess : public QProcess
{
protected:
    // Runs in the child between fork and exec, and the setting survives exec. Linux ties it to the
    // thread that forked, so call start() from a thread that outlives the display.
    void setupChildProcess() override { ::prctl(PR_SET_PDEATHSIG, SIGTERM); }
};

// One short-lived connection for a grab; closed whatever happens.
struct Connection
{
    explicit Connection(const QString& name)
        : display(XOpenDisplay(name.toLocal8Bit().constData()))
    {
    }
    ~Connection()
    {
        if (display)
            XCloseDisplay(display);
    }
    Display* display;
};

} // namespace

VirtualDisplay::VirtualDisplay(const QSize& size)
    : m_size(size)
{
}

VirtualDisplay::~VirtualDisplay()
{
    stop();
}

bool VirtualDisplay::start(int timeoutMs)
{
    if (isRunning())
        return true;
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty()) {
        m_error = QStringLiteral("Xvfb is not installed");
        return false;
    }
    m_server = std::make_unique<ServerProcess>();
    // Standard output must carry the number alone; standard error is kept for the error text.
    m_server->setProcessChannelMode(QProcess::SeparateChannels);
    // The server picks a free display number itself and writes it to its standard output.
    const QString screen = QStringLiteral("%1x%2x24").arg(m_size.width()).arg(m_size.height());
    // With -noreset the server does not reset when its last client leaves, as happens after the
    // trial connection below and after a lone grab.
    m_server->start(program,
                    { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"), screen,
                      QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset") });
    if (!m_server->waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("Xvfb did not start: ") + m_server->errorString();
        m_server.reset();
        return false;
    }
    // A fresh allowance: waiting for the process to start had its own timeoutMs, so the whole call
    // can take about twice that.
    QDeadlineTimer deadline(timeoutMs);
    QByteArray number;
    // The newline marks the number as complete. If "3" arrives before "7\n", stopping early would
    // give display 3 instead of 37.
    while (!number.endsWith('\n') && !deadline.hasExpired() && m_server->state() == QProcess::Running) {
        if (m_server->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            number += m_server->readAllStandardOutput();
    }
    bool numeric = false;
    number.trimmed().toInt(&numeric);
    if (!numeric) {
        // Read before stop(), which destroys the process object and its output.
        m_error =
            QStringLiteral("Xvfb gave no display number: ") + QString::fromLocal8Bit(m_server->readAllStandardError().right(2000));
        stop();
        return false;
    }
    m_name = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    // It writes the number once it listens; a first connection proves it.
    while (!deadline.hasExpired()) {
        // The temporary Connection closes again at the end of this condition.
        if (Connection(m_name).display)
            return true;
        QThread::msleep(20);
    }
    // Built before stop(), which clears m_name.
    m_error = QStringLiteral("display %1 takes no connections").arg(m_name);
    stop();
    return false;
}

void VirtualDisplay::stop()
{
    if (!m_server)
        return;
    if (m_server->state() != QProcess::NotRunning) {
        m_server->terminate();
        // Up to five seconds for a normal end, then a kill and up to five more.
        if (!m_server->waitForFinished(5000)) {
            m_server->kill();
            m_server->waitForFinished(5000);
        }
    }
    m_server.reset();
    m_name.clear();
}

bool VirtualDisplay::isRunning() const
{
    return m_server && m_server->state() == QProcess::Running;
}

QImage VirtualDisplay::grab(const QRect& area) const
{
    if (!isRunning())
        return QImage();
    Connection connection(m_name);
    if (!connection.display)
        return QImage();
    Display* display = connection.display;
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, root, &attributes))
        return QImage();
    const QRect screen(0, 0, attributes.width, attributes.height);
    // Clipped because XGetImage fails with an X error for a part outside the screen. On a 1920
    // pixel wide screen, an area 100 wide at x 1900 becomes 20 wide.
    const QRect part = area.isNull() ? screen : area & screen;
    if (part.isEmpty())
        return QImage();
    XImage* pixels =
        XGetImage(display, root, part.x(), part.y(), unsigned(part.width()), unsigned(part.height()), AllPlanes, ZPixmap);
    if (!pixels)
        return QImage();
    QImage image(part.size(), QImage::Format_RGB32);
    // Three 8-bit channels in a 32-bit little-endian pixel; any other layout goes through the
    // slower loop below.
    if (pixels->bits_per_pixel == 32 && pixels->red_mask == 0xff0000 && pixels->green_mask == 0xff00 && pixels->blue_mask == 0xff
        && pixels->byte_order == LSBFirst) {
        // The server's layout is QImage's: copy the rows.
        for (int y = 0; y < part.height(); ++y)
            memcpy(image.scanLine(y), pixels->data + y * pixels->bytes_per_line, size_t(part.width()) * 4);
    } else {
        for (int y = 0; y < part.height(); ++y)
            for (int x = 0; x < part.width(); ++x) {
                const unsigned long pixel = XGetPixel(pixels, x, y);
                const auto channel = [pixel](unsigned long mask) {
                    if (!mask)
                        return 0;
                    int shift = 0;
                    while (!((mask >> shift) & 1))
                        ++shift;
                    // Scales a channel to 0..255 by its own maximum. Mask 0xf800 gives shift 11
                    // and top 31, so a value of 31 becomes 255 and 16 becomes 131.
                    const unsigned long value = (pixel & mask) >> shift;
                    const unsigned long top = mask >> shift;
                    return int(value * 255 / top);
                };
                image.setPixel(x, y, qRgb(channel(pixels->red_mask), channel(pixels->green_mask), channel(pixels->blue_mask)));
            }
    }
    // Frees the pixel data too, so it comes after the copy.
    XDestroyImage(pixels);
    return image;
}

bool VirtualDisplay::saveScreenshot(const QString& folder, const QString& name) const
{
    const QImage image = grab();
    return !image.isNull() && QDir().mkpath(folder) && image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}
