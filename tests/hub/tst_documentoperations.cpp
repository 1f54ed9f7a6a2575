#include "hub/DocumentOperations.h"

#include "app/StandardPaths.h"
#include "hub/DocumentModelList.h"
#include "hub/TemporaryFolder.h"
#include "network/rest/responses/FileUploadEditableResponse.h"
#include "tests/common/EmissionLog.h"
#include "tests/common/TestEnvironment.h"
#include "tests/network/RestTestSupport.h"
#include "xmpp/XMPPMessenger.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <memory>

#include <sys/stat.h>

using namespace Plovant;

namespace {

const QString kHubId = QStringLiteral("hub-test-1");
const QString kHubName = QStringLiteral("Test hub");

QString temporaryFolder()
{
    return firstStandardLocation(QStandardPaths::TempLocation);
}

QStringList temporaryFiles()
{
    return QDir(temporaryFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

int modeOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// The content of a test file: its name, then filler, so that every file differs.
QByteArray contentOf(const QString& name, int size)
{
    QByteArray content = name.toUtf8() + '\n';
    content += QByteArray(qMax(0, size - content.size()), 'd');
    return content;
}

} // namespace

// The document operations and the upload queue against the cloud stand-in, which reads uploads
// at a set pace and counts the uploads under way: one at a time, whatever is asked.
class TestDocumentOperations : public RestTest
{
    Q_OBJECT

private:
    QTemporaryDir m_files;
    QString m_workspace;
    std::unique_ptr<DocumentModelList> m_list;
    std::unique_ptr<DocumentOperations> m_operations;
    std::unique_ptr<EmissionLog> m_log;

    QString folderUrl() const { return QUrl::fromLocalFile(m_files.path()).toString(); }
    UploadQueue& queue() { return m_operations->uploadQueue(); }

    QString makeFile(const QString& name, int size = 100 * 1024)
    {
        QFile file(m_files.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(contentOf(name, size)) != size)
            return QString();
        return file.fileName();
    }

    bool settled() { return QTest::qWaitFor([this] { return api().pendingCount() == 0; }, 30000); }

    QString uploadKind() const { return "POST /sec/hub/workspaces/" + m_workspace + "/files/editable"; }

    // The uploads the stand-in saw: under way now, at most at once, and in all.
    QJsonObject uploads() { return standIn().control("GET", "/concurrency").toObject().value(uploadKind()).toObject(); }

    // The service reads every upload body at that pace.
    void throttle(int bytesPerSecond)
    {
        standIn().script(QJsonObject { { "method", "POST" }, { "pathPrefix", "/sec/hub/workspaces/" + m_workspace + "/files/editable" },
                                       { "action", "pass" }, { "readBytesPerSecond", bytesPerSecond }, { "times", -1 } });
    }

    // The uploads whose bodies the stand-in read whole: each one's file name and override header.
    QStringList receivedUploads()
    {
        QStringList result;
        for (const RecordedRequest& request : standIn().requests())
            if (request.path.endsWith("/files/editable"))
                result.append(QUrl::fromPercentEncoding(request.header("X-File-Name")) + ':'
                              + QString::fromLatin1(request.header("X-Override-File")));
        return result;
    }

    QString uidOf(const QString& name) const
    {
        const DocumentModel* document = m_list->documentByName(name);
        return document ? document->fileUid() : QString();
    }

    int stateOf(const QString& name) const
    {
        const DocumentModel* document = m_list->documentByName(name);
        return document ? int(document->state()) : -1;
    }

    void upload(const QString& name, bool replace = false)
    {
        QVERIFY(!makeFile(name).isEmpty() || replace);
        m_operations->uploadDocument(folderUrl(), name, m_workspace, replace);
    }

    // A file in the service's workspace that the list does not show.
    void storeAtTheService(const QString& name)
    {
        const QString path = makeFile(name);
        QCOMPARE(answerOf(api().uploadEditableFile(path, m_workspace, false)).signal, QByteArray("fileUploaded"));
        standIn().clearRequests();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_files.isValid());
        QVERIFY(m_fixture.start());
    }

    void init()
    {
        QString board;
        m_fixture.resetWithWorkspace(&m_workspace, &board);
        standIn().control("DELETE", "/concurrency");
        // Two stand-in pages for each document, there at once: the files uploaded here are not
        // real documents, and these tests are about the controller, not the rendering.
        standIn().control("POST", "/config", QJsonObject { { "previewPages", 2 } });
        m_list = std::make_unique<DocumentModelList>();
        m_operations = std::make_unique<DocumentOperations>(&api(), nullptr, m_list.get(), kHubId, kHubName, temporaryFolder());
        m_log = std::make_unique<EmissionLog>(m_operations.get());
    }

    void cleanup()
    {
        m_log.reset();
        m_operations.reset();
        m_list.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const QString& name : temporaryFiles())
            QFile::remove(QDir(temporaryFolder()).filePath(name));
        QDir(m_files.path()).removeRecursively();
        QDir().mkpath(m_files.path());
    }

