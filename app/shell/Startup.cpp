#include "app/shell/Startup.h"

#include "app/AppConfiguration.h"
#include "app/ApplicationIdentity.h"
#include "app/HardwareIdentifier.h"
#include "app/LoggerConfiguration.h"
#include "app/Logging.h"
#include "app/MessageHandler.h"
#include "app/ProcessExit.h"
#include "app/Settings.h"
#include "app/StandardPaths.h"
#include "app/TestMarkers.h"
#include "app/Version.h"
#include "app/shell/GenericCrashHandler.h"
#include "app/shell/ProgramServices.h"
#include "app/shell/SingleInstanceGuard.h"
#include "app/shell/VideoProfile.h"
#include "canvas/IPCFacade.h"
#include "canvas/navigation/NavigationPanel.h"
#include "hub/DocumentModel.h"
#include "hub/HubConnectionManager.h"
#include "hwcodec/codecs/h264/h264.h"
#include "network/proxy/ProxyUtils.h"
#include "ui/native/DocumentWebProfile.h"
#include "ui/native/LocalFiles.h"
#include "ui/native/RichTextFilter.h"
#include "webrtc-sdk/src/kvrtc.h"
#include "webrtc-sdk/src/videorenderer.h"
#include "whiteboard/WhiteboardCanvas.h"
#include "whiteboard/surface/HitTouchAreaFilter.h"
#include "whiteboard/items/IShape.h"
#include "whiteboard/monitor/FPSText.h"
#include "whiteboard/monitor/MyTimer.h"
#include "whiteboard/realtime/MoxelAPIRealTimeListener.h"
#include "whiteboard/shapes/MoxelTypes.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHostInfo>
#include <QMessageBox>
#include <QPixmap>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QScreen>
#include <QSplashScreen>
#include <QStandardPaths>
#include <QUrl>
#include <QtWebEngine/qtwebengineglobal.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Milliseconds since the kernel started this process (to the clock's tick, 10 ms), or -1.
qint64 millisecondsSinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // The command name may hold blanks and parentheses: the fields are counted after its end.
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    bool ok = false;
    // The 22nd field, the 20th after the name: the start in clock ticks since the boot.
    const qint64 startTicks = fields.value(19).toLongLong(&ok);
    timespec now {};
    if (!ok || ::clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return -1;
    const qint64 ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000 - startTicks * 1000 / ticksPerSecond;
}

QVariant nullObject()
{
    return QVariant::fromValue<QObject*>(nullptr);
}

bool removeEntry(int parent, const QByteArray& name);

// Removes everything in the open folder; true when all of it is gone.
bool removeContents(int folder)
{
    const int listingFd = ::dup(folder);
    DIR* listing = listingFd >= 0 ? ::fdopendir(listingFd) : nullptr;
    if (!listing) {
        if (listingFd >= 0)
            ::close(listingFd);
        return false;
    }
    QList<QByteArray> names;
    while (const dirent* entry = ::readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.append(QByteArray(entry->d_name));
    }
    ::closedir(listing);
    bool all = true;
    for (const QByteArray& name : names)
        all = removeEntry(folder, name) && all;
    return all;
}

// Removes one entry of the open folder: a folder with its contents, anything else (a link too)
// by itself.
bool removeEntry(int parent, const QByteArray& name)
{
    struct stat info {};
    if (::fstatat(parent, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(info.st_mode))
        return ::unlinkat(parent, name.constData(), 0) == 0 || errno == ENOENT;
    const int folder = ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return false;
    const bool emptied = removeContents(folder);
    ::close(folder);
    return ::unlinkat(parent, name.constData(), AT_REMOVEDIR) == 0 && emptied;
}

} // namespace

