/*
 * Tests the system volume control against a private PulseAudio server, with pactl as the
 * independent view of the sink and the settings file read directly. init() points the process back
 * at that server and gives the sink a known state, then a case writes its own settings file with
 * configure() and builds a VolumeControl over it. The cases cover applying stored values at start,
 * passing changes on to sink and file, and keeping the old value when the system cannot be
 * changed. The last one uses SystemVolume alone against a socket that never answers. The server
 * address in PULSE_SERVER is state shared by all cases, including the pactl processes they start.
 */
#include "app/AppConfiguration.h"
#include "rtc/SystemVolume.h"
#include "rtc/VolumeControl.h"
#include "tests/common/OutputCapture.h"
#include "tests/common/PulseAudioServer.h"
#include "tests/common/TestEnvironment.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// The system volume on a PulseAudio server of the test's own (null sinks, "tessary_speaker_a"
// the default), seen through pactl, and the settings file behind it.
class TestVolumeControl : public QObject
{
    Q_OBJECT

private:
    PulseAudioServer m_pulse;
    // The address of the test's own server, kept because some cases point PULSE_SERVER elsewhere.
    QByteArray m_server;
    QString m_filePath;
    std::unique_ptr<AppConfiguration> m_configuration;

    // The default sink's volume of every channel in percent, as pactl shows it.
    QList<int> sinkVolume() const
    {
        QList<int> percents;
        const QString text = QString::fromUtf8(m_pulse.pactl({ "get-sink-volume", "@DEFAULT_SINK@" }));
        // pactl prints a raw value, a percentage and decibels for each channel, as in "front-left:
        // 39977 / 61% / -12.88 dB"; the pattern picks the 61. A failed call gives an empty list,
        // which matches no expected volume.
        auto matches = QRegularExpression("(\\d+)%").globalMatch(text);
        while (matches.hasNext())
            percents.append(matches.next().captured(1).toInt());
        return percents;
    }
    // Anything but this exact text reads as not muted.
    bool sinkMuted() const { return m_pulse.pactl({ "get-sink-mute", "@DEFAULT_SINK@" }).trimmed() == "Mute: yes"; }
    // Commands that print nothing: their exit code tells.
    static bool pactl(const QStringList& arguments) { return QProcess::execute("pactl", arguments) == 0; }
    void setSink(int percent, bool mute)
    {
        // The state is read back below, so a case does not start from a sink that was not really
        // set. In a helper, a failing QVERIFY or QCOMPARE returns from the helper alone; the
        // failure is still recorded for the running test.
        QVERIFY(pactl({ "set-sink-volume", "@DEFAULT_SINK@", QString::number(percent) + "%" }));
        QVERIFY(pactl({ "set-sink-mute", "@DEFAULT_SINK@", mute ? "1" : "0" }));
        // The test's sinks have two channels, hence two equal numbers.
        QCOMPARE(sinkVolume(), QList<int>({ percent, percent }));
        QCOMPARE(sinkMuted(), mute);
    }

    QVariant onDisk(const QString& key) const { return QSettings(m_filePath, QSettings::IniFormat).value(key); }

    // A settings file of the case's own with the given lines, and the configuration over it.
    void configure(const QByteArray& contents)
    {
        QString name = QString::fromLatin1(QTest::currentTestFunction());
        // One file per data row, so no row sees what another has stored.
        if (QTest::currentDataTag())
            name += QLatin1Char('-') + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
        m_filePath = TestEnvironment::instance().root() + "/settings-" + name + ".ini";
        QFile file(m_filePath);
        // Truncating creates the file even for empty contents, so readWholeFile() has something to
        // compare in the rows without settings.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
        file.close();
        m_configuration = std::make_unique<AppConfiguration>(m_filePath);
    }

