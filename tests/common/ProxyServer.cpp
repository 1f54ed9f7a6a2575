/*
 * Runs tinyproxy or danted as a child process, started through run-proxy.sh with a hosts file and
 * a configuration of its own. Credentials and host names are only collected in members until
 * start() picks a port, writes both files, launches the script and waits for the port. What is
 * added after that reaches the proxy only at the next start. The script is also told where the log
 * goes, which log() reads back and waitForLog() polls. available() needs no object and tries the
 * host look-up through the same script.
 */
#include "tests/common/ProxyServer.h"

#include "tests/common/TestEnvironment.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

QString proxiesFolder()
{
    return sourceTree() + QStringLiteral("/tests/peers/proxies");
}

QString program(ProxyServer::Kind kind)
{
    return kind == ProxyServer::Kind::Http ? QStringLiteral("tinyproxy") : QStringLiteral("danted");
}

QString findProgram(const QString& name)
{
    QString path = QStandardPaths::findExecutable(name);
    // The second search covers /usr/sbin, where daemons are installed and which an ordinary user's
    // PATH often lacks. The result is empty when both searches fail.
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(name, { QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin") });
    return path;
}

} // namespace

ProxyServer::ProxyServer(Kind kind)
    : m_kind(kind)
{
    m_hosts.append(QStringLiteral("localhost"));
}

ProxyServer::~ProxyServer()
{
    // Runs before the members are destroyed, so the process ends while the folder with its
    // configuration and log still exists.
    stop();
}

// The reason is written through why without a null check, so callers must pass a string; it is
// left untouched when the result is true.
bool ProxyServer::available(Kind kind, QString* why)
{
    if (findProgram(program(kind)).isEmpty()) {
        *why = program(kind) + QStringLiteral(" is not installed (scripts/setup installs it)");
        return false;
    }
    // The proxies' look-ups go to a hosts file of the test's own.
    QTemporaryDir folder;
    QFile hosts(folder.filePath(QStringLiteral("hosts")));
    if (!folder.isValid() || !hosts.open(QIODevice::WriteOnly)) {
        *why = QStringLiteral("no temporary folder");
        return false;
    }
    hosts.write("127.0.0.1 probe.tessary.test\n");
    // Closing flushes the line to disk before the script reads it.
    hosts.close();
    QProcess probe;
    probe.start(QStringLiteral("sh"), { proxiesFolder() + QStringLiteral("/run-proxy.sh"), QStringLiteral("--resolve"), hosts.fileName(),
                                        QStringLiteral("probe.tessary.test") });
    if (!probe.waitForFinished(10000) || probe.exitCode() != 0 || !probe.readAllStandardOutput().startsWith("127.0.0.1")) {
        *why = QStringLiteral("the proxies cannot be given the test's host names: libnss-wrapper is missing "
                              "(scripts/setup installs it)");
        return false;
    }
    return true;
}

void ProxyServer::requireCredentials(const QString& user, const QString& password)
{
    // Only the HTTP branch of _writeConfiguration() uses these; an empty user leaves the BasicAuth
    // line out.
    m_user = user;
    m_password = password;
}

void ProxyServer::addHost(const QString& name)
{
    m_hosts.append(name);
}

// Needs m_port set, because the port is part of the configuration text. Opening for writing
// truncates, so another start replaces both files.
bool ProxyServer::_writeConfiguration()
{
    QFile hosts(m_folder.filePath(QStringLiteral("hosts")));
    if (!hosts.open(QIODevice::WriteOnly))
        return false;
    for (const QString& name : qAsConst(m_hosts))
        hosts.write("127.0.0.1 " + name.toUtf8() + '\n');
    hosts.close();

    QFile configuration(m_folder.filePath(QStringLiteral("proxy.conf")));
    if (!configuration.open(QIODevice::WriteOnly))
        return false;
    QByteArray text;
    if (m_kind == Kind::Http) {
        // No ConnectPort line: every port may be tunnelled.
        text = "Port " + QByteArray::number(m_port) + "\nListen 127.0.0.1\nTimeout 30\nLogLevel Connect\n"
               "MaxClients 50\nDisableViaHeader Yes\n";
        if (!m_user.isEmpty())
            text += "BasicAuth " + m_user.toUtf8() + ' ' + m_password.toUtf8() + '\n';
    } else {
        // Danted needs both rules: "client pass" admits the TCP connection, "socks pass" the
        // request made over it. Only the connect command is let through.
        text = "logoutput: stderr\ninternal: 127.0.0.1 port = " + QByteArray::number(m_port)
               + "\nexternal: 127.0.0.1\nclientmethod: none\nsocksmethod: none\n"
                 "client pass {\n    from: 127.0.0.0/8 to: 0.0.0.0/0\n    log: connect error\n}\n"
                 "socks pass {\n    from: 127.0.0.0/8 to: 0.0.0.0/0\n    command: connect\n    log: connect error\n}\n";
    }
    configuration.write(text);
    return true;
}

bool ProxyServer::start()
{
    if (!m_folder.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    m_port = PeerProcess::freePort();
    if (!m_port || !_writeConfiguration()) {
        m_error = QStringLiteral("cannot prepare the proxy's configuration");
        return false;
    }
    const QString configuration = m_folder.filePath(QStringLiteral("proxy.conf"));
    QStringList arguments = { proxiesFolder() + QStringLiteral("/run-proxy.sh"), m_folder.filePath(QStringLiteral("hosts")),
                              m_folder.filePath(QStringLiteral("proxy.log")), findProgram(program(m_kind)) };
    // The -d flag keeps tinyproxy in the foreground, so it stays a child that can be stopped.
    // Danted gets a pid file in this object's folder, apart from any other instance's.
    if (m_kind == Kind::Http)
        arguments << QStringLiteral("-d") << QStringLiteral("-c") << configuration;
    else
        arguments << QStringLiteral("-f") << configuration << QStringLiteral("-N") << QStringLiteral("1")
                  << QStringLiteral("-p") << m_folder.filePath(QStringLiteral("danted.pid"));
    if (!m_process.launch(QStringLiteral("sh"), arguments, QStringLiteral("the proxy"), QProcess::ForwardedChannels)) {
        m_error = m_process.errorText();
        return false;
    }
    if (m_process.waitForPorts({ m_port }))
        return true;
    // The log goes into the message, and stop() makes sure a failed start leaves no process
    // behind.
    m_error = program(m_kind) + QStringLiteral(" did not start: ") + QString::fromUtf8(log());
    stop();
    return false;
}

QByteArray ProxyServer::log() const
{
    QFile file(m_folder.filePath(QStringLiteral("proxy.log")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool ProxyServer::waitForLog(const QByteArray& text, int timeoutMs) const
{
    // Reads the whole log again at each check, so text written before the call also counts. A log
    // that does not exist yet reads as empty and the wait goes on.
    return PeerProcess::waitUntil([&] { return log().contains(text); }, timeoutMs);
}
