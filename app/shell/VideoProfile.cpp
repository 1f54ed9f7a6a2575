/*
 * Decides which OpenGL surface format and application attributes suit the machine. The constructor
 * sets the attributes that must precede the application object. Later applyProfile() measures the
 * graphics through a short-lived context into a Probe, and applyProbe() judges that record and
 * fills m_format, or leaves an error code and text through _fail(). With custom settings the
 * format comes from the configuration; otherwise it is derived from the probe and handed to the
 * configuration. canUseCanvasContext() and logProfile() read the state the judging left behind, so
 * they belong after it.
 */
#include "app/shell/VideoProfile.h"

#include "app/Logging.h"
#include "app/StandardPaths.h"
#include "app/shell/VideoProfileConfiguration.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QRegularExpression>
#include <QScreen>

namespace {

// Vendor memory queries.
constexpr unsigned kGpuMemoryInfoTotalAvailableNvx = 0x9048;
// This query writes four integers, so its caller has to pass an array of that size.
constexpr unsigned kVboFreeMemoryAti = 0x87FB;
// GLX_MESA_query_renderer: the renderer's video memory in megabytes.
constexpr int kGlxRendererVideoMemoryMesa = 0x8187;
using QueryRendererInteger = int (*)(int attribute, unsigned int* value);

// In megabytes, the unit _videoMemory() returns.
constexpr unsigned kMinimumMemory = 512;

// Returns string literals, so the pointer stays valid however long the caller keeps it. A value
// without a case of its own reads as the default behaviour.
const char* swapBehaviorText(QSurfaceFormat::SwapBehavior behavior)
{
    switch (behavior) {
    case QSurfaceFormat::SingleBuffer: return "SingleBuffer";
    case QSurfaceFormat::DoubleBuffer: return "DoubleBuffer";
    case QSurfaceFormat::TripleBuffer: return "TripleBuffer";
    default: return "DefaultSwapBehavior";
    }
}

const char* profileText(QSurfaceFormat::OpenGLContextProfile profile)
{
    switch (profile) {
    case QSurfaceFormat::CoreProfile: return "CoreProfile";
    case QSurfaceFormat::CompatibilityProfile: return "CompatibilityProfile";
    default: return "NoProfile";
    }
}

} // namespace

// Without custom settings none of the configuration's values are read here, and high DPI scaling
// is switched off.
VideoProfile::VideoProfile(bool custom, QObject* parent)
    : QObject(parent)
    , m_custom(custom)
    , m_configuration(std::make_unique<VideoProfileConfiguration>(
          applicationDataFolder() + QDir::separator() + QStringLiteral("videosettings.ini")))
{
    bool highDpi = false;
    if (m_custom) {
        m_desktopGL = m_configuration->desktopGL();
        highDpi = m_configuration->highDpiScaling();
        m_compressEvents = m_configuration->compressHighFrequencyEvents();
    }
    // These take effect only before the application object exists (start-up makes the profile then).
    if (!QCoreApplication::instance()) {
        // Exactly one attribute of each pair is set. applyProbe() later reads the OpenGL one back
        // to learn which kind of OpenGL is in force.
        QCoreApplication::setAttribute(m_desktopGL ? Qt::AA_UseDesktopOpenGL : Qt::AA_UseOpenGLES);
        QCoreApplication::setAttribute(highDpi ? Qt::AA_EnableHighDpiScaling : Qt::AA_DisableHighDpiScaling);
    }
    // Unlike the two above, this one is set whether or not an application object exists.
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, m_compressEvents);
}

// Defined here, where VideoProfileConfiguration is a complete type, because the owning pointer
// needs that to delete it.
VideoProfile::~VideoProfile() = default;

// Maps the driver's vendor text to a vendor number. "ATI Technologies Inc." gives the words "ati",
// "technologies" and "inc" and is found by its first word. "Advanced Micro Devices, Inc." has no
// such word, hence the extra search for the whole phrase in the unsplit text.
int VideoProfile::_vendorId(const QString& vendorText)
{
    // Whole words only: "NVIDIA Corporation" holds the letters "ati" but is no ATI card.
    const QStringList words = vendorText.toLower().split(QRegularExpression(QStringLiteral("[^a-z0-9]+")), Qt::SkipEmptyParts);
    if (words.contains(QLatin1String("intel")))
        return Intel;
    if (words.contains(QLatin1String("ati")) || words.contains(QLatin1String("amd"))
        || vendorText.contains(QLatin1String("Advanced Micro Devices"), Qt::CaseInsensitive))
        return Ati;
    // Mesa's open driver for NVIDIA cards names itself instead of the maker.
    if (words.contains(QLatin1String("nvidia")) || words.contains(QLatin1String("nouveau")))
        return Nvidia;
    // An empty text ends here too, for instance when the driver gave no vendor string.
    return UnknownVendor;
}

