/*
 * Drives a hub program through its pipes: commands go out as JSON lines, and the lines that come
 * back become a list of events that only grows. _read fills that list and the ready flag when the
 * process signals output, so the methods that wait or look things up first give that output a
 * chance to arrive. A test takes mark() before an action and searches from that index afterwards,
 * which keeps an earlier event of the same name from passing for the answer.
 */
#include "tests/hub/HubProcess.h"

#include "tests/common/PeerProcess.h"
#include "tests/common/TestEnvironment.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QTest>

namespace {

QString driverProgram()
{
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/hub_driver");
    if (QFile::exists(beside))
        return beside;
    return buildTree() + QStringLiteral("/tests/hub/hub_driver");
}

} // namespace

HubProcess::HubProcess(HubPeers& peers, const TestHubAccount& account, const QStringList& options,
                       const QVariantMap& extraSettings)
    : m_peers(peers)
    , m_account(account)
    , m_options(options)
{
    // The settings are written here and not in start, so the peers must already be running: the
    // file takes their ports and addresses as they are now.
    m_settings = peers.writeSettings(account, m_folder.filePath(QStringLiteral("data")), extraSettings);
}

HubProcess::~HubProcess()
{
    stop();
}

bool HubProcess::start()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Both paths lie in this object's own temporary folder, so two hub processes of one test are
    // given different ones.
    environment.insert(QStringLiteral("TESSARY_DATA_ROOT"), m_folder.filePath(QStringLiteral("root")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_folder.filePath(QStringLiteral("cache")));
    m_process.setProcessEnvironment(environment);
    m_process.setReadChannel(QProcess::StandardOutput);
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { _read(); });
    // Its log lines go where the test's go.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(m_program.isEmpty() ? driverProgram() : m_program, QStringList { QStringLiteral("--settings"), m_settings, QStringLiteral("--data"),
                                                   m_folder.filePath(QStringLiteral("data")) }
                                         + m_options);
    if (!m_process.waitForStarted(10000))
        return false;
    // A started process does not take commands yet; the wait ends when _read has seen the READY
    // line. False thus means that the program did not start or that it stayed silent for 10
    // seconds.
    return PeerProcess::waitUntil([this] { return m_ready; }, 10000);
}

void HubProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // The end of its input is what tells the driver to sign out and quit; killing it is the
    // fallback after 5 seconds. A second call, such as the destructor's after an explicit stop,
    // finds no process running and returns at once.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}

void HubProcess::_send(const QJsonObject& command)
{
    // Compact JSON holds no raw line break, since those inside strings are escaped, so the newline
    // added here marks the end of the command.
    m_process.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
    m_process.waitForBytesWritten(1000);
}

void HubProcess::call(const QString& name, const QJsonArray& args)
{
    _send({ { "op", "call" }, { "name", name }, { "args", args } });
}

void HubProcess::set(const QString& name, const QJsonValue& value)
{
    _send({ { "op", "set" }, { "name", name }, { "value", value } });
}

void HubProcess::advance(qint64 ms)
{
    _send({ { "op", "advance" }, { "ms", double(ms) } });
}

void HubProcess::report(const QString& bridgeEvent, const QString& message)
{
    _send({ { "op", "bridge" }, { "event", bridgeEvent }, { "message", message } });
}

bool HubProcess::signIn(int timeoutMs)
{
    // Both waits search from this one mark, so the replies of an earlier sign-in do not count.
    // Each has the full timeout to itself: with the default, signing in may take up to 30 seconds.
    const int from = mark();
    call(QStringLiteral("login"));
    if (waitForSignal(QStringLiteral("loginOk"), from, timeoutMs) < 0)
        return false;
    call(QStringLiteral("xmppConnect"));
    return waitForSignal(QStringLiteral("loginFullDone"), from, timeoutMs) >= 0;
}

void HubProcess::_read()
{
    m_pending.append(m_process.readAllStandardOutput());
    int end;
    // Output arrives in pieces that may hold several lines or end in the middle of one. Whole
    // lines are taken off the front and the rest stays for the next call: after "READY\nEVE" the
    // flag is set and "EVE" is kept.
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QByteArray line = m_pending.left(end);
        m_pending.remove(0, end + 1);
        if (line == "READY")
            m_ready = true;
        if (!line.startsWith("EVENT "))
            continue;
        // The 6 is the length of "EVENT " with its space. Keys the object lacks leave their fields
        // empty or 0, and the lookups below tell kinds of event apart by which field is filled.
        const QJsonObject object = QJsonDocument::fromJson(line.mid(6)).object();
        Event event;
        event.signal = object.value(QStringLiteral("signal")).toString();
        event.args = object.value(QStringLiteral("args")).toArray();
        event.bridge = object.value(QStringLiteral("bridge")).toString();
        event.mark = object.value(QStringLiteral("mark")).toString();
        event.ns = qint64(object.value(QStringLiteral("ns")).toDouble());
        for (const QJsonValue& value : object.value(QStringLiteral("status")).toArray())
            event.status.append(value.toInt());
        // A refusal is logged and still takes a place in the list, with its signal empty if the
        // line names none, so a wait for a signal passes over it.
        if (object.contains(QStringLiteral("refused")))
            qWarning() << "The hub process refused" << object.value(QStringLiteral("refused")).toString();
        m_events.append(event);
    }
}

