/*
 * Runs short scripts against the QML Logger and compares what reaches standard output and the log
 * file. The run method builds an engine with the wanted LOGGER_CONFIG, wraps the script in a small
 * object and captures the output while it executes. The message handler and its log file are set
 * up once, before the first test, and shared by the tests, so the file keeps growing while the
 * captured output belongs to one run.
 */
#include "app/MessageHandler.h"
#include "tests/common/OutputCapture.h"
#include "tests/common/TestEnvironment.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryFile>
#include <QTest>

#include <unistd.h>

namespace {


} // namespace

// The QML logger singleton, from the program's resources, through the program's message handler.
class TestLogger : public QObject
{
    Q_OBJECT

private:
    QString m_logPath;

    // Runs a script against the Logger with LOGGER_CONFIG set to config; returns the standard output.
    QByteArray run(const QJsonObject& config, const QString& script)
    {
        // QML singletons belong to their engine, so a new engine per run gives a Logger that has
        // seen no earlier configuration.
        QQmlEngine engine;
        engine.rootContext()->setContextProperty("LOGGER_CONFIG", config);
        QQmlComponent component(&engine);
        component.setData(("import QtQuick 2.15\nimport \"qrc:/components\"\nQtObject { function run() { " + script + " } }").toUtf8(),
                          QUrl("qrc:/tst_logger.qml"));
        QObject* object = component.create();
        if (!object) {
            qWarning() << component.errors();
            // No row expects this text, so a script that fails to compile also fails the rows that
            // expect empty output.
            return "component failed";
        }
        // Capturing starts after the object exists, so messages from loading it stay out of the
        // comparison. The object is deleted before the capture ends.
        StdoutCapture capture;
        QMetaObject::invokeMethod(object, "run");
        delete object;
        return capture.restore();
    }

    static QJsonObject startConfig()
    {
        // Lets messages of any caller through at the four levels used here; the rows below change
        // single entries of it.
        return QJsonObject { { "enable", true }, { "showObjects", false }, { "asJSON", false },
                             { "all", QJsonObject { { "a", true } } } };
    }

private slots:
    void initTestCase()
    {
        QDir().mkpath(TestEnvironment::instance().dataFolder());
        m_logPath = tessary::log::buildLogPath(TestEnvironment::instance().dataFolder(), QDateTime::currentDateTime());
        // The path is set before the handler is installed, so the first message already has its
        // file.
        tessary::log::setLogPath(m_logPath);
        tessary::log::installMessageHandler();
    }

    void levelsReachTheirOutputs()
    {
        const QByteArray out = run(startConfig(), "Logger.debug('onGoTo', 3); Logger.info('Main::onLoginFullDone', 'home'); "
                                                  "Logger.warn('Main::w', 'careful'); Logger.error('Main::e', 'broken');");
        // The arguments are joined by single blanks, and no time, thread or level is put in front.
        QCOMPARE(out, QByteArray("onGoTo 3\nMain::onLoginFullDone home\nMain::w careful\nMain::e broken\n"));
        const QByteArray log = readWholeFile(m_logPath);
        // Debug lines go to standard output but not to the file.
        QVERIFY(!log.contains("onGoTo 3"));
        QVERIFY(log.contains("Main::onLoginFullDone home\n"));
        QVERIFY(log.contains("Main::w careful\n"));
        QVERIFY(log.contains("Main::e broken\n"));
    }

    void filter_data()
    {
        QTest::addColumn<QJsonObject>("config");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QByteArray>("expected");
        QJsonObject disabled = startConfig();
        disabled["enable"] = false;
        // Has no general "all" entry, so a caller needs one of its own: Board may log at info
        // level and Toolbar at any level.
        QJsonObject perCaller { { "enable", true }, { "Board", QJsonObject { { "i", true } } },
                                { "Toolbar", QJsonObject { { "all", true } } } };
        QTest::newRow("disabled") << disabled << "Logger.info('Main::x', 'a')" << QByteArray();
        QTest::newRow("first argument not a text") << startConfig() << "Logger.info(3, 'a')" << QByteArray();
        QTest::newRow("caller level allowed") << perCaller << "Logger.info('Board::open', 'a')" << QByteArray("Board::open a\n");
        QTest::newRow("caller level not allowed") << perCaller << "Logger.warn('Board::open', 'a')" << QByteArray();
        // The text before the first "::" selects the entry, so Toolbar::x::y is looked up as
        // Toolbar.
        QTest::newRow("caller all") << perCaller << "Logger.warn('Toolbar::x::y', 'b')" << QByteArray("Toolbar::x::y b\n");
        QTest::newRow("unknown caller") << perCaller << "Logger.info('Other::x', 'c')" << QByteArray();
        // Board does have an entry, but a name without "::" does not reach it and nothing is
        // printed.
        QTest::newRow("path without parts") << perCaller << "Logger.info('Board', 'c')" << QByteArray();
        QJsonObject objects = startConfig();
        objects["showObjects"] = true;
        QTest::newRow("objects as JSON") << objects << "Logger.info('Main::x', {k: 1})" << QByteArray("Main::x {\"k\":1}\n");
    }
    void filter()
    {
        QFETCH(QJsonObject, config);
        QFETCH(QString, script);
        QFETCH(QByteArray, expected);
        QCOMPARE(run(config, script), expected);
    }

    void wholeLineAsJson()
    {
        QJsonObject config = startConfig();
        config["asJSON"] = true;
        const QByteArray out = run(config, "Logger.warn('Main::x', 'a', 2)");
        // Without the line break the output must be one JSON object; anything else parses to an
        // empty object and fails the checks below.
        const QJsonObject line = QJsonDocument::fromJson(out.trimmed()).object();
        QCOMPARE(line.value("logType").toString(), QString("w"));
        // The number stays a number in the array and is not turned into text.
        QCOMPARE(line.value("msg").toArray(), QJsonArray({ "Main::x", "a", 2 }));
        // The time has to be in milliseconds: 1.5e12 is a moment in 2017, while a present time in
        // seconds is near 1.7e9 and would fail.
        QVERIFY(line.value("time").toDouble() > 1.5e12);
    }
};

TESSARY_TEST_MAIN(TestLogger, QCoreApplication)
#include "tst_logger.moc"
