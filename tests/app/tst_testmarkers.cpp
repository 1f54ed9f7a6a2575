#include "app/MessageHandler.h"
#include "app/TestMarkers.h"
#include "tests/common/OutputCapture.h"
#include "tests/common/TestEnvironment.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTest>

#include <memory>

// The screens' test markers as the interface calls them (TEST_MARKERS.mark(...)), with the
// program's own message handler and log file in place: nothing unless TESSARY_TEST_MARKERS is "1"
// when the object is made; switched on, one whole line per mark on the standard output, with the
// arguments as JavaScript writes them, and neither a Qt message nor a line in the log file.
class TestTestMarkers : public QObject
{
    Q_OBJECT

private:
    QString m_logPath;

    // Runs the script with TEST_MARKERS; what it wrote to the standard output, or "failed: ..."
    // when the script could not run.
    static QByteArray run(TestMarkers& markers, const QString& script, QStringList* messages = nullptr)
    {
        QQmlEngine engine;
        engine.rootContext()->setContextProperty(QStringLiteral("TEST_MARKERS"), &markers);
        QQmlComponent component(&engine);
        component.setData(("import QtQml 2.15\nQtObject { function run() { " + script + "; return true } }").toUtf8(),
                          QUrl(QStringLiteral("qrc:/tst_testmarkers.qml")));
        std::unique_ptr<QObject> object(component.create());
        if (!object)
            return "failed: " + component.errorString().toUtf8();
        QVariant ran;
        MessageCapture capture(QtDebugMsg);
        StdoutCapture output;
        QMetaObject::invokeMethod(object.get(), "run", Q_RETURN_ARG(QVariant, ran));
        const QByteArray written = output.restore();
        if (messages)
            *messages = capture.messages();
        return ran.toBool() ? written : "failed: the script threw";
    }

    static void setSwitch(const QByteArray& value)
    {
        if (value.isNull())
            qunsetenv(TestMarkers::kSwitch);
        else
            qputenv(TestMarkers::kSwitch, value);
    }

private slots:
    void initTestCase()
    {
        QDir().mkpath(TestEnvironment::instance().dataFolder());
        m_logPath = tessary::log::buildLogPath(TestEnvironment::instance().dataFolder(), QDateTime::currentDateTime());
        tessary::log::setLogPath(m_logPath);
        tessary::log::installMessageHandler();
    }

    void cleanup() { qunsetenv(TestMarkers::kSwitch); }

    // Only "1" at the object's making switches it on; a change later changes nothing.
    void switchReadWhenMade_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("on");
        QTest::newRow("unset") << QByteArray() << false;
        QTest::newRow("empty") << QByteArray("") << false;
        QTest::newRow("0") << QByteArray("0") << false;
        QTest::newRow("true") << QByteArray("true") << false;
        QTest::newRow("1 with a blank") << QByteArray(" 1") << false;
        QTest::newRow("11") << QByteArray("11") << false;
        QTest::newRow("1") << QByteArray("1") << true;
    }
    void switchReadWhenMade()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, on);
        setSwitch(value);
        TestMarkers markers;
        setSwitch(on ? QByteArray() : QByteArray("1"));
        QCOMPARE(markers.isOn(), on);
        QStringList messages;
        const QByteArray written = run(markers,
                                       QStringLiteral("TEST_MARKERS.mark('HubWorkspaceScreen.boardShown', "
                                                      "'{6f1c2b9e-0d4a-4c1e-9a57-3b2f0e8d1c44}', 3)"),
                                       &messages);
        QCOMPARE(written,
                 on ? QByteArray("HubWorkspaceScreen.boardShown {6f1c2b9e-0d4a-4c1e-9a57-3b2f0e8d1c44} 3\n") : QByteArray());
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
        QVERIFY(!readWholeFile(m_logPath).contains("boardShown"));
    }

    // The line is the name and its arguments separated by spaces, each as JavaScript's String()
    // gives it, as the screens' console lines were before.
    void lineForm_data()
    {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("name alone") << "'HubInviteScreen.shown'" << QByteArray("HubInviteScreen.shown\n");
        QTest::newRow("name with a blank and a text")
            << "'HubInviteScreen.answered accepted', 'Hall'" << QByteArray("HubInviteScreen.answered accepted Hall\n");
        QTest::newRow("text and zero") << "'HubInviteScreen.answered refused', 'Hall', 0"
                                       << QByteArray("HubInviteScreen.answered refused Hall 0\n");
        QTest::newRow("negative number and text")
            << "'HubLogin.errorScreen', -1, 'proxy'" << QByteArray("HubLogin.errorScreen -1 proxy\n");
        QTest::newRow("large whole number") << "'m', 1000000, 4294967296" << QByteArray("m 1000000 4294967296\n");
        QTest::newRow("whole number from arithmetic") << "'m', 7 / 2 * 2, 0.5 * 4" << QByteArray("m 7 2\n");
        QTest::newRow("fractions") << "'m', 0.5, -2.25, 0.1" << QByteArray("m 0.5 -2.25 0.1\n");
        QTest::newRow("not numbers") << "'m', NaN, Infinity, -Infinity" << QByteArray("m NaN Infinity -Infinity\n");
        QTest::newRow("null and undefined") << "'m', null, undefined" << QByteArray("m null undefined\n");
        QTest::newRow("booleans") << "'m', true, false" << QByteArray("m true false\n");
        QTest::newRow("empty text") << "'m', '', 'x'" << QByteArray("m  x\n");
        QTest::newRow("not ASCII") << "'HubIncomingInvite.shown', 'Salle \\u00c9mile \\u4f1a\\u8b70\\u5ba4'"
                                   << QByteArray(
                                          "HubIncomingInvite.shown Salle \xc3\x89mile \xe4\xbc\x9a\xe8\xad\xb0\xe5\xae\xa4\n");
        // A hub's name is another hub's to choose: it must not start a line that reads as a marker.
        QTest::newRow("line end inside an argument")
            << "'HubInviteScreen.answered accepted', 'Hall\\nHubWorkspaceScreen.boardShown x 1'"
            << QByteArray("HubInviteScreen.answered accepted Hall HubWorkspaceScreen.boardShown x 1\n");
    }
    void lineForm()
    {
        QFETCH(QString, arguments);
        QFETCH(QByteArray, line);
        setSwitch("1");
        TestMarkers markers;
        QCOMPARE(run(markers, QStringLiteral("TEST_MARKERS.mark(%1)").arg(arguments)), line);
    }

    // Marks one after another come out whole and in order.
    void successiveMarks()
    {
        setSwitch("1");
        TestMarkers markers;
        QCOMPARE(
            run(markers,
                QStringLiteral("for (var i = 0; i < 3; ++i) TEST_MARKERS.mark('HubWorkspaceScreen.boardShown', 'b' + i, i)")),
            QByteArray(
                "HubWorkspaceScreen.boardShown b0 0\nHubWorkspaceScreen.boardShown b1 1\nHubWorkspaceScreen.boardShown b2 2\n"));
    }
};

TESSARY_TEST_MAIN(TestTestMarkers, QCoreApplication)
#include "tst_testmarkers.moc"
