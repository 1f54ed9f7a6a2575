#pragma once

#include "hub/DocumentModel.h"
#include "hub/TemporaryFolder.h"
#include "hub/UploadQueue.h"
#include "xmpp/iq/HubInfo.h"

#include <QList>
#include <QMultiMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class DocumentModelList;
class XMPPMessenger;

namespace Plovant {
class PlovantAPI;
} // namespace Plovant

// The hub controller's document operations on the open workspace's files: uploads (through its
// UploadQueue, one at a time), downloads, deletions, the file list, page previews downloaded into
// the private temporary folder, opening and closing a file through the hub server, and the hub
// server's file events, which keep the document list current. GUI thread only. Every result is a
// signal named as the controller names it, or a change of the document list.
//
// What the controller hands over:
// - the REST client and the messenger (may be null: opening a file then fails with
//   openFileError), not owned; the constructor connects the messenger's file events and answers;
// - the document list, now or later through setDocumentModelList (not owned);
// - this hub's id and name, again through setHubIdentity when they change;
// - the private temporary folder (firstStandardLocation of the temporary type: the document list
//   takes over only page files that lie there).
// What it connects: every signal below to its own signal of the same name, and sendFailed
// to its failure path for a lost XMPP connection.
//
// A file id names a page file only when it is a uuid; file names from other hubs are shown, never
// used as paths. A download that fails gives downloadDocumentError. A file event for a file that
// is listed already updates its row. Opening or closing a file without its ids gives
// openFileError or closeFileError; only a send the messenger could not make is an XMPP failure.
class DocumentOperations : public QObject
{
    Q_OBJECT

public:
    DocumentOperations(Plovant::PlovantAPI* api, XMPPMessenger* messenger, DocumentModelList* documents,
                       const QString& hubId, const QString& hubName, const QString& temporaryFolder,
                       QObject* parent = nullptr);
    ~DocumentOperations() override;

    void setDocumentModelList(DocumentModelList* documents);
    void setHubIdentity(const QString& hubId, const QString& hubName);
    UploadQueue& uploadQueue() { return m_uploads; }

    // ---- the controller's invokables of this flow
    void uploadDocument(const QString& filePath, const QString& fileName, const QString& workspaceId, bool replace = false);
    void retryUploadDocument(const QString& fileUid, const QString& workspaceId);
    void cancelUploadDocument(const QString& fileUid);
    void cancelUploadDocumentQueue();
    void downloadDocument(const QUrl& filePath, const QString& fileUid, const QString& workspaceId);
    void deleteDocument(const QString& fileUid, const QString& workspaceId);
    void openFile(const QString& fileUid, const QString& workspaceId);
    void closeFile(const QString& fileUid, const QString& workspaceId);
    void filesUploaded(const QString& workspaceId);
    void filePreviewInfo(const QString& workspaceId, const QString& fileUid, int pageNumber = 0);
    void pagePreview(const QString& fileUid, int pageNumber, const QString& pagePreviewUrl);
    // Whether the document of that name is open here or on any hub; false when none has the name.
    bool fileOpened(const QString& fileName) const;

public slots:
    // The hub server's file events and answers (connected to the messenger by the constructor).
    void onFileCreated(const QString& workspaceId, qlonglong creationTs, const QString& uid, const QString& name,
                       const QString& url, const QString& mimeType, qlonglong size, const QString& md5Sum);
    void onFileDeleted(const QString& workspaceId, const QString& uid);
    void onFileReplaced(const QString& workspaceId, qlonglong creationTs, const QString& uid, const QString& name,
                        const QString& url, const QString& mimeType, qlonglong size, const QString& md5Sum);
    void onFileOpened(const QString& workspaceId, const QString& uid, const QList<xmpp::iq::HubInfo>& presence);
    void onFileClosed(const QString& workspaceId, const QString& uid);
    void onFileOpenedReceived(const QString& workspaceId, const QString& uid, const xmpp::iq::HubInfo& hubInfo);
    void onFileClosedReceived(const QString& workspaceId, const QString& uid, const xmpp::iq::HubInfo& hubInfo);
    void onFilePreviewUpdated(const QString& workspaceId, const QString& uid);
    void onFilePreviewFailed(const QString& workspaceId, const QString& uid);

signals:
    void uploadDocumentFinished(QString workspaceId);
    void uploadDocumentAlreadyExist(QString fileName, QString filePath, QString workspaceId);
    void pagePreviewError(QString fileUid, int pageNumber);
    void downloadDocumentError(QString fileUid);
    void openFileError(QString fileUid, QString workspaceId);
    void closeFileError(QString fileUid, QString workspaceId);
    // The messenger could not send (no connection, or the send failed).
    void sendFailed();

private:
    enum class FileRequest { Open, Close };
    void _fileRequest(FileRequest request, const QString& fileUid, const QString& workspaceId);
    // A document of the service's record of another hub's file (the name percent-decoded).
    static void _fillAnnounced(DocumentModel& document, qlonglong creationTs, const QString& uid, const QString& name,
                               const QString& url, const QString& mimeType, qlonglong size);
    void _setNoPreview(const QString& fileUid);

    Plovant::PlovantAPI* m_api;
    QPointer<XMPPMessenger> m_messenger;
    QPointer<DocumentModelList> m_documents;
    QString m_hubId;
    QString m_hubName;
    TemporaryFolder m_temporary;
    UploadQueue m_uploads;
    // Preview requests under way: (file uid, -1) for the preview info, (file uid, page) for a page.
    QMultiMap<QString, int> m_pendingPreviews;
};
