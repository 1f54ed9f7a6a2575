/*
 * Starts the program under test as a child process whose data, cache, configuration, runtime and
 * home folders lie below one world folder, and gathers its output for the tests to search. The
 * constructor makes the folders and sets the environment; changes to the environment or the user
 * count for the next start(). Output reaches m_output both through the readyRead signal and
 * through the waiting methods, so it grows with or without a running event loop. Each start()
 * empties it, while the world folder stays as the last run left it.
 */
#include "tests/common/ProgramRunner.h"

#include "tests/common/WebEngineSandbox.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <unistd.h>

ProgramRunner::ProgramRunner(const QString& worldFolder)
    : m_world(worldFolder)
{
    for (const char* folder : { "data", "xdg-data", "xdg-cache", "xdg-config", "xdg-runtime", "home" })
        QDir().mkpath(m_world + QLatin1Char('/') + QLatin1String(folder));
    // The XDG base directory specification wants the runtime folder open to its owner alone.
    QFile::setPermissions(m_world + QStringLiteral("/xdg-runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setProcessEnvironment(environment());
    QObject::connect(&m_process, &QProcess::readyRead, [this] { m_output += m_process.readAll(); });
}

ProgramRunner::~ProgramRunner()
{
    // The process must end here, while m_output still exists: the readyRead handler appends to it,
    // and members are destroyed in reverse order, m_output before m_process.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString ProgramRunner::programPath()
{
    return qEnvironmentVariable("TESSARY_PROGRAM");
}

QString ProgramRunner::dataFolder() const
{
    // Must agree with TESSARY_DATA_ROOT in environment(), as privateFolder() must with
    // XDG_CACHE_HOME.
    return m_world + QStringLiteral("/data/BrindlewickTechnologiesLtd/TessaryWorkspace");
}

QString ProgramRunner::privateFolder() const
{
    return m_world + QStringLiteral("/xdg-cache/BrindlewickTechnologiesLtd/TessaryWorkspace");
}

QProcessEnvironment ProgramRunner::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A platform plugin chosen for the test process must not pass to the program.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("TESSARY_DATA_ROOT"), m_world + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_world + QStringLiteral("/xdg-data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_world + QStringLiteral("/xdg-cache"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_world + QStringLiteral("/xdg-config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_world + QStringLiteral("/xdg-runtime"));
    env.insert(QStringLiteral("HOME"), m_world + QStringLiteral("/home"));
    env.insert(QStringLiteral("TESSARY_ALLOW_SOFTWARE_GL"), QStringLiteral("1"));
    // The screens' markers ("HubWorkspaceScreen.boardShown ..."), which the tests read off the
    // output; a program in use writes none.
    env.insert(QStringLiteral("TESSARY_TEST_MARKERS"), QStringLiteral("1"));
    // Its document windows' web engine runs as root only without its sandbox.
    WebEngineSandbox::allowRoot(&env);
    return env;
}

void ProgramRunner::setEnvironmentValue(const QString& name, const QString& value)
{
    // Starts from the process's present environment, not from environment(), so that earlier
    // changes are kept. A program already running does not see the change.
    QProcessEnvironment env = m_process.processEnvironment();
    env.insert(name, value);
    m_process.setProcessEnvironment(env);
}

void ProgramRunner::removeEnvironmentValue(const QString& name)
{
    QProcessEnvironment env = m_process.processEnvironment();
    env.remove(name);
    m_process.setProcessEnvironment(env);
}

bool ProgramRunner::start(const QStringList& arguments)
{
    m_output.clear();
    if (m_uid >= 0) {
        const QString id = QString::number(m_uid);
        // With uid 1000 this runs "setpriv --reuid=1000 --regid=1000 --clear-groups -- program
        // arguments". Clearing the groups drops those of root, and "--" keeps setpriv from reading
        // the program's arguments as its own. As setpriv replaces itself with the program, pid()
        // and sendSignal() still reach the program.
        m_process.start(QStringLiteral("setpriv"), QStringList { "--reuid=" + id, "--regid=" + id, "--clear-groups", "--", programPath() }
                                                       + arguments);
    } else {
        m_process.start(programPath(), arguments);
    }
    return m_process.waitForStarted(10000);
}

void ProgramRunner::giveWorldTo(uint uid) const
{
    // Only what exists now changes hands, so call this after the test has written its files into
    // the world. lchown changes a symbolic link itself and never the file it points to. The group
    // gets the same number as the user, matching the --regid of start().
    const QByteArray world = QFile::encodeName(m_world);
    ::lchown(world.constData(), uid, uid);
    QDirIterator entries(m_world, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (entries.hasNext())
        ::lchown(QFile::encodeName(entries.next()).constData(), uid, uid);
    // Reaching a file needs the execute permission on each folder above it. For a world /tmp/a/w
    // this looks at /tmp/a and /tmp and stops before the root; it adds only the right to pass
    // through, not to list.
    for (QString folder = QFileInfo(m_world).absolutePath(); folder != QLatin1String("/"); folder = QFileInfo(folder).absolutePath()) {
        const QFileDevice::Permissions permissions = QFile::permissions(folder);
        if (!(permissions & QFileDevice::ExeOther))
            QFile::setPermissions(folder, permissions | QFileDevice::ExeOther);
    }
}

bool ProgramRunner::waitForOutput(const QByteArray& marker, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // The search covers the output since start(), so a marker written before this call counts at
    // once.
    while (!m_output.contains(marker)) {
        if (deadline.hasExpired())
            return false;
        // No more output can come from an ended program: take what is left in the pipe and decide
        // now instead of waiting out the time.
        if (m_process.state() == QProcess::NotRunning) {
            m_output += m_process.readAll();
            return m_output.contains(marker);
        }
        // Waits in slices of at most 200 ms, so that the deadline and the program's end are
        // checked again even when it writes nothing. With 50 ms left the slice is 50 ms, and it is
        // never below 1.
        m_process.waitForReadyRead(int(qMin<qint64>(200, qMax<qint64>(1, deadline.remainingTime()))));
        m_output += m_process.readAll();
    }
    return true;
}

bool ProgramRunner::waitUntilRunning(int timeoutMs)
{
    return waitForOutput("Root screen loaded", timeoutMs);
}

bool ProgramRunner::waitForFinished(int timeoutMs)
{
    // QProcess::waitForFinished() returns false for a process that has already ended, hence the
    // check of the state first.
    const bool finished = m_process.state() == QProcess::NotRunning || m_process.waitForFinished(timeoutMs);
    m_output += m_process.readAll();
    return finished;
}

void ProgramRunner::sendSignal(int signal)
{
    // The id is 0 when nothing runs, and kill() with 0 would signal the test's own process group.
    if (m_process.processId() > 0)
        ::kill(pid_t(m_process.processId()), signal);
}

bool ProgramRunner::isRunning() const
{
    return m_process.state() != QProcess::NotRunning;
}

qint64 ProgramRunner::pid() const
{
    return m_process.processId();
}

QByteArray ProgramRunner::output()
{
    m_output += m_process.readAll();
    return m_output;
}

int ProgramRunner::exitCode() const
{
    return m_process.exitCode();
}

QProcess::ExitStatus ProgramRunner::exitStatus() const
{
    return m_process.exitStatus();
}
