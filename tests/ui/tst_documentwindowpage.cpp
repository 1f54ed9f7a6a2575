// The document window with its real page in the web engine against the document page served over
// HTTPS on loopback (tests/peers/documentpage): the page reaches the window's channel object
// "ipc" and the window goes from loading to editing; every request of the page goes to the
// service's origin with the API token in a header, and the token is never in an address, also
// when the address the window was given carried it.

#include "app/AppConfiguration.h"
#include "canvas/IPCFacade.h"
#include "hub/DocumentModel.h"
#include "hub/DocumentModelList.h"
#include "hub/DocumentSortProxyModel.h"
#include "tests/common/CloudStandIn.h"
#include "tests/common/PeerProcess.h"
#include "tests/common/TestEnvironment.h"
#include "tests/common/WebEngineSandbox.h"
#include "tests/common/WebEngineTrust.h"
#include "ui/native/DocumentWebProfile.h"
#include "whiteboard/monitor/MyTimer.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QtWebEngine/qtwebengineglobal.h>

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

// Two hubs' windows of one document: the presenter's window and, opened later by an accepted
// invitation, the watcher's.
const char* presentationSource = R"(
import QtQuick 2.15
import QtQuick.Window 2.15
import "qrc:/qml-document-panel"

Window {
    width: 1600
    height: 900
    visible: true
    property alias presenter: presenter
    readonly property var watcher: watcherLoader.item
    function openWatcher() { watcherLoader.active = true }
    DocumentWindow {
        id: presenter
        documentUri: pageAddress + "&user=Boardroom%203&workspaceId=ws-9&hubId=hub-a"
        title: "Slides.pdf"
        mimeType: "pdf"
        uid: "u-slides"
    }
    Loader {
        id: watcherLoader
        x: 820
        active: false
        sourceComponent: DocumentWindow {
            documentUri: pageAddress + "&user=Lab&workspaceId=ws-9&hubId=hub-b&presentationMode=2"
            title: "Slides.pdf"
            mimeType: "pdf"
            uid: "u-slides"
            initAsWhatching: true
            hubIdToWatch: "hub-a"
        }
    }
}
)";

