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

#include "hub/HubConnectionManager.h"
#include "rtc/HubSignaling.h"
#include "rtc/WebrtcConnection.h"
#include "tests/hub/DriverHub.h"
#include "tests/hub/SignalRecorder.h"
#include "webrtc-sdk/src/kvrtc.h"
#include "webrtc-sdk/src/testcamera.h"
#include "webrtc-sdk/src/videosource.h"

#include <QCommandLineParser>
#include <QGuiApplication>

#include <atomic>

int main(int argc, char* argv[])
{
    QGuiApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({ { "settings", "settings file", "file" }, { "data", "data folder", "folder" },
                        { "auto-accept", "incoming calls are accepted" } });
    parser.process(application);

    DriverHub hub(parser.value("settings"), parser.value("data"));
    kvrtc::setTestCamerasEnabled(true);
    kvrtc::RtcLayer layer;
    HubSignaling signaling(&hub.messenger(), hub.settings().hubId());
    WebrtcConnection bridge(&signaling, &hub.settings());
    const std::unique_ptr<HubConnectionManager> controller = hub.makeController(&bridge);
    QObject::connect(controller.get(), &HubConnectionManager::callhubidOtherpeerChanged, &signaling,
                     &HubSignaling::onCallhubidOtherpeerChanged);

    const auto bridgeEvent = [](const char* name) {
        return [name](const QString& message = QString()) {
            DriverHub::writeEvent({ { "bridge", QString::fromLatin1(name) }, { "message", message }, { "ns", double(SignalRecorder::monotonicNs()) } });
        };
    };
    QObject* context = controller.get();
    QObject::connect(&bridge, &CallBridge::userInitialized, context, [=] { bridgeEvent("userInitialized")(); });
    QObject::connect(&bridge, &CallBridge::userConnected, context, [=] { bridgeEvent("userConnected")(); });
    QObject::connect(&bridge, &CallBridge::userDisconnected, context, [=] { bridgeEvent("userDisconnected")(); });
    QObject::connect(&bridge, &CallBridge::userClosed, context, bridgeEvent("userClosed"));
    QObject::connect(&bridge, &CallBridge::userFailed, context, bridgeEvent("userFailed"));
    QObject::connect(&bridge, &CallBridge::userError, context, bridgeEvent("userError"));

    // The other hub's camera as a screen shows it: a frame, then the pull for the next.
    auto* remote = static_cast<kvrtc::VideoSource*>(bridge.videoSource());
    std::atomic<int> frames { 0 };
    QObject::connect(remote, &kvrtc::VideoSource::frameReady, context, [remote, &frames](kvrtc::VideoFramePtr) {
        ++frames;
        emit remote->pullFrame();
    });

    if (parser.isSet("auto-accept"))
        DriverHub::acceptIncomingCalls(*controller);

    return hub.run(*controller, [&](const QJsonObject& command) {
        const QString op = command.value("op").toString();
        const QString name = command.value("name").toString();
        if (op != "call")
            return false;
        if (name == QLatin1String("frames")) {
            DriverHub::writeEvent({ { "mark", QStringLiteral("frames:%1").arg(frames.load()) }, { "ns", double(SignalRecorder::monotonicNs()) } });
            return true;
        }
        if (name.startsWith(QLatin1String("bridge.")))
            return DriverHub::invoke(&bridge, name.mid(7), command.value("args").toArray());
        return DriverHub::invoke(controller.get(), name, command.value("args").toArray());
    });
}
