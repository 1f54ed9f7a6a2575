// A call between two instances of the whole program, each on a display of its own, signed in as
// two hubs on the test peers, placed and answered through the screens. Three calls; medians.
//   calls_program_call_to_first_remote_frame (ms): from the caller's press on the call button
//     (Return in the Workspace ID field) to the first picture of the other room shown in the
//     caller's window (the frame swap after the first remote frame arrived);
//   calls_program_answer_to_first_remote_frame (ms): from the callee's tap on answer (the release
//     of the button) to the same;
//   calls_program_answer_to_<stage> (ms): from the callee's tap on answer to a stage of the
//     call's set-up in the log of the side named (the program's "Call set-up:" lines and the
//     call's creation), in the order they come: the callee's call made, the caller's (on the
//     acceptance), the caller's offer sent, taken by the callee, the callee's answer sent, taken
//     by the caller, the caller's ICE and DTLS connected, its first video received and its first
//     picture decoded;
//   calls_program_first_incoming_call_longest_gui_stall, _longest_own_gui_stall (ms): the callee's
//     GUI thread from the caller's Return to 0.6 s after the answer button is shown, in the
//     process's first incoming call (the ringtone's player is made then); calls_program_later_
//     incoming_call_...: the same in the calls after it (median);
//   calls_program_in_call_longest_gui_stall (ms), calls_program_in_call_gui_stalls_over_16ms and
//     _over_50ms (count): the GUI thread of each instance over 10 s of a call with video playing
//     both ways (the worse of the two instances);
//   calls_program_in_call_longest_own_gui_stall (ms), calls_program_in_call_own_gui_stalls_over_16ms
//     (count): the GUI thread's processor time within each stall, the program's own work in it
//     (the rest is waiting: for the render thread to take the next frame, or for a processor);
//   calls_program_in_call_renders_per_second: the frames the caller's window drew meanwhile;
//   calls_program_in_call_remote_pictures_per_second, _local_pictures_per_second: the pictures
//     of the other room's video and of the own camera's preview that reached the caller's call
//     view meanwhile. Drawn in step, the window's frames follow the faster of the two, not their
//     sum.
//
// Each instance runs in a child process of this one, started as the program is (Startup), with a
// GUI-thread tick of this benchmark beside it (as bench_program does): a 1 ms timer whose gaps are
// the stalls. The child writes "SHOWN <monotonic ns>" when the first picture of a call's remote
// video has been drawn; SIGUSR1 restarts its stall figures and SIGUSR2 has it write
// "STALLS <longest ms> <over 16> <over 50> <frames drawn> <remote pictures> <local pictures>
// <own longest ms> <own over 16>".
#include "bench/BenchSupport.h"
#include "bench/ProgramChild.h"
#include "tests/common/ProgramRunner.h"
#include "tests/common/PulseAudioServer.h"
#include "tests/common/SocketIOStandIn.h"
#include "tests/common/SyntheticKeyboard.h"
#include "tests/common/SyntheticPointer.h"
#include "tests/common/TestEnvironment.h"
#include "tests/common/VirtualDisplay.h"
#include "tests/hub/HubPeers.h"
#include "tests/ui/ProgramCallScreens.h"
#include "webrtc-sdk/src/videosource.h"

#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <iterator>
#include <ctime>
#include <sys/socket.h>
#include <unistd.h>

using namespace ProgramCallScreens;