    // Three uploads asked for at once go one after the other, in order.
    void uploadsGoOneAtATime()
    {
        throttle(400 * 1024);
        upload("a.pdf");
        upload("b.txt");
        upload("c.docx");
        QCOMPARE(stateOf("a.pdf"), int(DocumentModel::DOCUMENT_STATE_UPLOADING));
        QCOMPARE(stateOf("b.txt"), int(DocumentModel::DOCUMENT_STATE_WAITING));
        QCOMPARE(stateOf("c.docx"), int(DocumentModel::DOCUMENT_STATE_WAITING));
        QCOMPARE(queue().runningUid(), uidOf("a.pdf"));
        QCOMPARE(queue().waitingUids(), (QStringList { uidOf("b.txt"), uidOf("c.docx") }));

        QVERIFY(m_log->waitFor("uploadDocumentFinished", 3, 30000));
        QCOMPARE(receivedUploads(), (QStringList { "a.pdf:false", "b.txt:false", "c.docx:false" }));
        QCOMPARE(uploads().value("peak").toInt(), 1);
        QCOMPARE(uploads().value("total").toInt(), 3);
        for (const QString name : { "a.pdf", "b.txt", "c.docx" }) {
            QCOMPARE(stateOf(name), int(DocumentModel::DOCUMENT_STATE_UPLOADED));
            // The row carries the service's uid now.
            QVERIFY(TemporaryFolder::isUuid(uidOf(name)));
            QVERIFY(!uidOf(name).startsWith('{'));
            QCOMPARE(m_list->documentByName(name)->size(), qlonglong(100 * 1024));
        }
        QCOMPARE(m_list->uploadCounter(), 0);
        QCOMPARE(m_log->first("uploadDocumentFinished"), QVariantList { m_workspace });
    }

    // A replace of the file being uploaded aborts it and sends the file again, as a replace,
    // once the aborted request has ended.
    void replaceWhileUploading()
    {
        throttle(50 * 1024);
        upload("a.pdf");
        QVERIFY(QTest::qWaitFor([this] { return uploads().value("active").toInt() == 1; }, 10000));
        upload("a.pdf", true);
        QVERIFY(m_log->waitFor("uploadDocumentFinished", 2, 30000));
        QCOMPARE(m_list->length(), 1);
        QCOMPARE(stateOf("a.pdf"), int(DocumentModel::DOCUMENT_STATE_UPLOADED));
        QCOMPARE(receivedUploads(), QStringList { "a.pdf:true" });
        QCOMPARE(uploads().value("total").toInt(), 2);
        QCOMPARE(uploads().value("peak").toInt(), 1);
    }

    // A failed upload is retried on demand; cancelling acts on running and waiting uploads only.
    void retryAndCancel()
    {
        standIn().script(QJsonObject { { "method", "POST" }, { "pathPrefix", "/sec/hub/workspaces/" + m_workspace + "/files" },
                                       { "status", 500 }, { "body", "" } });
        upload("a.pdf");
        QVERIFY(m_log->waitFor("uploadDocumentFinished"));
        const QString failed = uidOf("a.pdf");
        QCOMPARE(stateOf("a.pdf"), int(DocumentModel::DOCUMENT_STATE_FAILED));
        QCOMPARE(m_list->failedCounter(), 1);
        // Cancelling a failed upload changes nothing: nothing runs for it.
        m_operations->cancelUploadDocument(failed);
        QCOMPARE(stateOf("a.pdf"), int(DocumentModel::DOCUMENT_STATE_FAILED));

        m_operations->retryUploadDocument(failed, m_workspace);
        QVERIFY(m_log->waitFor("uploadDocumentFinished", 2));
        QCOMPARE(stateOf("a.pdf"), int(DocumentModel::DOCUMENT_STATE_UPLOADED));
        QCOMPARE(m_list->failedCounter(), 0);
        // Nor does cancelling an uploaded document.
        m_operations->cancelUploadDocument(uidOf("a.pdf"));
        QCOMPARE(stateOf("a.pdf"), int(DocumentModel::DOCUMENT_STATE_UPLOADED));
        QCOMPARE(m_list->length(), 1);

        // A waiting upload goes at once and is never sent; the running one goes when it has
        // answered, and the next one runs.
        standIn().clearRequests();
        throttle(100 * 1024);
        upload("b.txt");
        upload("c.txt");
        upload("d.txt");
        m_operations->cancelUploadDocument(uidOf("d.txt"));
        QCOMPARE(stateOf("d.txt"), -1);
        m_operations->cancelUploadDocument(uidOf("b.txt"));
        QVERIFY(m_log->waitFor("uploadDocumentFinished", 4, 30000));
        QCOMPARE(stateOf("b.txt"), -1);
        QCOMPARE(stateOf("c.txt"), int(DocumentModel::DOCUMENT_STATE_UPLOADED));
        QCOMPARE(receivedUploads(), QStringList { "c.txt:false" });
        QCOMPARE(m_list->length(), 2);
    }

