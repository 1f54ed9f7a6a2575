#pragma once

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>

// An X display of the test's own (Xvfb), for a second program instance beside the one on the
// test's display: its own screen, its own pointer, its own pixels. The server ends with the
// test process, also one that crashed.
class VirtualDisplay
{
public:
    explicit VirtualDisplay(const QSize& size = QSize(1920, 1080));
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // Starts the server and waits until it takes connections; false with errorText() when not.
    bool start(int timeoutMs = 20000);
    void stop();
    bool isRunning() const;

    // ":37" and the like: what DISPLAY is set to for a program shown there.
    QString name() const { return m_name; }
    QSize size() const { return m_size; }
    QString errorText() const { return m_error; }

    // The whole screen as it is now, or the part of it in area (a small part is read much faster
    // than the whole screen); a null image when the server cannot be read.
    QImage grab(const QRect& area = QRect()) const;
    // Grabs the screen into folder/name.png; false when it could not be written.
    bool saveScreenshot(const QString& folder, const QString& name) const;

private:
    QSize m_size;
    QString m_name;
    QString m_error;
    std::unique_ptr<QProcess> m_server;
};
