// The document panel over the real hub controller and document list against the cloud stand-in,
// its host doing what the workspace screen does with the panel's requests: three uploads, the
// first refused once and retried from its row, the second cancelled from its cancel menu while it
// uploads, the third replaced after the already-exists question (the stand-in sees
// "X-Override-File"), and one removed after the remove question.

#include "hub/DocumentModel.h"
#include "hub/DocumentSortProxyModel.h"
#include "tests/common/ServiceScreenFixture.h"
#include "tests/common/TestEnvironment.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlPropertyMap>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Gives the QML side the hub's id and name under the context name hubServiceManager. Both are set
// at construction and don't change, so the properties are constant and need no change signal.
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

// One long scenario in which each step builds on the state the one before left in the panel and at
// the cloud. The helpers find rows and buttons by object name in the visual tree, press() clicks
// them in m_window, and uploads() shows what reached the service. Since the rows change with the
// model, the steps look them up again each time and poll until the wanted state shows.
class TestDocumentService : public QObject
{
    Q_OBJECT

private:
    ServiceScreenFixture m_fixture;
    // The window press() clicks into. It belongs to the host object of the running test, so it is
    // valid only between the host's creation and the end of that test.
    QQuickWindow* m_window = nullptr;

    // Items of the visual tree (a list's rows are not QObject children of the list).
    static void itemsNamed(QQuickItem* item, const QString& name, QList<QQuickItem*>* found)
    {
        // Lets callers pass the result of a failed lookup or cast: nothing is found and nothing
        // crashes.
        if (!item)
            return;
        // A parent is added before its children, so the first entry is the outermost match on the
        // first branch that has one.
        if (item->objectName() == name)
            found->append(item);
        for (QQuickItem* child : item->childItems())
            itemsNamed(child, name, found);
    }

    // Finds the visible row of a document by its name, or null. The pointer shouldn't be kept
    // while events run, because the list may destroy the row when its model changes.
    QQuickItem* rowOf(QObject* panel, const QString& name)
    {
        QList<QQuickItem*> rows;
        itemsNamed(qobject_cast<QQuickItem*>(panel), QStringLiteral("documentRow"), &rows);
        for (QQuickItem* row : rows)
            if (row->property("name").toString() == name && row->isVisible())
                return row;
        return nullptr;
    }

    // value(0) gives null for an empty list, and press() answers null with false. A missing row or
    // button thus ends as a failed check in chains such as press(part(rowOf(...), ...)).
    static QQuickItem* part(QQuickItem* item, const char* name)
    {
        QList<QQuickItem*> found;
        itemsNamed(item, QLatin1String(name), &found);
        return found.value(0);
    }

    // Returns true once the click is sent, which doesn't say that the item reacted; callers check
    // the effect themselves.
    bool press(QQuickItem* item)
    {
        if (!item || !item->isVisible())
            return false;
        // Positioners place their children in the polish step. Asking for it and letting events
        // run for 50 ms makes pending moves happen before the centre is measured.
        if (item->parentItem())
            item->parentItem()->polish();
        QTest::qWait(50);
        // Takes the centre in window coordinates: an unscaled item of 40 by 20 whose corner is at
        // (100, 300) is clicked at (120, 310).
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        return true;
    }

