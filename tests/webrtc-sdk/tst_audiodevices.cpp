/*
 * Runs the device manager and the audio device module against a private PulseAudio server, and
 * asks that server which sink or source each stream is really on. The server starts first, then
 * the media layer, and all cases share both. State therefore carries over: the listing case
 * expects the first devices to be current, and the switching case puts its choice back to the
 * first device at its end. Streams come from small GStreamer pipelines that a case builds, plays
 * and takes down itself.
 */
#include "webrtc-sdk/src/audiodevicemodule.h"
#include "webrtc-sdk/src/constraints.h"
#include "webrtc-sdk/src/devicemanager.h"
#include "webrtc-sdk/src/factory.h"
#include "webrtc-sdk/src/kvrtc.h"
#include "webrtc-sdk/src/mediatracks.h"

#include "tests/common/PeerProcess.h"
#include "tests/common/PulseAudioServer.h"
#include "tests/common/TestEnvironment.h"

#include <QTest>

using namespace kvrtc;

namespace {

// Joins the devices as "name=guid" with spaces, so that one comparison checks names, ids, order
// and number together.
QString names(const std::vector<AudioDevice>& devices)
{
    QStringList result;
    for (const AudioDevice& device : devices)
        result.append(QString::fromStdString(device.name + "=" + device.guid));
    return result.join(' ');
}

} // namespace

// Loudspeakers and microphones of a PulseAudio server of the test's own (null sinks and sources):
// listed, the server's defaults current, and live streams moved when the choice changes.
class TestAudioDevices : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so the server is still running when cleanupTestCase()
    // shuts the media layer down.
    PulseAudioServer m_pulse;
    DeviceManager* m_devices = nullptr;

private slots:
    void initTestCase()
    {
        // The server has to be up before initialize(), so that its devices are there when the
        // media layer looks for them.
        QVERIFY2(m_pulse.start(), qPrintable(m_pulse.errorText()));
        m_devices = initialize();
        QVERIFY(Factory::instance()->isReady());
        QVERIFY(Factory::instance()->audioDeviceModule());
    }

    void cleanupTestCase() { shutdown(); }

    // The first listing makes the server's default device current; monitors are no microphones.
    void devicesAreListed()
    {
        QCOMPARE(names(m_devices->playoutAudioDevices()),
                 QString("Test_Speaker_A=tessary_speaker_a Test_Speaker_B=tessary_speaker_b"));
        QCOMPARE(names(m_devices->recordingAudioDevices()), QString("Test_Mic_A=tessary_mic_a Test_Mic_B=tessary_mic_b"));
        QCOMPARE(m_devices->currentPlayoutDevice().guid, std::string("tessary_speaker_a"));
        QCOMPARE(m_devices->currentRecordingDevice().guid, std::string("tessary_mic_a"));
    }

    // A playing stream moves to the chosen loudspeaker; a recording stream to the chosen
    // microphone. New streams start on the chosen device.
    void switchingMovesLiveStreams_data()
    {
        QTest::addColumn<bool>("playout");
        QTest::newRow("loudspeakers") << true;
        QTest::newRow("microphones") << false;
    }
    void switchingMovesLiveStreams()
    {
        QFETCH(bool, playout);
        AudioDeviceModule* module = Factory::instance()->audioDeviceModule();
        const std::vector<AudioDevice> devices = playout ? m_devices->playoutAudioDevices() : m_devices->recordingAudioDevices();
        // Asks the server, not the module under test. Comparing with a one-item list also shows
        // that no second stream was left on the old device.
        auto streams = [&] { return playout ? m_pulse.sinkInputSinks() : m_pulse.sourceOutputSources(); };
        auto choose = [&](const AudioDevice& device) {
            return playout ? m_devices->setPlayoutAudioDevice(device) : m_devices->setRecordingAudioDevice(device);
        };
        const QString a = QString::fromStdString(devices.at(0).guid);
        const QString b = QString::fromStdString(devices.at(1).guid);

        GstElement* pipeline = gst_pipeline_new(nullptr);
        GstElement* element = playout ? module->createPlayoutSink() : module->createRecordingSource();
        // The element under test is only one end of a pipeline: a playout sink needs something to
        // play, a recording source somewhere to deliver.
        GstElement* other = gst_element_factory_make(playout ? "audiotestsrc" : "fakesink", nullptr);
        QVERIFY(element && other);
        // Makes audiotestsrc produce sound in real time. Only this element gets the property;
        // fakesink does not have it.
        if (playout)
            g_object_set(other, "is-live", TRUE, nullptr);
        // The pipeline takes ownership of both elements, so releasing it later releases them too.
        gst_bin_add_many(GST_BIN(pipeline), element, other, nullptr);
        QVERIFY(playout ? gst_element_link(other, element) : gst_element_link(element, other));
        // A start may also be reported as still under way, so only an outright failure counts
        // here; the wait below covers the rest.
        QVERIFY(gst_element_set_state(pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE);
        QVERIFY(PeerProcess::waitUntil([&] { return streams() == QStringList { a }; }, 10000));

        QVERIFY(choose(devices.at(1)));
        // Compared without waiting: the stream must have moved by the time the setter returns.
        QCOMPARE(streams(), QStringList { b });
        QCOMPARE(playout ? m_devices->currentPlayoutDevice() : m_devices->currentRecordingDevice(), devices.at(1));
        QCOMPARE(QString::fromStdString(playout ? module->playoutDevice() : module->recordingDevice()), b);
        // The device already chosen: nothing to do.
        QVERIFY(choose(devices.at(1)));
        // A device the server does not have: refused, nothing moves.
        QVERIFY(!choose(AudioDevice("Nowhere", "tessary_nowhere")));
        QCOMPARE(streams(), QStringList { b });

        // GStreamer requires elements to be in the NULL state before their last reference goes.
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
        // The server drops the stream a little later. The next case expects exactly one stream, so
        // this one has to be gone first.
        QVERIFY(PeerProcess::waitUntil([&] { return streams().isEmpty(); }, 10000));
        QVERIFY(choose(devices.at(0)));
    }

    // A call's microphone: the recording device with webrtcdsp set from the audio constraints.
    void microphoneOfACall()
    {
        // Picks the second microphone, not the server's default, so that a stream found on it
        // proves the choice was followed.
        QVERIFY(m_devices->setRecordingAudioDevice(m_devices->recordingAudioDevices().at(1)));
        AudioSource source(Factory::instance()->audioDeviceModule(), CaptureConstraints::instance()->audio());
        GstElement* bin = source.createElement();
        QVERIFY(bin);
        GstElement* pipeline = gst_pipeline_new(nullptr);
        GstElement* sink = gst_element_factory_make("fakesink", nullptr);
        gst_bin_add_many(GST_BIN(pipeline), bin, sink, nullptr);
        QVERIFY(gst_element_link(bin, sink));
        QVERIFY(gst_element_set_state(pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE);
        QVERIFY(PeerProcess::waitUntil([&] { return m_pulse.sourceOutputSources() == QStringList { "tessary_mic_b" }; }, 10000));
        GstState state = GST_STATE_NULL;
        // Waits up to five seconds for the start to complete. The fakesink completes its change
        // only once a buffer has reached it, so success also shows that sound passes through the
        // microphone's bin.
        QCOMPARE(gst_element_get_state(pipeline, &state, nullptr, 5 * GST_SECOND), GST_STATE_CHANGE_SUCCESS);
        QCOMPARE(int(state), int(GST_STATE_PLAYING));
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
    }
};

TESSARY_TEST_MAIN(TestAudioDevices, QCoreApplication)
#include "tst_audiodevices.moc"