    void loadNullSink(const char* name)
    {
        // pactl prints the number of the loaded module; no output means that loading failed.
        QVERIFY(!m_pulse.pactl({ "load-module", "module-null-sink", QString("sink_name=") + name }).isEmpty());
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_pulse.start(), qPrintable(m_pulse.errorText()));
        m_server = qgetenv("PULSE_SERVER");
    }

    void init()
    {
        // Comes before setSink(), since the pactl processes it starts inherit this variable.
        qputenv("PULSE_SERVER", m_server);
        // Neither the defaults nor any value a case stores.
        setSink(61, false);
    }

    void cleanup() { m_configuration.reset(); }

    // At start the stored volume (held to 0..100) and mute reach the default playback device;
    // nothing is written and the alert volume stays to itself.
    void storedValuesAreAppliedAtStart_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<int>("volume");
        QTest::addColumn<bool>("mute");
        QTest::addColumn<int>("alertVolume");
        // With nothing stored, both volumes start at 100 and the system is not muted.
        QTest::newRow("fresh file") << QByteArray() << 100 << false << 100;
        QTest::newRow("37 and muted") << QByteArray("[volume]\nvolume=37\nmute=true\nalertvolume=20\n") << 37 << true << 20;
        // 500 and 300 are both held to 100; in the next row -20 and -1 are both held to 0. Without
        // a mute line the value is false.
        QTest::newRow("above the range") << QByteArray("[volume]\nvolume=500\nalertvolume=300\n") << 100 << false << 100;
        QTest::newRow("below the range") << QByteArray("[volume]\nvolume=-20\nalertvolume=-1\n") << 0 << false << 0;
    }
    void storedValuesAreAppliedAtStart()
    {
        QFETCH(QByteArray, settings);
        QFETCH(int, volume);
        QFETCH(bool, mute);
        QFETCH(int, alertVolume);
        configure(settings);
        MessageCapture log(QtInfoMsg);

        // The constructor does the work under test. init() left the sink at 61 % and not muted, so
        // any other state seen below comes from here.
        VolumeControl control(*m_configuration);

        QCOMPARE(control.volume(), volume);
        QCOMPARE(control.mute(), mute);
        QCOMPARE(control.alertVolume(), alertVolume);
        QCOMPARE(control.property("minVolume").toInt(), 0);
        QCOMPARE(control.property("maxVolume").toInt(), 100);
        QCOMPARE(sinkVolume(), QList<int>({ volume, volume }));
        QCOMPARE(sinkMuted(), mute);
        // Byte for byte: a stored 500 is applied as 100 but stays 500 in the file, and a fresh
        // file stays empty.
        QCOMPARE(readWholeFile(m_filePath), settings);
        QVERIFY2(log.contains(QString("System volume of \"tessary_speaker_a\" : %1 %, muted %2").arg(volume).arg(mute ? "true" : "false")),
                 qPrintable(log.messages().join('\n')));
    }

    // Written as the interface writes (the property): the device and the file follow, the
    // volumes held to 0..100; an equal value does nothing, so a change made meanwhile by another
    // program (pactl) stays.
    void changesReachTheSystemAndTheFile_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected");
        // How often the property's change signal is expected; 0 also means that the file must not
        // be touched.
        QTest::addColumn<int>("changes");
        QTest::addColumn<int>("sinkVolume");
        QTest::addColumn<bool>("sinkMuted");
        const QByteArray at50("[volume]\nvolume=50\nalertvolume=50\n");
        QTest::newRow("volume 37") << QByteArray() << QByteArray("volume") << QVariant(37) << QVariant(37) << 1 << 37 << false;
        QTest::newRow("volume above the range") << at50 << QByteArray("volume") << QVariant(150) << QVariant(100) << 1 << 100 << false;
        QTest::newRow("volume below the range") << at50 << QByteArray("volume") << QVariant(-5) << QVariant(0) << 1 << 0 << false;
        // The stored 50 equals the new 50, so the sink keeps the 80 % that pactl has set in the
        // meantime.
        QTest::newRow("same volume") << at50 << QByteArray("volume") << QVariant(50) << QVariant(50) << 0 << 80 << false;
        // Values are compared after they are held to the range: 101 becomes 100, which is already
        // the default, so nothing is sent, stored or raised.
        QTest::newRow("same volume once held") << QByteArray() << QByteArray("volume") << QVariant(101) << QVariant(100) << 0 << 80
                                               << false;
        // Muting leaves the volume alone, so the 80 % set by pactl remains next to the new mute
        // state.
        QTest::newRow("mute") << QByteArray() << QByteArray("mute") << QVariant(true) << QVariant(true) << 1 << 80 << true;
        QTest::newRow("unmute") << QByteArray("[volume]\nmute=true\n") << QByteArray("mute") << QVariant(false) << QVariant(false)
                                << 1 << 80 << false;
        QTest::newRow("same mute") << QByteArray("[volume]\nmute=true\n") << QByteArray("mute") << QVariant(true) << QVariant(true)
                                   << 0 << 80 << true;
        // The alert volume is stored and announced but does not reach the sink, which stays at 80
        // %.
        QTest::newRow("alert volume") << QByteArray() << QByteArray("alertVolume") << QVariant(55) << QVariant(55) << 1 << 80 << false;
        QTest::newRow("alert volume above the range")
            << at50 << QByteArray("alertVolume") << QVariant(130) << QVariant(100) << 1 << 80 << false;
    }
    void changesReachTheSystemAndTheFile()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QByteArray, property);
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        QFETCH(int, changes);
        QFETCH(int, sinkVolume);
        QFETCH(bool, sinkMuted);
        configure(settings);
        // Built before pactl sets 80 %, because the constructor applies the stored volume and
        // would overwrite it. The 80 % then serves as a marker: it survives unless the case really
        // sends a volume.
        VolumeControl control(*m_configuration);
        const QByteArray before = readWholeFile(m_filePath);
        // Another program's change, which only a volume that differs from the stored one undoes.
        QVERIFY(pactl({ "set-sink-volume", "@DEFAULT_SINK@", "80%" }));
        const QMetaProperty meta = control.metaObject()->property(control.metaObject()->indexOfProperty(property));
        // The "2" is the prefix the SIGNAL() macro would add, needed because the signature comes
        // from the meta-object as text.
        QSignalSpy changed(&control, QByteArray("2") + meta.notifySignal().methodSignature());
        QSignalSpy failed(&control, &VolumeControl::systemVolumeFailed);

        // This is true for values out of range and equal ones too; it says only that the property
        // could be written.
        QVERIFY(control.setProperty(property.constData(), value));

        QCOMPARE(control.property(property.constData()), expected);
        QCOMPARE(changed.count(), changes);
        QCOMPARE(failed.count(), 0);
        // The fetched locals have the names of the two methods and hide them, hence "this->".
        QCOMPARE(this->sinkVolume(), QList<int>({ sinkVolume, sinkVolume }));
        QCOMPARE(this->sinkMuted(), sinkMuted);
        // "alertVolume" is stored as "volume/alertvolume".
        const QString key = "volume/" + QString::fromLatin1(property).toLower();
        // Compared as text, since values read from an INI file come back as strings.
        if (changes)
            QCOMPARE(onDisk(key).toString(), expected.toString());
        else
            QCOMPARE(readWholeFile(m_filePath), before);
    }

    // When the system cannot be changed, the setting keeps its value and file, the log says
    // why and systemVolumeFailed is raised, once.
    void failureKeepsTheValue_data()
    {
        QTest::addColumn<bool>("serverRunning");
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("reason");
        QTest::newRow("volume, no server") << false << QByteArray("volume") << QVariant(37)
                                           << "Cannot set the system volume to 37 %: no PulseAudio server";
        QTest::newRow("mute, no server") << false << QByteArray("mute") << QVariant(true) << "Cannot mute the system: no PulseAudio server";
        QTest::newRow("volume, no playback device")
            << true << QByteArray("volume") << QVariant(37)
            << "Cannot set the system volume to 37 %: the server has no default playback device";
        QTest::newRow("unmute, no playback device")
            << true << QByteArray("mute") << QVariant(false) << "Cannot unmute the system: the server has no default playback device";
    }
    void failureKeepsTheValue()
    {
        QFETCH(bool, serverRunning);
        QFETCH(QByteArray, property);
        QFETCH(QVariant, value);
        QFETCH(QString, reason);
        // The stored mute is the opposite of the value asked for, so the mute rows request a real
        // change. In the volume rows 37 counts as true, which stores mute=false, and 37 differs
        // from the stored 50.
        configure("[volume]\nvolume=50\nmute=" + QByteArray(value.toBool() ? "false" : "true") + "\n");
        const QByteArray before = readWholeFile(m_filePath);
        if (serverRunning) {
            // Given by name, the module is unloaded in all its instances, so both null sinks go
            // while the server keeps running.
            QVERIFY(pactl({ "unload-module", "module-null-sink" }));
        } else {
            // No server listens at this path, so connecting fails.
            qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(TestEnvironment::instance().root()) + "/no-server/native");
        }
        // Runs on every way out, including a failed check, because later cases need the sinks.
        // Speaker A becomes the default again, as storedValuesAreAppliedAtStart() expects. The
        // changed PULSE_SERVER needs nothing here: init() sets it anew.
        auto restore = qScopeGuard([this, serverRunning] {
            if (serverRunning) {
                loadNullSink("tessary_speaker_a");
                loadNullSink("tessary_speaker_b");
                pactl({ "set-default-sink", "tessary_speaker_a" });
            }
        });
        MessageCapture log;
        // Applying the stored values at start fails too and is logged with "at start:". The object
        // is still usable and holds the values from the file.
        VolumeControl control(*m_configuration);
        QVERIFY2(log.contains("at start:"), qPrintable(log.messages().join('\n')));
        const QVariant kept = control.property(property.constData());
        const QMetaProperty meta = control.metaObject()->property(control.metaObject()->indexOfProperty(property));
        QSignalSpy changed(&control, QByteArray("2") + meta.notifySignal().methodSignature());
        QSignalSpy failed(&control, &VolumeControl::systemVolumeFailed);
        // Drops the messages from the start, so the reason looked for at the end can only come
        // from the setter.
        log.clear();

        // The setters are called directly, as setProperty() would not hand back their answer.
        const bool answer = property == "volume" ? control.setVolume(value.toInt()) : control.setMute(value.toBool());

        QVERIFY(!answer);
        QCOMPARE(control.property(property.constData()), kept);
        QCOMPARE(readWholeFile(m_filePath), before);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(failed.count(), 1);
        const QString said = failed.first().first().toString();
        // Only the beginning is compared, so the message may go on with further detail.
        QVERIFY2(said.startsWith(reason), qPrintable(said));
        QVERIFY2(log.contains(reason), qPrintable(log.messages().join('\n')));
    }

    // A server that takes the connection and never answers costs one time-out, not a hang.
    void silentServerTimesOut()
    {
        // The system completes connections to a listening socket by itself. The test never accepts
        // or answers them, so the client is connected but waits for a reply.
        QLocalServer silent;
        const QString path = TestEnvironment::instance().root() + "/silent-pulse";
        // A socket file left by an interrupted run would make listen() fail.
        QLocalServer::removeServer(path);
        QVERIFY(silent.listen(path));
        qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(path));
        // The time-out in milliseconds, the same 300 that the error text must name.
        SystemVolume system(300);
        QElapsedTimer clock;
        clock.start();

        QVERIFY(!system.setMute(true));

        QVERIFY2(system.errorText().contains("no answer within 300 ms"), qPrintable(system.errorText()));
        // The lower bound shows that the call really waited. The upper one, ten times the
        // time-out, leaves room for a slow machine and still catches a call that hangs for long.
        QVERIFY(clock.elapsed() >= 300);
        QVERIFY(clock.elapsed() < 3000);
    }
};

TESSARY_TEST_MAIN(TestVolumeControl, QCoreApplication)
#include "tst_volumecontrol.moc"
