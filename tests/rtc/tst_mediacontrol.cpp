/*
 * Checks that device and resolution choices are stored, read back, announced and refused as they
 * should be. The cases are table driven: each row names a property, and helpers derive its
 * settings key, setter and change signal from that name, so one test body serves all four
 * properties. init() gives every row a new settings file with a configuration and MediaControl
 * over it, and cleanup() drops them in reverse order. Accepted values are checked in memory, on
 * disk and through a second configuration; refused ones must leave all of that as it was.
 */
#include "app/AppConfiguration.h"
#include "rtc/MediaControl.h"
#include "tests/common/OutputCapture.h"
#include "tests/common/TestEnvironment.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// The stored device and resolution choices over a settings file of each case's own.
class TestMediaControl : public QObject
{
    Q_OBJECT

private:
    QString m_filePath;
    std::unique_ptr<AppConfiguration> m_configuration;
    std::unique_ptr<MediaControl> m_media;

    // An absent key gives an invalid QVariant, which differs from a stored empty string until
    // toString() makes both empty.
    QVariant onDisk(const QString& key) const { return QSettings(m_filePath, QSettings::IniFormat).value(key); }

    // The property name in lower case under "media/": "audioInput" becomes "media/audioinput".
    static QString keyOf(const QByteArray& property) { return QStringLiteral("media/") + QString::fromLatin1(property).toLower(); }

    QSignalSpy* notifySpy(const QByteArray& property)
    {
        // The signal is looked up through the property, so a row needs no signal name. The "2" in
        // front is the code the SIGNAL() macro adds, which QSignalSpy expects in a textual
        // signature. The caller owns the spy.
        const QMetaProperty meta = m_media->metaObject()->property(m_media->metaObject()->indexOfProperty(property));
        return new QSignalSpy(m_media.get(), QByteArray("2") + meta.notifySignal().methodSignature());
    }

    static bool callSetter(MediaControl& media, const QByteArray& property, const QString& value)
    {
        bool result = false;
        // "audioInput" becomes "setAudioInput". The setter is called by name for its bool, which
        // setProperty() does not pass on; it must therefore be known to the meta-object system, or
        // the run aborts below.
        const QByteArray setter = "set" + property.left(1).toUpper() + property.mid(1);
        if (!QMetaObject::invokeMethod(&media, setter.constData(), Q_RETURN_ARG(bool, result), Q_ARG(QString, value)))
            qFatal("no setter %s", setter.constData());
        return result;
    }

private slots:
    void init()
    {
        QString name = QString::fromLatin1(QTest::currentTestFunction());
        // Runs before each data row, so the row's tag joins the file name:
        // "settings-choicesRoundTrip-choice_cleared.ini". Without it, rows of one function would
        // share a file.
        if (QTest::currentDataTag())
            name += QLatin1Char('-') + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
        m_filePath = TestEnvironment::instance().root() + "/settings-" + name + ".ini";
        QFile::remove(m_filePath);
        m_configuration = std::make_unique<AppConfiguration>(m_filePath);
        m_media = std::make_unique<MediaControl>(*m_configuration);
    }

    void cleanup()
    {
        // MediaControl was built on a reference to the configuration, so it goes first.
        m_media.reset();
        m_configuration.reset();
    }

    void freshFileHasNoChoices()
    {
        for (const char* property : { "audioInput", "audioOutput", "videoInput", "videoResolution" })
            QCOMPARE(m_media->property(property).toString(), QString());
        QCOMPARE(MediaControl::offeredResolutions(), QStringList({ "360p", "480p", "720p", "1080p" }));
    }

