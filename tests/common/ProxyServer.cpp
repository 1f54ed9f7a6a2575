#include "tests/common/ProxyServer.h"

#include "tests/common/TestEnvironment.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace {

QString peerFolder()
{
    return sourceTree() + QStringLiteral("/tests/peers/proxies");
}

quint16 freePort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    return server.serverPort();
}

bool accepts(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(200);
}

QString program(ProxyServer::Kind kind)
{
    return kind == ProxyServer::Kind::Http ? QStringLiteral("tinyproxy") : QStringLiteral("danted");
}

QString findProgram(const QString& name)
{
    QString path = QStandardPaths::findExecutable(name);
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
    stop();
}

bool ProxyServer::available(Kind kind, QString* why)
{
    if (findProgram(program(kind)).isEmpty()) {
        *why = program(kind) + QStringLiteral(" is not installed (scripts/setup installs it)");
        return false;
    }
    QProcess probe;
    probe.start(QStringLiteral("unshare"), { QStringLiteral("--mount"), QStringLiteral("--map-root-user"), QStringLiteral("true") });
    if (!probe.waitForFinished(10000) || probe.exitCode() != 0) {
        QProcess asRoot;
        asRoot.start(QStringLiteral("unshare"), { QStringLiteral("--mount"), QStringLiteral("true") });
        if (!asRoot.waitForFinished(10000) || asRoot.exitCode() != 0) {
            *why = QStringLiteral("this machine gives no mount namespace to the proxies");
            return false;
        }
    }
    return true;
}

void ProxyServer::requireCredentials(const QString& user, const QString& password)
{
    m_user = user;
    m_password = password;
}

void ProxyServer::addHost(const QString& name)
{
    m_hosts.append(name);
}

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
    m_port = freePort();
    if (!m_port || !_writeConfiguration()) {
        m_error = QStringLiteral("cannot prepare the proxy's configuration");
        return false;
    }
    const QString configuration = m_folder.filePath(QStringLiteral("proxy.conf"));
    QStringList arguments = { peerFolder() + QStringLiteral("/run-proxy.sh"), m_folder.filePath(QStringLiteral("hosts")),
                              m_folder.filePath(QStringLiteral("proxy.log")), findProgram(program(m_kind)) };
    if (m_kind == Kind::Http)
        arguments << QStringLiteral("-d") << QStringLiteral("-c") << configuration;
    else
        arguments << QStringLiteral("-f") << configuration << QStringLiteral("-N") << QStringLiteral("1")
                  << QStringLiteral("-p") << m_folder.filePath(QStringLiteral("danted.pid"));
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    m_process.start(QStringLiteral("sh"), arguments);
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("cannot start the proxy: ") + m_process.errorString();
        return false;
    }
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired() && isRunning()) {
        if (accepts(m_port))
            return true;
        QThread::msleep(50);
    }
    m_error = program(m_kind) + QStringLiteral(" did not start: ") + QString::fromUtf8(log());
    stop();
    return false;
}

void ProxyServer::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool ProxyServer::isRunning() const
{
    return m_process.state() == QProcess::Running;
}

QByteArray ProxyServer::log() const
{
    QFile file(m_folder.filePath(QStringLiteral("proxy.log")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool ProxyServer::waitForLog(const QByteArray& text, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    while (!log().contains(text)) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    return true;
}
