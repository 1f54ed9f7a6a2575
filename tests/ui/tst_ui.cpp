#include "app/TestMarkers.h"
#include "tests/common/FrameWait.h"
#include "tests/common/OutputCapture.h"
#include "tests/common/TestEnvironment.h"
#include "tests/ui/FakeNativeObjects.h"
#include "canvas/IPCFacade.h"
#include "hub/DocumentModel.h"
#include "hub/DocumentModelList.h"
#include "hub/DocumentPreviewInfoModel.h"
#include "hub/DocumentSortProxyModel.h"
#include "ui/native/LocalFiles.h"
#include "tests/ui/WorkspaceListStandIn.h"
#include "ui/native/RichTextFilter.h"
#include "whiteboard/shapes/MoxelTypes.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImageReader>
#include <QQmlAbstractUrlInterceptor>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <QtQuickTest/quicktest.h>

#include <memory>
#include <vector>

namespace {

// Screens that the program gets from other parts are replaced by the recording fakes under
// qrc:/fakes/, at the same path.
class FakeScreenInterceptor : public QQmlAbstractUrlInterceptor
{
public:
    QUrl intercept(const QUrl& url, DataType type) override
    {
        if (type != QmlFile || url.scheme() != QLatin1String("qrc"))
            return url;
        const QString fake = QStringLiteral("/fakes") + url.path();
        if (!QFile::exists(QLatin1Char(':') + fake))
            return url;
        QUrl replaced(url);
        replaced.setPath(fake);
        return replaced;
    }
};

// What the QML tests need of the native side beyond the fakes.
class TestSupport : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString screenshotFolder READ screenshotFolder CONSTANT)