    // The recorded upload requests in the order the cloud lists them, read anew at each call so
    // that it can be polled.
    QList<RecordedRequest> uploads()
    {
        QList<RecordedRequest> found;
        for (const RecordedRequest& request : m_fixture.peers().cloud().requests())
            if (request.method == "POST" && request.path.contains("/files/editable"))
                found.append(request);
        return found;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_fixture.start(&error), qPrintable(error));
        DocumentModel::registerQmlType();
    }

    // Takes three files through the panel: a.pdf fails, is retried and later removed; b.pdf is
    // cancelled while uploading; c.pdf is uploaded and then replaced. At the end only c.pdf may be
    // left at the cloud.
    void uploadCancelRetryReplaceRemove()
    {
        const std::unique_ptr<TestHub> signedIn = m_fixture.signedInHub();
        QVERIFY(signedIn);
        TestHub& hub = *signedIn;
        const QString workspaceId = ServiceScreenFixture::newWorkspace(hub, QStringLiteral("Team"));
        QVERIFY(!workspaceId.isEmpty());

        QTemporaryDir folder;
        for (const char* name : { "a.pdf", "b.pdf", "c.pdf" }) {
            QFile file(folder.filePath(QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Each file has 204800 bytes and the 9 of the PDF header, 204809 in all. The size
            // matters for b.pdf, which has to be under way long enough to be cancelled.
            QVERIFY(file.write(QByteArray(200 * 1024, 'x').prepend("%PDF-1.4\n")) > 0);
        }

        DocumentSortProxyModel documents;
        // The panel sees only the sorting proxy, so it is linked with the hub's list in both
        // directions before the host is created.
        documents.setDocumentModelList(hub.documents.get());
        hub.documents->setSortProxy(&documents);
        const QString hubId = m_fixture.account().id;
        ServiceManager serviceManager(hubId);
        // Stands for the canvas manager in QML. The host's handlers read currentCanvasId from it
        // for the replacement and the removal, so it has to be the id of the workspace used for
        // the uploads.
        QQmlPropertyMap canvasManager;
        canvasManager.insert("currentCanvasId", workspaceId);
        canvasManager.insert("currentCanvasName", QStringLiteral("Team"));
        canvasManager.insert("connectedHubs", QVariantList { QVariantMap { { "hubId", hubId } } });
        // Declared after the objects QML uses and before the host, so the host is destroyed first,
        // then the engine, and the objects behind the context names last.
        QQmlEngine engine;
        QString error;
        const std::unique_ptr<QObject> host = ServiceScreenFixture::host(
            engine, hub, hostSource, QStringLiteral("tst_documentservice"),
            { { QStringLiteral("hubServiceManager"), QVariant::fromValue<QObject*>(&serviceManager) },
              { QStringLiteral("CANVAS_MANAGER"), QVariant::fromValue<QObject*>(&canvasManager) },
              { QStringLiteral("DOCUMENT_MODEL_LIST"), QVariant::fromValue<QObject*>(&documents) } },
            &error);
        QVERIFY2(host, qPrintable(error));
        m_window = qobject_cast<QQuickWindow*>(host.get());
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QObject* panel = host->property("panel").value<QObject*>();

        // The first upload is refused once; the second crawls, so that it can be cancelled.
        const QString uploadPath = "/sec/hub/workspaces/" + workspaceId + "/files/editable";
        // Both scripts match the same path, so their order decides which file meets which: the
        // refusal is meant for a.pdf and the slow transfer for b.pdf, as the loop below hands them
        // over.
        m_fixture.peers().cloud().script(QJsonObject { { "method", "POST" }, { "pathPrefix", uploadPath }, { "status", 500 }, { "body", "" } });
        // At 20000 bytes a second the 204809 bytes take about ten seconds, enough to see the row
        // uploading and to open its cancel menu.
        m_fixture.peers().cloud().script(QJsonObject { { "method", "POST" }, { "pathPrefix", uploadPath }, { "action", "pass" },
                                             { "readBytesPerSecond", 20000 } });
        for (const char* name : { "a.pdf", "b.pdf", "c.pdf" })
            hub.controller->uploadDocument(folder.path(), QLatin1String(name), workspaceId);

        // The row may not exist yet while this is polled, so the lookup is tested before its
        // property is read.
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(panel, "a.pdf") && rowOf(panel, "a.pdf")->property("failed").toBool(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(panel, "b.pdf") && rowOf(panel, "b.pdf")->property("uploading").toBool(), 20000);
        QVERIFY(press(part(rowOf(panel, "b.pdf"), "cancelUploadButton")));
        // press() refuses an invisible item, so the menu has to be open before its entry can be
        // pressed.
        QTRY_VERIFY(part(rowOf(panel, "b.pdf"), "cancelMenu")->isVisible());
        QVERIFY(press(part(rowOf(panel, "b.pdf"), "cancelMenuRemove")));
        QTRY_VERIFY_WITH_TIMEOUT(!rowOf(panel, "b.pdf"), 20000);
        // c.pdf has no script and must get through although one upload failed and another was
        // cancelled before it.
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(panel, "c.pdf") && rowOf(panel, "c.pdf")->property("normal").toBool(), 20000);

        QVERIFY(press(part(rowOf(panel, "a.pdf"), "retryButton")));
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(panel, "a.pdf") && rowOf(panel, "a.pdf")->property("normal").toBool(), 20000);

        // c.pdf once more: the question, then the replacement.
        hub.controller->uploadDocument(folder.path(), QStringLiteral("c.pdf"), workspaceId);
        QTRY_VERIFY_WITH_TIMEOUT(host->property("alert").value<QObject*>(), 20000);
        QQuickItem* question = qobject_cast<QQuickItem*>(host->property("alert").value<QObject*>());
        // The host creates the overwrite question with replace set and the remove question without
        // it; this tells the two apart.
        QVERIFY(question->property("replace").toBool());
        QVERIFY(press(part(question, "replaceButton")));
        // The question came from the list (the name is there): only the replacement is sent.
        QTRY_VERIFY_WITH_TIMEOUT(!uploads().isEmpty() && uploads().last().header("X-Override-File") == "true", 20000);
        // The wait above looks only at the last upload. Counting them all shows that the
        // replacement was sent once and not repeated.
        int overrides = 0;
        for (const RecordedRequest& request : uploads())
            overrides += request.header("X-Override-File") == "true" ? 1 : 0;
        QCOMPARE(overrides, 1);
        // The replacement has to be finished before the next step, or the final list of files
        // could be read in the middle of it.
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(panel, "c.pdf") && rowOf(panel, "c.pdf")->property("normal").toBool(), 20000);

        // Remove a.pdf from its options menu, after the question.
        QVERIFY(press(part(rowOf(panel, "a.pdf"), "card")));
        // The options button shows only after the card was clicked, and the menu only after the
        // button, so each is waited for before it is pressed.
        QTRY_VERIFY(part(rowOf(panel, "a.pdf"), "optionsButton")->isVisible());
        QVERIFY(press(part(rowOf(panel, "a.pdf"), "optionsButton")));
        QTRY_VERIFY(part(rowOf(panel, "a.pdf"), "optionsMenu")->isVisible());
        QVERIFY(press(part(rowOf(panel, "a.pdf"), "removeMenuItem")));
        QTRY_VERIFY(host->property("alert").value<QObject*>());
        question = qobject_cast<QQuickItem*>(host->property("alert").value<QObject*>());
        // Also makes sure that this isn't the earlier overwrite question still held in the host's
        // alert property.
        QVERIFY(!question->property("replace").toBool());
        QVERIFY(press(part(question, "removeButton")));
        QTRY_VERIFY_WITH_TIMEOUT(!rowOf(panel, "a.pdf"), 20000);

        // Asks the cloud itself for its files, since a row missing from the panel doesn't prove
        // that the file is gone there.
        const QJsonArray files = m_fixture.peers().cloud().control("GET", "/state").toObject().value("files").toArray();
        QStringList names;
        for (const QJsonValue& file : files)
            names.append(file.toObject().value("name").toString());
        // A single name shows three things: the cancelled b.pdf left nothing behind, a.pdf was
        // really deleted, and the replacement of c.pdf didn't add a second entry.
        QCOMPARE(names, QStringList { "c.pdf" });
        // The host and its window are destroyed when the function returns, and the member must not
        // keep pointing at them.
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
