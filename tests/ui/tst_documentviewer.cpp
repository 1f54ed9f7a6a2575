#include "tests/common/CloudStandIn.h"
#include "tests/common/PeerProcess.h"
#include "tests/common/TestEnvironment.h"
#include "tests/common/WebEngineTestSupport.h"
#include "ui/native/DocumentRequestInterceptor.h"
#include "ui/native/DocumentWebProfile.h"
#include "whiteboard/shapes/MoxelTypes.h"

#include "app/AppConfiguration.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The web-channel object of the viewer's page, as board synchronisation provides it: the page
// calls onDocumentLoadFinished once the document is shown.
class FakeIPCFacade : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int calls MEMBER m_calls NOTIFY documentLoadedFinished)

public:
    using QObject::QObject;

public slots:
    void onDocumentLoadFinished()
    {
        ++m_calls;
        emit documentLoadedFinished();
    }

signals:
    void documentLoadedFinished();

private:
    int m_calls = 0;
};

struct Request
{
    QString host;
    QString path;
    QJsonObject headers;
};

} // namespace

// The office-document viewer against pages served over HTTPS on loopback: the loading cover, the
// page's error report, the API token sent in a header to the service's origin only, and pages and
// navigation outside the service refused.
class TestDocumentViewer : public QObject
{
    Q_OBJECT

    static constexpr const char* token = "test-token-0123";

    PeerProcess m_pages;
    QTemporaryDir m_folder;
    QString m_service;
    QString m_elsewhere;
    std::unique_ptr<QQuickView> m_view;

    QList<Request> requests()
    {
        QList<Request> found;
        const QJsonArray all = PeerProcess::control(m_pages.port("control"), "GET", "/requests").toArray();
        for (const QJsonValue& value : all) {
            const QJsonObject object = value.toObject();
            found.append({ object.value("host").toString(), object.value("path").toString(), object.value("headers").toObject() });
        }
        return found;
    }

    QList<Request> requestsFor(const QString& path)
    {
        QList<Request> found;
        for (const Request& request : requests())
            if (request.path.section('?', 0, 0) == path)
                found.append(request);
        return found;
    }

    QObject* harness() { return m_view->rootObject(); }

    QObject* makeViewer(const QString& address)
    {
        QVariant viewer;
        QMetaObject::invokeMethod(harness(), "makeViewer", Q_RETURN_ARG(QVariant, viewer), Q_ARG(QVariant, address),
                                  Q_ARG(QVariant, QString::fromLatin1(token)));
        return viewer.value<QObject*>();
    }

    QStringList calls() { return harness()->property("calls").toStringList(); }

    QObject* ipcOf(QObject* viewer) { return viewer->findChild<QObject*>(QStringLiteral("ipc")); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        QVERIFY(startDocumentPages(m_pages, m_folder.path()));
        const QString port = QString::number(m_pages.port("https"));
        m_service = QStringLiteral("https://127.0.0.1:") + port;
        m_elsewhere = QStringLiteral("https://localhost:") + port;

        // The service of the settings file, before anything reads it.
        {
            QSettings file(AppConfiguration::defaultFilePath(), QSettings::IniFormat);
            file.setValue(QStringLiteral("rest/host"), m_service + QStringLiteral("/canvas/api"));
        }
        // As start-up does: the viewer's profiles start with the service of the settings.
        DocumentWebProfile::setDefaultServiceUrl(QUrl(AppConfiguration::instance().restHost()));
        // And the engine's default profile is to keep to a folder of the program's, here one whose
        // path holds a blank.
        DocumentWebProfile::setDefaultProfileFolder(m_folder.path() + QStringLiteral("/private folder/WebEngine"));

        m_view = std::make_unique<QQuickView>();
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->setSource(QUrl::fromLocalFile(QFINDTESTDATA("data/DocumentViewerHarness.qml")));
        QVERIFY2(m_view->status() == QQuickView::Ready, qPrintable(m_view->errors().isEmpty() ? QString() : m_view->errors().first().toString()));
        m_view->resize(1280, 800);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }

    void cleanupTestCase()
    {
        m_view.reset();
        m_pages.stop();
    }

