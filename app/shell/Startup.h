#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QSurfaceFormat>

#include <memory>

class AppConfiguration;
class ProgramServices;
class QApplication;
class QQmlApplicationEngine;
class QQmlContext;
class QQuickWindow;
class QSplashScreen;
class Settings;
class SingleInstanceGuard;
class TestMarkers;
class VideoProfile;

// The program's start and end. run() goes through the stages in the order the start needs them:
// first what must precede the application object (the data folder, the environment, the settings,
// the graphics attributes), then the application object and what it allows (the single-instance
// guard, the splash screen, logging, crash dumps, the graphics profile), then what the interface
// is given (QML types, context properties, the long-lived objects), the root window and the event
// loop, with the forced exit armed for when it is told to end.
//
// The objects it builds are destroyed in the reverse order of their construction when it goes
// away: the long-lived objects before the QML engine that refers to them, the application object
// last.
class Startup
{
public:
    Startup(int& argc, char** argv);
    ~Startup();
    Startup(const Startup&) = delete;
    Startup& operator=(const Startup&) = delete;

    // Runs the program and returns its exit code: 1 when it cannot start, -1 when another
    // instance runs, 0 after the event loop has ended (the exit task then ends the process).
    int run();
    // True once the event loop has run.
    bool hasRun() const { return m_hasRun; }
    // The hardware H.264 probe's answer at start: whether calls may offer H.264.
    bool hardwareCodecSupported() const { return m_hardwareCodecSupported; }

    // Pieces of the stages that tests reach on their own.
    static QSurfaceFormat surfaceFormat();
    static QByteArray webEngineFlags();
    // Names the inert sink for the video controls of Qt Multimedia's player, unless the process
    // names others.
    static void chooseMediaVideoSinks();
    // "<private folder>/WebEngine", made when missing; empty when there is no private folder.
    static QString webEngineFolder();
    static void registerQmlTypes();
    // Gives the window's render thread an alternate signal stack when it starts.
    static void prepareRenderThread(QQuickWindow* window);
    // The context properties whose values are fixed in this build: switches and null objects.
    static void publishSwitches(QQmlContext* context);
    // Removes the cache folder of earlier runs if it is plainly ours; logs the result.
    static bool removeCacheFolder(const QString& path);
    enum class FolderRemoval { Removed, IsLink, Failed };
    // Removes "<base>/<organization>/<application>" and what is in it without following any
    // symbolic link below base.
    static FolderRemoval removeOwnFolder(const QString& base, const QString& organization, const QString& application);
    // Removes the temporary pictures an earlier run left in the folder.
    static void removeLeftoverImages(const QString& folder);

private:
    enum class InstanceClaim { Claimed, RunningElsewhere, Failed };

    bool openDataFolder();
    void prepareEnvironment();
    void openSettings();
    void prepareGraphics();
    void initializeWebEngine();
    void computeMachineIdentifier();
    void createApplication();
    void scheduleExitOnQuit();
    InstanceClaim claimSingleInstance();
    void showSplash();
    void applyCursorSetting();
    void installLogging();
    void installCrashHandler();
    bool applyGraphicsProfile();
    void createQmlEngine();
    void logDisplay();
    void applyIdentity();
    void publishToQml();
    void probeHardwareCodec();
    void buildServices();
    void reportCanvasContext();
    void removeTemporaryFiles();
    void publishDeployEnvironment();
    bool loadRootWindow();
    void runEventLoop();
    void _endStage(const char* name);
    void logStages();

    int& m_argc;
    char** m_argv;
    bool m_hasRun = false;
    QString m_dataFolder;
    // Process-wide, not owned.
    AppConfiguration* m_configuration = nullptr;
    bool m_customOpenGL = false;
    bool m_hardwareCodecSupported = false;
    // The stages' times so far, for the log ("_endStage").
    QElapsedTimer m_stageClock;
    qint64 m_lastStageEnd = 0;
    QString m_stageTimes;

    // Destroyed in the reverse order of these lines.
    std::unique_ptr<QApplication> m_application;
    // Made before the application object (it sets attributes that must precede it), handed to
    // the event loop once the interface has what it needs of it.
    std::unique_ptr<VideoProfile> m_videoProfile;
    std::unique_ptr<SingleInstanceGuard> m_instanceGuard;
    std::unique_ptr<QSplashScreen> m_splash;
    // TEST_MARKERS; the QML engine, which refers to it, goes first.
    std::unique_ptr<TestMarkers> m_testMarkers;
    // The native settings store behind LOGGER_CONFIG.
    std::unique_ptr<Settings> m_loggerSettings;
    std::unique_ptr<ProgramServices> m_services;
    // Goes before the services its screens are bound to: a service going away still signals
    // (a call ending, the open workspace closing), and a binding it wakes would read services
    // already destroyed.
    std::unique_ptr<QQmlApplicationEngine> m_engine;
};
