#include "app/AppConfiguration.h"
#include "app/HardwareIdentifier.h"
#include "app/LoggerConfiguration.h"
#include "app/Logging.h"
#include "app/MessageHandler.h"
#include "app/ProcessExit.h"
#include "app/Settings.h"
#include "app/StandardPaths.h"
#include "app/Version.h"
#include "app/shell/GenericCrashHandler.h"
#include "app/shell/HubNativeEventFilter.h"
#include "app/shell/SingleInstanceGuard.h"
#include "app/shell/VideoProfile.h"
#include "network/rest/PlovantAPI.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHostInfo>
#include <QMessageBox>
#include <QPixmap>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QScreen>
#include <QSplashScreen>
#include <QStandardPaths>
#include <QSurfaceFormat>
#include <QUrl>
#include <QtWebEngine>

#include <cstdio>

namespace {

QVariant nullObject()
{
    return QVariant::fromValue<QObject*>(nullptr);
}

// The cache folder is removed at every start, but only when it is plainly ours.
void removeCacheFolder()
{
    const QString path = QStandardPaths::standardLocations(QStandardPaths::CacheLocation).value(0);
    const QString clean = QDir::cleanPath(path);
    const QString own = QLatin1Char('/') + QCoreApplication::organizationName() + QLatin1Char('/')
                        + QCoreApplication::applicationName();
    bool removed = false;
    if (!path.isEmpty() && QDir::isAbsolutePath(path) && clean.endsWith(own) && clean != own)
        removed = QDir(clean).removeRecursively();
    qInfo().noquote() << QStringLiteral("Remove ") + path + QStringLiteral(": ") + (removed ? "true" : "false");
}

// Pictures an earlier run left behind in the program's private temporary folder.
void removeLeftoverImages()
{
    const QString folder = firstStandardLocation(QStandardPaths::TempLocation);
    if (folder.isEmpty())
        return;
    const QStringList names = QDir(folder).entryList(QStringList(QStringLiteral("Sarvik Hub.*.png")), QDir::Files | QDir::Hidden);
    for (const QString& name : names)
        QFile::remove(folder + QLatin1Char('/') + name);
}

QSurfaceFormat startupSurfaceFormat()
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

} // namespace

