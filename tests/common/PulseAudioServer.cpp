/*
 * Runs a private PulseAudio server and inspects it with the pactl tool. start() writes the
 * server's start-up script, points this process's environment at the socket, launches the server
 * and polls until pactl gets an answer. The pactl children inherit those variables, which is how
 * they find this server without an address argument. The two stream queries join a list of streams
 * with a list of devices.
 */
#include "tests/common/PulseAudioServer.h"

#include "tests/common/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

// The X's are replaced with random characters, so each object gets its own folder below the test
// root.
PulseAudioServer::PulseAudioServer()
    : m_folder(TestEnvironment::instance().root() + QStringLiteral("/pulse-XXXXXX"))
{
}

PulseAudioServer::~PulseAudioServer()
{
    m_process.stop();
}

bool PulseAudioServer::start(int timeoutMs)
{
    const QString runtime = m_folder.path() + QStringLiteral("/runtime");
    QDir().mkpath(runtime + QStringLiteral("/pulse"));
    // Leaves access to the owner alone (mode 0700), as the XDG rules require of a runtime folder.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString config = m_folder.path() + QStringLiteral("/server.pa");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("cannot write ") + config;
        return false;
    }
    // The defaults are set last, after the modules that create the devices they name. With
    // auth-anonymous, clients need no cookie.
    file.write("load-module module-null-sink sink_name=tessary_speaker_a sink_properties=device.description=Test_Speaker_A\n"
               "load-module module-null-sink sink_name=tessary_speaker_b sink_properties=device.description=Test_Speaker_B\n"
               "load-module module-null-source source_name=tessary_mic_a description=Test_Mic_A\n"
               "load-module module-null-source source_name=tessary_mic_b description=Test_Mic_B\n"
               "load-module module-native-protocol-unix auth-anonymous=1\n"
               "set-default-sink tessary_speaker_a\n"
               "set-default-source tessary_mic_a\n");
    // Flushes the script to disk before the server is launched to read it.
    file.close();
    // Must precede the first pactl call below. With a runtime folder of /tmp/x/runtime,
    // PULSE_SERVER becomes unix:/tmp/x/runtime/pulse/native.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    qputenv("PULSE_RUNTIME_PATH", QFile::encodeName(runtime + QStringLiteral("/pulse")));
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(runtime + QStringLiteral("/pulse/native")));
    if (!m_process.launch(QStringLiteral("sh"),
                          { sourceTree() + QStringLiteral("/tests/peers/pulseaudio/run-pulseaudio.sh"), config,
                            m_folder.path() + QStringLiteral("/server.log") },
                          QStringLiteral("pulseaudio"))) {
        m_error = m_process.errorText();
        return false;
    }
    // A successful launch does not yet mean that the server takes clients; the first non-empty
    // "pactl info" does.
    if (!PeerProcess::waitUntil([this] { return !pactl({ QStringLiteral("info") }).isEmpty(); }, timeoutMs)) {
        QFile log(m_folder.path() + QStringLiteral("/server.log"));
        log.open(QIODevice::ReadOnly);
        m_error = QStringLiteral("PulseAudio did not answer: ") + QString::fromLocal8Bit(log.readAll());
        return false;
    }
    return true;
}

QByteArray PulseAudioServer::pactl(const QStringList& arguments) const
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    // The exit status is checked before the exit code, which means nothing after a crash. A
    // command that succeeds but prints nothing also gives an empty result.
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QByteArray();
    return process.readAllStandardOutput();
}

namespace {

// The name of each stream's device, from "pactl list short <streams>" and "<devices>".
QStringList devicesOfStreams(const PulseAudioServer& server, const QString& streams, const QString& devices)
{
    // Maps device index to name. With the device line "0, tessary_speaker_a" and the stream line
    // "7, 0" (tab-separated), stream 7 yields "tessary_speaker_a".
    QMap<QString, QString> names;
    for (const QByteArray& line : server.pactl({ "list", "short", devices }).split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        // Skips the empty piece that split() leaves after the last newline.
        if (fields.size() > 1)
            names.insert(QString::fromUtf8(fields[0]), QString::fromUtf8(fields[1]));
    }
    QStringList result;
    for (const QByteArray& line : server.pactl({ "list", "short", streams }).split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        // A stream whose device is not in the map adds an empty string, so the result still has
        // one entry per stream line.
        if (fields.size() > 1)
            result.append(names.value(QString::fromUtf8(fields[1])));
    }
    return result;
}

} // namespace

QStringList PulseAudioServer::sinkInputSinks() const
{
    return devicesOfStreams(*this, QStringLiteral("sink-inputs"), QStringLiteral("sinks"));
}

QStringList PulseAudioServer::sourceOutputSources() const
{
    return devicesOfStreams(*this, QStringLiteral("source-outputs"), QStringLiteral("sources"));
}
