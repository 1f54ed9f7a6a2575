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

#include "app/ManualClock.h"
#include "hub/HubConnectionManager.h"
#include "tests/hub/DriverHub.h"
#include "tests/hub/FakeCallBridge.h"
#include "tests/hub/SignalRecorder.h"

#include <QCommandLineParser>
#include <QCoreApplication>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({ { "settings", "settings file", "file" }, { "data", "data folder", "folder" },
                        { "manual-clock", "time-outs on a clock moved by commands" },
                        { "auto-connect", "calls connect" }, { "auto-accept", "incoming calls are accepted" },
                        { "auto-sign-in", "signs in at start" } });
    parser.process(application);

    DriverHub hub(parser.value("settings"), parser.value("data"));
    FakeCallBridge bridge;
    bridge.setAutoConnect(parser.isSet("auto-connect"));
    const std::unique_ptr<HubConnectionManager> controller = hub.makeController(&bridge);
    ManualClock clock;
    if (parser.isSet("manual-clock")) {
        controller->setClock(&clock);
        hub.messenger().setClock(&clock);
    }

    QObject::connect(&bridge, &FakeCallBridge::operation, [](const QString& operation) {
        DriverHub::writeEvent({ { "bridge", operation }, { "ns", double(SignalRecorder::monotonicNs()) } });
    });
    if (parser.isSet("auto-accept"))
        DriverHub::acceptIncomingCalls(*controller);
    if (parser.isSet("auto-sign-in")) {
        QObject::connect(controller.get(), &HubConnectionManager::loginOk, controller.get(), &HubConnectionManager::xmppConnect);
        QMetaObject::invokeMethod(
            controller.get(),
            [&controller] {
                DriverHub::writeEvent({ { "mark", "login" }, { "ns", double(SignalRecorder::monotonicNs()) } });
                controller->login();
            },
            Qt::QueuedConnection);
    }

    return hub.run(*controller, [&](const QJsonObject& command) {
        const QString op = command.value("op").toString();
        if (op == "call")
            return DriverHub::invoke(controller.get(), command.value("name").toString(), command.value("args").toArray());
        if (op == "set")
            return controller->setProperty(command.value("name").toString().toLatin1(), command.value("value").toVariant());
        if (op == "advance")
            clock.advance(qint64(command.value("ms").toDouble()));
        else if (op == "bridge")
            bridge.report(command.value("event").toString(), command.value("message").toString());
        return true;
    });
}
