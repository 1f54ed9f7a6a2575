// The document panel over the real hub controller and document list against the cloud stand-in,
// its host doing what the workspace screen does with the panel's requests: three uploads, the
// first refused once and retried from its row, the second cancelled from its cancel menu while it
// uploads, the third replaced after the already-exists question (the stand-in sees
// "X-Override-File"), and one removed after the remove question.

#include "hub/DocumentModel.h"
#include "hub/DocumentSortProxyModel.h"
#include "network/rest/responses/CreateWorkspaceResponse.h"
#include "tests/common/TestEnvironment.h"
#include "tests/hub/HubPeers.h"
#include "tests/hub/TestHub.h"
#include "tests/network/RestTestSupport.h"
#include "ui/native/LocalFiles.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlPropertyMap>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

class ServiceManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString hubId MEMBER m_hubId CONSTANT)
    Q_PROPERTY(QString hubName MEMBER m_hubName CONSTANT)

public:
    explicit ServiceManager(const QString& hubId, QObject* parent = nullptr)
        : QObject(parent)
        , m_hubId(hubId)
    {
    }

private:
    QString m_hubId;
    QString m_hubName = QStringLiteral("Alpha");
};

// What the workspace screen does with the panel's requests, in short.
const char* hostSource = R"(
import QtQuick 2.15
import QtQuick.Window 2.15
import "qrc:/qml-document-panel"

Window {
    id: host
    width: 1920
    height: 1080
    visible: true
    property alias panel: panel
    property var alert: null
    property string folder: ""

    function answer(component, properties) {
        if (alert)
            alert.destroy()
        alert = component.createObject(host.contentItem, properties)
        return alert
    }

    DocumentPanel {
        id: panel
        documents: DOCUMENT_MODEL_LIST
        onUploadFileAlreadyExists: {
            var question = host.answer(alertComponent, { replace: true, fileName: fileName, filePath: filePath,
                message: "'%1' already exists. Do you want to overwrite it?".arg(fileName) })
            question.replaceButtonClicked.connect(function () {
                if (!DOCUMENT_MODEL_LIST.isOpenByName(fileName))
                    hubConnectionManager.uploadDocument(filePath, fileName, CANVAS_MANAGER.currentCanvasId, true)
                question.destroy()
            })
        }
        onDeleteDocument: {
            var question = host.answer(alertComponent, { fileUid: uid, fileName: name,
                message: "Are you sure you want to remove %1?\nThis action cannot be undone.".arg(name) })
            question.deleteButtonClicked.connect(function () {
                panel.deletionAccepted()
                hubConnectionManager.deleteDocument(uid, CANVAS_MANAGER.currentCanvasId)
                question.destroy()
            })
        }
    }
    Component {
        id: alertComponent
        DocumentModalAlert {}
    }
    Component.onCompleted: panel.open()
}
)";

} // namespace

class TestDocumentService : public QObject
{
    Q_OBJECT

private:
    HubPeers m_peers;
    TestHubAccount m_hub;
    QQuickWindow* m_window = nullptr;

    // Items of the visual tree (a list's rows are not QObject children of the list).
    static void itemsNamed(QQuickItem* item, const QString& name, QList<QQuickItem*>* found)
    {
        if (!item)
            return;
        if (item->objectName() == name)
            found->append(item);
        for (QQuickItem* child : item->childItems())
            itemsNamed(child, name, found);
    }

    QQuickItem* rowOf(QObject* panel, const QString& name)
    {
        QList<QQuickItem*> rows;
        itemsNamed(qobject_cast<QQuickItem*>(panel), QStringLiteral("documentRow"), &rows);
        for (QQuickItem* row : rows)
            if (row->property("name").toString() == name && row->isVisible())
                return row;
        return nullptr;
    }

    static QQuickItem* part(QQuickItem* item, const char* name)
    {
        QList<QQuickItem*> found;
        itemsNamed(item, QLatin1String(name), &found);
        return found.value(0);
    }

    bool press(QQuickItem* item)
    {
        if (!item || !item->isVisible())
            return false;
        if (item->parentItem())
            item->parentItem()->polish();
        QTest::qWait(50);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        return true;
    }

