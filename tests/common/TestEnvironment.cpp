/*
 * Builds a temporary folder tree and points the process's environment at it, so that paths derived
 * from HOME and the XDG variables land inside. instance() does this once, at its first call, and
 * the path accessors name places in the same tree. buildTree() and sourceTree() locate the build
 * and source folders, the second by reading the CMake cache found through the first. Both keep
 * their first result in a static, so changing their override variables later has no effect.
 */
#include "tests/common/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QtGlobal>

TestEnvironment::TestEnvironment()
    : m_dir(QDir::tempPath() + QStringLiteral("/tessary-test-XXXXXX"))
{
    const QString base = m_dir.path();
    for (const char* folder : { "data", "xdg-data", "xdg-cache", "xdg-config", "xdg-runtime", "home" })
        QDir().mkpath(base + QLatin1Char('/') + QLatin1String(folder));
    // The XDG rules want the runtime folder open to its owner alone, mode 0700.
    QFile::setPermissions(base + QStringLiteral("/xdg-runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("TESSARY_DATA_ROOT", QFile::encodeName(base + QStringLiteral("/data")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(base + QStringLiteral("/xdg-data")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(base + QStringLiteral("/xdg-cache")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(base + QStringLiteral("/xdg-config")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(base + QStringLiteral("/xdg-runtime")));
    // Desktop, Documents, Pictures and the home folder itself follow HOME.
    qputenv("HOME", QFile::encodeName(base + QStringLiteral("/home")));
    // Tests run on Mesa's software renderer.
    qputenv("TESSARY_ALLOW_SOFTWARE_GL", "1");
    // GStreamer keeps its plugin registry in the cache folder: one shared by every test of the
    // build, so that each fresh HOME does not make every program scan the plugins again (seconds).
    if (qEnvironmentVariableIsEmpty("GST_REGISTRY"))
        qputenv("GST_REGISTRY", QFile::encodeName(buildTree() + QStringLiteral("/gst-registry.bin")));
}

TestEnvironment& TestEnvironment::instance()
{
    // Lives until the process exits, when QTemporaryDir removes the folder with what the test left
    // in it.
    static TestEnvironment environment;
    return environment;
}

QString TestEnvironment::dataRoot() const
{
    return m_dir.path() + QStringLiteral("/data");
}

QString TestEnvironment::dataFolder() const
{
    return dataRoot() + QStringLiteral("/BrindlewickTechnologiesLtd/TessaryWorkspace");
}

QString TestEnvironment::cacheHome() const
{
    return m_dir.path() + QStringLiteral("/xdg-cache");
}

QByteArray readWholeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

void flushDeletions()
{
    // A null receiver means the objects of this thread at large; only deferred deletions run, and
    // other posted events stay queued.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString buildTree()
{
    static const QString tree = [] {
        const QString given = qEnvironmentVariable("TESSARY_BUILD_TREE");
        if (!given.isEmpty())
            return given;
        QDir folder(QCoreApplication::applicationDirPath());
        // The program's own folder is tried first, then each parent; cdUp() fails at the root and
        // ends the search.
        do {
            if (folder.exists(QStringLiteral("CMakeCache.txt")))
                return folder.absolutePath();
        } while (folder.cdUp());
        qFatal("No build folder (CMakeCache.txt) above %s", qPrintable(QCoreApplication::applicationDirPath()));
        return QString();
    }();
    return tree;
}

QString sourceTree()
{
    static const QString tree = [] {
        const QString given = qEnvironmentVariable("TESSARY_SOURCE_TREE");
        if (!given.isEmpty())
            return given;
        // The cache line "CMAKE_HOME_DIRECTORY:INTERNAL=/src/app" yields "/src/app".
        const QByteArray prefix("CMAKE_HOME_DIRECTORY:INTERNAL=");
        const QList<QByteArray> lines = readWholeFile(buildTree() + QStringLiteral("/CMakeCache.txt")).split('\n');
        for (const QByteArray& line : lines)
            if (line.startsWith(prefix))
                return QFile::decodeName(line.mid(prefix.size()).trimmed());
        qFatal("The build folder %s names no source folder", qPrintable(buildTree()));
        return QString();
    }();
    return tree;
}