namespace {

const char* const childMode = "TESSARY_BENCH_CALL_CHILD";

qint64 monotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void say(const QByteArray& line)
{
    const QByteArray text = '\n' + line + '\n';
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fflush(stdout);
}

// ---- in the program's process

int signalPipe[2] = { -1, -1 };

void onSignal(int number)
{
    const char byte = char(number);
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

struct ChildProbe
{
    BenchSupport::StallTick stalls;
    QTimer finder;
    QQuickWindow* window = nullptr;
    kvrtc::VideoSource* remote = nullptr;
    kvrtc::VideoSource* local = nullptr;
    quint64 remoteFrom = 0;
    quint64 localFrom = 0;
    qint64 lastFrame = 0;
    bool pendingShown = false;
    int renders = 0;
};

// Once the interface is up: the remote video's source, whose frames mark a call's first picture.
void findRemoteVideo(ChildProbe* probe)
{
    for (QWindow* candidate : QGuiApplication::topLevelWindows()) {
        auto* window = qobject_cast<QQuickWindow*>(candidate);
        QQmlEngine* engine = window ? qmlEngine(window) : nullptr;
        QObject* connection = engine ? engine->rootContext()->contextProperty(QStringLiteral("WEBRTC_CONNECTION")).value<QObject*>() : nullptr;
        auto* source = connection ? qobject_cast<kvrtc::VideoSource*>(connection->property("videoSource").value<QObject*>()) : nullptr;
        if (!source)
            continue;
        probe->finder.stop();
        probe->window = window;
        probe->remote = source;
        // The preview the call view shows beside the other room's video.
        probe->local = qobject_cast<kvrtc::VideoSource*>(connection->property("localLittleCameraSink").value<QObject*>());
        // A picture after two quiet seconds starts a call's video.
        QObject::connect(source, &kvrtc::VideoSource::frameReady, window, [probe](kvrtc::VideoFramePtr) {
            const qint64 now = monotonicNs();
            if (now - probe->lastFrame > 2000000000LL)
                probe->pendingShown = true;
            probe->lastFrame = now;
        });
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [probe] {
            ++probe->renders;
            if (!probe->pendingShown)
                return;
            probe->pendingShown = false;
            say("SHOWN " + QByteArray::number(monotonicNs()));
        }, Qt::DirectConnection);
        return;
    }
}

void installChildProbe()
{
    if (qEnvironmentVariableIsEmpty(childMode))
        return;
    auto* probe = new ChildProbe;
    probe->stalls.start();
    QObject::connect(&probe->finder, &QTimer::timeout, [probe] { findRemoteVideo(probe); });
    probe->finder.start(200);

    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    std::signal(SIGUSR1, onSignal);
    std::signal(SIGUSR2, onSignal);
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, [probe] {
        char number = 0;
        if (::read(signalPipe[0], &number, 1) != 1)
            return;
        const quint64 remote = probe->remote ? probe->remote->framesReceived() : 0;
        const quint64 local = probe->local ? probe->local->framesReceived() : 0;
        if (number == SIGUSR2)
            say("STALLS " + QByteArray::number(probe->stalls.longestMs(), 'f', 3) + ' ' + QByteArray::number(probe->stalls.over16()) + ' '
                + QByteArray::number(probe->stalls.over50()) + ' ' + QByteArray::number(probe->renders) + ' '
                + QByteArray::number(remote - probe->remoteFrom) + ' ' + QByteArray::number(local - probe->localFrom) + ' '
                + QByteArray::number(probe->stalls.ownLongestMs(), 'f', 3) + ' ' + QByteArray::number(probe->stalls.ownOver16()));
        probe->renders = 0;
        probe->remoteFrom = remote;
        probe->localFrom = local;
        probe->stalls.restart();
    });
}
Q_COREAPP_STARTUP_FUNCTION(installChildProbe)

// ---- the driver

// The time after from in the room's output of the first line "<word> <time>", or -1.
qint64 lineValue(const Room& room, const QByteArray& word, int from)
{
    const QByteArray output = room.program->output();
    const int at = output.indexOf('\n' + word + ' ', from);
    const int end = at < 0 ? -1 : output.indexOf('\n', at + 1);
    return end < 0 ? -1 : output.mid(at + word.size() + 2, end - at - word.size() - 2).toLongLong();
}
// The log's time of the first line after from that holds marker, in ms since the epoch; -1 when
// there is none.
qint64 loggedAt(const Room& room, const QByteArray& marker, int from)
{
    const QByteArray output = room.program->output();
    const int at = output.indexOf(marker, from);
    if (at < 0)
        return -1;
    const int begin = output.lastIndexOf('\n', at) + 1;
    static const QRegularExpression stamp(QStringLiteral("(\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3})"));
    const QRegularExpressionMatch match = stamp.match(QString::fromUtf8(output.mid(begin, at - begin)));
    if (!match.hasMatch())
        return -1;
    return QDateTime::fromString(match.captured(1), QStringLiteral("yyyy/MM/dd HH:mm:ss.zzz")).toMSecsSinceEpoch();
}