    void cancelEveryUpload()
    {
        throttle(50 * 1024);
        upload("a.pdf");
        upload("b.txt");
        upload("c.txt");
        QVERIFY(QTest::qWaitFor([this] { return uploads().value("active").toInt() == 1; }, 10000));
        m_operations->cancelUploadDocumentQueue();
        QVERIFY(settled());
        QCOMPARE(m_list->length(), 0);
        QCOMPARE(m_log->count("uploadDocumentFinished"), 2);
        QCOMPARE(m_log->emissions().last().arguments, QVariantList { QString() });
        QCOMPARE(receivedUploads(), QStringList());
        QCOMPARE(uploads().value("total").toInt(), 1);
    }

    // The list emptied (the workspace closed) takes the queue with it: the next upload runs at once.
    void clearingTheListEmptiesTheQueue()
    {
        throttle(50 * 1024);
        upload("a.pdf");
        upload("b.txt");
        upload("c.txt");
        m_list->clearDocuments();
        QCOMPARE(queue().runningUid(), QString());
        QCOMPARE(queue().waitingUids(), QStringList());

        standIn().clearScript();
        upload("d.txt");
        QCOMPARE(queue().runningUid(), uidOf("d.txt"));
        QVERIFY(m_log->waitFor("uploadDocumentFinished", 2));
        QVERIFY(settled());
        QCOMPARE(receivedUploads(), QStringList { "d.txt:false" });
        QCOMPARE(m_list->length(), 1);
        QCOMPARE(stateOf("d.txt"), int(DocumentModel::DOCUMENT_STATE_UPLOADED));
    }

    // A waiting upload whose row has gone is skipped; the one behind it runs.
    void uploadWithoutItsRowIsSkipped()
    {
        throttle(200 * 1024);
        upload("a.pdf");
        upload("b.txt");
        upload("c.txt");
        QVERIFY(m_list->removeDocument(uidOf("b.txt")));
        QVERIFY(m_log->waitFor("uploadDocumentFinished", 2, 30000));
        QVERIFY(settled());
        QCOMPARE(receivedUploads(), (QStringList { "a.pdf:false", "c.txt:false" }));
        QCOMPARE(stateOf("c.txt"), int(DocumentModel::DOCUMENT_STATE_UPLOADED));
    }

    // A name the workspace has: refused at once when listed, by the service (412) when not; the
    // screen may then send it again as a replace.
    void namesTheWorkspaceHas()
    {
        storeAtTheService("taken.pdf");
        upload("taken.pdf");
        QVERIFY(m_log->waitFor("uploadDocumentFinished"));
        QCOMPARE(m_log->names(), (QList<QByteArray> { "uploadDocumentAlreadyExist", "uploadDocumentFinished" }));
        QCOMPARE(m_log->first("uploadDocumentAlreadyExist"), (QVariantList { "taken.pdf", folderUrl(), m_workspace }));
        QCOMPARE(m_list->length(), 0);

        // Again from the folder the refusal named, as a replace.
        const QString folder = m_log->first("uploadDocumentAlreadyExist").value(1).toString();
        m_log->clear();
        m_operations->uploadDocument(folder, "taken.pdf", m_workspace, true);
        QVERIFY(m_log->waitFor("uploadDocumentFinished"));
        QCOMPARE(stateOf("taken.pdf"), int(DocumentModel::DOCUMENT_STATE_UPLOADED));
        QCOMPARE(receivedUploads(), (QStringList { "taken.pdf:false", "taken.pdf:true" }));
        const QJsonArray files = m_fixture.state().value("files").toArray();
        QCOMPARE(files.size(), 1);

        // Listed already: refused without a request.
        QVERIFY(settled());
        m_log->clear();
        standIn().clearRequests();
        m_operations->uploadDocument(folderUrl(), "taken.pdf", m_workspace);
        QCOMPARE(m_log->names(), QList<QByteArray> { "uploadDocumentAlreadyExist" });
        QVERIFY(settled());
        QCOMPARE(standIn().requests().size(), 0);
        QCOMPARE(m_list->length(), 1);
    }