int main(int argc, char* argv[])
{
    // The data folder holds the settings, so nothing can start without it.
    const QString dataFolder = applicationDataFolder();
    if (dataFolder.isEmpty()) {
        std::fprintf(stderr,
                     "Tessary Workspace cannot create its data folder. Set TESSARY_DATA_ROOT to a writable folder "
                     "or make the XDG data home writable.\n");
        return 1;
    }

    // 1. Environment. The web engine gets a private profile folder and no remote debugging.
    qputenv("QT_IM_MODULE", "qtvirtualkeyboard");
    qputenv("QML_NO_TOUCH_COMPRESSION", "1");
    QByteArray webEngineFlags("--disable-gpu");
    const QString webEngineFolder = privateUserFolder() + QStringLiteral("/WebEngine");
    if (!privateUserFolder().isEmpty() && makePrivateFolder(webEngineFolder) && !webEngineFolder.contains(QLatin1Char(' ')))
        webEngineFlags += " --user-data-dir=" + QFile::encodeName(webEngineFolder);
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", webEngineFlags);

    // 2. Settings first, then the graphics attributes that must precede the application object.
    AppConfiguration& configuration = AppConfiguration::instance();
    const bool customOpenGL = configuration.customOpenGL();
    auto* videoProfile = new VideoProfile(customOpenGL);
    // The shared context that the web engine and the scene graph use is made with the application
    // object, so the default format it takes is set now, and the web engine set up before it.
    QSurfaceFormat::setDefaultFormat(startupSurfaceFormat());
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QtWebEngine::initialize();

    // 3. The machine identifier, once per process.
    HardwareIdentifier::instance().GUID();

    {
        // 4.
        QApplication app(argc, argv);

        // 5. One instance per data folder.
        SingleInstanceGuard instanceGuard(dataFolder, QStringLiteral("Sarvik-Hub"));
        if (!instanceGuard.tryAcquire()) {
            const QString name = configuration.appName();
            ProcessExit::quitOnTerminationSignals();
            // Said on the standard error too: nobody may be looking at the screen. No log file yet.
            qWarning().noquote() << name + QStringLiteral(" is already running.");
            QMessageBox::warning(nullptr, name, name + QStringLiteral(" is already running."));
            delete videoProfile;
            return -1;
        }
        ProcessExit::quitOnTerminationSignals();

        // 6.
        QScreen* primaryScreen = QGuiApplication::primaryScreen();
        const bool smallScreen = !primaryScreen || primaryScreen->availableGeometry().width() <= 1920;
        QPixmap splashPicture(smallScreen ? QStringLiteral(":/assets/boot-image-x1.png") : QStringLiteral(":/assets/boot-image-x2.png"));
        QSplashScreen splash(splashPicture);
        splash.show();

        // 7.
        if (!configuration.showCursor())
            QApplication::setOverrideCursor(Qt::BlankCursor);

        // 9. Messages before this point reach the standard output only.
        tessary::log::setLogPath(tessary::log::buildLogPath(dataFolder, QDateTime::currentDateTime()));
        qInfo().noquote() << tessary::log::logPath();
        tessary::log::installMessageHandler();

        // 10.
        GenericCrashManager::GenericCrashHandler::instance()->init(dataFolder);

        // 11.
        if (!videoProfile->applyProfile(&app)) {
            qWarning("Impossible to set profile");
            LOG_WARN << videoProfile->errorText();
            delete videoProfile;
            return 1;
        }

        // 12. Already in force since before the application object; set again only if changed.
        if (QSurfaceFormat::defaultFormat() != startupSurfaceFormat())
            QSurfaceFormat::setDefaultFormat(startupSurfaceFormat());

        // 13, 14.
        qInfo() << "OpenGL custom settings: " << customOpenGL;
        videoProfile->logProfile();

        // 15, 16.
        QQmlApplicationEngine engine;
        QQmlContext* context = engine.rootContext();
        context->setContextProperty(QStringLiteral("ISOLATED_CANVAS"), nullObject());

        // 17.
        qInfo() << "Screen Refresh Rate" << (primaryScreen ? primaryScreen->refreshRate() : 0.0);
        qInfo() << "Touch Compresion" << qEnvironmentVariableIsSet("QML_NO_TOUCH_COMPRESSION");
        qInfo() << "Sarvik Hub Version: " << TESSARY_VERSION_TEXT;
        qInfo() << "Device Pixel Ration" << (primaryScreen ? primaryScreen->devicePixelRatio() : 1.0);

        // 19.
        QCoreApplication::setAttribute(Qt::AA_SynthesizeTouchForUnhandledMouseEvents);
        QCoreApplication::setOrganizationName(QStringLiteral("BrindlewickTechnologiesLtd"));
        QCoreApplication::setOrganizationDomain(QStringLiteral("brindlewick.test"));
        QCoreApplication::setApplicationName(QStringLiteral("Tessary Workspace"));

        // 20.
        context->setContextProperty(QStringLiteral("VERSION_NUMBER"), QStringLiteral(TESSARY_VERSION_TEXT));
        context->setContextProperty(QStringLiteral("APP_NAME"), QStringLiteral("Tessary Workspace"));

        // 21.
        Settings settings;
        const QJsonObject loggerConfiguration = LoggerConfiguration::initialize(settings);
        context->setContextProperty(QStringLiteral("LOGGER_CONFIG"), loggerConfiguration);

        // 22.
        const QUrl rootUrl(QStringLiteral("qrc:/main-hub.qml"));

        // 25.
        context->setContextProperty(QStringLiteral("VoIP_SUPPORT"), true);
        // 27.
        context->setContextProperty(QStringLiteral("PROXY_SUPPORT"), true);
        // 29.
        context->setContextProperty(QStringLiteral("HOST_NAME"), QHostInfo::localHostName());
        context->setContextProperty(QStringLiteral("HOME_SCREEN"), nullObject());
        // 31.
        qmlRegisterModule("QtDeviceUtilities.TimeDateSettings", 1, 0);
        context->setContextProperty(QStringLiteral("TIMEZONE_CONTROL"), nullObject());
        // 32.
        context->setContextProperty(QStringLiteral("CAPTURE_WINDOW_ALLOW"), true);
        context->setContextProperty(QStringLiteral("SHOW_DOWNLOAD_UPDATE_PROGRESS"), true);
        context->setContextProperty(QStringLiteral("STOP_ON_PARENT_FOLDER"), nullObject());
        context->setContextProperty(QStringLiteral("EXIT_BUTTON"), true);
        context->setContextProperty(QStringLiteral("HOME_BACKGROUND_ANIMATED"), nullObject());
        // 34. The REST client; the board synchronisation and the hub controller share it.
        Plovant::PlovantAPI plovantAPI(Plovant::ClientSettings::fromConfiguration(configuration));

        // 38.
        context->setContextProperty(QStringLiteral("DOCUMENTS_SUPPORT"), true);

        // 40, 41.
        qWarning() << "VideoProfile: can use canvas context: " << videoProfile->canUseCanvasContext();
        context->setContextProperty(QStringLiteral("NUM_CANVAS_SURFACES"), nullObject());
        videoProfile->deleteLater();

        // 45. The board is driven once a board object exists.
        HubNativeEventFilter nativeEventFilter(nullptr, &engine);
        app.installEventFilter(&nativeEventFilter);

        // 46, 47.
        removeCacheFolder();
        removeLeftoverImages();

        // 48.
        context->setContextProperty(QStringLiteral("DEPLOY_ENVIRONMENT"), configuration.environment());
        qInfo() << "DEPLOY_ENVIRONMENT" << configuration.environment();
        qInfo() << "CHANNEL_ENVIRONMENT" << configuration.channel();

        // 49.
        engine.load(rootUrl);
        splash.finish(nullptr);
        if (engine.rootObjects().isEmpty()) {
            LOG_CRITICAL << "Cannot load" << rootUrl;
            return 1;
        }
        LOG_INFO << "Root screen loaded:" << rootUrl;
        app.exec();

        // 50. From here on the process ends within 3 seconds, whatever blocks below.
        ProcessExit::scheduleExitTask();
        // 51. The objects above are destroyed in reverse order at the end of this scope.
    }
    ProcessExit::terminateProcess();
}
