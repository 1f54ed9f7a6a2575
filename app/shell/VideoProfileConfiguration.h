#pragma once

#include "app/PrivateSettingsFile.h"

#include <QObject>
#include <QString>

// The graphics settings file "videosettings.ini": the surface format chosen at the last start,
// or the one the user supplies when opengl/custom is set. A getter that finds its key absent
// writes the default; every setter writes through at once. Owner-only like every file of the
// data folder, and never read or written through a symbolic link.
class VideoProfileConfiguration : public QObject
{
    Q_OBJECT

public:
    explicit VideoProfileConfiguration(const QString& fileName, QObject* parent = nullptr);

    // Logs what is wrong with the file, if anything (also done on construction, which comes
    // before the log file is open).
    void reportFileState() const;

    int alphaColorBuffer();
    int colorBuffer();
    int depthBuffer();
    int stencilBuffer();
    int samples();
    int swapInterval();
    int swapBehavior();
    bool coreProfile();
    bool desktopGL();
    bool highDpiScaling();
    bool compressHighFrequencyEvents();

    void setAlphaColorBuffer(int value);
    void setColorBuffer(int value);
    void setDepthBuffer(int value);
    void setStencilBuffer(int value);
    void setSamples(int value);
    void setSwapInterval(int value);
    void setSwapBehavior(int value);
    void setCoreProfile(bool value);
    void setMajorVersion(int value);
    void setMinorVersion(int value);
    void setDesktopGL(bool value);
    void setHighDpiScaling(bool value);
    void setCompressHighFrequencyEvents(bool value);

private:
    QVariant _get(const char* key, const QVariant& defaultValue);
    void _set(const char* key, const QVariant& value);

    void _sync();

    PrivateSettingsFile m_file;
    QSettings& m_settings;
};