// The page of a window as the window last heard it from the presence message: hubId -> page.
QVariantMap pagesSeenBy(QObject* window)
{
    QVariantMap pages;
    for (const QVariant& user : window->property("userPresences").toList()) {
        const QVariantMap presence = user.toMap();
        pages.insert(presence.value("hubId").toString(), presence.value("page").toInt());
    }
    return pages;
}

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

    // One hub presents, another watches through the service's page: the watcher opens the
    // document after the presentation has begun and is brought to the presenter's page, follows
    // each turn, and stops following once it has left. Once the watcher has the page, the
    // presenter's bar shows the turning ring and the watcher's initial and name.
    void theWatcherFollowsThePresentersPage()
    {
        ServiceManager serviceManager;
        // The workspace's documents, as the windows name the hubs on theirs.
        DocumentModelList documents;
        DocumentSortProxyModel sorted;
        sorted.setDocumentModelList(&documents);
        documents.setSortProxy(&sorted);
        DocumentModel slides;
        slides.setFileUid(QStringLiteral("u-slides"));
        slides.setName(QStringLiteral("Slides.pdf"));
        slides.setMimeType(QStringLiteral("pdf"));
        slides.setState(DocumentModel::DOCUMENT_STATE_UPLOADED);
        QVERIFY(documents.addDocument(slides, true));
        QVERIFY(documents.addHubToDocument(QStringLiteral("u-slides"),
                                           DocumentModelPresences(QStringLiteral("hub-a"), QStringLiteral("Boardroom 3"))));
        QVERIFY(documents.addHubToDocument(QStringLiteral("u-slides"),
                                           DocumentModelPresences(QStringLiteral("hub-b"), QStringLiteral("Lab"))));
        QQmlEngine engine;
        engine.rootContext()->setContextProperty("LOGGER_CONFIG", QVariantMap { { "enable", false } });
        engine.rootContext()->setContextProperty("hubServiceManager", &serviceManager);
        engine.rootContext()->setContextProperty("DOCUMENT_MODEL_LIST", &sorted);
        engine.rootContext()->setContextProperty("pageAddress", m_service + "/channel?ts=1700000000000");
        QQmlComponent component(&engine);
        component.setData(presentationSource, QUrl("qrc:/tst_documentwindowpage_presentation.qml"));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        QObject* presenter = root->property("presenter").value<QObject*>();
        QVERIFY(presenter);
        QTRY_COMPARE_WITH_TIMEOUT(presenter->property("state").toString(), QString("editing"), 30000);
        auto* presenterPage = presenter->property("ipc").value<IPCFacade*>();
        QVERIFY(presenterPage);

        // Turned to page 5 before anyone watches, then the other hub accepts the invitation.
        presenterPage->sendSetCurrentDocumentPage(4);
        QTRY_COMPARE_WITH_TIMEOUT(presenter->property("currentPage").toInt(), 4, 10000);
        QMetaObject::invokeMethod(presenter, "inviteAccepted", Q_ARG(QVariant, QStringLiteral("hub-b")));
        QCOMPARE(presenter->property("state").toString(), QString("presenting"));

        QMetaObject::invokeMethod(root.get(), "openWatcher");
        QObject* watcher = root->property("watcher").value<QObject*>();
        QVERIFY(watcher);
        QTRY_COMPARE_WITH_TIMEOUT(watcher->property("state").toString(), QString("watching"), 30000);
        QCOMPARE(watcher->property("connectedHubId").toString(), QString("hub-a"));
        auto* watcherPage = watcher->property("ipc").value<IPCFacade*>();
        QVERIFY(watcherPage);

        // Both see both hubs, each its own first; the presenter's position reaches the watcher.
        QTRY_COMPARE_WITH_TIMEOUT(presenter->property("userPresences").toList().size(), 2, 10000);
        QCOMPARE(presenter->property("userPresences").toList().first().toMap().value("hubId").toString(), QString("hub-a"));
        QTRY_COMPARE_WITH_TIMEOUT(watcher->property("currentPage").toInt(), 4, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(pagesSeenBy(presenter), (QVariantMap { { "hub-a", 4 }, { "hub-b", 4 } }), 10000);
        QCOMPARE(watcher->property("userPresences").toList().first().toMap().value("hubId").toString(), QString("hub-b"));

        // The presenter's bar, now that the watcher has the page: the turning ring with the play
        // sign, and the watcher's initial in its green bubble beside its name.
        auto* presenterItem = qobject_cast<QQuickItem*>(presenter);
        QVERIFY(presenterItem);
        const auto part = [presenterItem](const char* name) { return presenterItem->findChild<QQuickItem*>(QLatin1String(name)); };
        QTRY_VERIFY2_WITH_TIMEOUT(part("presentingRow") && part("presentingRow")->isVisible(),
                                  "the presenting bar names no watcher", 5000);
        QCOMPARE(part("watcherName")->property("text").toString(), QString("Lab"));
        auto* window = qobject_cast<QQuickWindow*>(root.get());
        QVERIFY(window);
        QTest::qWait(500);
        const QImage shown = window->grabWindow();
        const QPointF barTopLeft = presenterItem->mapToScene(QPointF(0, presenterItem->height() - 56));
        const QRect bar(barTopLeft.toPoint(), QSize(260, 56));
        int ring = 0, bubble = 0;
        for (int y = bar.top(); y <= bar.bottom(); ++y)
            for (int x = bar.left(); x <= bar.right(); ++x) {
                const QColor c = shown.pixelColor(x, y);
                ring += c.red() > 200 && c.green() > 170 && c.blue() < 90;
                bubble += c.green() > 150 && c.red() < 80 && c.blue() > 100 && c.blue() < 200;
            }
        const QString folder = qEnvironmentVariable("TESSARY_SCREENSHOT_DIR", buildTree() + QStringLiteral("/test-screenshots"))
            + QStringLiteral("/documents");
        QVERIFY(QDir().mkpath(folder) && shown.save(folder + QStringLiteral("/page-presenting-with-watcher.png")));
        QVERIFY2(ring > 20, qPrintable(QStringLiteral("no turning ring on the presenting bar (%1 pixels)").arg(ring)));
        QVERIFY2(bubble > 100,
                 qPrintable(QStringLiteral("no initial of the watcher on the presenting bar (%1 pixels)").arg(bubble)));

        // The presenter turns to page 3: the watcher's window shows page 3.
        presenterPage->sendSetCurrentDocumentPage(2);
        QTRY_COMPARE_WITH_TIMEOUT(watcher->property("currentPage").toInt(), 2, 10000);
        QCOMPARE(presenter->property("currentPage").toInt(), 2);

        // The watcher leaves; the presenter goes on to page 8 and the watcher stays on page 3.
        QMetaObject::invokeMethod(watcher, "leavePresenting");
        QCOMPARE(watcher->property("state").toString(), QString("editing"));
        QVERIFY(PeerProcess::waitUntil([&] {
            for (const QJsonValue& value : PeerProcess::control(m_pages.port("control"), "GET", "/requests").toArray())
                if (value.toObject().value("path").toString().contains(QLatin1String("/session/mode?key=")) &&
                    value.toObject().value("path").toString().contains(QLatin1String("hubId=hub-b&value=0")))
                    return true;
            return false;
        }, 10000));
        presenterPage->sendSetCurrentDocumentPage(7);
        // The turn has reached the watcher's page (its presences say so) and it did not follow.
        QTRY_COMPARE_WITH_TIMEOUT(pagesSeenBy(watcher), (QVariantMap { { "hub-a", 7 }, { "hub-b", 2 } }), 10000);
        QCOMPARE(watcher->property("currentPage").toInt(), 2);
        QCOMPARE(presenter->property("currentPage").toInt(), 7);
    }
};

int main(int argc, char* argv[])
{
    TestEnvironment::instance();
    WebEngineSandbox::allowRootHere();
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
