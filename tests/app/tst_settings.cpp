/*
 * Checks how Settings stores values, announces writes and falls back to defaults, and what
 * LoggerConfiguration makes of logger keys that were stored earlier. The organisation and
 * application names are set before the first Settings object exists. The store is then emptied
 * ahead of each test, so a test finds just the values it wrote itself. Writes are counted with a
 * spy on the same Settings object that does the writing.
 */
#include "app/LoggerConfiguration.h"
#include "app/Settings.h"
#include "tests/common/TestEnvironment.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName("BrindlewickTechnologiesLtd");
        QCoreApplication::setApplicationName("Tessary Workspace");
    }

    void init()
    {
        // Qt Test calls init() before each test function and also before each data row, so the
        // "probe" written by one row of isEmpty() is gone when the next row runs.
        Settings().clear();
    }

    void setValueAnnouncesEveryWrite()
    {
        Settings settings;
        QSignalSpy changed(&settings, &Settings::settingChanged);
        settings.setValue("canvas/color", 5);
        // The second write stores the same 5 again and must still be announced: the signal reports
        // writes, not changes of the value.
        settings.setValue("canvas/color", 5);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(0).at(0).toString(), QString("canvas/color"));
        QCOMPARE(settings.value("canvas/color").toInt(), 5);
    }

    void setValueIfNotSet()
    {
        Settings settings;
        QSignalSpy changed(&settings, &Settings::settingChanged);
        settings.setValueIfNotSet("a/key", "first");
        // The key exists by now, so this call must neither replace "first" nor emit the signal;
        // the count stays at 1.
        settings.setValueIfNotSet("a/key", "second");
        QCOMPARE(changed.count(), 1);
        QCOMPARE(settings.value("a/key").toString(), QString("first"));
    }

    void initToDefaults()
    {
        Settings settings;
        QSignalSpy changed(&settings, &Settings::settingChanged);
        settings.initToDefaults();
        // A repeated call finds "testproperty" already set and has to stay silent.
        settings.initToDefaults();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), QString("testproperty"));
        QCOMPARE(settings.boolValue("testproperty"), true);
    }

    void isEmpty_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("empty");
        QTest::newRow("absent") << QVariant() << true;
        QTest::newRow("empty text") << QVariant(QString("")) << true;
        QTest::newRow("text") << QVariant("x") << false;
        // Zero and false are stored values and do not count as empty; an absent key and an empty
        // text do.
        QTest::newRow("zero") << QVariant(0) << false;
        QTest::newRow("false") << QVariant(false) << false;
    }
    void isEmpty()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, empty);
        Settings settings;
        // An invalid QVariant stands for the absent key: nothing is written, so isEmpty() meets a
        // key that was never set.
        if (stored.isValid())
            settings.setValue("probe", stored);
        QCOMPARE(settings.isEmpty("probe"), empty);
    }

    void boolValueDefaults()
    {
        Settings settings;
        QCOMPARE(settings.boolValue("missing"), false);
        QCOMPARE(settings.boolValue("missing", true), true);
        settings.setValue("flag", "true");
        QCOMPARE(settings.boolValue("flag"), true);
    }

    void loggerConfigurationForcedAtStart()
    {
        {
            // The inner scope ends this object before the second one is made, so initialize()
            // works on values left by an earlier Settings object.
            Settings stored;
            stored.setValue("HubLogger/enable", false);
            stored.setValue("HubLogger/showObjects", true);
            stored.setValue("HubLogger/asJSON", true);
            stored.setValue("HubLogger/all/a", false);
            stored.setValue("HubLogger/all/e", true);
        }
        Settings settings;
        // Stored choices are overruled: "enable" goes from false to true, "showObjects" from true
        // to false, and "all/a" from false to true. The levels d, l, i and w were not stored and
        // come out false.
        const QJsonObject config = LoggerConfiguration::initialize(settings);
        // A group left open would be put in front of the keys read below, and they would miss
        // their values.
        QCOMPARE(settings.group(), QString());
        QCOMPARE(settings.value("HubLogger/enable").toBool(), true);
        QCOMPARE(settings.value("HubLogger/showObjects").toBool(), false);
        QCOMPARE(settings.value("HubLogger/asJSON").toBool(), false);
        QCOMPARE(settings.value("HubLogger/all/a").toBool(), true);
        QCOMPARE(settings.value("HubLogger/all/e").toBool(), true);

        const QJsonObject expected {
            { "enable", true },
            { "showObjects", false },
            { "asJSON", false },
            { "all", QJsonObject { { "a", true }, { "d", false }, { "l", false }, { "i", false }, { "w", false }, { "e", true } } },
        };
        QCOMPARE(config, expected);
    }

    void loggerGroupOfEmptyName()
    {
        QVERIFY(LoggerConfiguration::readLoggerGroup(QString()).isEmpty());
    }
};

TESSARY_TEST_MAIN(TestSettings, QCoreApplication)
#include "tst_settings.moc"