    void init() { PeerProcess::control(m_pages.port("control"), "POST", "/clear"); }

    // The service's origin comes from the settings; only https on its host and port is the service.
    void serviceOrigin_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("isService");
        QTest::newRow("same host and port") << "https://cloud.test:8443/canvas/api" << "https://cloud.test:8443/doc?id=1" << true;
        QTest::newRow("host in capitals") << "https://cloud.test:8443/canvas/api" << "https://CLOUD.test:8443/doc" << true;
        QTest::newRow("default port written out") << "https://cloud.test/canvas/api" << "https://cloud.test:443/doc" << true;
        QTest::newRow("plain http") << "https://cloud.test:8443/canvas/api" << "http://cloud.test:8443/doc" << false;
        QTest::newRow("another port") << "https://cloud.test:8443/canvas/api" << "https://cloud.test:9443/doc" << false;
        QTest::newRow("another host") << "https://cloud.test/canvas/api" << "https://cloud.test.example/doc" << false;
        QTest::newRow("the host as user name") << "https://cloud.test/canvas/api" << "https://cloud.test@evil.test/doc" << false;
        QTest::newRow("a service without https") << "http://cloud.test/canvas/api" << "http://cloud.test/doc" << false;
    }

    void serviceOrigin()
    {
        QFETCH(QString, service);
        QFETCH(QString, url);
        QFETCH(bool, isService);
        DocumentRequestInterceptor interceptor;
        interceptor.setServiceUrl(QUrl(service));
        QCOMPARE(interceptor.isServiceOrigin(QUrl(url)), isService);
    }

    // The engine starts with the first document profile; its default profile is then given the
    // folder start-up named, whose path the engine's flags could not carry.
    void defaultProfileInTheFolderGiven()
    {
        DocumentWebProfile profile;
        const QString folder = m_folder.path() + QStringLiteral("/private folder/WebEngine");
        QQuickWebEngineProfile* engineDefault = QQuickWebEngineProfile::defaultProfile();
        QCOMPARE(engineDefault->persistentStoragePath(), folder + QStringLiteral("/Storage"));
        QCOMPARE(engineDefault->cachePath(), folder + QStringLiteral("/Cache"));
    }

    // The page is shown with its cover until it says the document is there. The service's requests
    // carry the token in a header, never in the address; nothing reaches another host, neither
    // directly nor through the service's redirect.
    void tokenOnlyInTheServicesHeaders()
    {
        const QString address = m_service + QStringLiteral("/document?ts=1700000000000&authTokenHeader=X-Api-Token&user=Boardroom%203");
        QObject* viewer = makeViewer(address);
        QVERIFY(viewer);
        QCOMPARE(viewer->property("profile").value<QObject*>()->property("serviceUrl").toUrl(), QUrl(m_service + "/canvas/api"));
        QSignalSpy cover(viewer, SIGNAL(loadingCoverShownChanged()));
        QTRY_VERIFY_WITH_TIMEOUT(ipcOf(viewer)->property("calls").toInt() == 1, 30000);
        QTRY_VERIFY(!viewer->property("loadingCoverShown").toBool());
        QVERIFY2(cover.count() >= 2, "the cover was shown while the page loaded");
        QVERIFY(!viewer->property("errorCoverShown").toBool());

        // The page asked for its data and had all three pictures answered (or refused) by then.
        QTRY_VERIFY_WITH_TIMEOUT(!requestsFor("/own/data").isEmpty(), 10000);
        QStringList paths;
        for (const Request& request : requests()) {
            QCOMPARE(request.host, m_service.mid(8));
            QCOMPARE(request.headers.value("x-api-token").toString(), QString::fromLatin1(token));
            QVERIFY(!request.path.contains(token));
            paths.append(request.path.section('?', 0, 0));
        }
        for (const char* path : { "/document", "/qwebchannel.js", "/own/pixel.png", "/own/data", "/redirect-away" })
            QVERIFY2(paths.contains(QLatin1String(path)), path);
        for (const char* path : { "/other/pixel.png", "/other/data", "/landing.png" })
            QVERIFY2(!paths.contains(QLatin1String(path)), path);
        QCOMPARE(requestsFor("/document").first().path, address.mid(m_service.size()));
    }

    // "HUB:error:" from the page: its message goes out and the error cover shows.
    void errorReportedByThePage()
    {
        QObject* viewer = makeViewer(m_service + QStringLiteral("/error-page"));
        QSignalSpy errors(viewer, SIGNAL(errorLoadingDocument(QString)));
        QTRY_VERIFY_WITH_TIMEOUT(errors.count() == 1, 30000);
        QCOMPARE(errors.first().first().toString(), QStringLiteral("HUB:error: the document could not be converted"));
        QVERIFY(viewer->property("errorCoverShown").toBool());
        QVERIFY(!viewer->property("loadingCoverShown").toBool());
        QObject* text = viewer->findChild<QObject*>(QStringLiteral("errorText"));
        QVERIFY(text);
        QCOMPARE(text->property("text").toString(), QStringLiteral("Error when loading document!!"));
        // A failed document cannot be resized.
        QVERIFY(!viewer->findChild<QObject*>(QStringLiteral("frame"))->property("resizable").toBool());
    }

    void navigationAwayIsRefused()
    {
        QObject* viewer = makeViewer(m_service + QStringLiteral("/leave-page"));
        QTRY_VERIFY_WITH_TIMEOUT(ipcOf(viewer)->property("calls").toInt() == 1, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!requestsFor("/still-here.png").isEmpty() || !requestsFor("/elsewhere").isEmpty(), 10000);
        QVERIFY(requestsFor("/elsewhere").isEmpty());
        QCOMPARE(viewer->property("webview").value<QObject*>()->property("url").toUrl(), QUrl(m_service + "/leave-page"));
    }

    // Moved while its page does not have the focus, the document stays on the canvas.
    void draggingStopsAtTheCanvasEdges()
    {
        QObject* viewer = makeViewer(m_service + QStringLiteral("/document"));
        QTRY_VERIFY_WITH_TIMEOUT(ipcOf(viewer)->property("calls").toInt() == 1, 30000);
        auto* shape = viewer->property("shape").value<QQuickItem*>();
        QVERIFY(shape);
        const QPoint start(600, 400);
        QTest::mousePress(m_view.get(), Qt::LeftButton, {}, start);
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(m_view.get(), start + QPoint(-60 * step, 40 * step));
        QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, start + QPoint(-600, 400));
        QCOMPARE(shape->x(), 0.0);
        QCOMPARE(shape->y(), 800.0 - 640.0);
        const QStringList made = calls();
        QVERIFY2(made.contains(QStringLiteral("updatePosition")), qPrintable(made.join(' ')));
        QCOMPARE(made.mid(made.size() - 4), (QStringList { "unlock", "endUpdatePosition", "dragFinished", "shapeReleased" }));
        QCOMPARE(shape->property("currentState").toInt(), int(MoxelTypes::Drawed));
        shape->setPosition(QPointF(100, 60));
    }

    void pagesOutsideTheServiceAreRefused_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("another host") << QStringLiteral("elsewhere:/document");
        QTest::newRow("plain http") << QStringLiteral("http:/document");
    }

    void pagesOutsideTheServiceAreRefused()
    {
        QFETCH(QString, address);
        const QString port = QString::number(m_pages.port("https"));
        address.replace(QStringLiteral("elsewhere:"), m_elsewhere).replace(QStringLiteral("http:"), QStringLiteral("http://127.0.0.1:") + port);
        QObject* viewer = makeViewer(address);
        QVERIFY(viewer->property("errorCoverShown").toBool());
        QVERIFY(!viewer->property("pageAllowed").toBool());
        QVERIFY(viewer->property("webview").value<QObject*>()->property("url").toUrl().isEmpty());
    }
};

int main(int argc, char* argv[])
{
    return webEngineTestMain<TestDocumentViewer>(argc, argv, [] {
        qmlRegisterUncreatableMetaObject(MoxelTypes::staticMetaObject, "Moxel", 1, 0, "MoxelTypes", QString());
        DocumentWebProfile::registerQmlType();
        qmlRegisterType<FakeIPCFacade>("Canvas", 1, 0, "IPCFacade");
    });
}

#include "tst_documentviewer.moc"
