/*
 * Runs a Prosody XMPP server on loopback for the tests, with a generated configuration, its own
 * data folder and a certificate from the test PKI. Accounts can be added before the server starts,
 * as prosodyctl writes them to the data folder that the configuration names. start() picks new
 * ports, writes the configuration again, launches the server through a shell script and waits
 * until both ports accept connections. Signals go to the process id that the server leaves in its
 * pid file, while stopping goes through the launched script.
 */
#include "tests/common/ProsodyServer.h"

#include "tests/common/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUuid>
#include <QtDebug>

#include <signal.h>

namespace {

QString prosodyFolder()
{
    return sourceTree() + QStringLiteral("/tests/peers/prosody");
}

QString luaString(const QString& text)
{
    QString escaped = text;
    // Backslashes go first; otherwise those added before the quotes would be doubled too. The text
    // a"b\c becomes "a\"b\\c".
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

} // namespace

ProsodyServer::ProsodyServer()
    : m_componentSecret(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    QDir(m_folder.path()).mkpath(QStringLiteral("data"));
    QDir(m_folder.path()).mkpath(QStringLiteral("certs"));
}

ProsodyServer::~ProsodyServer()
{
    // The body runs before the members are destroyed, so the server is stopped while its folder is
    // still there.
    stop();
}

QString ProsodyServer::pkiFolder()
{
    // One PKI in the build tree serves each server object; only the configuration, data and logs
    // are the object's own.
    return buildTree() + QStringLiteral("/test-pki-xmpp");
}

bool ProsodyServer::ensurePki()
{
    return PeerProcess::ensurePki(prosodyFolder() + QStringLiteral("/make-pki.sh"), pkiFolder(), { QLatin1String(domain) });
}

QList<QSslCertificate> ProsodyServer::caCertificates()
{
    // The list is empty until ensurePki() has made the folder, so call this after it or after a
    // successful start().
    return QSslCertificate::fromPath(pkiFolder() + QStringLiteral("/ca.crt"));
}

QString ProsodyServer::_configurationFile() const
{
    return m_folder.path() + QStringLiteral("/prosody.cfg.lua");
}

// Writes the whole file anew each time. The order of the lines matters: in Prosody's
// configuration, options after a VirtualHost or Component line belong to that host, so the global
// ones must come before the first of them.
bool ProsodyServer::_writeConfiguration(Certificate certificate)
{
    const QString base = m_folder.path();
    // Both certificates come from the same PKI folder; the second lets a test see what a client
    // does with a server whose certificate does not fit.
    const QString name = certificate == Certificate::Valid ? QStringLiteral("server") : QStringLiteral("wrong-name");
    const QString crt = pkiFolder() + QLatin1Char('/') + name + QStringLiteral(".crt");
    const QString key = pkiFolder() + QLatin1Char('/') + name + QStringLiteral(".key");
    QFile file(_configurationFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QString text;
    text += QStringLiteral("pidfile = %1\n").arg(luaString(base + QStringLiteral("/prosody.pid")));
    text += QStringLiteral("data_path = %1\n").arg(luaString(base + QStringLiteral("/data")));
    text += QStringLiteral("certificates = %1\n").arg(luaString(base + QStringLiteral("/certs")));
    // The tests run as root in CI; the server needs no privileges of its own.
    text += QStringLiteral("run_as_root = true\n");
    // Both values go into one arg() call, so a percent sign in the first is not taken for a place
    // marker by the second.
    text += QStringLiteral("log = { { levels = { min = %1 }, to = \"file\", filename = %2 } }\n")
                .arg(luaString(m_logLevel), luaString(base + QStringLiteral("/prosody.log")));
    text += QStringLiteral("interfaces = { \"127.0.0.1\" }\n");
    text += QStringLiteral("c2s_ports = { %1 }\n").arg(m_clientPort);
    // With no direct TLS port, clients connect in plain text and upgrade with STARTTLS, which
    // c2s_require_encryption below makes a condition of logging in.
    text += QStringLiteral("c2s_direct_tls_ports = {}\nlegacy_ssl_ports = {}\n");
    text += QStringLiteral("component_ports = { %1 }\ncomponent_interfaces = { \"127.0.0.1\" }\n").arg(m_componentPort);
    // Empty port lists keep Prosody from opening its default ports, which could clash with another
    // server on the machine.
    text += QStringLiteral("s2s_ports = {}\nhttp_ports = {}\nhttps_ports = {}\n");
    // The project's own modules (tests/peers/prosody/modules) beside Debian's.
    text += QStringLiteral("plugin_paths = { %1 }\n").arg(luaString(prosodyFolder() + QStringLiteral("/modules")));
    text += QStringLiteral("modules_enabled = { \"roster\", \"saslauth\", \"tls\", \"disco\", \"ping\", \"posix\" }\n");
    text += QStringLiteral("modules_disabled = { \"s2s\", \"offline\" }\n");
    text += QStringLiteral("c2s_require_encryption = true\n");
    // Internal storage keeps the accounts as files below data_path, which is how prosodyctl and
    // the server share them.
    text += QStringLiteral("authentication = \"internal_hashed\"\nstorage = \"internal\"\n");
    // Bursts of test traffic are not throttled.
    text += QStringLiteral("limits = { c2s = { rate = \"100mb/s\" }, component = { rate = \"100mb/s\" } }\n");
    text += QStringLiteral("VirtualHost %1\n").arg(luaString(QLatin1String(domain)));
    text += QStringLiteral("  ssl = { certificate = %1, key = %2 }\n").arg(luaString(crt), luaString(key));
    // The hub server hears of every hub session that ends.
    text += QStringLiteral("  modules_enabled = { \"hub_sessions\" }\n");
    text += QStringLiteral("  hub_sessions_component = %1\n").arg(luaString(QLatin1String(componentDomain)));
    text += QStringLiteral("Component %1\n").arg(luaString(QLatin1String(componentDomain)));
    // The secret is made once per object, so the component can connect again with the same one
    // after a restart.
    text += QStringLiteral("  component_secret = %1\n").arg(luaString(m_componentSecret));
    return file.write(text.toUtf8()) > 0;
}

bool ProsodyServer::addAccount(const QString& user, const QString& password)
{
    // An existing configuration is left alone, since it may hold the ports and certificate of a
    // running server. One written here is replaced by start(), but its data folder stays the same,
    // so the accounts remain.
    if (!QFile::exists(_configurationFile())) {
        // Accounts live in the data folder; the configuration only has to name it.
        if (!ensurePki() || !_writeConfiguration(Certificate::Valid))
            return false;
    }
    QProcess register_;
    register_.setProcessChannelMode(QProcess::MergedChannels);
    register_.start(QStringLiteral("prosodyctl"), { QStringLiteral("--config"), _configurationFile(), QStringLiteral("register"),
                                                    user, QLatin1String(domain), password });
    if (!register_.waitForFinished(30000) || register_.exitCode() != 0) {
        qWarning() << "Cannot register" << user << register_.readAll();
        return false;
    }
    return true;
}

bool ProsodyServer::start(Certificate certificate)
{
    // A running server keeps the certificate it was started with; call stop() first to change it.
    if (isRunning())
        return true;
    if (!ensurePki()) {
        m_error = QStringLiteral("no XMPP test PKI");
        return false;
    }
    // The ports are chosen anew at each start, so a client must ask for them again after a
    // restart.
    m_clientPort = PeerProcess::freePort();
    m_componentPort = PeerProcess::freePort();
    if (!m_clientPort || !m_componentPort || !_writeConfiguration(certificate)) {
        m_error = QStringLiteral("cannot prepare the server's configuration");
        return false;
    }
    // Its parsers parse a stanza that came in pieces at once (the library says why).
    const QString wholeStanzas = buildTree() + QStringLiteral("/tests/common/libtessary_prosody_expat.so");
    if (QFileInfo::exists(wholeStanzas)) {
        // setEnvironment() replaces the whole environment, so the library is added to a copy of
        // the test's own. Without the library in the build tree the server starts with the
        // inherited environment.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LD_PRELOAD"), wholeStanzas);
        m_process.setEnvironment(environment);
    }
    if (!m_process.launch(QStringLiteral("sh"),
                          { prosodyFolder() + QStringLiteral("/run-prosody.sh"), _configurationFile(),
                            m_folder.path() + QStringLiteral("/prosody.out") },
                          QStringLiteral("prosody"), QProcess::ForwardedChannels)) {
        m_error = m_process.errorText();
        return false;
    }
    // A successful launch only means that the shell runs; the server is ready once clients and the
    // component can both connect.
    if (m_process.waitForPorts({ m_clientPort, m_componentPort }))
        return true;
    // The server's output is put into the error text before stop(), so the message shows why it
    // did not get ready.
    m_error = QStringLiteral("prosody did not get ready: ")
        + QString::fromUtf8(readWholeLog(m_folder.path() + QStringLiteral("/prosody.out")));
    stop();
    return false;
}

QByteArray ProsodyServer::readWholeLog(const QString& path)
{
    QFile file(path);
    // Returns at most the last 4000 bytes, which keeps the error text short: of a file of 10000
    // bytes, the first 6000 are left out.
    return file.open(QIODevice::ReadOnly) ? file.readAll().right(4000) : QByteArray();
}

// m_process was launched as "sh", so the id for signals comes from the pid file named in the
// configuration. A missing file or text that is no number gives 0, which the callers refuse:
// kill() with 0 would hit the test's own process group.
qint64 ProsodyServer::_serverPid() const
{
    QFile file(m_folder.path() + QStringLiteral("/prosody.pid"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().trimmed().toLongLong();
}

bool ProsodyServer::kill()
{
    const qint64 pid = _serverPid();
    // The leading :: is needed, as the member function of the same name hides the system call.
    if (pid <= 0 || ::kill(pid_t(pid), SIGKILL) != 0)
        return false;
    // SIGKILL gives the server no chance to close its streams; this then ends the launched script
    // as well, so that start() can be called again.
    m_process.stop();
    return true;
}

QByteArray ProsodyServer::log() const
{
    QFile file(m_folder.path() + QStringLiteral("/prosody.log"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A stopped process keeps its sockets open but answers nothing, so to its clients the server looks
// hung, not gone. resume() lets it carry on with the same connections.
bool ProsodyServer::pause()
{
    const qint64 pid = _serverPid();
    return pid > 0 && ::kill(pid_t(pid), SIGSTOP) == 0;
}

bool ProsodyServer::resume()
{
    const qint64 pid = _serverPid();
    return pid > 0 && ::kill(pid_t(pid), SIGCONT) == 0;
}
