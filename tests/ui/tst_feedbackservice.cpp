// The feedback form against the cloud stand-in through the real hub controller: a submission the
// service refuses (500) leaves the form filled and shows no thanks; the next one, answered 200,
// shows the thanks, and the service has received the address as checked (trimmed) and the log
// package byte for byte. The form's host here does what the main window does with its signals.

#include "app/StandardPaths.h"
#include "tests/common/ServiceScreenFixture.h"
#include "tests/common/TestEnvironment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>

#include <memory>

namespace {

const char* hostSource = R"(
import QtQuick 2.15
import QtQuick.Window 2.15

Window {
    id: host
    width: 1920
    height: 1080
    visible: true
    property var form: null
    property int messages: 0
    Component.onCompleted: {
        var component = Qt.createComponent("qrc:/HubFeedback.qml")
        form = component.createObject(host.contentItem)
        if (!form)
            console.warn(component.errorString())
        form.sendFeedbackClicked.connect(function (firstName, lastName, email, comment, attachLogs) {
            hubConnectionManager.submitFeedback(firstName, lastName, email, comment, attachLogs)
        })
    }
    Connections {
        target: hubConnectionManager
        function onFeedbackOk() { host.form.loadSuccessScreen() }
        function onFeedbackError(code) { ++host.messages }
    }
}
)";

QQuickItem* part(QObject* form, const char* name)
{
    return form->findChild<QQuickItem*>(QLatin1String(name));
}

void setField(QObject* form, const char* name, const QString& text)
{
    QObject* field = part(form, name);
    QVERIFY2(field, name);
    QObject* input = field->property("input").value<QObject*>();
    (input ? input : field)->setProperty("text", text);
}

} // namespace

class TestFeedbackService : public QObject
{
    Q_OBJECT

private:
    ServiceScreenFixture m_fixture;

    QList<RecordedRequest> feedbackRequests()
    {
        QList<RecordedRequest> found;
        for (const RecordedRequest& request : m_fixture.peers().cloud().requests())
            if (request.path.endsWith("/sec/hub/feedback"))
                found.append(request);
        return found;
    }

    static QByteArray partText(const RecordedRequest& request, const QString& name)
    {
        for (const RecordedPart& part : request.parts)
            if (part.name == name)
                return part.text;
        return QByteArray();
    }

    static const RecordedPart* filePart(const RecordedRequest& request)
    {
        for (const RecordedPart& part : request.parts)
            if (part.name == "file")
                return &part;
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_fixture.start(&error), qPrintable(error));
    }

    void refusedThenSent()
    {
        // The program's log, which the package carries.
        const QByteArray log = "2026-12-15 01:00:00 INFO  a line of the program's log\n";
        QVERIFY(QDir().mkpath(applicationDataFolder()));
        QFile logFile(applicationDataFolder() + "/SarvikHub.log");
        QVERIFY(logFile.open(QIODevice::WriteOnly));
        QCOMPARE(logFile.write(log), qint64(log.size()));
        logFile.close();

        const std::unique_ptr<TestHub> hub = m_fixture.signedInHub();
        QVERIFY(hub);

        QQmlEngine engine;
        QString error;
        const std::unique_ptr<QObject> host
            = ServiceScreenFixture::host(engine, *hub, hostSource, QStringLiteral("tst_feedbackservice"), {}, &error);
        QVERIFY2(host, qPrintable(error));
        QObject* form = host->property("form").value<QObject*>();
        QVERIFY(form);

        setField(form, "firstNameField", "Ada");
        setField(form, "lastNameField", "Lovelace");
        setField(form, "emailField", "  ada@example.test ");
        setField(form, "commentArea", "The pen lags on the big screen");
        form->setProperty("attachSystemLogs", true);
        QVERIFY(part(form, "sendButton")->isEnabled());

        m_fixture.peers().cloud().script(QJsonObject { { "method", "POST" }, { "path", "/sec/hub/feedback" }, { "status", 500 },
                                             { "body", "" }, { "times", 1 } });
        QVERIFY(QMetaObject::invokeMethod(form, "send"));
        QTRY_COMPARE_WITH_TIMEOUT(host->property("messages").toInt(), 1, 20000);
        QVERIFY(!form->property("successShown").toBool());
        QCOMPARE(part(form, "emailField")->property("value").toString(), QString("  ada@example.test "));
        QCOMPARE(part(form, "commentArea")->property("text").toString(), QString("The pen lags on the big screen"));
        QVERIFY(!hub->controller->submittingFeedback());

        m_fixture.peers().cloud().clearScript();
        QVERIFY(QMetaObject::invokeMethod(form, "send"));
        QTRY_VERIFY_WITH_TIMEOUT(form->property("successShown").toBool(), 20000);
        QCOMPARE(host->property("messages").toInt(), 1);

        const QList<RecordedRequest> requests = feedbackRequests();
        QCOMPARE(requests.size(), 2);
        for (const RecordedRequest& request : requests) {
            QCOMPARE(partText(request, "email"), QByteArray("ada@example.test"));
            const RecordedPart* file = filePart(request);
            QVERIFY(file);
            const QByteArray package = "=== File SarvikHub.log ===\n\n" + log;
            QCOMPARE(file->length, qint64(package.size()));
            QCOMPARE(file->sha256, QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex());
        }
    }
};

int main(int argc, char* argv[])
{
    TestEnvironment::instance();
    // The form is drawn offscreen by the software scene graph: what is checked needs no display.
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    TestFeedbackService test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_feedbackservice.moc"