    // Written as the interface writes (the property), read back by a new configuration over the
    // same file; writing the same text again writes and raises nothing.
    void choicesRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("value");
        QTest::newRow("microphone") << QByteArray("audioInput") << QString() << QString("USB Audio Mic");
        QTest::newRow("loudspeaker") << QByteArray("audioOutput") << QString() << QString("Test_Speaker_B");
        // Quotes, semicolon, brackets and equals sign have a meaning in INI files, the emoji takes
        // two UTF-16 units and U+200D is invisible; all must come back unchanged.
        QTest::newRow("camera with awkward unicode") << QByteArray("videoInput") << QString()
                                                     << QString::fromUtf8("Caméra \"avant\" ; [x] = 🎥 \u200d");
        QTest::newRow("resolution") << QByteArray("videoResolution") << QString() << QString("720p");
        QTest::newRow("largest resolution") << QByteArray("videoResolution") << QString("360p") << QString("1080p");
        QTest::newRow("choice cleared") << QByteArray("audioInput") << QString("USB Audio Mic") << QString();
        // The limit counts UTF-16 units, not bytes: each é takes two bytes in UTF-8, yet a name of
        // exactly the maximum length is accepted.
        QTest::newRow("longest device name") << QByteArray("videoInput") << QString()
                                             << QString(MediaControl::kMaxDeviceNameLength, QChar(0x00e9));
    }
    void choicesRoundTrip()
    {
        QFETCH(QByteArray, property);
        QFETCH(QString, before);
        QFETCH(QString, value);
        // Set before the spies exist, so that the preparation is not counted as a change.
        if (!before.isEmpty())
            QVERIFY(callSetter(*m_media, property, before));
        std::unique_ptr<QSignalSpy> changed(notifySpy(property));
        QSignalSpy refused(m_media.get(), &MediaControl::choiceRefused);

        // True here only means that the property exists and can be written; whether the value was
        // taken shows in the comparisons that follow.
        QVERIFY(m_media->setProperty(property.constData(), value));
        QCOMPARE(m_media->property(property.constData()).toString(), value);
        QCOMPARE(changed->count(), 1);
        QCOMPARE(onDisk(keyOf(property)).toString(), value);

        // An equal value still counts as success, but the change count must stay at 1.
        QVERIFY(callSetter(*m_media, property, value));
        QCOMPARE(changed->count(), 1);
        QCOMPARE(refused.count(), 0);

        AppConfiguration again(m_filePath);
        QCOMPARE(MediaControl(again).property(property.constData()).toString(), value);
    }

    // A text that cannot be a device or resolution name keeps the stored choice and says so.
    void impossibleChoicesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("value");
        // Written raw, this text would read as a "hubid" key in an "[app]" section of its own.
        QTest::newRow("line break") << QByteArray("audioInput") << QString("USB Audio Mic") << QString("Mic\n[app]\nhubid=x");
        // The length of 7 is given because fromUtf16() would otherwise stop at the NUL and leave
        // just "Cam".
        QTest::newRow("NUL") << QByteArray("videoInput") << QString("Cam") << QString::fromUtf16(u"Cam\0era", 7);
        QTest::newRow("escape sequence") << QByteArray("audioOutput") << QString() << QString("Speaker\x1b[2J");
        // Half of a surrogate pair is not valid UTF-16 and has no UTF-8 form.
        QTest::newRow("lone surrogate") << QByteArray("audioOutput") << QString("Speaker") << QString(QChar(0xd800));
        // One unit over the limit; together with the "longest device name" row this fixes the
        // boundary on both sides.
        QTest::newRow("too long") << QByteArray("videoInput") << QString("Cam")
                                  << QString(MediaControl::kMaxDeviceNameLength + 1, QChar('x'));
        QTest::newRow("unknown resolution") << QByteArray("videoResolution") << QString("480p") << QString("4K");
        QTest::newRow("resolution with a space") << QByteArray("videoResolution") << QString() << QString(" 720p");
        QTest::newRow("resolution in other case") << QByteArray("videoResolution") << QString("720p") << QString("1080P");
    }
    void impossibleChoicesAreRefused()
    {
        QFETCH(QByteArray, property);
        QFETCH(QString, before);
        QFETCH(QString, value);
        if (!before.isEmpty())
            QVERIFY(callSetter(*m_media, property, before));
        // Kept as a QVariant, so that in rows without an earlier choice a refusal that created an
        // empty key would show as a difference.
        const QVariant stored = onDisk(keyOf(property));
        std::unique_ptr<QSignalSpy> changed(notifySpy(property));
        QSignalSpy refused(m_media.get(), &MediaControl::choiceRefused);
        MessageCapture log;

        // The same value is tried as the interface writes it and then through the setter. That
        // makes two refusals, and only the second call can report its own as false.
        m_media->setProperty(property.constData(), value);
        QVERIFY(!callSetter(*m_media, property, value));

        QCOMPARE(m_media->property(property.constData()).toString(), before);
        QCOMPARE(onDisk(keyOf(property)), stored);
        QCOMPARE(changed->count(), 0);
        QCOMPARE(refused.count(), 2);
        // The signal carries the property's name and the refused text, so a listener can tell
        // which choice failed.
        QCOMPARE(refused.first().at(0).toString(), QString::fromLatin1(property));
        QCOMPARE(refused.first().at(1).toString(), value);
        QVERIFY2(log.contains("Refused as"), qPrintable(log.messages().join('\n')));
    }
};

TESSARY_TEST_MAIN(TestMediaControl, QCoreApplication)
#include "tst_mediacontrol.moc"