QList<HubProcess::Event> HubProcess::events()
{
    // Lets output that is ready reach _read before the list is copied. Since mark() comes through
    // here too, it counts those events as earlier ones.
    QCoreApplication::processEvents();
    return m_events;
}

int HubProcess::waitFor(const std::function<bool(const Event&)>& predicate, int from, int timeoutMs)
{
    int found = -1;
    PeerProcess::waitUntil(
        [&] {
            // A timeout of 0 polls the pipe without blocking; when there is output, the process
            // emits its signal and _read runs before the scan. Every pass scans again from the
            // start index, so the predicate may see one event many times and should have no side
            // effects.
            m_process.waitForReadyRead(0);
            for (int i = from; i < m_events.size(); ++i) {
                if (predicate(m_events.at(i))) {
                    found = i;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

int HubProcess::waitForSignal(const QString& signal, int from, int timeoutMs)
{
    return waitFor([&](const Event& event) { return event.signal == signal; }, from, timeoutMs);
}

QStringList HubProcess::signalNames(int from, const QStringList& ofInterest)
{
    QStringList names;
    const QList<Event> all = events();
    for (int i = from; i < all.size(); ++i)
        if (!all.at(i).signal.isEmpty() && (ofInterest.isEmpty() || ofInterest.contains(all.at(i).signal)))
            names.append(all.at(i).signal);
    return names;
}

QStringList HubProcess::bridgeOperations(int from)
{
    QStringList operations;
    const QList<Event> all = events();
    for (int i = from; i < all.size(); ++i)
        if (!all.at(i).bridge.isEmpty())
            operations.append(all.at(i).bridge);
    return operations;
}

QList<int> HubProcess::status()
{
    const QList<Event> all = events();
    // Goes backwards past events that carry no status; four times -1 means that none has come yet.
    for (int i = all.size() - 1; i >= 0; --i)
        if (!all.at(i).status.isEmpty())
            return all.at(i).status;
    return { -1, -1, -1, -1 };
}

QJsonArray HubProcess::argsAt(int index)
{
    return index < 0 ? QJsonArray() : events().at(index).args;
}

bool HubProcess::connectCall(HubProcess& caller, HubProcess& callee, Bridges bridges, int timeoutMs)
{
    // The two processes have separate event lists, so an index into one means nothing in the
    // other. The waits for callReceived and callAccepted keep their default of 10 seconds;
    // timeoutMs bounds each wait for the connected status.
    const int fromCaller = caller.mark(), fromCallee = callee.mark();
    caller.call(QStringLiteral("callToHub"), { callee.account().id });
    if (callee.waitForSignal(QStringLiteral("callReceived"), fromCallee) < 0)
        return false;
    callee.call(QStringLiteral("acceptCall"));
    if (bridges == Bridges::Fake) {
        if (caller.waitForSignal(QStringLiteral("callAccepted"), fromCaller) < 0)
            return false;
    }
    // The controller's call status CONNECTED.
    const auto connected = [](const Event& e) { return e.signal == QLatin1String("callStatusChanged") && e.status.value(0) == 4; };
    if (bridges == Bridges::Fake) {
        // The caller's side connects first, so the callee's camera message meets a connected
        // caller (one that arrives before its own side connects is dropped with a warning).
        caller.report(QStringLiteral("userConnected"));
        if (caller.waitFor(connected, fromCaller, timeoutMs) < 0)
            return false;
        callee.report(QStringLiteral("userConnected"));
    }
    // The search starts again from the marks taken before the call, so a side that connected while
    // the other was awaited still counts. With fake bridges the caller's event is already in the
    // list.
    return caller.waitFor(connected, fromCaller, timeoutMs) >= 0 && callee.waitFor(connected, fromCallee, timeoutMs) >= 0;
}

void HubProcess::addHangUpRows()
{
    // For use in a test's data function; the test then reads the value with QFETCH(bool,
    // callerHangsUp) and runs once for each row.
    QTest::addColumn<bool>("callerHangsUp");
    QTest::newRow("the callee hangs up") << false;
    QTest::newRow("the caller hangs up") << true;
}