// Sorts the screen into three classes. One side over the limit is enough for BeyondUltraHd, and
// one side within the lower limit is enough for UpToQwxga. So 3840x2160 is UltraHd, 3440x1440 is
// UltraHd as well, but 2560x1080 is UpToQwxga because 1080 does not exceed 1152. An invalid or
// empty size also counts as UpToQwxga.
VideoProfile::CanvasResolutionState VideoProfile::_canvasResolutionState(const QSize& screenSize)
{
    if (screenSize.width() > 3840 || screenSize.height() > 2160)
        return BeyondUltraHd;
    if (screenSize.width() <= 2048 || screenSize.height() <= 1152)
        return UpToQwxga;
    return UltraHd;
}

bool VideoProfile::_isSoftwareRenderer(const QString& rendererText)
{
    // Mesa's software rasterisers are this platform's generic driver.
    if (rendererText == QLatin1String("GDI Generic"))
        return true;
    const QString lower = rendererText.toLower();
    // Compares beginnings because Mesa adds details such as the LLVM version after the name
    // "llvmpipe".
    return lower.startsWith(QLatin1String("llvmpipe")) || lower.startsWith(QLatin1String("softpipe"))
           || lower.contains(QLatin1String("software rasterizer")) || lower.startsWith(QLatin1String("swrast"));
}

// Only the exact value "1" allows it; an unset variable or a word such as "true" does not. The
// environment is read anew on each call.
bool VideoProfile::_softwareRendererAllowed()
{
    return qEnvironmentVariable("TESSARY_ALLOW_SOFTWARE_GL") == QLatin1String("1");
}

// Records the failure and returns false, so a check can fail in a single return statement.
// m_format is left as it was, which means that after a failure it does not describe the probe just
// judged.
bool VideoProfile::_fail(ErrorCode code, const QString& text)
{
    m_errorCode = code;
    m_errorText = text;
    return false;
}

// The application object is needed because creating a context goes through the platform
// integration it loads. When probing fails, applyProbe() is not reached, so m_probe and the values
// derived from it keep their earlier contents.
bool VideoProfile::applyProfile(QGuiApplication* app)
{
    if (!app)
        return _fail(NoApplication, QStringLiteral("QGuiApplication is not set."));
    // The window system integration switches event compression on when it starts.
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, m_compressEvents);
    Probe probe;
    if (!_probe(&probe))
        return _fail(NoOpenGLContext, QStringLiteral("Cannot create an OpenGL context."));
    return applyProbe(probe);
}

