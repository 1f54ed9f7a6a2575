#pragma once

#include <QObject>
#include <QString>

// Captures a rectangle of the desktop into a PNG file of the program's private temporary folder,
// named after a fresh braced uuid and readable by its owner only; the canvas then places it on the
// board. X11 only: the capture is a grab of the root window. Wayland offers no such grab to an
// application, so there the capture fails at once. Meant to run on a thread of its own: process
// waits before it grabs, so that the menu that asked for it is gone.
class ScreenshotWorker : public QObject
{
    Q_OBJECT

public:
    ScreenshotWorker(int x, int y, int width, int height, QObject* parent = nullptr);

    // Whether desktop captures work on the Qt platform of that name ("xcb" does, "wayland" not).
    static bool isSupportedPlatform(const QString& platformName);
    // The wait before the grab (500 ms unless set).
    void setDelay(int milliseconds) { m_delayMs = milliseconds; }

public slots:
    // One capture; finished follows in every case.
    void process();

signals:
    void finished(bool result, QString filePath);
    void error(QString err);

private:
    int m_x;
    int m_y;
    int m_width;
    int m_height;
    int m_delayMs = 500;
};
