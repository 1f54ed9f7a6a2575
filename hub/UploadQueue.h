#pragma once

#include "network/rest/records/FileUploadEditableResponseModel.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class DocumentModelList;

namespace Plovant {
class FileUploadEditableResponse;
class PlovantAPI;
} // namespace Plovant

// The documents uploaded into the open workspace, strictly one at a time: a requested upload adds
// its row (WAITING) to the document list and waits behind the others; the next one starts only
// once the running one has answered (uploaded, failed, refused as a name the workspace has, or
// aborted). A replace reuses the row of that name and is sent with "X-Override-File: true".
// GUI thread only; held by DocumentOperations, whose controller relays its signals.
//
// - Clearing the document list also empties the queue and aborts the running upload: their rows
//   are gone.
// - A queued entry whose row has gone is skipped, and the next one starts.
// - cancelUploadDocument acts on a running or waiting upload only; a row that is not uploading
//   (uploaded, failed) is left as it is.
class UploadQueue : public QObject
{
    Q_OBJECT

public:
    // The list may be set later (setDocumentModelList); neither is owned.
    UploadQueue(Plovant::PlovantAPI* api, DocumentModelList* documents, QObject* parent = nullptr);
    ~UploadQueue() override;

    void setDocumentModelList(DocumentModelList* documents);

    // filePath: the folder of the file, as a file URL or a local path; fileName: the file's name in it.
    void uploadDocument(const QString& filePath, const QString& fileName, const QString& workspaceId, bool replace = false);
    void retryUploadDocument(const QString& fileUid, const QString& workspaceId);
    void cancelUploadDocument(const QString& fileUid);
    void cancelUploadDocumentQueue();

    // The upload on its way ("" when none) and the uids waiting, in order.
    QString runningUid() const;
    QStringList waitingUids() const;

signals:
    // An upload ended, whichever way ("" after cancelling them all).
    void uploadDocumentFinished(QString workspaceId);
    // The workspace has a file of that name; filePath is the folder to upload it from again.
    void uploadDocumentAlreadyExist(QString fileName, QString filePath, QString workspaceId);
    // The service accepted an upload; its row now carries the service's uid.
    void documentUploaded(QString workspaceId, QString fileUid);

private:
    struct Entry
    {
        QString uid;
        bool replace = false;
        QString workspaceId;
    };

    // Starts the first waiting entry that still has its row, when no upload runs.
    void _startNext();
    bool _start(const Entry& entry);
    void _onProgress(const QString& uid, qlonglong bytesSent, qlonglong bytesTotal);
    void _onUploaded(Plovant::FileUploadEditableResponse* response, bool done, const Plovant::FileUploadEditableResponseModel& record);
    void _onAlreadyExists(Plovant::FileUploadEditableResponse* response);
    // The running upload's answer is in: it stops being the running one.
    Entry _endRunning(Plovant::FileUploadEditableResponse* response);
    void _abortRunning();
    int _waitingIndex(const QString& uid) const;
    void _onDocumentsCleared();

    Plovant::PlovantAPI* m_api;
    QPointer<DocumentModelList> m_documents;
    // Waiting uploads, first to start first.
    QList<Entry> m_waiting;
    // The upload on its way, with its request.
    Entry m_running;
    QPointer<Plovant::FileUploadEditableResponse> m_runningResponse;
    // Uids of rows added by uploadDocument that the service has not accepted yet.
    QStringList m_newUploads;
};
