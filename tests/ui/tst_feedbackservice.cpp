// The feedback form against the cloud stand-in through the real hub controller: a submission the
// service refuses (500) leaves the form filled and shows no thanks; the next one, answered 200,
// shows the thanks, and the service has received the address as checked (trimmed) and the log
// package byte for byte. The thanks, read in pixels on windows from 1280 x 720 to 3840 x 2160,
// show their whole text with the OK button clear of it. The form's host here does what the main
// window does with its signals, its fonts and its design pixels.

#include "app/StandardPaths.h"
#include "tests/common/ServiceScreenFixture.h"
#include "tests/common/TestEnvironment.h"

#include <QColor>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

const char* hostSource = R"(
import QtQuick 2.15
import QtQuick.Window 2.15
import "qrc:/components"
import "qrc:/config-hub.js" as ConfigHub

Window {
    id: host
    width: 1921
    height: 1081
    visible: true
    property var form: null
    property int messages: 0
    FontLoader { source: ConfigHub.customFonts.montserratRegularFontFile }
    FontLoader { source: ConfigHub.customFonts.montserratLightFontFile }
    FontLoader { source: ConfigHub.customFonts.montserratSemiBoldFontFile }
    Binding { target: Units; property: "surfaceWidth"; value: host.width }
    Binding { target: Units; property: "surfaceHeight"; value: host.height }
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

// The thanks' white text on the dark layer: light in all three channels, which the yellow of the
// OK button is not.
bool textInk(QRgb pixel)
{
    return qRed(pixel) > 110 && qGreen(pixel) > 110 && qBlue(pixel) > 110;
}

bool buttonYellow(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) > 150 && qBlue(pixel) < 90;
}

// The pixels of a kind in the picture: how many, and the rectangle around them.
struct Pixels
{
    int count = 0;
    QRect box;
};

Pixels pixelsWhere(const QImage& image, bool (*kind)(QRgb))
{
    Pixels found;
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (!kind(line[x]))
                continue;
            ++found.count;
            left = qMin(left, x);
            right = qMax(right, x);
            top = qMin(top, y);
            bottom = qMax(bottom, y);
        }
    }
    if (found.count > 0)
        found.box = QRect(QPoint(left, top), QPoint(right, bottom));
    return found;
}

QString describe(const QRect& box)
{
    return QStringLiteral("%1 x %2 at (%3, %4)").arg(box.width()).arg(box.height()).arg(box.x()).arg(box.y());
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

    // The window's content as the scene graph draws it (the offscreen platform keeps no picture
    // of a window, so the content item is drawn into a picture of its own).
    static QImage grab(QObject* host)
    {
        auto* window = qobject_cast<QQuickWindow*>(host);
        if (!window || !QTest::qWaitForWindowExposed(window))
            return QImage();
        const QSharedPointer<QQuickItemGrabResult> result = window->contentItem()->grabToImage();
        if (!result)
            return QImage();
        QSignalSpy ready(result.data(), &QQuickItemGrabResult::ready);
        if (!ready.wait(10000))
            return QImage();
        return result->image().convertToFormat(QImage::Format_RGB32);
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

    // The window is the screen and one pixel more each way; design pixels scale by the larger
    // ratio to 1920 x 1080. From the smallest screen the interface is drawn for (HD) to the
    // largest its board takes (4K), in other shapes too.
    void thanksClearOfTheButton_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("1280 x 720") << QSize(1281, 721);
        QTest::newRow("1920 x 1080") << QSize(1921, 1081);
        QTest::newRow("1920 x 1200") << QSize(1921, 1201);
        QTest::newRow("2560 x 1080") << QSize(2561, 1081);
        QTest::newRow("3840 x 2160") << QSize(3841, 2161);
    }

    // The thanks of a sent form: the whole text shows (hiding the button uncovers no more of it)
    // and its box does not meet the button's, both read in the window's pixels.
    void thanksClearOfTheButton()
    {
        QFETCH(QSize, window);
        const std::unique_ptr<TestHub> hub = m_fixture.signedInHub();
        QVERIFY(hub);
        QQmlEngine engine;
        QString error;
        const std::unique_ptr<QObject> host =
            ServiceScreenFixture::host(engine, *hub, hostSource, QStringLiteral("tst_feedbackservice"), {}, &error);
        QVERIFY2(host, qPrintable(error));
        QObject* form = host->property("form").value<QObject*>();
        QVERIFY(form);
        host->setProperty("width", window.width());
        host->setProperty("height", window.height());
        setField(form, "firstNameField", "Ada");
        setField(form, "lastNameField", "Lovelace");
        setField(form, "emailField", "ada@example.test");
        setField(form, "commentArea", "Thanks");
        QVERIFY(QMetaObject::invokeMethod(form, "send"));
        QTRY_VERIFY_WITH_TIMEOUT(form->property("successShown").toBool(), 20000);

        QQuickItem* button = part(form, "successOkButton");
        QVERIFY(button);
        const qreal scale = qMax(window.width() / 1920.0, window.height() / 1080.0);
        QTRY_COMPARE(qRound(button->width()), qRound(140 * scale));
        const QImage shown = grab(host.get());
        QCOMPARE(shown.size(), window);
        const QString folder = qEnvironmentVariable("TESSARY_SCREENSHOT_DIR", buildTree() + QStringLiteral("/test-screenshots"));
        QVERIFY(QDir().mkpath(folder));
        shown.save(folder + QStringLiteral("/feedback-thanks-%1x%2.png").arg(window.width()).arg(window.height()));
        button->setVisible(false);
        const QImage uncovered = grab(host.get());

        const Pixels buttonPixels = pixelsWhere(shown, buttonYellow);
        const Pixels text = pixelsWhere(uncovered, textInk);
        const Pixels visibleText = pixelsWhere(shown, textInk);
        // The button whole, at its size; the text there, inside the window.
        QVERIFY2(qAbs(buttonPixels.box.width() - 140 * scale) <= 3 && qAbs(buttonPixels.box.height() - 48 * scale) <= 3,
                 qPrintable(QStringLiteral("the OK button shows as %1").arg(describe(buttonPixels.box))));
        QVERIFY2(text.count > 1000, "no text");
        QVERIFY2(QRect(QPoint(1, 1), window - QSize(2, 2)).contains(text.box), qPrintable(describe(text.box)));
        QVERIFY2(!text.box.intersects(buttonPixels.box),
                 qPrintable(QStringLiteral("the text (%1) runs into the OK button (%2)")
                                .arg(describe(text.box), describe(buttonPixels.box))));
        QVERIFY2(visibleText.count == text.count,
                 qPrintable(QStringLiteral("the button covers %1 of the text's %2 pixels")
                                .arg(text.count - visibleText.count)
                                .arg(text.count)));
    }
};

int main(int argc, char* argv[])
{
    TestEnvironment::instance();
    // The form is drawn offscreen by the software scene graph, its pixels too: no display is needed.
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    TestFeedbackService test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_feedbackservice.moc"