    // Another hub's file event for a file the list has already updates that row.
    void fileEventsOfListedFiles()
    {
        upload("a.pdf");
        QVERIFY(m_log->waitFor("uploadDocumentFinished"));
        const QString uid = uidOf("a.pdf");
        m_operations->onFileCreated(m_workspace, 42, uid, "a%20renamed.pdf", "https://files.test/a", "application/pdf", 7, "md5");
        QCOMPARE(m_list->length(), 1);
        QCOMPARE(m_list->documentAt(0)->name(), QString("a renamed.pdf"));
        QCOMPARE(m_list->documentAt(0)->size(), qlonglong(7));
        QCOMPARE(int(m_list->documentAt(0)->state()), int(DocumentModel::DOCUMENT_STATE_UPLOADED));

        // A new file is added; its name is a name, never a path.
        const QString other = QUuid::createUuid().toString(QUuid::WithoutBraces);
        m_operations->onFileCreated(m_workspace, 43, other, "..%2F..%2Fevil.pdf", "https://files.test/b", "application/pdf", 9, "md5");
        QCOMPARE(m_list->length(), 2);
        QCOMPARE(m_list->documentByFileUid(other)->name(), QString("../../evil.pdf"));
        QCOMPARE(m_list->documentByFileUid(other)->localFilePath(), QString());

        m_operations->onFileDeleted(m_workspace, other);
        QCOMPARE(m_list->length(), 1);
    }

    // An uploaded document's previews: the information, then the first page's picture in an
    // owner-only file of the temporary folder that the document owns.
    void previews()
    {
        upload("a.pdf");
        QVERIFY(m_log->waitFor("uploadDocumentFinished"));
        const QString uid = uidOf("a.pdf");
        DocumentModel* document = m_list->documentByFileUid(uid);
        QVERIFY(QTest::qWaitFor([&] { return !document->pagesLocalPath().value(0).isEmpty(); }, 20000));
        QCOMPARE(document->numberOfPages(), 2);
        QCOMPARE(document->pagesLocalPath().value(1), QString());
        const QString page = document->pagesLocalPath().value(0);
        QVERIFY2(QFileInfo(page).fileName().startsWith("Sarvik Hub."), qPrintable(page));
        QCOMPARE(QFileInfo(page).absolutePath(), QFileInfo(temporaryFolder()).absoluteFilePath());
        QCOMPARE(modeOf(page), 0600);
        QCOMPARE(document->previewInfo().ownedFiles(), QStringList { QFileInfo(page).canonicalFilePath() });

        // Asked twice before the answer: one request.
        standIn().clearRequests();
        m_operations->filePreviewInfo(m_workspace, uid, 1);
        m_operations->filePreviewInfo(m_workspace, uid, 1);
        QVERIFY(QTest::qWaitFor([&] { return !document->pagesLocalPath().value(1).isEmpty(); }, 20000));
        QVERIFY(settled());
        int infoRequests = 0;
        for (const RecordedRequest& request : standIn().requests())
            infoRequests += request.path.endsWith("/preview-info") ? 1 : 0;
        QCOMPARE(infoRequests, 1);
        // The new preview info replaced the old one, and with it the first page's file.
        QVERIFY(!QFileInfo::exists(page));
        QCOMPARE(temporaryFiles().size(), 1);
    }

    void failedPagePictures_data()
    {
        QTest::addColumn<QString>("fileUid");
        QTest::addColumn<QJsonObject>("rule");
        QTest::addColumn<bool>("requested");
        const QJsonObject refused { { "method", "GET" }, { "pathPrefix", "/previews/" }, { "status", 500 }, { "body", "" } };
        QTest::newRow("refused by the server") << QString() << refused << true;
        QTest::newRow("a file id that is a path") << "../../x" << QJsonObject() << false;
        QTest::newRow("a file id with a uuid and more") << QUuid::createUuid().toString() + "/.." << QJsonObject() << false;
    }

