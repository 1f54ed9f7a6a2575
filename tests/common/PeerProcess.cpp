/*
 * Starts a helper process, learns its ports from a READY line on its standard output, sends it
 * HTTP requests and ends it in stages. start() builds on launch() and fills m_ports, from which
 * port() then answers; control() takes its port as a parameter and opens a new connection per
 * request. These calls block the calling thread, whereas waitUntil() keeps its event loop turning.
 */
#include "tests/common/PeerProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtDebug>

#include <algorithm>

PeerProcess::PeerProcess(int stopGraceMs)
    : m_stopGraceMs(stopGraceMs)
{
}

PeerProcess::~PeerProcess()
{
    stop();
}

quint16 PeerProcess::freePort()
{
    // Port 0 lets the system choose. The server closes on return, so nothing reserves the port:
    // use it soon.
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    return server.serverPort();
}

QString PeerProcess::nodeProgram()
{
    const QString fromEnvironment = qEnvironmentVariable("TESSARY_NODE");
    return fromEnvironment.isEmpty() ? QStringLiteral("node") : fromEnvironment;
}

bool PeerProcess::launch(const QString& program, const QStringList& arguments, const QString& name,
                         QProcess::ProcessChannelMode channels)
{
    // Forgets the ports of an earlier run, so port() gives 0 until the new process has announced
    // its own.
    m_ports = QJsonObject();
    m_process.setProcessChannelMode(channels);
    m_process.start(program, arguments);
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("cannot start %1: ").arg(name) + m_process.errorString();
        return false;
    }
    return true;
}

bool PeerProcess::start(const QString& script, const QStringList& arguments, const QStringList& requiredPorts, int timeoutMs)
{
    // A running process is kept as it is, and the script and arguments given here are not used.
    if (isRunning())
        return true;
    // A peer a person leaves running (scripts/run) keeps its heap near what it holds: without this
    // the cloud stand-in's resident set stayed 86 MB above its start after a compressed day of two
    // hubs' drawing, of which its heap held 8 MB (bench_localpeers); with it, 16 MB.
    if (!launch(nodeProgram(), QStringList { QStringLiteral("--optimize-for-size"), script } + arguments, QStringLiteral("node")))
        return false;
    // Gathers the output across reads, as the READY line may come in pieces or after other text.
    QByteArray output;
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // Also false when the process ends, so a peer that dies early is not awaited until the
        // deadline.
        if (!m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
        output += m_process.readAllStandardOutput();
        const int start = output.indexOf("READY ");
        const int end = start >= 0 ? output.indexOf('\n', start) : -1;
        if (end < 0)
            continue;
        // "READY " has 6 characters: from READY {"control":40123} and a newline, the text between
        // them is parsed and port("control") becomes 40123.
        m_ports = QJsonDocument::fromJson(output.mid(start + 6, end - start - 6)).object();
        bool complete = !m_ports.isEmpty();
        for (const QString& name : requiredPorts)
            complete = complete && m_ports.value(name).toInt() != 0;
        if (complete)
            return true;
        // The first READY line decides: one that lacks a required port, or has text that is not a
        // JSON object, ends the wait at once.
        break;
    }
    m_error = QStringLiteral("the peer did not get ready: ") + QString::fromUtf8(output);
    stop();
    return false;
}

bool PeerProcess::waitForPorts(std::initializer_list<quint16> ports, int timeoutMs) const
{
    // Tries a connection and drops it on return, so the peer sees short connections that send
    // nothing.
    const auto accepts = [](quint16 port) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        return socket.waitForConnected(200);
    };
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired() && isRunning()) {
        // The ports must accept within the same round; one that refuses has the whole set tried
        // again after 50 ms.
        if (std::all_of(ports.begin(), ports.end(), accepts))
            return true;
        QThread::msleep(50);
    }
    return false;
}

void PeerProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Closing its standard input lets the peer leave by itself within the grace time; then come
    // terminate and kill, with 3 s each. A grace of 5000 thus makes the longest stop about 11 s.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(m_stopGraceMs)) {
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
}

void PeerProcess::kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Gives the peer no grace, for tests in which it must vanish without taking its leave.
    m_process.kill();
    m_process.waitForFinished(3000);
}

bool PeerProcess::isRunning() const
{
    return m_process.state() == QProcess::Running;
}

quint16 PeerProcess::port(const char* name) const
{
    // An unknown name gives 0, which is no usable port.
    return quint16(m_ports.value(QLatin1String(name)).toInt());
}

QByteArray PeerProcess::newControlSecret()
{
    // Eight words of 4 bytes from the system's random source are 32 bytes, or 64 characters in
    // hex.
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex();
}

QJsonValue PeerProcess::control(quint16 port, const QByteArray& verb, const QByteArray& path, const QJsonValue& body,
                                int timeoutMs, const QByteArray& secret)
{
    // Stays empty for a body that is neither object nor array, such as the null of a GET; the
    // request then has Content-Length 0.
    QByteArray payload;
    if (body.isObject())
        payload = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    else if (body.isArray())
        payload = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);

    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(5000)) {
        qWarning() << "The peer's control port does not answer";
        // Undefined stands for failure, so a caller can tell it from the empty object that a 200
        // answer without JSON gives.
        return QJsonValue(QJsonValue::Undefined);
    }
    QByteArray request = verb + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    if (!secret.isEmpty())
        request += "Authorization: Bearer " + secret + "\r\n";
    request += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(payload.size()) + "\r\n\r\n";
    request += payload;
    socket.write(request);
    QByteArray answer;
    QDeadlineTimer deadline(timeoutMs);
    // The request asks for "Connection: close", so the peer's closing marks the end of the answer
    // and its length header is not read.
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        answer += socket.readAll();
    }
    // Takes what arrived together with the disconnection, after which the loop no longer runs.
    answer += socket.readAll();
    const int split = answer.indexOf("\r\n\r\n");
    const QByteArray statusLine = answer.left(answer.indexOf("\r\n"));
    // The spaces tie the match to the status code, as in "HTTP/1.1 200 OK". Other codes count as
    // failure, 204 included.
    if (split < 0 || !statusLine.contains(" 200 ")) {
        qWarning() << "Control" << verb << path << "failed:" << answer.left(500);
        return QJsonValue(QJsonValue::Undefined);
    }
    const QJsonDocument document = QJsonDocument::fromJson(answer.mid(split + 4));
    if (document.isArray())
        return document.array();
    return document.object();
}

bool PeerProcess::waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (true) {
        // Tested before the clock, so the condition gets at least one try even with a timeout of
        // 0.
        if (condition())
            return true;
        if (timer.elapsed() > timeoutMs)
            return false;
        // Delivers signals and socket data to objects of this thread, without which a condition
        // that rests on them would not come true.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

bool PeerProcess::ensurePki(const QString& makeScript, const QString& folder, const QStringList& arguments)
{
    // Stands for a finished PKI: a folder left half made has no marker, so the script runs again.
    const QString marker = folder + QStringLiteral("/complete");
    if (QFile::exists(marker))
        return true;
    QProcess maker;
    maker.setProcessChannelMode(QProcess::ForwardedChannels);
    maker.start(QStringLiteral("sh"), QStringList { makeScript, folder } + arguments);
    // A shell that cannot start also fails the wait. The exit code means something only after a
    // normal exit, so that is checked first.
    if (!maker.waitForFinished(120000) || maker.exitStatus() != QProcess::NormalExit || maker.exitCode() != 0) {
        qWarning() << "Cannot make the test PKI in" << folder;
        return false;
    }
    // Success of the script is not enough: without the marker the next call would make everything
    // again.
    return QFile::exists(marker);
}