    QList<RecordedRequest> uploads()
    {
        QList<RecordedRequest> found;
        for (const RecordedRequest& request : m_peers.cloud().requests())
            if (request.method == "POST" && request.path.contains("/files/editable"))
                found.append(request);
        return found;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_peers.start(&error), qPrintable(error));
        m_hub = m_peers.addHub(QStringLiteral("1001"), QStringLiteral("Alpha"));
        HubConnectionManager::registerQmlType();
        DocumentModel::registerQmlType();
        LocalFiles::registerQmlType();
    }

    void uploadCancelRetryReplaceRemove()
    {
        TestHub hub(m_peers, m_hub);
        QSignalSpy signedIn(hub.controller.get(), &HubConnectionManager::loginOk);
        hub.controller->login();
        QVERIFY(signedIn.wait(15000));
        const Answer created = answerOf(hub.api->createWorkspace("Team", "made by the test", 1920, 1080));
        QCOMPARE(created.signal, QByteArray("workspaceCreated"));
        const QString workspaceId = created.argument(0).value<Plovant::HubWorkspaceInfo>().uuid();

        QTemporaryDir folder;
        for (const char* name : { "a.pdf", "b.pdf", "c.pdf" }) {
            QFile file(folder.filePath(QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write(QByteArray(200 * 1024, 'x').prepend("%PDF-1.4\n")) > 0);
        }

        DocumentSortProxyModel documents;
        documents.setDocumentModelList(hub.documents.get());
        hub.documents->setSortProxy(&documents);
        ServiceManager serviceManager(m_hub.id);
        QQmlPropertyMap canvasManager;
        canvasManager.insert("currentCanvasId", workspaceId);
        canvasManager.insert("currentCanvasName", QStringLiteral("Team"));
        canvasManager.insert("connectedHubs", QVariantList { QVariantMap { { "hubId", m_hub.id } } });
        QQmlEngine engine;
        engine.rootContext()->setContextProperty("LOGGER_CONFIG", QVariantMap { { "enable", false } });
        engine.rootContext()->setContextProperty("hubConnectionManager", hub.controller.get());
        engine.rootContext()->setContextProperty("hubServiceManager", &serviceManager);
        engine.rootContext()->setContextProperty("CANVAS_MANAGER", &canvasManager);
        engine.rootContext()->setContextProperty("DOCUMENT_MODEL_LIST", &documents);
        QQmlComponent component(&engine);
        component.setData(hostSource, QUrl("qrc:/tst_documentservice.qml"));
        std::unique_ptr<QObject> host(component.create());
        QVERIFY2(host, qPrintable(component.errorString()));
        m_window = qobject_cast<QQuickWindow*>(host.get());
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QObject* panel = host->property("panel").value<QObject*>();

        // The first upload is refused once; the second crawls, so that it can be cancelled.
        const QString uploadPath = "/sec/hub/workspaces/" + workspaceId + "/files/editable";
        m_peers.cloud().script(QJsonObject { { "method", "POST" }, { "pathPrefix", uploadPath }, { "status", 500 }, { "body", "" } });
        m_peers.cloud().script(QJsonObject { { "method", "POST" }, { "pathPrefix", uploadPath }, { "action", "pass" },
                                             { "readBytesPerSecond", 20000 } });
        for (const char* name : { "a.pdf", "b.pdf", "c.pdf" })
            hub.controller->uploadDocument(folder.path(), QLatin1String(name), workspaceId);

        QTRY_VERIFY_WITH_TIMEOUT(rowOf(panel, "a.pdf") && rowOf(panel, "a.pdf")->property("failed").toBool(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(panel, "b.pdf") && rowOf(panel, "b.pdf")->property("uploading").toBool(), 20000);
        QVERIFY(press(part(rowOf(panel, "b.pdf"), "cancelUploadButton")));
        QTRY_VERIFY(part(rowOf(panel, "b.pdf"), "cancelMenu")->isVisible());
        QVERIFY(press(part(rowOf(panel, "b.pdf"), "cancelMenuRemove")));
        QTRY_VERIFY_WITH_TIMEOUT(!rowOf(panel, "b.pdf"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(panel, "c.pdf") && rowOf(panel, "c.pdf")->property("normal").toBool(), 20000);

        QVERIFY(press(part(rowOf(panel, "a.pdf"), "retryButton")));
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(panel, "a.pdf") && rowOf(panel, "a.pdf")->property("normal").toBool(), 20000);

        // c.pdf once more: the question, then the replacement.
        hub.controller->uploadDocument(folder.path(), QStringLiteral("c.pdf"), workspaceId);
        QTRY_VERIFY_WITH_TIMEOUT(host->property("alert").value<QObject*>(), 20000);
        QQuickItem* question = qobject_cast<QQuickItem*>(host->property("alert").value<QObject*>());
        QVERIFY(question->property("replace").toBool());
        QVERIFY(press(part(question, "replaceButton")));
        // The question came from the list (the name is there): only the replacement is sent.
        QTRY_VERIFY_WITH_TIMEOUT(!uploads().isEmpty() && uploads().last().header("X-Override-File") == "true", 20000);
        int overrides = 0;
        for (const RecordedRequest& request : uploads())
            overrides += request.header("X-Override-File") == "true" ? 1 : 0;
        QCOMPARE(overrides, 1);
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(panel, "c.pdf") && rowOf(panel, "c.pdf")->property("normal").toBool(), 20000);

        // Remove a.pdf from its options menu, after the question.
        QVERIFY(press(part(rowOf(panel, "a.pdf"), "card")));
        QTRY_VERIFY(part(rowOf(panel, "a.pdf"), "optionsButton")->isVisible());
        QVERIFY(press(part(rowOf(panel, "a.pdf"), "optionsButton")));
        QTRY_VERIFY(part(rowOf(panel, "a.pdf"), "optionsMenu")->isVisible());
        QVERIFY(press(part(rowOf(panel, "a.pdf"), "removeMenuItem")));
        QTRY_VERIFY(host->property("alert").value<QObject*>());
        question = qobject_cast<QQuickItem*>(host->property("alert").value<QObject*>());
        QVERIFY(!question->property("replace").toBool());
        QVERIFY(press(part(question, "removeButton")));
        QTRY_VERIFY_WITH_TIMEOUT(!rowOf(panel, "a.pdf"), 20000);

        const QJsonArray files = m_peers.cloud().control("GET", "/state").toObject().value("files").toArray();
        QStringList names;
        for (const QJsonValue& file : files)
            names.append(file.toObject().value("name").toString());
        QCOMPARE(names, QStringList { "c.pdf" });
        m_window = nullptr;
    }
};

int main(int argc, char* argv[])
{
    TestEnvironment::instance();
    QGuiApplication app(argc, argv);
    TestDocumentService test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_documentservice.moc"
