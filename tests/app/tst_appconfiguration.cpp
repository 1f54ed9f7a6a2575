#include "app/AppConfiguration.h"
#include "app/HardwareIdentifier.h"
#include "tests/common/TestEnvironment.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

#include <memory>

// Every case has a configuration over a settings file of its own, so that no case depends on
// what another one wrote.
class TestAppConfiguration : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<AppConfiguration> m_configuration;
    QString m_filePath;

    AppConfiguration& config() { return *m_configuration; }
    QString filePath() const { return m_filePath; }

    // The value as the settings layer reads it.
    QVariant onDisk(const QString& key)
    {
        QSettings file(filePath(), QSettings::IniFormat);
        return file.value(key);
    }

    void write(const QString& key, const QVariant& value)
    {
        QSettings settings(filePath(), QSettings::IniFormat);
        settings.setValue(key, value);
    }

    void remove(const QString& key)
    {
        QSettings settings(filePath(), QSettings::IniFormat);
        settings.remove(key);
    }

private slots:
    void init()
    {
        QString name = QString::fromLatin1(QTest::currentTestFunction());
        if (QTest::currentDataTag())
            name += QLatin1Char('-') + QString::fromLatin1(QTest::currentDataTag());
        m_filePath = TestEnvironment::instance().root() + "/settings-" + name + ".ini";
        QVERIFY(!QFileInfo::exists(m_filePath));
        m_configuration = std::make_unique<AppConfiguration>(m_filePath);
    }

    void cleanup()
    {
        m_configuration.reset();
    }

    void programUsesTheFileInTheDataFolder()
    {
        const QString expected = TestEnvironment::instance().dataFolder() + "/TessaryWorkspaceSettings.ini";
        QCOMPARE(AppConfiguration::defaultFilePath(), expected);
        QCOMPARE(AppConfiguration::instance().filePath(), expected);
        QCOMPARE(QCoreApplication::organizationName(), QString("BrindlewickTechnologiesLtd"));
        QCOMPARE(QCoreApplication::applicationName(), QString("Tessary Workspace"));
    }

    void freshInstallationDefaults()
    {
        QVERIFY(!QFileInfo::exists(filePath()) || readWholeFile(filePath()).isEmpty());
        QCOMPARE(config().filePath(), filePath());
        QCOMPARE(config().appName(), QString("Tessary Workspace"));
        QCOMPARE(config().xmppPort(), 443);
        QCOMPARE(config().volume(), 100);
        QCOMPARE(config().alertVolume(), 100);
        QCOMPARE(config().mute(), false);
        QCOMPARE(config().checkConnectionPeriod(), 30000);
        QCOMPARE(config().proxyType(), QString("System"));
        QCOMPARE(config().smoothFactor(), 0.3);
        QCOMPARE(config().smoothBackwardMatch(), 2);
        QCOMPARE(config().smoothStretchSize(), 10);
        QCOMPARE(config().fingers(), 5);
        QCOMPARE(config().hubId(), QString());
        QCOMPARE(config().channel(), QString());
        QVERIFY(config().restHost().startsWith("https://"));
        QVERIFY(config().restHost().endsWith("/canvas/api"));
        QVERIFY(config().realtimeUrl().endsWith(":443/hub"));
        QVERIFY(config().urlToCheckConnection().endsWith("/favicon.ico"));
        QCOMPARE(config().xmppDomain(), config().xmppHost());
        QCOMPARE(QCoreApplication::organizationName(), QString("BrindlewickTechnologiesLtd"));
        QCOMPARE(QCoreApplication::applicationName(), QString("Tessary Workspace"));
    }

    // An installation may name the organisation and the program otherwise.
    void identityFromTheFile()
    {
        write("app/organization", "Kiosk Makers");
        write("app/domain", "kiosk.test");
        write("app/name", "Board Room");
        {
            AppConfiguration provisioned(filePath());
            QCOMPARE(QCoreApplication::organizationName(), QString("Kiosk Makers"));
            QCOMPARE(QCoreApplication::organizationDomain(), QString("kiosk.test"));
            QCOMPARE(QCoreApplication::applicationName(), QString("Board Room"));
            QCOMPARE(provisioned.appName(), QString("Board Room"));
        }
        // Back to the program's own names for the other cases.
        remove("app");
        AppConfiguration plain(filePath());
        QCOMPARE(QCoreApplication::organizationName(), QString("BrindlewickTechnologiesLtd"));
        QCOMPARE(QCoreApplication::organizationDomain(), QString("brindlewick.test"));
        QCOMPARE(QCoreApplication::applicationName(), QString("Tessary Workspace"));
    }

    void writtenBackWhenAbsent()
    {
        QVERIFY(!onDisk("conf/showCursor").isValid());
        QCOMPARE(config().showCursor(), false);
        QCOMPARE(onDisk("conf/showCursor").toString(), QString("false"));
        QVERIFY(readWholeFile(filePath()).contains("[conf]\nshowCursor=false"));

        write("opengl/custom", true);
        QCOMPARE(config().customOpenGL(), true);
    }

    void fileReadableByOwnerOnly()
    {
        config().setHubName("Room 4");
        QVERIFY(readWholeFile(filePath()).contains("hubname=Room 4"));
        QCOMPARE(QFileInfo(filePath()).permissions() & 0x0077, QFileDevice::Permissions());
    }

    // A link in place of the settings file is neither read nor written; the values set meanwhile
    // last for the run.
    void symbolicLinkIsNeitherReadNorWritten()
    {
        m_configuration.reset();
        const QString target = filePath() + ".elsewhere";
        const QByteArray original = "[app]\nhubid=elsewhere\n";
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(original);
        file.close();
        QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
        QVERIFY(QFile::remove(filePath()));
        QVERIFY(QFile::link(target, filePath()));

        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("is a symbolic link; it is neither read nor written"));
        AppConfiguration linked(filePath());
        QCOMPARE(linked.hubId(), QString());
        QCOMPARE(linked.showCursor(), false);
        linked.setHubName("Room 9");
        QCOMPARE(linked.hubName(), QString("Room 9"));
        QCOMPARE(readWholeFile(target), original);
        QVERIFY(QFileInfo(target).permissions() & QFileDevice::ReadOther);
        QVERIFY(QFileInfo(filePath()).isSymLink());
    }

    void emptyAsAbsent_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("hub name empty") << "app/hubname" << QVariant(QString()) << QString();
        QTest::newRow("hub name set") << "app/hubname" << QVariant("Room 4") << QString("Room 4");
        QTest::newRow("serial empty") << "app/serial" << QVariant(QString("")) << QString();
        QTest::newRow("password") << "app/password" << QVariant("s3cret") << QString("s3cret");
        QTest::newRow("channel") << "app/channel" << QVariant("beta") << QString("beta");
    }
    void emptyAsAbsent()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QString, expected);
        write(key, stored);
        QString value;
        if (key == "app/hubname")
            value = config().hubName();
        else if (key == "app/serial")
            value = config().serialNumber();
        else if (key == "app/password")
            value = config().password();
        else
            value = config().channel();
        QCOMPARE(value, expected);
        QCOMPARE(value.isEmpty(), expected.isEmpty());
        remove(key);
    }

    void proxyType_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("warns");
        QTest::newRow("None") << "None" << 0 << false;
        QTest::newRow("HTTP") << "HTTP" << 1 << false;
        QTest::newRow("SOCKS5") << "SOCKS5" << 2 << false;
        QTest::newRow("System") << "System" << 3 << false;
        QTest::newRow("PAC") << "PAC" << 4 << false;
        QTest::newRow("lower case is unknown") << "http" << 0 << true;
        QTest::newRow("garbage") << "Carrier pigeon" << 0 << true;
    }
    void proxyType()
    {
        QFETCH(QString, stored);
        QFETCH(int, type);
        QFETCH(bool, warns);
        config().setProxyType(stored);
        if (warns) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(
                QStringLiteral("\\[ WARN \\] \\S+ Error converting string \" \"%1\" \" from settings to ProxyType$")
                    .arg(QRegularExpression::escape(stored))));
        }
        QCOMPARE(config()._getInternalProxyType(), type);
    }

    void settersReachTheFileAtOnce()
    {
        // No event loop runs here: the value must be on disk when the setter returns.
        config().setHubName("Board room");
        config().setProxyIp("10.0.0.1");
        config().setProxyPort("8080");
        config().setVolume(42);
        config().setAlertVolume(7);
        config().setMute(true);
        config().setAudioInput("USB mic");
        // Read the bytes: another QSettings in this process would share the cached values.
        const QByteArray text = readWholeFile(filePath());
        for (const char* line : { "hubname=Board room", "ip=10.0.0.1", "port=8080", "volume=42", "alertvolume=7",
                                  "mute=true", "audioinput=USB mic" })
            QVERIFY2(text.contains(QByteArray("\n") + line + "\n"), line);
        QCOMPARE(config().hubName(), QString("Board room"));
    }

    void numbersStoredAsText()
    {
        write("conf/smoothFactor", "abc");
        write("conf/smoothStretchSize", "12x");
        write("xmpp/port", "5222");
        QCOMPARE(config().smoothFactor(), 0.0);
        QCOMPARE(config().smoothStretchSize(), 0);
        QCOMPARE(config().xmppPort(), 5222);
    }

    void xmppResourceStoredOnFirstRead()
    {
        QVERIFY(!onDisk("xmpp/resource").isValid());
        const QString first = config().xmppResource();
        QCOMPARE(first, HardwareIdentifier::instance().GUID());
        QCOMPARE(onDisk("xmpp/resource").toString(), first);
        write("xmpp/resource", "edited-by-hand");
        QCOMPARE(config().xmppResource(), QString("edited-by-hand"));
    }
};

TESSARY_TEST_MAIN(TestAppConfiguration, QCoreApplication)
#include "tst_appconfiguration.moc"