Startup::FolderRemoval Startup::removeOwnFolder(const QString& base, const QString& organization, const QString& application)
{
    const int baseFd = ::open(QFile::encodeName(base).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (baseFd < 0)
        return FolderRemoval::Failed;
    const int organizationFd = ::openat(baseFd, QFile::encodeName(organization).constData(),
                                        O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int organizationError = errno;
    ::close(baseFd);
    // A folder that is not there is as good as removed.
    if (organizationFd < 0)
        return organizationError == ENOENT ? FolderRemoval::Removed
               : organizationError == ELOOP ? FolderRemoval::IsLink
                                            : FolderRemoval::Failed;

    const QByteArray name = QFile::encodeName(application);
    struct stat info {};
    FolderRemoval result = FolderRemoval::Failed;
    if (::fstatat(organizationFd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        result = errno == ENOENT ? FolderRemoval::Removed : FolderRemoval::Failed;
    else if (S_ISLNK(info.st_mode))
        result = FolderRemoval::IsLink;
    else if (S_ISDIR(info.st_mode) && removeEntry(organizationFd, name))
        result = FolderRemoval::Removed;
    ::close(organizationFd);
    return result;
}

Startup::Startup(int& argc, char** argv)
    : m_argc(argc)
    , m_argv(argv)
{
}

Startup::~Startup() = default;

int Startup::run()
{
    m_stageClock.start();
    if (!openDataFolder())
        return 1;
    prepareEnvironment();
    openSettings();
    _endStage("settings");
    prepareGraphics();
    _endStage("graphics attributes");
    initializeWebEngine();
    _endStage("web engine");
    computeMachineIdentifier();
    _endStage("machine identifier");

    createApplication();
    scheduleExitOnQuit();
    _endStage("application object");
    switch (claimSingleInstance()) {
    case InstanceClaim::Claimed:
        break;
    case InstanceClaim::RunningElsewhere:
        return -1;
    case InstanceClaim::Failed:
        return 1;
    }
    _endStage("instance lock");
    showSplash();
    applyCursorSetting();
    _endStage("splash");
    installLogging();
    installCrashHandler();
    _endStage("logging");
    if (!applyGraphicsProfile())
        return 1;
    _endStage("graphics probe");

    createQmlEngine();
    logDisplay();
    registerQmlTypes();
    applyIdentity();
    publishToQml();
    _endStage("QML engine");
    probeHardwareCodec();
    _endStage("hardware codec probe");
    buildServices();
    m_services->openServiceConnection();
    m_services->startSignIn();
    _endStage("services");
    reportCanvasContext();
    removeTemporaryFiles();
    publishDeployEnvironment();
    _endStage("temporary files");
    if (!loadRootWindow())
        return 1;
    _endStage("main QML");
    logStages();

    runEventLoop();
    return 0;
}

// Where the start's time goes, in the log once the root window is loaded: the time before main
// (loading the libraries, static initialisers) and each stage of run(), in milliseconds.
void Startup::_endStage(const char* name)
{
    const qint64 now = m_stageClock.elapsed();
    m_stageTimes += QStringLiteral(", %1 %2").arg(QLatin1String(name)).arg(now - m_lastStageEnd);
    m_lastStageEnd = now;
}

void Startup::logStages()
{
    const qint64 sinceStart = millisecondsSinceProcessStart();
    const QString beforeMain = sinceStart >= 0 ? QString::number(sinceStart - m_stageClock.elapsed()) : QStringLiteral("unknown");
    LOG_INFO << "Start-up stages (ms):" << qUtf8Printable(QStringLiteral("before main ") + beforeMain + m_stageTimes);
}

// The data folder holds the settings, so nothing can start without it. It and the private folder
// hold the hub's credentials, logs and temporary files: a folder that another user made or may
// write to could be used to read them or to make the program write elsewhere, so it is refused.
bool Startup::openDataFolder()
{
    m_dataFolder = applicationDataFolder();
    if (m_dataFolder.isEmpty()) {
        std::fprintf(stderr,
                     "%s cannot create its data folder. Set TESSARY_DATA_ROOT to a writable folder "
                     "or make the XDG data home writable.\n",
                     ApplicationIdentity::kApplicationName);
        return false;
    }
    for (const QString& folder : { m_dataFolder, privateUserFolder() }) {
        const QString problem = privateFolderProblem(folder);
        if (!problem.isEmpty()) {
            std::fprintf(stderr, "%s will not use the folder %s: %s. It must belong to the user who runs the program, "
                                 "and nobody else may write to it.\n",
                         ApplicationIdentity::kApplicationName, QFile::encodeName(folder).constData(), problem.toLocal8Bit().constData());
            return false;
        }
    }
    return true;
}

void Startup::prepareEnvironment()
{
    qputenv("QT_IM_MODULE", "qtvirtualkeyboard");
    qputenv("QML_NO_TOUCH_COMPRESSION", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", webEngineFlags());
    // A frame asked for is begun as soon as the event loop is free, not after the platform's idle
    // wait (5 ms on X11): ink shows that much sooner. A value set for the process is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_UPDATE_IDLE_TIME"))
        qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    chooseMediaVideoSinks();
    LocalFiles::readTimeZoneOnce();
}

// The web engine gets a private profile folder and no remote debugging. The engine splits its
// flags at every blank, so a folder whose path holds one cannot be named here; and the engine
// keeps a profile's storage and cache where the profile says, so the default profile is given
// the folder in every case (DocumentWebProfile::setDefaultProfileFolder).
QByteArray Startup::webEngineFlags()
{
    QByteArray flags("--disable-gpu");
    const QString folder = webEngineFolder();
    if (!folder.isEmpty() && !folder.contains(QLatin1Char(' ')))
        flags += " --user-data-dir=" + QFile::encodeName(folder);
    return flags;
}

// Qt Multimedia's player, which plays the ringtone, makes a video window control and a video
// widget control, each with an overlay sink found by trying the system's video sinks in turn
// until one works (kmssink and waylandsink open their devices to find out): seconds of the GUI
// thread at the first ring where no X video sink is installed. The program shows no video through
// Qt Multimedia, so both get an inert sink; a value set for the process is kept.
void Startup::chooseMediaVideoSinks()
{
    for (const char* name : { "QT_GSTREAMER_WINDOW_VIDEOSINK", "QT_GSTREAMER_WIDGET_VIDEOSINK" }) {
        if (!qEnvironmentVariableIsSet(name))
            qputenv(name, "fakesink");
    }
}

QString Startup::webEngineFolder()
{
    const QString base = privateUserFolder();
    const QString folder = base + QStringLiteral("/WebEngine");
    return !base.isEmpty() && makePrivateFolder(folder) ? folder : QString();
}

// The first use of the configuration opens the settings file.
void Startup::openSettings()
{
    m_configuration = &AppConfiguration::instance();
    m_customOpenGL = m_configuration->customOpenGL();
}

// The graphics attributes must precede the application object. The shared context that the web
// engine and the scene graph use is made with the application object, so the default format it
// takes is set now, and the web engine set up before it.
void Startup::prepareGraphics()
{
    m_videoProfile = std::make_unique<VideoProfile>(m_customOpenGL);
    QSurfaceFormat::setDefaultFormat(surfaceFormat());
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

// Before the application object, after the shared context's attribute: the web engine takes the
// shared context the application object makes.
void Startup::initializeWebEngine()
{
    QtWebEngine::initialize();
}

QSurfaceFormat Startup::surfaceFormat()
{
    QSurfaceFormat format;
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setSwapInterval(0);
    format.setSwapBehavior(QSurfaceFormat::SingleBuffer);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    return format;
}

// Once per process; the result is kept for the run.
void Startup::computeMachineIdentifier()
{
    HardwareIdentifier::instance().GUID();
}

void Startup::createApplication()
{
    m_application = std::make_unique<QApplication>(m_argc, m_argv);
}

// One instance per data folder. A second start says so on the standard error too (nobody may be
// looking at the screen) and in a box; it has no log file of its own. A lock that cannot be made
// is no sign of another instance: the start says what is wrong and ends.
Startup::InstanceClaim Startup::claimSingleInstance()
{
    m_instanceGuard = std::make_unique<SingleInstanceGuard>(m_dataFolder, QLatin1String(ApplicationIdentity::kInstanceKey));
    const SingleInstanceGuard::Result result = m_instanceGuard->tryAcquire();
    ProcessExit::quitOnTerminationSignals();
    switch (result) {
    case SingleInstanceGuard::Result::Acquired:
        return InstanceClaim::Claimed;
    case SingleInstanceGuard::Result::HeldElsewhere: {
        const QString name = m_configuration->appName();
        qWarning().noquote() << name + QStringLiteral(" is already running.");
        QMessageBox::warning(nullptr, name, name + QStringLiteral(" is already running."));
        m_videoProfile.reset();
        return InstanceClaim::RunningElsewhere;
    }
    case SingleInstanceGuard::Result::Failed:
        break;
    }
    // Not another instance: something is wrong with the data folder, and nothing can be done
    // about it from here.
    std::fprintf(stderr, "%s cannot make its instance lock %s: %s\n", ApplicationIdentity::kApplicationName,
                 QFile::encodeName(m_instanceGuard->path()).constData(), m_instanceGuard->error().toLocal8Bit().constData());
    m_videoProfile.reset();
    return InstanceClaim::Failed;
}

void Startup::showSplash()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    const bool smallScreen = !screen || screen->availableGeometry().width() <= 1920;
    const QPixmap picture(smallScreen ? QStringLiteral(":/assets/boot-image-x1.png") : QStringLiteral(":/assets/boot-image-x2.png"));
    m_splash = std::make_unique<QSplashScreen>(picture);
    m_splash->show();
}

void Startup::applyCursorSetting()
{
    if (!m_configuration->showCursor())
        QApplication::setOverrideCursor(Qt::BlankCursor);
}

// Messages before this point reach the standard output only.
void Startup::installLogging()
{
    tessary::log::setLogPath(tessary::log::buildLogPath(m_dataFolder, QDateTime::currentDateTime()));
    qInfo().noquote() << tessary::log::logPath();
    tessary::log::installMessageHandler();
    // The settings file was opened before there was a log file; a problem with it belongs there.
    m_configuration->reportFileState();
}

void Startup::installCrashHandler()
{
    GenericCrashManager::GenericCrashHandler::instance()->init(m_dataFolder);
}

bool Startup::applyGraphicsProfile()
{
    if (!m_videoProfile->applyProfile(m_application.get())) {
        qWarning("Impossible to set profile");
        LOG_WARN << m_videoProfile->errorText();
        m_videoProfile.reset();
        return false;
    }
    // In force since before the application object; set again only if something changed it.
    if (QSurfaceFormat::defaultFormat() != surfaceFormat())
        QSurfaceFormat::setDefaultFormat(surfaceFormat());
    kvrtc::VideoRenderer::setFramebufferSamples(m_videoProfile->videoSamples());
    qInfo() << "OpenGL custom settings: " << m_customOpenGL;
    m_videoProfile->logProfile();
    return true;
}

void Startup::createQmlEngine()
{
    m_engine = std::make_unique<QQmlApplicationEngine>();
    QObject::connect(m_engine.get(), &QQmlEngine::quit, m_engine.get(), &ProcessExit::scheduleExitTask);
    QObject::connect(m_engine.get(), &QQmlEngine::exit, m_engine.get(), [] { ProcessExit::scheduleExitTask(); });
    QObject::connect(m_engine.get(), &QQmlApplicationEngine::objectCreated, m_engine.get(), [](QObject* object, const QUrl&) {
        if (auto* window = qobject_cast<QQuickWindow*>(object))
            prepareRenderThread(window);
    });
    // Mouse presses that no mouse handler takes reach the touch handlers of the interface.
    QCoreApplication::setAttribute(Qt::AA_SynthesizeTouchForUnhandledMouseEvents);
}

// The scene graph may render on a thread of its own, which needs an alternate signal stack of
// its own for the crash handler; the window announces the thread's start on it.
void Startup::prepareRenderThread(QQuickWindow* window)
{
    QObject::connect(window, &QQuickWindow::sceneGraphInitialized, window,
                     [] { GenericCrashManager::GenericCrashHandler::prepareThread(); }, Qt::DirectConnection);
}

void Startup::logDisplay()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    qInfo() << "Screen Refresh Rate" << (screen ? screen->refreshRate() : 0.0);
    qInfo() << "Touch Compresion" << qEnvironmentVariableIsSet("QML_NO_TOUCH_COMPRESSION");
    // The hub's earlier name, on purpose (see ApplicationIdentity.h).
    qInfo() << "Sarvik Hub Version: " << TESSARY_VERSION_TEXT;
    qInfo() << "Device Pixel Ration" << (screen ? screen->devicePixelRatio() : 1.0);
}

// The QML types whose classes exist in this build. Each subsystem adds its own as it is built.
void Startup::registerQmlTypes()
{
    // The board's types, in the order the interface expects them; the canvas types join as they
    // are built.
    qmlRegisterType<IShape>("Moxel", 1, 0, "IShape");
    qmlRegisterUncreatableType<MoxelAPIRealTimeListener>("Moxel", 1, 0, "MoxelAPIRealTimeListener",
                                                         "Abstract layer for real time actions");
    qmlRegisterUncreatableMetaObject(MoxelTypes::staticMetaObject, "Moxel", 1, 0, "MoxelTypes", QString());
    qmlRegisterType<FPSText>("Moxel", 1, 0, "FPSText");
    qmlRegisterType<WhiteboardCanvas>("Moxel", 1, 0, "WhiteboardCanvas");
    qmlRegisterType<HitTouchAreaFilter>("Moxel", 1, 0, "HitTouchAreaFilter");
    qmlRegisterType<MyTimer>("Canvas", 1, 0, "MyTimer");
    // The canvas manager hands both over in whiteboardCreated and whiteboardDestroyed, whose
    // arguments the interface reads only when their types are known.
    qRegisterMetaType<WhiteboardCanvas*>();
    qmlRegisterAnonymousType<NavigationPanel>("Moxel", 1);
    IPCFacade::registerQmlType();
    qRegisterMetaType<ProxyUtils::ProxyType>("ProxyType");
    qRegisterMetaType<ProxyUtils::Result>("Result");
    qmlRegisterUncreatableType<ProxyUtils>("Hub", 1, 0, "ProxyUtils", QString());
    DocumentModel::registerQmlType();
    HubConnectionManager::registerQmlType();
    DocumentWebProfile::registerQmlType();
    RichTextFilter::registerQmlType();
    LocalFiles::registerQmlType();
    kvrtc::registerQmlTypes();
    // Only so that the interface can import the module.
    qmlRegisterModule("QtDeviceUtilities.TimeDateSettings", 1, 0);
}

// Whatever the installation named them, the native settings store and Qt's standard paths use
// the program's own names from here on.
void Startup::applyIdentity()
{
    ApplicationIdentity::apply();
}

void Startup::publishToQml()
{
    QQmlContext* context = m_engine->rootContext();
    context->setContextProperty(QStringLiteral("VERSION_NUMBER"), QStringLiteral(TESSARY_VERSION_TEXT));
    context->setContextProperty(QStringLiteral("APP_NAME"), QString::fromLatin1(ApplicationIdentity::kApplicationName));
    m_loggerSettings = std::make_unique<Settings>();
    context->setContextProperty(QStringLiteral("LOGGER_CONFIG"), LoggerConfiguration::initialize(*m_loggerSettings));
    context->setContextProperty(QStringLiteral("HOST_NAME"), QHostInfo::localHostName());
    // Silent unless the tests switch it on.
    m_testMarkers = std::make_unique<TestMarkers>();
    context->setContextProperty(QStringLiteral("TEST_MARKERS"), m_testMarkers.get());
    publishSwitches(context);
    // The office-document viewer's profiles, which QML makes, keep to the cloud service.
    DocumentWebProfile::setDefaultServiceUrl(QUrl(m_configuration->restHost()));
    // The web engine starts with the first document's profile, not here: it holds the start up
    // for half a second or more, and its helper processes take the processors meanwhile.
    DocumentWebProfile::setDefaultProfileFolder(webEngineFolder());
}

// Booleans as booleans; the null objects as a null object, so that "if (TIMEZONE_CONTROL)" is
// false in QML.
void Startup::publishSwitches(QQmlContext* context)
{
    for (const char* name : { "VoIP_SUPPORT", "PROXY_SUPPORT", "CAPTURE_WINDOW_ALLOW", "SHOW_DOWNLOAD_UPDATE_PROGRESS",
                              "EXIT_BUTTON", "DOCUMENTS_SUPPORT" })
        context->setContextProperty(QLatin1String(name), true);
    for (const char* name : { "ISOLATED_CANVAS", "HOME_SCREEN", "TIMEZONE_CONTROL", "STOP_ON_PARENT_FOLDER",
                              "HOME_BACKGROUND_ANIMATED", "NUM_CANVAS_SURFACES" })
        context->setContextProperty(QLatin1String(name), nullObject());
}

// Once, before the call layer exists: whether this machine encodes and decodes H.264 in hardware.
// The probe writes what it found to the standard output; the log keeps the answer.
void Startup::probeHardwareCodec()
{
    m_hardwareCodecSupported = isH264HardwareSupported();
    LOG_INFO << "HW Encoder/Decoder" << m_hardwareCodecSupported;
}

void Startup::buildServices()
{
    m_services = std::make_unique<ProgramServices>(*m_application, *m_configuration, m_engine->rootContext(), m_hardwareCodecSupported);
}

// The interface has what it needs of the profile; the event loop frees it.
void Startup::reportCanvasContext()
{
    qWarning() << "VideoProfile: can use canvas context: " << m_videoProfile->canUseCanvasContext();
    m_videoProfile.release()->deleteLater();
}

void Startup::removeTemporaryFiles()
{
    removeCacheFolder(QStandardPaths::standardLocations(QStandardPaths::CacheLocation).value(0));
    removeLeftoverImages(firstStandardLocation(QStandardPaths::TempLocation));
}

// The cache folder is removed at every start, but only when it is plainly ours, and only what is
// really in it: no symbolic link is followed, neither on the way to it nor below it (a link is
// removed itself, never what it points to), and a cache folder that is itself a link is left alone.
bool Startup::removeCacheFolder(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    const QString organization = QCoreApplication::organizationName();
    const QString application = QCoreApplication::applicationName();
    const QString own = QLatin1Char('/') + organization + QLatin1Char('/') + application;
    bool removed = false;
    if (!path.isEmpty() && QDir::isAbsolutePath(path) && clean.endsWith(own) && clean != own) {
        const QString base = clean.left(clean.size() - own.size());
        switch (removeOwnFolder(base.isEmpty() ? QStringLiteral("/") : base, organization, application)) {
        case FolderRemoval::Removed:
            removed = true;
            break;
        case FolderRemoval::IsLink:
            LOG_WARN << "The cache folder" << path << "or its organisation folder is a symbolic link; it is left as it is";
            break;
        case FolderRemoval::Failed:
            break;
        }
    }
    qInfo().noquote() << QStringLiteral("Remove ") + path + QStringLiteral(": ") + (removed ? "true" : "false");
    return removed;
}

// Pictures an earlier run left behind in the program's private temporary folder.
void Startup::removeLeftoverImages(const QString& folder)
{
    if (folder.isEmpty())
        return;
    // The hub's earlier name, on purpose (see ApplicationIdentity.h); and the navigation panel's
    // pictures, which a run that ended abruptly leaves behind.
    const QStringList patterns { QLatin1String(ApplicationIdentity::kHubName) + QStringLiteral(".*.png"),
                                 QStringLiteral("navigation_image*.png") };
    const QStringList names = QDir(folder).entryList(patterns, QDir::Files | QDir::Hidden);
    for (const QString& name : names)
        QFile::remove(folder + QLatin1Char('/') + name);
}

void Startup::publishDeployEnvironment()
{
    m_engine->rootContext()->setContextProperty(QStringLiteral("DEPLOY_ENVIRONMENT"), m_configuration->environment());
    qInfo() << "DEPLOY_ENVIRONMENT" << m_configuration->environment();
    qInfo() << "CHANNEL_ENVIRONMENT" << m_configuration->channel();
}

bool Startup::loadRootWindow()
{
    const QUrl rootUrl(QStringLiteral("qrc:/main-hub.qml"));
    m_engine->load(rootUrl);
    m_splash->finish(nullptr);
    if (m_engine->rootObjects().isEmpty()) {
        LOG_CRITICAL << "Cannot load" << rootUrl;
        return false;
    }
    LOG_INFO << "Root screen loaded:" << rootUrl;
    return true;
}

void Startup::runEventLoop()
{
    m_application->exec();
    m_hasRun = true;
}

// Once the event loop is told to end, the process ends within 3 seconds, whatever blocks while
// the loop winds down (a busy scene graph, the web engine's shut-down) or while the objects are
// destroyed. The countdown starts with the first request to end: a termination signal
// (ProcessExit), the interface's own quit, or, for every other way, the loop's end.
void Startup::scheduleExitOnQuit()
{
    QObject::connect(m_application.get(), &QCoreApplication::aboutToQuit, m_application.get(), &ProcessExit::scheduleExitTask);
}