// Measures the machine through a temporary context and an offscreen surface, without showing a
// window. It belongs on the main thread, where Qt wants offscreen surfaces created. On false the
// record is only partly filled and must not be judged.
bool VideoProfile::_probe(Probe* probe)
{
    // Kept in the record because logProfile() prints it as the "default" beside each chosen value.
    probe->requestedFormat = QSurfaceFormat::defaultFormat();
    QOpenGLContext context;
    context.setFormat(probe->requestedFormat);
    if (!context.create())
        return false;
    // The surface takes the format the context really got, which may differ from the one asked
    // for; the two must be compatible for makeCurrent() to succeed.
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!context.makeCurrent(&surface))
        return false;

    QOpenGLFunctions* gl = context.functions();
    for (const QByteArray& extension : context.extensions())
        probe->extensions.append(QString::fromLatin1(extension));
    // Qt delivers the extensions as a set without a fixed order; sorting makes the logged list
    // comparable between runs.
    probe->extensions.sort();

    // glGetString() may return null, which fromLatin1() turns into a null string, so the later
    // text comparisons simply do not match.
    auto glText = [gl](GLenum name) {
        return QString::fromLatin1(reinterpret_cast<const char*>(gl->glGetString(name)));
    };
    probe->vendorText = glText(GL_VENDOR);
    probe->rendererText = glText(GL_RENDERER);
    probe->versionText = glText(GL_VERSION);
    probe->majorVersion = context.format().majorVersion();
    probe->minorVersion = context.format().minorVersion();
    // Empties the queue of earlier OpenGL errors. Otherwise the checks after the memory queries
    // could see an old error and discard a good answer.
    while (gl->glGetError() != GL_NO_ERROR) { }

    // The answer is in kilobytes, and shifting by 10 divides by 1024: 4194304 becomes 4096
    // megabytes. After an error or a figure that is not positive the field keeps its initial
    // value.
    if (context.hasExtension("GL_NVX_gpu_memory_info")) {
        GLint kilobytes = 0;
        gl->glGetIntegerv(kGpuMemoryInfoTotalAvailableNvx, &kilobytes);
        if (gl->glGetError() == GL_NO_ERROR && kilobytes > 0)
            probe->nvidiaMemory = unsigned(kilobytes) >> 10;
    }
    // The first of the four values is the free memory in kilobytes, so the result can be lower
    // than what the card has installed: 2097152 gives 2048 megabytes.
    if (context.hasExtension("GL_ATI_meminfo")) {
        GLint values[4] = { 0, 0, 0, 0 };
        gl->glGetIntegerv(kVboFreeMemoryAti, values);
        if (gl->glGetError() == GL_NO_ERROR && values[0] > 0)
            probe->atiMemory = unsigned(values[0]) / 1024;
    }
    // This is a GLX function, so it is looked up only on X11. The address can still be null, and
    // the function returns zero on failure; either way the field stays untouched. It asks about
    // the current context and so has to run before doneCurrent().
    if (QGuiApplication::platformName().startsWith(QLatin1String("xcb"))) {
        auto query = reinterpret_cast<QueryRendererInteger>(context.getProcAddress("glXQueryCurrentRendererIntegerMESA"));
        unsigned megabytes = 0;
        if (query && query(kGlxRendererVideoMemoryMesa, &megabytes))
            probe->rendererMemory = megabytes;
    }
    // Releases the context before the surface and the context are destroyed on return. Calls
    // through gl have to come before this line.
    context.doneCurrent();

    if (QScreen* screen = QGuiApplication::primaryScreen())
        probe->screenSize = screen->size();
    probe->processor = ProcessorInfo::read();
    return true;
}

// Picks the figure that fits the vendor, in megabytes; 0 means unknown. It reads m_vendorId, so
// applyProbe() has to set that first.
unsigned VideoProfile::_videoMemory(const Probe& probe) const
{
    unsigned memory = 0;
    switch (m_vendorId) {
    case Nvidia:
        memory = probe.nvidiaMemory;
        break;
    case Intel:
        memory = probe.rendererMemory;
        break;
    case Ati:
        memory = probe.atiMemory;
        break;
    default:
        break;
    }
    // A driver may lack its vendor's own query, as nouveau does. With nvidiaMemory at 0 and
    // rendererMemory at 2048, the result is 2048.
    if (memory == 0 && (m_vendorId == Nvidia || m_vendorId == Ati))
        memory = probe.rendererMemory;
    return memory;
}

