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

    // Why applyProfile refused the graphics stack. The numbers are those the profile has always
    // reported, so several reasons share 0.
    enum ErrorCode {
        NoError = 0,
        NoApplication = 0,
        NoOpenGLContext = 0,
        InsufficientMemory = 0,
        OpenGLTooOld = 2,
        VendorNotKnown = 3,
        GenericDriver = 5
    };

    // How far the primary screen lets the canvas go: beyond 3840 x 2160, up to that, or a screen
    // at most 2048 wide or 1152 high.
    enum CanvasResolutionState { BeyondUltraHd = 0, UltraHd = 1, UpToQwxga = 2 };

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

    ErrorCode errorCode() const { return m_errorCode; }
    QString errorText() const { return m_errorText; }
    int vendorId() const { return m_vendorId; }
    unsigned memory() const { return m_memory; }
    CanvasResolutionState canvasResolutionState() const { return m_canvasResolutionState; }
    QSurfaceFormat format() const { return m_format; }
    // The samples of the video items' framebuffers: 4, and none on a software renderer, where four
    // samples cost a call with video more render time than its frames have.
    int videoSamples() const { return m_videoSamples; }

    static int _vendorId(const QString& vendorText);
    static CanvasResolutionState _canvasResolutionState(const QSize& screenSize);
    static bool _isSoftwareRenderer(const QString& rendererText);
    static bool _softwareRendererAllowed();

private:
    bool _probe(Probe* probe);
    unsigned _videoMemory(const Probe& probe) const;
    bool _fail(ErrorCode code, const QString& text);

    bool m_custom;
    std::unique_ptr<VideoProfileConfiguration> m_configuration;
    Probe m_probe;
    QSurfaceFormat m_format;
    int m_vendorId = UnknownVendor;
    unsigned m_memory = 0;
    CanvasResolutionState m_canvasResolutionState = BeyondUltraHd;
    bool m_desktopGL = true;
    bool m_compressEvents = false;
    int m_videoSamples = 4;
    ErrorCode m_errorCode = NoError;
    QString m_errorText;
};
