/*
 * Runs a HubConnectionManager under the control of another process, which sends one JSON command
 * per line on standard input and reads EVENT lines from standard output. The caller obtains a
 * controller from makeController, may let it accept calls, then hands it to run, which blocks in
 * the event loop. Commands go to the caller's handler, which can use invoke to call a method by
 * name; signals the recorder reports go back through writeEvent. The controller is given pointers
 * to this object's members, so it must be destroyed first.
 */
#include "tests/hub/DriverHub.h"

#include "hub/HubConnectionManager.h"
#include "hub/MessengerSettings.h"
#include "network/rest/ClientSettings.h"
#include "tests/hub/SignalRecorder.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QMetaMethod>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

void readStandardInputLines(const std::function<void(const QByteArray&)>& onLine)
{
    auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, QCoreApplication::instance());
    // Shared with the lambda, so a partial line survives between reads: after {"a":1}\n{"b" one
    // line is delivered and {"b" waits for its remaining bytes.
    auto pending = std::make_shared<QByteArray>();
    QObject::connect(input, &QSocketNotifier::activated, [input, pending, onLine] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof(buffer));
        if (n <= 0) {
            // At end of input the descriptor stays readable, so an enabled notifier would keep
            // firing.
            input->setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        pending->append(buffer, int(n));
        int end;
        while ((end = pending->indexOf('\n')) >= 0) {
            const QByteArray line = pending->left(end);
            // Removed before the callback, so a nested event loop that reads more input cannot
            // deliver the line twice.
            pending->remove(0, end + 1);
            onLine(line);
        }
    });
}

DriverHub::DriverHub(const QString& settingsFile, const QString& dataFolder)
    : m_settings(settingsFile)
    , m_api(Plovant::ClientSettings::fromConfiguration(m_settings))
    , m_recent(nullptr, dataFolder)
    , m_network(m_settings)
{
    MessengerSettings::apply(m_messenger, m_settings);
}

DriverHub::~DriverHub() = default;

std::unique_ptr<HubConnectionManager> DriverHub::makeController(CallBridge* bridge)
{
    auto controller = std::make_unique<HubConnectionManager>(&m_settings, &m_api, &m_messenger, bridge, &m_recent, &m_network);
    controller->setDocumentModelList(&m_documents);
    return controller;
}

void DriverHub::acceptIncomingCalls(HubConnectionManager& controller)
{
    // The controller is also the context object: the connection ends with it, and the captured
    // reference cannot outlive it.
    QObject::connect(&controller, &HubConnectionManager::callStatusChanged, &controller, [&controller] {
        if (controller.callStatus() == HubConnectionManager::CALL_STATUS_RINGING)
            controller.acceptCall();
    });
}

int DriverHub::run(HubConnectionManager& controller, const std::function<bool(const QJsonObject&)>& handle)
{
    SignalRecorder recorder(&controller);
    recorder.setListener([&controller](const SignalRecorder::Emission& emission) {
        QJsonArray args;
        for (const QVariant& value : emission.arguments)
            args.append(QJsonValue::fromVariant(value));
        writeEvent({ { "signal", QString::fromLatin1(emission.name) },
                     { "args", args },
                     { "ns", double(emission.monotonicNs) },
                     { "status", QJsonArray { controller.callStatus(), controller.workspaceStatus(),
                                              controller.workspaceInviteStatus(), controller.workspaceInviteToFileStatus() } } });
    });
    readStandardInputLines([&handle](const QByteArray& line) {
        // A line that is not a JSON object reaches the handler as an empty object.
        const QJsonObject command = QJsonDocument::fromJson(line).object();
        if (!handle(command))
            writeEvent({ { "refused", QString::fromUtf8(QJsonDocument(command).toJson(QJsonDocument::Compact)) } });
    });
    // Sent only once the recorder and reader are in place.
    std::fputs("READY\n", stdout);
    std::fflush(stdout);
    const int result = QCoreApplication::exec();
    // The recorder is still alive here, so signals emitted during logout are reported too.
    if (m_messenger.isConnected())
        m_messenger.logout();
    return result;
}

void DriverHub::writeEvent(const QJsonObject& event)
{
    // Compact JSON escapes line breaks inside strings, so an event stays on one line.
    const QByteArray line = "EVENT " + QJsonDocument(event).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

bool DriverHub::invoke(QObject* target, const QString& name, const QJsonArray& args)
{
    const QMetaObject* meta = target->metaObject();
    for (int index = 0; index < meta->methodCount(); ++index) {
        const QMetaMethod method = meta->method(index);
        // Signals and slots are skipped; only Q_INVOKABLE methods match, inherited ones included.
        if (method.methodType() != QMetaMethod::Method || method.name() != name.toLatin1()
            || method.parameterCount() != args.size())
            continue;
        QVariantList values;
        for (int i = 0; i < args.size(); ++i) {
            QVariant value = args.at(i).toVariant();
            // The first match by name and count decides: a failed conversion tries no later
            // overload.
            if (!value.convert(method.parameterType(i)))
                return false;
            values.append(value);
        }
        QGenericArgument a[4];
        for (int i = 0; i < values.size() && i < 4; ++i)
            a[i] = QGenericArgument(values[i].typeName(), values[i].constData());
        // The arguments point into values, so the call must finish before returning. True means
        // the method was called; its own result is dropped.
        return method.invoke(target, Qt::DirectConnection, a[0], a[1], a[2], a[3]);
    }
    return false;
}