public:
    explicit TestSupport(QQmlEngine* engine)
        : QObject(engine)
        , m_engine(engine)
    {
    }

    static QString resourcePath(const QString& url)
    {
        return url.startsWith(QLatin1String("qrc:")) ? url.mid(3) : url;
    }

    QString screenshotFolder() const { return qEnvironmentVariable("TESSARY_SCREENSHOT_DIR"); }

    Q_INVOKABLE bool resourceExists(const QString& url) const { return QFile::exists(resourcePath(url)); }

    Q_INVOKABLE qint64 resourceSize(const QString& url) const { return QFileInfo(resourcePath(url)).size(); }

    // The picture's own size, as its file declares it.
    Q_INVOKABLE QSize imageSize(const QString& url) const { return QImageReader(resourcePath(url)).size(); }

    Q_INVOKABLE bool imageReadable(const QString& url) const { return !QImageReader(resourcePath(url)).read().isNull(); }

    // The interface's own QML and JavaScript files in the resources, as qrc: URLs; the fakes of
    // this runner and Qt's own resources are left out.
    Q_INVOKABLE QStringList interfaceSources() const
    {
        QStringList urls;
        QDirIterator it(QStringLiteral(":/"), { QStringLiteral("*.qml"), QStringLiteral("*.js") }, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // Ours only: Qt's own modules register theirs (Qt WebChannel its qwebchannel.js).
            if (path.startsWith(QLatin1String(":/fakes/")) || path.startsWith(QLatin1String(":/qt-project.org/"))
                || path.startsWith(QLatin1String(":/qtwebchannel/")))
                continue;
            urls.append(QStringLiteral("qrc") + path);
        }
        urls.sort();
        return urls;
    }

    Q_INVOKABLE QString resourceText(const QString& url) const
    {
        QFile file(resourcePath(url));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    Q_INVOKABLE bool isColor(const QString& text) const { return QColor::isValidColor(text); }

    Q_INVOKABLE QStringList fontFamilies(const QString& url) const
    {
        return QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFont(resourcePath(url)));
    }

    Q_INVOKABLE QString fontStyle(const QString& url) const
    {
        QFile file(resourcePath(url));
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        const QByteArray data = file.readAll();
        // The subfamily as the font database knows it, through a raw font.
        const QRawFont font(data, 12);
        return font.styleName();
    }

    // Feature switches and context objects as a test needs them; null removes an object.
    Q_INVOKABLE void setContextValue(const QString& name, const QVariant& value)
    {
        m_engine->rootContext()->setContextProperty(name, value);
    }

    Q_INVOKABLE void setContextNull(const QString& name)
    {
        m_engine->rootContext()->setContextProperty(name, QVariant::fromValue<QObject*>(nullptr));
    }

    Q_INVOKABLE bool makeFolder(const QString& path) const { return QDir().mkpath(path); }

    // Asks the item's window for a frame and waits until a frame synchronised after the call is
    // on screen. Qt Quick Test's own wait records the render thread's announcements with a spy the
    // render thread writes to directly, also while the wait is destroying it; UiTestCase waits
    // through this one instead.
    Q_INVOKABLE bool waitForFrame(QQuickItem* item, int timeout) const
    {
        return waitForNextFrame(item ? item->window() : nullptr, timeout);
    }

    Q_INVOKABLE void announce(const QString& text) const { qInfo().noquote() << text; }

    // Every message of the run since then, debug lines included, passed on to the test log as well.
    Q_INVOKABLE void recordMessages()
    {
        m_capture.reset();
        m_capture = std::make_unique<MessageCapture>(QtDebugMsg);
    }

    Q_INVOKABLE QStringList messages() const { return m_capture ? m_capture->messages() : QStringList(); }

    // Files for the file chooser's tests: a fresh folder (removed when the runner ends), files
    // with a content, many files at once, links and permissions.
    Q_INVOKABLE QString makeTemporaryFolder()
    {
        m_folders.push_back(std::make_unique<QTemporaryDir>());
        return m_folders.back()->isValid() ? m_folders.back()->path() : QString();
    }

    Q_INVOKABLE bool writeFile(const QString& path, const QString& text) const
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
    }

    // count empty files named prefix + number + suffix.
    Q_INVOKABLE bool makeFiles(const QString& folder, const QString& prefix, int count, const QString& suffix) const
    {
        for (int i = 0; i < count; ++i) {
            QFile file(QDir(folder).filePath(prefix + QString::number(i) + suffix));
            if (!file.open(QIODevice::WriteOnly))
                return false;
        }
        return true;
    }

    Q_INVOKABLE bool makeLink(const QString& target, const QString& link) const { return QFile::link(target, link); }

    Q_INVOKABLE bool setMode(const QString& path, int mode) const
    {
        return QFile::setPermissions(path, QFileDevice::Permissions(((mode & 0700) << 6) | ((mode & 0700) << 2) | ((mode & 070) << 1) | (mode & 07)));
    }

    Q_INVOKABLE bool exists(const QString& path) const { return QFileInfo::exists(path); }
    Q_INVOKABLE bool isFolder(const QString& path) const { return QFileInfo(path).isDir(); }
    Q_INVOKABLE bool readable(const QString& path) const { return QFileInfo(path).isReadable(); }
    Q_INVOKABLE QString environment(const QString& name) const { return qEnvironmentVariable(qPrintable(name)); }

    // Typing into another window than the test's own (the main window): each character as a key
    // press and release, as a keyboard sends it.
    Q_INVOKABLE void typeInto(QObject* window, const QString& text) const
    {
        if (auto* target = qobject_cast<QWindow*>(window)) {
            for (const QChar c : text)
                QTest::keyClick(target, c.toLatin1());
        }
    }

    Q_INVOKABLE void keyInto(QObject* window, int key, int modifiers = 0) const
    {
        if (auto* target = qobject_cast<QWindow*>(window))
            QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    }

private:
    QQmlEngine* m_engine;
    std::unique_ptr<MessageCapture> m_capture;
    std::vector<std::unique_ptr<QTemporaryDir>> m_folders;
};

