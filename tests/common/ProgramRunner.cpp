#include "tests/common/ProgramRunner.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <csignal>

ProgramRunner::ProgramRunner(const QString& worldFolder)
    : m_world(worldFolder)
{
    for (const char* folder : { "data", "xdg-data", "xdg-cache", "xdg-config", "xdg-runtime", "home" })
        QDir().mkpath(m_world + QLatin1Char('/') + QLatin1String(folder));
    QFile::setPermissions(m_world + QStringLiteral("/xdg-runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setProcessEnvironment(environment());
    QObject::connect(&m_process, &QProcess::readyRead, [this] { m_output += m_process.readAll(); });
}

ProgramRunner::~ProgramRunner()
{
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
    return m_world + QStringLiteral("/data/BrindlewickTechnologiesLtd/TessaryWorkspace");
}

QString ProgramRunner::privateFolder() const
{
    return m_world + QStringLiteral("/xdg-cache/BrindlewickTechnologiesLtd/TessaryWorkspace");
}

QProcessEnvironment ProgramRunner::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("TESSARY_DATA_ROOT"), m_world + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_world + QStringLiteral("/xdg-data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_world + QStringLiteral("/xdg-cache"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_world + QStringLiteral("/xdg-config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_world + QStringLiteral("/xdg-runtime"));
    env.insert(QStringLiteral("HOME"), m_world + QStringLiteral("/home"));
    env.insert(QStringLiteral("TESSARY_ALLOW_SOFTWARE_GL"), QStringLiteral("1"));
    return env;
}

void ProgramRunner::setEnvironmentValue(const QString& name, const QString& value)
{
    QProcessEnvironment env = m_process.processEnvironment();
    env.insert(name, value);
    m_process.setProcessEnvironment(env);
}

bool ProgramRunner::start(const QStringList& arguments)
{
    m_output.clear();
    m_process.start(programPath(), arguments);
    return m_process.waitForStarted(10000);
}

bool ProgramRunner::waitForOutput(const QByteArray& marker, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!m_output.contains(marker)) {
        if (deadline.hasExpired())
            return false;
        if (m_process.state() == QProcess::NotRunning) {
            m_output += m_process.readAll();
            return m_output.contains(marker);
        }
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
    const bool finished = m_process.state() == QProcess::NotRunning || m_process.waitForFinished(timeoutMs);
    m_output += m_process.readAll();
    return finished;
}

void ProgramRunner::sendSignal(int signal)
{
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