// Judges a finished record without touching OpenGL, so it can be given a record made by hand. The
// checks run in order and the first that fails decides the error code. The members set before them
// are updated even when the profile is then refused.
bool VideoProfile::applyProbe(const Probe& probe)
{
    m_probe = probe;
    m_vendorId = _vendorId(probe.vendorText);
    m_memory = _videoMemory(probe);
    m_canvasResolutionState = _canvasResolutionState(probe.screenSize);
    // Read from the attribute rather than kept from the constructor, whose choice is not applied
    // when an application object already exists.
    m_desktopGL = !QCoreApplication::testAttribute(Qt::AA_UseOpenGLES);

    const bool software = _isSoftwareRenderer(probe.rendererText);
    m_videoSamples = software ? 0 : 4;
    // Machines without a graphics card (CI, headless kiosks) may run on Mesa's software
    // renderer when it is asked for explicitly.
    const bool softwareAllowed = software && _softwareRendererAllowed();
    // A software renderer's vendor text often names no card maker, which leaves the memory at 0.
    // The renderer's own figure then stands in, and it counts in the 1024 megabyte tests further
    // on.
    if (softwareAllowed && m_memory == 0)
        m_memory = probe.rendererMemory;

    // Comes before the other checks so that a software renderer is reported as such and not as a
    // lack of memory.
    if (software && !softwareAllowed)
        return _fail(GenericDriver, QStringLiteral("GDI Generic driver detected. Use basic default surface format."));
    // Exactly 512 passes. An allowed software renderer is exempt, whatever figure it reports.
    if (!softwareAllowed && m_memory < kMinimumMemory)
        return _fail(InsufficientMemory, QStringLiteral("Insufficient gpu memory. The minium required is ") + QString::number(kMinimumMemory)
                            + QStringLiteral("MBytes."));
    // Accepts 3.3 and refuses 3.2. OpenGL ES numbers its versions differently, so the limit
    // applies to desktop OpenGL alone.
    if (m_desktopGL && (probe.majorVersion < 3 || (probe.majorVersion == 3 && probe.minorVersion < 3)))
        return _fail(OpenGLTooOld, QStringLiteral("This gpu ( opengl ") + QString::number(probe.majorVersion) + QLatin1Char('.')
                            + QString::number(probe.minorVersion)
                            + QStringLiteral(")does not support openGL version greater or equals than 3.3"));
    if (!softwareAllowed && m_vendorId == UnknownVendor)
        return _fail(VendorNotKnown, QStringLiteral("Unknown vendor for this video card: ") + probe.vendorText);

    QSurfaceFormat format;
    // Custom settings are used only after the hardware has passed the checks above. The early
    // return keeps the derived values further down from overwriting the custom ones in the
    // configuration.
    if (m_custom) {
        format.setProfile(m_configuration->coreProfile() ? QSurfaceFormat::CoreProfile : QSurfaceFormat::CompatibilityProfile);
        format.setSwapBehavior(m_configuration->swapBehavior() == 0 ? QSurfaceFormat::SingleBuffer : QSurfaceFormat::DoubleBuffer);
        format.setSwapInterval(m_configuration->swapInterval());
        format.setSamples(m_configuration->samples());
        format.setDepthBufferSize(m_configuration->depthBuffer());
        format.setStencilBufferSize(m_configuration->stencilBuffer());
        // One setting serves red, green and blue; alpha has its own.
        const int color = m_configuration->colorBuffer();
        format.setRedBufferSize(color);
        format.setGreenBufferSize(color);
        format.setBlueBufferSize(color);
        format.setAlphaBufferSize(m_configuration->alphaColorBuffer());
        m_format = format;
        m_errorCode = NoError;
        m_errorText.clear();
        return true;
    }

    // Only the UltraHd class gets multisampling: 3840x2160 has 2 samples, while 1920x1080 and
    // anything beyond Ultra HD have 0.
    format.setSamples(m_canvasResolutionState == UltraHd ? 2 : 0);
    // Desktop OpenGL 3.3 gets the compatibility profile and 4.0 or later the core profile.
    if (m_desktopGL)
        format.setProfile(probe.majorVersion < 4 ? QSurfaceFormat::CompatibilityProfile : QSurfaceFormat::CoreProfile);
    else
        format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setSwapInterval(0);
    format.setSwapBehavior(QSurfaceFormat::SingleBuffer);
    const bool floatBuffers = probe.extensions.contains(QLatin1String("GL_ARB_color_buffer_float"))
                              && probe.extensions.contains(QLatin1String("GL_ARB_texture_float")) && m_memory >= 1024;
    const int color = floatBuffers ? 128 : 8;
    format.setRedBufferSize(color);
    format.setGreenBufferSize(color);
    format.setBlueBufferSize(color);
    format.setAlphaBufferSize(color);
    format.setStencilBufferSize(16);
    format.setDepthBufferSize(8);
    m_format = format;

    // The constructor and the custom branch read most of these settings, so both sides must use
    // the same encoding: swap behaviour 0 means a single buffer and 1 a double one. Red stands for
    // the colour setting because the three channels were given the same size.
    m_configuration->setCoreProfile(format.profile() == QSurfaceFormat::CoreProfile);
    m_configuration->setDesktopGL(m_desktopGL);
    m_configuration->setMajorVersion(probe.majorVersion);
    m_configuration->setMinorVersion(probe.minorVersion);
    m_configuration->setSwapInterval(format.swapInterval());
    m_configuration->setSwapBehavior(format.swapBehavior() == QSurfaceFormat::DoubleBuffer ? 1 : 0);
    m_configuration->setSamples(format.samples());
    // These two record the attributes in force now, which may differ from what the constructor
    // asked for.
    m_configuration->setHighDpiScaling(QCoreApplication::testAttribute(Qt::AA_EnableHighDpiScaling));
    m_configuration->setCompressHighFrequencyEvents(QCoreApplication::testAttribute(Qt::AA_CompressHighFrequencyEvents));
    m_configuration->setDepthBuffer(format.depthBufferSize());
    m_configuration->setAlphaColorBuffer(format.alphaBufferSize());
    m_configuration->setColorBuffer(format.redBufferSize());
    m_configuration->setStencilBuffer(format.stencilBufferSize());
    // Clears what an earlier failed attempt may have left, so the error state speaks of the latest
    // one.
    m_errorCode = NoError;
    m_errorText.clear();
    return true;
}