struct SetUpStage
{
    const char* name;
    bool caller;
    const char* marker;
};

// The stages of a call's set-up after the answer, in the order they come.
const SetUpStage setUpStages[] = {
    { "callee_call_made", false, "answered with" },
    { "caller_call_made", true, "placed with" },
    { "offer_sent", true, "Call set-up: offer sent" },
    { "offer_taken", false, "Call set-up: offer of the other side taken" },
    { "answer_sent", false, "Call set-up: answer sent" },
    { "answer_taken", true, "Call set-up: answer of the other side taken" },
    { "ice_connected", true, "Call set-up: ICE connected" },
    { "dtls_connected", true, "Call set-up: DTLS connected" },
    { "first_video_received", true, "Call set-up: first video of the other side received" },
    { "first_picture_decoded", true, "Call set-up: first picture of the other side decoded" },
};

bool showsWithin(const Room& room, const std::function<bool(const QImage&)>& check, int timeoutMs)
{
    return BenchSupport::runUntil([&] { return check(room.screen()); }, timeoutMs);
}

struct Stalls
{
    double longestMs = -1;
    int over16 = -1;
    int over50 = -1;
    int renders = -1;
    int remotePictures = -1;
    int localPictures = -1;
    double ownLongestMs = -1;
    int ownOver16 = -1;
};

Stalls stallsOf(Room& room)
{
    Stalls stalls;
    const int from = room.program->output().size();
    room.program->sendSignal(SIGUSR2);
    BenchSupport::runUntil([&] {
        const QByteArray output = room.program->output();
        const int at = output.indexOf("\nSTALLS ", from);
        const int end = at < 0 ? -1 : output.indexOf('\n', at + 1);
        if (end < 0)
            return false;
        const QList<QByteArray> fields = output.mid(at + 8, end - at - 8).split(' ');
        if (fields.size() == 8) {
            stalls = { fields.at(0).toDouble(), fields.at(1).toInt(), fields.at(2).toInt(),    fields.at(3).toInt(),
                       fields.at(4).toInt(),    fields.at(5).toInt(), fields.at(6).toDouble(), fields.at(7).toInt() };
            return true;
        }
        return false;
    }, 10000);
    return stalls;
}