// The open workspace's documents as the program keeps them (the real list and its sort), filled
// by the document panel's tests.
class DocumentFixture : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject* list READ list CONSTANT)

public:
    explicit DocumentFixture(QObject* parent = nullptr)
        : QObject(parent)
    {
        m_proxy.setDocumentModelList(&m_list);
        m_list.setSortProxy(&m_proxy);
    }

    QObject* list() { return &m_proxy; }

    Q_INVOKABLE void clear() { m_list.clearDocuments(); }

    Q_INVOKABLE bool add(const QString& fileUid, const QString& name, const QString& mimeType, int state, qlonglong size,
                         qlonglong creationTs)
    {
        DocumentModel document;
        document.setFileUid(fileUid);
        document.setName(name);
        document.setMimeType(mimeType);
        document.setState(DocumentModel::DocumentState(state));
        document.setSize(size);
        document.setCreationTs(creationTs);
        document.setUrl(QStringLiteral("https://service.test/files/") + fileUid);
        return m_list.addDocument(document, true);
    }

    Q_INVOKABLE bool setState(const QString& fileUid, int state) { return m_list.setDocumentState(fileUid, state); }
    Q_INVOKABLE bool setProgress(const QString& fileUid, qint64 sent, qint64 total)
    {
        return m_list.setUploadProgress(fileUid, sent, total);
    }

    Q_INVOKABLE bool addHub(const QString& fileUid, const QString& hubId, const QString& hubName)
    {
        return m_list.addHubToDocument(fileUid, DocumentModelPresences(hubId, hubName));
    }

    // The preview info as the controller sets it: the page count and page addresses.
    Q_INVOKABLE bool setPages(const QString& fileUid, int count)
    {
        DocumentPreviewInfoModel info;
        info.setNumberOfPages(count);
        QStringList urls;
        for (int i = 0; i < count; ++i)
            urls.append(QStringLiteral("https://service.test/previews/%1/%2.png").arg(fileUid).arg(i));
        info.setPagesUrl(urls);
        info.setPagesLocalPath(QStringList(QVector<QString>(count).toList()));
        return m_list.setDocumentPreviewInfo(fileUid, info);
    }

    // A page's picture downloaded.
    Q_INVOKABLE void setPageFile(const QString& fileUid, int page, const QString& path)
    {
        if (auto* document = qobject_cast<DocumentModel*>(m_proxy.documentModelByFileUid(fileUid).value<QObject*>()))
            document->setPageLocalPath(page, path);
    }

private:
    DocumentModelList m_list;
    DocumentSortProxyModel m_proxy;
};

class Setup : public QObject
{
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        static bool registered = false;
        if (!registered) {
            registered = true;
            qmlRegisterUncreatableType<FakeHubConnectionManager>("Hub", 1, 0, "ConnectionManager", QString());
            qmlRegisterType(QUrl(QStringLiteral("qrc:/fakes/FakeMyTimer.qml")), "Canvas", 1, 0, "MyTimer");
            // The call layer's video item, without the layer.
            qmlRegisterType(QUrl(QStringLiteral("qrc:/fakes/FakeVideoRenderer.qml")), "KVRTC", 1, 0, "VideoRenderer");
            // The engine's enumerations as the program registers them; its touch filter faked.
            qmlRegisterUncreatableMetaObject(MoxelTypes::staticMetaObject, "Moxel", 1, 0, "MoxelTypes", QString());
            qmlRegisterType(QUrl(QStringLiteral("qrc:/fakes/FakeHitTouchAreaFilter.qml")), "Moxel", 1, 0, "HitTouchAreaFilter");
            // The filter of shown rich text is the real one.
            RichTextFilter::registerQmlType();
            // The file chooser's standard folders are the real ones (under the test's home).
            LocalFiles::registerQmlType();
            DocumentModel::registerQmlType();
            // The document window's channel object is the real one.
            IPCFacade::registerQmlType();
            // The saved sessions list over the program's own list and filter.
            qmlRegisterType<WorkspaceListStandIn>("TestSupport", 1, 0, "WorkspaceListStandIn");
        }
        engine->setUrlInterceptor(&m_interceptor);

