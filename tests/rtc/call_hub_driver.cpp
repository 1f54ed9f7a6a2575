// A hub without its screens whose calls carry real media: the hub controller as start-up builds
// it, with the media layer, the negotiation transport over the messenger and the call bridge
// (WebrtcConnection), on the test cameras and the PulseAudio server the test points it to.
//
//   call_hub_driver --settings <file> --data <folder> [--auto-accept]
//
// Commands, one JSON object a line on its standard input (it ends when that closes):
//   {"op": "call", "name": <invokable of the controller>, "args": [...]}
//   {"op": "call", "name": "bridge." <invokable of the bridge>, "args": [...]}
//   {"op": "call", "name": "frames"}: reports the other hub's frames shown so far as the mark
//   "frames:<n>"
// Events, one a line after "READY": "EVENT " and a JSON object, {"signal", "args", "ns",
// "status"} for each signal of the controller, {"bridge": <signal>, "ns"} for each event of the
// bridge, {"mark": ...} for answers.

#include "app/AppConfiguration.h"
#include "hub/DocumentModelList.h"
#include "hub/HubConnectionManager.h"
#include "hub/MessengerSettings.h"
#include "hub/RecentListControl.h"
#include "network/NetworkControl.h"
#include "network/rest/ClientSettings.h"
#include "network/rest/PlovantAPI.h"
#include "rtc/HubSignaling.h"
#include "rtc/WebrtcConnection.h"
#include "tests/hub/SignalRecorder.h"
#include "webrtc-sdk/src/kvrtc.h"
#include "webrtc-sdk/src/testcamera.h"
#include "webrtc-sdk/src/videosource.h"
#include "xmpp/XMPPMessenger.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaMethod>
#include <QSocketNotifier>

#include <atomic>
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
    for (int index = 0; index < meta->methodCount(); ++index) {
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
    QGuiApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({ { "settings", "settings file", "file" }, { "data", "data folder", "folder" },
                        { "auto-accept", "incoming calls are accepted" } });
    parser.process(application);

    AppConfiguration settings(parser.value("settings"));
    kvrtc::setTestCamerasEnabled(true);
    XMPPMessenger messenger;
    kvrtc::RtcLayer layer;
    HubSignaling signaling(&messenger, settings.hubId());
    WebrtcConnection bridge(&signaling, &settings);
    MessengerSettings::apply(messenger, settings);
    Plovant::PlovantAPI api(Plovant::ClientSettings::fromConfiguration(settings));
    RecentListControl recent(nullptr, parser.value("data"));
    NetworkControl network(settings);
    DocumentModelList documents;
    HubConnectionManager controller(&settings, &api, &messenger, &bridge, &recent, &network);
    controller.setDocumentModelList(&documents);
    QObject::connect(&controller, &HubConnectionManager::callhubidOtherpeerChanged, &signaling,
                     &HubSignaling::onCallhubidOtherpeerChanged);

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
    const auto bridgeEvent = [](const char* name) {
        return [name](const QString& message = QString()) {
            writeEvent({ { "bridge", QString::fromLatin1(name) }, { "message", message }, { "ns", double(SignalRecorder::monotonicNs()) } });
        };
    };
    QObject::connect(&bridge, &CallBridge::userInitialized, &controller, [=] { bridgeEvent("userInitialized")(); });
    QObject::connect(&bridge, &CallBridge::userConnected, &controller, [=] { bridgeEvent("userConnected")(); });
    QObject::connect(&bridge, &CallBridge::userDisconnected, &controller, [=] { bridgeEvent("userDisconnected")(); });
    QObject::connect(&bridge, &CallBridge::userClosed, &controller, bridgeEvent("userClosed"));
    QObject::connect(&bridge, &CallBridge::userFailed, &controller, bridgeEvent("userFailed"));
    QObject::connect(&bridge, &CallBridge::userError, &controller, bridgeEvent("userError"));

    // The other hub's camera as a screen shows it: a frame, then the pull for the next.
    auto* remote = static_cast<kvrtc::VideoSource*>(bridge.videoSource());
    std::atomic<int> frames { 0 };
    QObject::connect(remote, &kvrtc::VideoSource::frameReady, &controller, [remote, &frames](kvrtc::VideoFramePtr) {
        ++frames;
        emit remote->pullFrame();
    });

    if (parser.isSet("auto-accept")) {
        QObject::connect(&controller, &HubConnectionManager::callStatusChanged, &controller, [&controller] {
            if (controller.callStatus() == HubConnectionManager::CALL_STATUS_RINGING)
                controller.acceptCall();
        });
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
            const QString name = command.value("name").toString();
            if (op == "call" && name == QLatin1String("frames"))
                writeEvent({ { "mark", QStringLiteral("frames:%1").arg(frames.load()) }, { "ns", double(SignalRecorder::monotonicNs()) } });
            else if (op == "call" && name.startsWith(QLatin1String("bridge.")))
                done = invoke(&bridge, name.mid(7), command.value("args").toArray());
            else if (op == "call")
                done = invoke(&controller, name, command.value("args").toArray());
            else
                done = false;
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