int runDriver(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    qputenv("TESSARY_PROGRAM", QCoreApplication::applicationFilePath().toLocal8Bit());
    PulseAudioServer pulse;
    HubPeers peers;
    SocketIOStandIn realtime;
    QString error;
    if (!pulse.start() || !peers.start(&error) || !realtime.start()) {
        std::fprintf(stderr, "bench_calls_program: the peers did not start: %s\n", qPrintable(error + pulse.errorText()));
        return 1;
    }
    Room caller, callee;
    int n = 0;
    for (Room* room : { &caller, &callee }) {
        ++n;
        room->hub = peers.addHub(QString::number(320000 + n), QStringLiteral("Bench Room %1").arg(n));
        if (!room->display.start()) {
            std::fprintf(stderr, "bench_calls_program: %s\n", qPrintable(room->display.errorText()));
            return 1;
        }
        room->program = std::make_unique<ProgramRunner>(TestEnvironment::instance().root() + QStringLiteral("/bench-room-%1").arg(n));
        peers.writeSettings(room->hub, room->program->dataFolder(),
                            { { QStringLiteral("realtime/url"), realtime.secureUrl().toString() },
                              { QStringLiteral("rtc/iceLocalAddresses"), QStringLiteral("127.0.0.1") } });
        room->program->setEnvironmentValue(QLatin1String(childMode), QStringLiteral("1"));
        room->program->setEnvironmentValue(QStringLiteral("DISPLAY"), room->display.name());
        room->program->setEnvironmentValue(QStringLiteral("TESSARY_TEST_CAMERA"), QStringLiteral("1"));
        room->program->setEnvironmentValue(QStringLiteral("GST_REGISTRY"), buildTree() + QStringLiteral("/gst-registry.bin"));
        if (::getuid() == 0)
            room->program->setEnvironmentValue(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        if (!room->program->start())
            return 1;
    }
    for (Room* room : { &caller, &callee })
        if (!room->program->waitForOutput("HubWorkspaceScreen.boardShown", 90000)) {
            std::fprintf(stderr, "bench_calls_program: no board:\n%s\n", room->program->output().right(3000).constData());
            return 1;
        }
    QThread::msleep(1000);

    // Log times are the wall clock's, this benchmark's the monotonic clock's.
    const qint64 wallMinusMonotonicMs = QDateTime::currentMSecsSinceEpoch() - monotonicNs() / 1000000;
    QVector<QVector<double>> stageTimes(int(std::size(setUpStages)));
    // The callee's GUI stalls from the call's request to 0.6 s after its answer button is shown:
    // the prompt, the ringtone (whose first start makes its player) and the call's signalling.
    QVector<double> incoming, incomingOwn;
    QVector<double> toFrame, answerToFrame, longest, over16, over50, renders, remotePictures, localPictures, ownLongest,
        ownOver16;
    const int runs = 3;
    for (int run = 0; run < runs; ++run) {
        const QImage board = caller.screen();
        const QPoint videoCall = videoCallButton(board);
        if (videoCall.isNull()) {
            std::fprintf(stderr, "bench_calls_program: no Video call button\n");
            return 1;
        }
        caller.click(videoCall);
        BenchSupport::runUntil([] { return false; }, 1500);
        caller.click(hubIdField);
        BenchSupport::runUntil([] { return false; }, 300);
        caller.type(callee.hub.id);
        BenchSupport::runUntil([] { return false; }, 500);
        const int from = caller.program->output().size();
        callee.program->sendSignal(SIGUSR1);
        const qint64 pressed = monotonicNs();
        caller.key(QStringLiteral("Return"));
        if (!showsWithin(callee, answerButtonShown, 20000)) {
            std::fprintf(stderr, "bench_calls_program: no incoming call\n");
            return 1;
        }
        BenchSupport::runUntil([] { return false; }, 600);
        const Stalls ring = stallsOf(callee);
        incoming.append(ring.longestMs);
        incomingOwn.append(ring.ownLongestMs);
        const int calleeFrom = callee.program->output().size();
        // The answer button acts on the release, the end of the click (which moves the pointer
        // and presses first, 100 ms before).
        callee.click(answerButton);
        const qint64 answered = monotonicNs();
        qint64 shown = -1;
        BenchSupport::runUntil([&] { return (shown = lineValue(caller, "SHOWN", from)) > 0; }, 20000);
        if (shown < 0 || !showsWithin(callee, [](const QImage& s) { return colourBarsIn(s, remoteArea); }, 20000)) {
            std::fprintf(stderr, "bench_calls_program: no remote picture\n%s\n", caller.program->output().right(3000).constData());
            return 1;
        }
        toFrame.append((shown - pressed) / 1e6);
        answerToFrame.append((shown - answered) / 1e6);
        for (int i = 0; i < int(std::size(setUpStages)); ++i) {
            const SetUpStage& stage = setUpStages[i];
            const qint64 at = stage.caller ? loggedAt(caller, stage.marker, from) : loggedAt(callee, stage.marker, calleeFrom);
            if (at < 0) {
                std::fprintf(stderr, "bench_calls_program: the log has no \"%s\"\n", stage.marker);
                return 1;
            }
            stageTimes[i].append(double(at - wallMinusMonotonicMs) - answered / 1e6);
        }

        // Video both ways for 10 s.
        caller.program->sendSignal(SIGUSR1);
        callee.program->sendSignal(SIGUSR1);
        BenchSupport::runUntil([] { return false; }, 10000);
        const Stalls a = stallsOf(caller), b = stallsOf(callee);
        longest.append(std::max(a.longestMs, b.longestMs));
        over16.append(std::max(a.over16, b.over16));
        over50.append(std::max(a.over50, b.over50));
        ownLongest.append(std::max(a.ownLongestMs, b.ownLongestMs));
        ownOver16.append(std::max(a.ownOver16, b.ownOver16));
        renders.append(a.renders / 10.0);
        remotePictures.append(a.remotePictures / 10.0);
        localPictures.append(a.localPictures / 10.0);
        if (a.renders <= 0 || a.remotePictures <= 0 || a.localPictures <= 0) {
            std::fprintf(stderr, "bench_calls_program: no frames or pictures counted in the call (%d, %d, %d)\n", a.renders,
                         a.remotePictures, a.localPictures);
            return 1;
        }

        caller.click(hangUpButton);
        showsWithin(caller, [&board](const QImage& s) { return sameIn(s, board, callWindow); }, 15000);
        BenchSupport::runUntil([] { return false; }, 2000);
    }
    BenchSupport::print("calls_program_call_to_first_remote_frame", BenchSupport::median(toFrame), "ms");
    BenchSupport::print("calls_program_answer_to_first_remote_frame", BenchSupport::median(answerToFrame), "ms");
    for (int i = 0; i < int(std::size(setUpStages)); ++i)
        BenchSupport::print(QStringLiteral("calls_program_answer_to_") + QLatin1String(setUpStages[i].name), BenchSupport::median(stageTimes[i]), "ms");
    BenchSupport::print("calls_program_first_incoming_call_longest_gui_stall", incoming.value(0), "ms");
    BenchSupport::print("calls_program_first_incoming_call_longest_own_gui_stall", incomingOwn.value(0), "ms");
    BenchSupport::print("calls_program_later_incoming_call_longest_gui_stall", BenchSupport::median(incoming.mid(1)), "ms");
    BenchSupport::print("calls_program_later_incoming_call_longest_own_gui_stall", BenchSupport::median(incomingOwn.mid(1)), "ms");
    BenchSupport::print("calls_program_in_call_longest_gui_stall", BenchSupport::median(longest), "ms");
    BenchSupport::print("calls_program_in_call_gui_stalls_over_16ms", BenchSupport::median(over16), "count");
    BenchSupport::print("calls_program_in_call_gui_stalls_over_50ms", BenchSupport::median(over50), "count");
    BenchSupport::print("calls_program_in_call_longest_own_gui_stall", BenchSupport::median(ownLongest), "ms");
    BenchSupport::print("calls_program_in_call_own_gui_stalls_over_16ms", BenchSupport::median(ownOver16), "count");
    BenchSupport::print("calls_program_in_call_renders_per_second", BenchSupport::median(renders), "per_s", 1);
    BenchSupport::print("calls_program_in_call_remote_pictures_per_second", BenchSupport::median(remotePictures), "per_s", 1);
    BenchSupport::print("calls_program_in_call_local_pictures_per_second", BenchSupport::median(localPictures), "per_s", 1);
    for (Room* room : { &caller, &callee }) {
        room->program->sendSignal(SIGTERM);
        room->program->waitForFinished(10000);
    }
    // With TESSARY_BENCH_CALL_LOGS set to a folder, the two programs' output is kept there.
    const QString logs = qEnvironmentVariable("TESSARY_BENCH_CALL_LOGS");
    if (!logs.isEmpty()) {
        for (const auto& [room, name] : { std::make_pair(&caller, "caller"), std::make_pair(&callee, "callee") }) {
            QFile file(logs + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".log"));
            if (file.open(QIODevice::WriteOnly))
                file.write(room->program->output());
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsEmpty(childMode))
        return BenchSupport::runProgram(argc, argv);
    return runDriver(argc, argv);
}