// Screens in the lowest class always qualify and those beyond Ultra HD never do. Between them the
// decision rests on memory, samples and processor.
bool VideoProfile::canUseCanvasContext() const
{
    if (m_canvasResolutionState == UpToQwxga)
        return true;
    // Model 0x4C of family 6 is Intel's Airmont Atom (Cherry Trail, Braswell), found in small
    // display PCs: even with enough graphics memory it is too slow to draw a 4K canvas of its own.
    constexpr int kAirmontAtomModel = 0x4C;
    // A 3840x2160 screen with 2048 megabytes and the derived 2 samples qualifies, unless the
    // processor is the excluded model. Custom settings with 4 samples do not.
    return m_canvasResolutionState == UltraHd && m_memory >= 1024 && m_format.samples() <= 2
           && m_probe.processor.model != kAirmontAtomModel;
}

// Writes the stored profile and probe to the log without needing a context. After a refused
// profile, the format values shown are those m_format held before.
void VideoProfile::logProfile() const
{
    // The profile's file was opened before the log file was; a problem with it is told again here.
    m_configuration->reportFileState();
    const QString p = QStringLiteral("[VideoProfile] ");
    const QSurfaceFormat& requested = m_probe.requestedFormat;
    // The prefix marks each line written through this helper; noquote() keeps Qt from putting
    // quotation marks around the text.
    auto line = [&p](const QString& text) { qInfo().noquote() << p + text; };
    auto formatLine = [&line](const char* label, const QString& value, const QString& defaultValue) {
        line(QStringLiteral("OpenGL Configuration: ") + QLatin1String(label) + value + QStringLiteral("(default: ")
             + defaultValue + QStringLiteral(")"));
    };
    auto number = [](qlonglong value) { return QString::number(value); };
    auto boolean = [](bool value) { return QString::fromLatin1(value ? "true" : "false"); };

    line(QStringLiteral("Video Card VendorID: ") + number(m_vendorId));
    line(QStringLiteral("Video Card Version Number: ") + m_probe.versionText);
    line(QStringLiteral("Video Card Renderer: ") + m_probe.rendererText);
    line(QStringLiteral("Video Card Memory: ") + number(m_memory) + QStringLiteral("MBytes"));
    line(QStringLiteral("OpenGL Major Version: ") + number(m_probe.majorVersion));
    line(QStringLiteral("OpenGL Minor Version: ") + number(m_probe.minorVersion));
    line(QStringLiteral("Canvas Resolution ") + number(m_probe.screenSize.width()) + QLatin1Char('x')
         + number(m_probe.screenSize.height()));
    // Logged as the enumerator's number, so reordering the enumeration would change the meaning of
    // this line between logs.
    line(QStringLiteral("Canvas Resolution state: ") + number(int(m_canvasResolutionState)));
    formatLine("samples: ", number(m_format.samples()), number(requested.samples()));
    formatLine("video samples: ", number(m_videoSamples), number(4));
    formatLine("swapInterval: ", number(m_format.swapInterval()), number(requested.swapInterval()));
    formatLine("swaBehavior: ", QLatin1String(swapBehaviorText(m_format.swapBehavior())),
               QLatin1String(swapBehaviorText(requested.swapBehavior())));
    formatLine("RedColorBuffer: ", number(m_format.redBufferSize()), number(requested.redBufferSize()));
    formatLine("GreenColorBuffer: ", number(m_format.greenBufferSize()), number(requested.greenBufferSize()));
    formatLine("BlueColorBuffer: ", number(m_format.blueBufferSize()), number(requested.blueBufferSize()));
    formatLine("AlphaColorBuffer: ", number(m_format.alphaBufferSize()), number(requested.alphaBufferSize()));
    formatLine("DepthColorBuffer: ", number(m_format.depthBufferSize()), number(requested.depthBufferSize()));
    formatLine("StencilColorBuffer: ", number(m_format.stencilBufferSize()), number(requested.stencilBufferSize()));
    formatLine("profile: ", QLatin1String(profileText(m_format.profile())), QLatin1String(profileText(requested.profile())));
    // The attributes are asked for at the time of logging, not taken from the probe.
    line(QStringLiteral("CoreApp DesktopGL: ") + boolean(QCoreApplication::testAttribute(Qt::AA_UseDesktopOpenGL)));
    line(QStringLiteral("CoreApp HighDpiScaling: ") + boolean(QCoreApplication::testAttribute(Qt::AA_EnableHighDpiScaling)));
    line(QStringLiteral("CoreApp AA_CompressHighFrequencyEvents: ")
         + boolean(QCoreApplication::testAttribute(Qt::AA_CompressHighFrequencyEvents)));
    line(QStringLiteral("can use Canvas Context: ") + boolean(canUseCanvasContext()));
    // Shows which vendor memory extensions the driver offered, which helps to explain a memory
    // figure of 0 or one taken from the renderer.
    line(QStringLiteral("getVideoMemorySize() VendorID: ") + number(m_vendorId) + QStringLiteral(" GL_NVX_gpu_memory_info: ")
         + boolean(m_probe.extensions.contains(QLatin1String("GL_NVX_gpu_memory_info")))
         + QStringLiteral(" WGL_AMD_gpu_association: ")
         + boolean(m_probe.extensions.contains(QLatin1String("WGL_AMD_gpu_association")))
         + QStringLiteral(" GL_ATI_meminfo: ") + boolean(m_probe.extensions.contains(QLatin1String("GL_ATI_meminfo"))));

    const ProcessorInfo& cpu = m_probe.processor;
    line(QStringLiteral("------------- PROCESSOR INFO --------------"));
    line(QStringLiteral("OEM ID: ") + cpu.oemId);
    line(QStringLiteral("Number of processors: ") + number(cpu.numberOfProcessors));
    line(QStringLiteral("Page size: ") + number(cpu.pageSize));
    line(QStringLiteral("Processor type: ") + number(cpu.processorType));
    // Addresses and the processor mask are printed in base 16 to match their "0x" prefix.
    line(QStringLiteral("Minimum application address: 0x") + QString::number(qulonglong(cpu.minimumApplicationAddress), 16));
    line(QStringLiteral("Maximum application address: 0x") + QString::number(qulonglong(cpu.maximumApplicationAddress), 16));
    line(QStringLiteral("Active processor mask: 0x") + QString::number(cpu.activeProcessorMask, 16));
    line(QStringLiteral("Processor level: ") + number(cpu.processorLevel));
    line(QStringLiteral("Processor revision: ") + number(cpu.processorRevision));
    line(QStringLiteral("Processor family: ") + number(cpu.family));
    line(QStringLiteral("Processor model: ") + number(cpu.model));
    line(QStringLiteral("Processor stepping: ") + number(cpu.stepping));
    line(QStringLiteral("<<< ----------------------------------------------"));
    line(QStringLiteral("------------- PROCESSOR FLAGS --------------"));
    // Each entry pairs a feature's name with whether the processor has it; absent features are
    // logged as false.
    for (const auto& feature : cpu.features)
        line(QStringLiteral("Processor Flag ") + QLatin1String(feature.first) + QStringLiteral(": ") + boolean(feature.second));
    line(QStringLiteral("------------- OPENGL EXTENSIONS --------------"));
    for (const QString& extension : m_probe.extensions)
        line(extension);
}
