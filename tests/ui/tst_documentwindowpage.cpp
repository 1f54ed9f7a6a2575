// The document window with its real page in the web engine against the document page served over
// HTTPS on loopback (tests/peers/documentpage): the page reaches the window's channel object
// "ipc" and the window goes from loading to editing; every request of the page goes to the
// service's origin with the API token in a header, and the token is never in an address, also
// when the address the window was given carried it.

#include "app/AppConfiguration.h"
#include "canvas/IPCFacade.h"
#include "tests/common/CloudStandIn.h"
#include "tests/common/PeerProcess.h"
#include "tests/common/TestEnvironment.h"
#include "tests/common/WebEngineTrust.h"
#include "ui/native/DocumentWebProfile.h"
#include "whiteboard/monitor/MyTimer.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <QtWebEngine>

#include <memory>

namespace {

constexpr const char* token = "test-token-0123";

// This hub as the window asks it: its id, its name and the API token.
class ServiceManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString hubId MEMBER m_hubId CONSTANT)
    Q_PROPERTY(QString hubName MEMBER m_hubName CONSTANT)

public:
    using QObject::QObject;
    Q_INVOKABLE QString token() const { return QString::fromLatin1(::token); }

private:
    QString m_hubId = QStringLiteral("1234567");
    QString m_hubName = QStringLiteral("Boardroom 3");
};

const char* windowSource = R"(
import QtQuick 2.15
import QtQuick.Window 2.15
import "qrc:/qml-document-panel"

Window {
    width: 1280
    height: 900
    visible: true
    property alias documentWindow: documentWindow
    DocumentWindow {
        id: documentWindow
        documentUri: pageAddress
        title: "Report.pdf"
        mimeType: "pdf"
        uid: "u-pdf"
    }
}
)";

} // namespace

class TestDocumentWindowPage : public QObject
{
    Q_OBJECT

    PeerProcess m_pages;
    QTemporaryDir m_folder;
    QString m_service;

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        QFile channelScript(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
        QVERIFY2(channelScript.open(QIODevice::ReadOnly), "Qt's qwebchannel.js is not in the resources");
        const QString scriptPath = m_folder.filePath(QStringLiteral("qwebchannel.js"));
        QFile copy(scriptPath);
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.write(channelScript.readAll());
        copy.close();
        QVERIFY(m_pages.start(sourceTree() + QStringLiteral("/tests/peers/documentpage/server.js"),
                              { QStringLiteral("--pki"), CloudStandIn::pkiFolder(), QStringLiteral("--channel-script"), scriptPath }));
        m_service = QStringLiteral("https://127.0.0.1:") + QString::number(m_pages.port("https"));
        {
            QSettings file(AppConfiguration::defaultFilePath(), QSettings::IniFormat);
            file.setValue(QStringLiteral("rest/host"), m_service + QStringLiteral("/canvas/api"));
        }
        DocumentWebProfile::setDefaultServiceUrl(QUrl(AppConfiguration::instance().restHost()));
    }

    void cleanupTestCase() { m_pages.stop(); }

    void loadsToEditingWithTheTokenInAHeaderOnly()
    {
        PeerProcess::control(m_pages.port("control"), "POST", "/clear");
        ServiceManager serviceManager;
        QQmlEngine engine;
        engine.rootContext()->setContextProperty("LOGGER_CONFIG", QVariantMap { { "enable", false } });
        engine.rootContext()->setContextProperty("hubServiceManager", &serviceManager);
        // An address that carries the token, as an older host would make it: the window drops it.
        engine.rootContext()->setContextProperty(
            "pageAddress", m_service + "/document?ts=1700000000000&authTokenHeader=X-Api-Token&authTokenContent=" + token
                               + "&user=Boardroom%203&workspaceId=ws-9&hubId=1234567");
        QQmlComponent component(&engine);
        component.setData(windowSource, QUrl("qrc:/tst_documentwindowpage.qml"));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        QObject* window = root->property("documentWindow").value<QObject*>();
        QVERIFY(window);
        QCOMPARE(window->property("state").toString(), QString("loading"));
        QTRY_COMPARE_WITH_TIMEOUT(window->property("state").toString(), QString("editing"), 30000);
        QVERIFY(window->property("webEngineFullLoaded").toBool());
        QVERIFY(!window->property("loadErrorShown").toBool());

        QTRY_VERIFY_WITH_TIMEOUT(!PeerProcess::control(m_pages.port("control"), "GET", "/requests").toArray().isEmpty(), 10000);
        const QJsonArray requests = PeerProcess::control(m_pages.port("control"), "GET", "/requests").toArray();
        for (const QJsonValue& value : requests) {
            const QJsonObject request = value.toObject();
            QCOMPARE(request.value("host").toString(), m_service.mid(8));
            QCOMPARE(request.value("headers").toObject().value("x-api-token").toString(), QString::fromLatin1(token));
            QVERIFY2(!request.value("path").toString().contains(QLatin1String(token)), qPrintable(request.value("path").toString()));
        }
    }
};

int main(int argc, char* argv[])
{
    TestEnvironment::instance();
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QtWebEngine::initialize();
    QApplication app(argc, argv);
    if (!CloudStandIn::ensurePki() || !trustTestAuthorityInWebEngine()) {
        qCritical("Cannot make the test PKI or trust its CA (certutil, Debian package libnss3-tools)");
        return 1;
    }
    DocumentWebProfile::registerQmlType();
    IPCFacade::registerQmlType();
    qmlRegisterType<MyTimer>("Canvas", 1, 0, "MyTimer");
    TestDocumentWindowPage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_documentwindowpage.moc"