        auto* log = new CallLog(engine);
        QQmlContext* context = engine->rootContext();
        const QVariant none = QVariant::fromValue<QObject*>(nullptr);
        context->setContextProperty(QStringLiteral("callLog"), log);
        context->setContextProperty(QStringLiteral("testSupport"), new TestSupport(engine));
        context->setContextProperty(QStringLiteral("LOGGER_CONFIG"), QVariantMap { { QStringLiteral("enable"), false } });
        // The program's own, silent unless TESSARY_TEST_MARKERS is set to 1.
        context->setContextProperty(QStringLiteral("TEST_MARKERS"), new TestMarkers(engine));
        context->setContextProperty(QStringLiteral("APP_NAME"), QStringLiteral("Tessary Workspace"));
        context->setContextProperty(QStringLiteral("VERSION_NUMBER"), QStringLiteral("v1.1.0.13"));
        context->setContextProperty(QStringLiteral("VoIP_SUPPORT"), true);
        context->setContextProperty(QStringLiteral("PROXY_SUPPORT"), true);
        context->setContextProperty(QStringLiteral("EXIT_BUTTON"), true);
        context->setContextProperty(QStringLiteral("HOME_SCREEN"), none);
        context->setContextProperty(QStringLiteral("TIMEZONE_CONTROL"), none);
        context->setContextProperty(QStringLiteral("STOP_ON_PARENT_FOLDER"), none);
        context->setContextProperty(QStringLiteral("HOME_BACKGROUND_ANIMATED"), none);
        context->setContextProperty(QStringLiteral("hubConnectionManager"), new FakeHubConnectionManager(log, engine));
        context->setContextProperty(QStringLiteral("hubServiceManager"), new FakeHubServiceManager(log, engine));
        context->setContextProperty(QStringLiteral("CANVAS_MANAGER"), new FakeCanvasManager(log, engine));
        context->setContextProperty(QStringLiteral("WORKSPACES_LIST_CONTROL"), new FakeWorkspacesListControl(log, engine));
        context->setContextProperty(QStringLiteral("NETWORK_CONTROL"), new FakeNetworkControl(log, engine));
        context->setContextProperty(QStringLiteral("WEBRTC_CONNECTION"), new FakeWebrtcConnection(log, engine));
        context->setContextProperty(QStringLiteral("VOLUME_CONTROL"), new FakeVolumeControl(log, engine));
        context->setContextProperty(QStringLiteral("DEVICE_WATCHER"), new FakeDeviceWatcher(log, engine));
        context->setContextProperty(QStringLiteral("DRIVES_MODEL"), new FakeDrivesModel(log, engine));
        context->setContextProperty(QStringLiteral("documentFixture"), new DocumentFixture(engine));
    }

private:
    FakeScreenInterceptor m_interceptor;
};

} // namespace

int main(int argc, char* argv[])
{
    TestEnvironment::instance();
    // As the program runs: the on-screen keyboard is the input method.
    qputenv("QT_IM_MODULE", "qtvirtualkeyboard");
    // As the program runs: every touch move reaches the gesture areas, none is merged with the next.
    qputenv("QML_NO_TOUCH_COMPRESSION", "1");
    // Screens bring their own keyboard panel; the desktop one would outlive the application.
    qputenv("QT_VIRTUALKEYBOARD_DESKTOP_DISABLE", "1");
    QApplication app(argc, argv);
    Setup setup;
    // CTest names each QML test file with -input; no source path is compiled in, so that every
    // checkout shares the compiler cache.
    return quick_test_main_with_setup(argc, argv, "ui", nullptr, &setup);
}

#include "tst_ui.moc"