    void failedPagePictures()
    {
        QFETCH(QString, fileUid);
        QFETCH(QJsonObject, rule);
        QFETCH(bool, requested);
        if (!rule.isEmpty())
            standIn().script(rule);
        if (fileUid.isEmpty())
            fileUid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        m_operations->pagePreview(fileUid, 0, standIn().baseUrl() + "/previews/" + fileUid + "/1.png");
        QVERIFY(m_log->waitFor("pagePreviewError"));
        QCOMPARE(m_log->first("pagePreviewError"), (QVariantList { fileUid, 0 }));
        QVERIFY(settled());
        QCOMPARE(standIn().requests().size(), requested ? 1 : 0);
        QCOMPARE(temporaryFiles(), QStringList());
    }

    // A download reports its failure; nothing is written then.
    void downloads()
    {
        upload("a.pdf");
        QVERIFY(m_log->waitFor("uploadDocumentFinished"));
        const QString uid = uidOf("a.pdf");
        QTemporaryDir target;
        QVERIFY(settled()); // the previews fetched after the upload
        const QUrl saved = QUrl::fromLocalFile(target.filePath("saved.pdf"));
        m_operations->downloadDocument(saved, uid, m_workspace);
        QVERIFY(settled());
        QCOMPARE(m_log->count("downloadDocumentError"), 0);
        QCOMPARE(readWholeFile(saved.toLocalFile()), contentOf("a.pdf", 100 * 1024));

        standIn().script(QJsonObject { { "method", "GET" }, { "pathPrefix", "/sec/hub/workspaces/" }, { "status", 500 }, { "body", "" } });
        const QUrl failed = QUrl::fromLocalFile(target.filePath("failed.pdf"));
        m_operations->downloadDocument(failed, uid, m_workspace);
        QVERIFY(m_log->waitFor("downloadDocumentError"));
        QCOMPARE(m_log->first("downloadDocumentError"), QVariantList { uid });
        QVERIFY(!QFileInfo::exists(failed.toLocalFile()));
    }

    void deletions()
    {
        upload("a.pdf");
        upload("b.pdf");
        QVERIFY(m_log->waitFor("uploadDocumentFinished", 2));
        standIn().script(QJsonObject { { "method", "DELETE" }, { "pathPrefix", "/sec/hub/workspaces/" }, { "status", 500 }, { "body", "" } });
        m_operations->deleteDocument(uidOf("a.pdf"), m_workspace);
        QCOMPARE(stateOf("a.pdf"), int(DocumentModel::DOCUMENT_STATE_DELETING));
        QVERIFY(settled());
        QCOMPARE(stateOf("a.pdf"), int(DocumentModel::DOCUMENT_STATE_DELETE_FAILED));
        m_operations->deleteDocument(uidOf("b.pdf"), m_workspace);
        QVERIFY(settled());
        QCOMPARE(stateOf("b.pdf"), -1);

        // The list is fetched again from the service.
        m_operations->filesUploaded(m_workspace);
        QCOMPARE(m_list->length(), 0);
        QVERIFY(settled());
        QCOMPARE(m_list->length(), 1);
        QCOMPARE(stateOf("a.pdf"), int(DocumentModel::DOCUMENT_STATE_UPLOADED));
    }

    // Opening and closing a file: missing ids are the caller's error; only a send the messenger
    // could not make is an XMPP failure.
    void fileRequests_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("fileUid");
        QTest::addColumn<QString>("workspaceId");
        QTest::addColumn<QList<QByteArray>>("expected");
        QTest::newRow("open without a file id") << true << "" << "w" << QList<QByteArray> { "openFileError" };
        QTest::newRow("open without a workspace id") << true << "f" << "" << QList<QByteArray> { "openFileError" };
        QTest::newRow("close without a workspace id") << false << "f" << "" << QList<QByteArray> { "closeFileError" };
        QTest::newRow("open while not connected") << true << "f" << "w" << QList<QByteArray> { "sendFailed" };
        QTest::newRow("close while not connected") << false << "f" << "w" << QList<QByteArray> { "sendFailed" };
    }

    void fileRequests()
    {
        QFETCH(bool, open);
        QFETCH(QString, fileUid);
        QFETCH(QString, workspaceId);
        QFETCH(QList<QByteArray>, expected);
        XMPPMessenger messenger;
        DocumentOperations operations(&api(), &messenger, m_list.get(), kHubId, kHubName, temporaryFolder());
        EmissionLog log(&operations);
        if (open)
            operations.openFile(fileUid, workspaceId);
        else
            operations.closeFile(fileUid, workspaceId);
        QCOMPARE(log.names(), expected);
    }
};

TESSARY_TEST_MAIN(TestDocumentOperations, QCoreApplication)

#include "tst_documentoperations.moc"
