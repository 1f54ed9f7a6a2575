#pragma once

#include "app/shell/ProcessorInfo.h"

#include <QObject>
#include <QSize>
#include <QStringList>
#include <QSurfaceFormat>

#include <memory>

class QGuiApplication;
class VideoProfileConfiguration;

// Decides once, at start, how the program uses OpenGL: sets the OpenGL, high-DPI and
// event-compression attributes before the application object exists, probes the graphics card
// through a throw-away context, refuses unsuitable hardware, chooses the surface format and
// records it in "videosettings.ini".
class VideoProfile : public QObject
{
    Q_OBJECT

public:
    enum Vendor { UnknownVendor = 0, Nvidia = 1, Intel = 2, Ati = 3 };

    // What the probe reads of the graphics stack and the machine.
    struct Probe
    {
        QString vendorText;
        QString rendererText;
        QString versionText;
        int majorVersion = 0;
        int minorVersion = 0;
        QStringList extensions;
        // Memory figures the vendor queries gave, in megabytes (0 when not offered).
        unsigned nvidiaMemory = 0;
        unsigned atiMemory = 0;
        unsigned rendererMemory = 0;
        QSize screenSize;
        QSurfaceFormat requestedFormat;
        ProcessorInfo processor;
    };

    explicit VideoProfile(bool custom, QObject* parent = nullptr);
    ~VideoProfile() override;

    bool applyProfile(QGuiApplication* app);
    // The decision of applyProfile on the results of a probe.
    bool applyProbe(const Probe& probe);
    bool canUseCanvasContext() const;
    void logProfile() const;

    int errorCode() const { return m_errorCode; }
    QString errorText() const { return m_errorText; }
    int vendorId() const { return m_vendorId; }
    unsigned memory() const { return m_memory; }
    int canvasResolutionState() const { return m_canvasResolutionState; }
    QSurfaceFormat format() const { return m_format; }

    static int _vendorId(const QString& vendorText);
    static int _canvasResolutionState(const QSize& screenSize);
    static bool _isSoftwareRenderer(const QString& rendererText);
    static bool _softwareRendererAllowed();

private:
    bool _probe(Probe* probe);
    unsigned _videoMemory(const Probe& probe) const;
    bool _fail(int code, const QString& text);

    bool m_custom;
    std::unique_ptr<VideoProfileConfiguration> m_configuration;
    Probe m_probe;
    QSurfaceFormat m_format;
    int m_vendorId = UnknownVendor;
    unsigned m_memory = 0;
    int m_canvasResolutionState = 0;
    bool m_desktopGL = true;
    bool m_compressEvents = false;
    int m_errorCode = 0;
    QString m_errorText;
};
