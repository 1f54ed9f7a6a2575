// A hub without its screens, for the tests and benchmarks that run hubs as processes of their
// own: the hub controller as start-up builds it (its settings file and data folder, the REST
// client, the messenger, the recent hubs, the connectivity object and the document list) with
// a fake call bridge.
//
//   hub_driver --settings <file> --data <folder> [--manual-clock] [--auto-connect] [--auto-accept]
//              [--auto-sign-in]
//
// It reads commands, one JSON object a line, on its standard input and ends when that closes:
//   {"op": "call", "name": <invokable>, "args": [...]}   {"op": "set", "name": <property>, "value": v}
//   {"op": "advance", "ms": n} (the manual clock)        {"op": "bridge", "event": <signal>, "message": t}
// and writes one line per event: "READY", then "EVENT " and a JSON object: {"signal", "args",
// "ns" (the monotonic clock), "status": [call, workspace, invitation, file invitation]} for each
// signal of the controller, or {"bridge": <operation>, "ns"} for each call-bridge operation.
// --auto-connect: each call the bridge makes connects; --auto-accept: an incoming call is
// accepted at once; --auto-sign-in: signs in at start as the screens do.

#include "app/AppConfiguration.h"
#include "app/ManualClock.h"
#include "hub/DocumentModelList.h"
#include "hub/HubConnectionManager.h"
#include "hub/MessengerSettings.h"
#include "hub/RecentListControl.h"
#include "network/NetworkControl.h"
#include "network/rest/ClientSettings.h"
#include "network/rest/PlovantAPI.h"
#include "tests/hub/FakeCallBridge.h"
#include "tests/hub/SignalRecorder.h"
#include "xmpp/XMPPMessenger.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaMethod>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

namespace {

void writeEvent(const QJsonObject& event)
{
    const QByteArray line = "EVENT " + QJsonDocument(event).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

// Calls the invokable with that name and as many arguments, each converted to its parameter's type.
bool invoke(QObject* target, const QString& name, const QJsonArray& args)
{
    const QMetaObject* meta = target->metaObject();
    for (int index = meta->methodOffset(); index < meta->methodCount(); ++index) {
        const QMetaMethod method = meta->method(index);
        if (method.methodType() != QMetaMethod::Method || method.name() != name.toLatin1()
            || method.parameterCount() != args.size())
            continue;
        QVariantList values;
        for (int i = 0; i < args.size(); ++i) {
            QVariant value = args.at(i).toVariant();
            if (!value.convert(method.parameterType(i)))
                return false;
            values.append(value);
        }
        QGenericArgument a[4];
        for (int i = 0; i < values.size() && i < 4; ++i)
            a[i] = QGenericArgument(values[i].typeName(), values[i].constData());
        return method.invoke(target, Qt::DirectConnection, a[0], a[1], a[2], a[3]);
    }
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({ { "settings", "settings file", "file" }, { "data", "data folder", "folder" },
                        { "manual-clock", "time-outs on a clock moved by commands" },
                        { "auto-connect", "calls connect" }, { "auto-accept", "incoming calls are accepted" },
                        { "auto-sign-in", "signs in at start" } });
    parser.process(application);

    AppConfiguration settings(parser.value("settings"));
    Plovant::PlovantAPI api(Plovant::ClientSettings::fromConfiguration(settings));
    XMPPMessenger messenger;
    MessengerSettings::apply(messenger, settings);
    FakeCallBridge bridge;
    bridge.setAutoConnect(parser.isSet("auto-connect"));
    RecentListControl recent(nullptr, parser.value("data"));
    NetworkControl network(settings);
    DocumentModelList documents;
    HubConnectionManager controller(&settings, &api, &messenger, &bridge, &recent, &network);
    controller.setDocumentModelList(&documents);
    ManualClock clock;
    if (parser.isSet("manual-clock")) {
        controller.setClock(&clock);
        messenger.setClock(&clock);
    }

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
    QObject::connect(&bridge, &FakeCallBridge::operation, [](const QString& operation) {
        writeEvent({ { "bridge", operation }, { "ns", double(SignalRecorder::monotonicNs()) } });
    });
    if (parser.isSet("auto-accept")) {
        // callReceived comes before the status rings; the call is accepted once it does.
        QObject::connect(&controller, &HubConnectionManager::callStatusChanged, &controller, [&controller] {
            if (controller.callStatus() == HubConnectionManager::CALL_STATUS_RINGING)
                controller.acceptCall();
        });
    }
    if (parser.isSet("auto-sign-in")) {
        QObject::connect(&controller, &HubConnectionManager::loginOk, &controller, &HubConnectionManager::xmppConnect);
        QMetaObject::invokeMethod(
            &controller,
            [&controller] {
                writeEvent({ { "mark", "login" }, { "ns", double(SignalRecorder::monotonicNs()) } });
                controller.login();
            },
            Qt::QueuedConnection);
    }

    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof(buffer));
        if (n <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, int(n));
        int end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QJsonObject command = QJsonDocument::fromJson(pending.left(end)).object();
            pending.remove(0, end + 1);
            const QString op = command.value("op").toString();
            bool done = true;
            if (op == "call")
                done = invoke(&controller, command.value("name").toString(), command.value("args").toArray());
            else if (op == "set")
                done = controller.setProperty(command.value("name").toString().toLatin1(), command.value("value").toVariant());
            else if (op == "advance")
                clock.advance(qint64(command.value("ms").toDouble()));
            else if (op == "bridge")
                bridge.report(command.value("event").toString(), command.value("message").toString());
            if (!done)
                writeEvent({ { "refused", QString::fromUtf8(QJsonDocument(command).toJson(QJsonDocument::Compact)) } });
        }
    });
    std::fputs("READY\n", stdout);
    std::fflush(stdout);
    const int result = application.exec();
    if (messenger.isConnected())
        messenger.logout();
    return result;
}
