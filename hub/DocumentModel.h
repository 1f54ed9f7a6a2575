#pragma once

#include "canvas/models/DocumentModelPresences.h"
#include "hub/DocumentPreviewInfoModel.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

// One file of the open workspace: its identity and metadata from the cloud service, its upload
// or deletion state, whether a document window shows it here, the hubs that have it open and its
// page previews. QML type "DocumentModel" of module "Hub" (uncreatable), for its state values.
//
// The document owns what it hands out: the presence objects of hubsOnDocument and its preview
// info are its children, kept for as long as the document (a presence that leaves is deleted
// later, as QML may still hold it).
class DocumentModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(QString fileUid READ fileUid WRITE setFileUid NOTIFY fileUidChanged)
    Q_PROPERTY(QString mimeType READ mimeType WRITE setMimeType NOTIFY mimeTypeChanged)
    Q_PROPERTY(qlonglong size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(qlonglong creationTs READ creationTs WRITE setCreationTs NOTIFY creationTsChanged)
    Q_PROPERTY(QString md5Sum READ md5Sum WRITE setMd5Sum NOTIFY md5SumChanged)
    Q_PROPERTY(DocumentState state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(bool isOpen READ isOpen WRITE setIsOpen NOTIFY isOpenChanged)
    Q_PROPERTY(QVariantList hubsOnDocument READ hubsOnDocumentToQml NOTIFY hubsOnDocumentChanged)
    Q_PROPERTY(qlonglong uploadProgress READ uploadProgress WRITE setUploadProgress NOTIFY uploadProgressChanged)
    Q_PROPERTY(int numberOfPages READ numberOfPages NOTIFY numberOfPagesChanged)
    Q_PROPERTY(QStringList pagesUrl READ pagesUrl NOTIFY pagesUrlChanged)
    Q_PROPERTY(QStringList pagesLocalPath READ pagesLocalPath NOTIFY pagesLocalPathChanged)
    Q_PROPERTY(int previewCurrentPage READ previewCurrentPage WRITE setPreviewCurrentPage NOTIFY previewCurrentPageChanged)
    Q_PROPERTY(DocumentPreviewInfoModel* previewInfo READ previewInfoObject NOTIFY previewInfoChanged)

public:
    enum DocumentState {
        DOCUMENT_STATE_NONE = -1,
        DOCUMENT_STATE_WAITING = 0,
        DOCUMENT_STATE_UPLOADING = 1,
        DOCUMENT_STATE_PROCESSING = 2,
        DOCUMENT_STATE_CANCELLED = 3,
        DOCUMENT_STATE_UPLOADED = 4,
        DOCUMENT_STATE_FAILED = 5,
        DOCUMENT_STATE_DELETING = 6,
        DOCUMENT_STATE_DELETE_FAILED = 7,
        DOCUMENT_STATE_MAX = 8,
    };
    Q_ENUM(DocumentState)

    explicit DocumentModel(QObject* parent = nullptr);
    // Copies everything but isOpen and uploadProgress (false and 0): name, url, fileUid,
    // mimeType, size, creationTs, md5Sum, state, the hubs, localFilePath and the preview info's
    // values (no page file: those stay the other's).
    DocumentModel(const DocumentModel& other, QObject* parent = nullptr);
    ~DocumentModel() override;

    // The meta-types of the state, the document and its preview info, once.
    static void registerMetaTypes();
    // The uncreatable QML type, with the meta-types.
    static void registerQmlType();
    // WAITING, UPLOADING and PROCESSING.
    static bool isUploadingState(int state);

    QString name() const { return m_name; }
    void setName(const QString& name);
    QString url() const { return m_url; }
    void setUrl(const QString& url);
    QString fileUid() const { return m_fileUid; }
    void setFileUid(const QString& fileUid);
    QString mimeType() const { return m_mimeType; }
    void setMimeType(const QString& mimeType);
    qlonglong size() const { return m_size; }
    void setSize(qlonglong size);
    qlonglong creationTs() const { return m_creationTs; }
    void setCreationTs(qlonglong creationTs);
    QString md5Sum() const { return m_md5Sum; }
    void setMd5Sum(const QString& md5Sum);
    DocumentState state() const { return m_state; }
    void setState(DocumentState state);
    bool isOpen() const { return m_isOpen; }
    void setIsOpen(bool isOpen);
    qlonglong uploadProgress() const { return m_uploadProgress; }
    void setUploadProgress(qlonglong uploadProgress);
    // The full local path of the file being uploaded; empty once the service's record replaced it.
    QString localFilePath() const { return m_localFilePath; }
    void setLocalFilePath(const QString& localFilePath);

    // The hubs that have the document open, as values.
    QList<DocumentModelPresences> hubsOnDocument() const;
    // Takes the given hubs' values; always emits hubsOnDocumentChanged.
    void setHubsOnDocument(const QList<DocumentModelPresences>& hubs);
    // The document's own presence objects, for QML.
    QVariantList hubsOnDocumentToQml() const;
    int hubCount() const { return m_hubs.size(); }
    // Renames a listed hub or adds it; always emits hubsOnDocumentChanged.
    void addHubOnDocument(const DocumentModelPresences& presence);
    // Takes out the first entry with the presence's hub id, if any; always emits.
    void removeHubOnDocument(const DocumentModelPresences& presence);
    // The name of the first entry with that hub id, else "".
    QString hubNameOf(const QString& hubId) const;
    // The names of the entries of other hubs, in list order.
    QStringList hubNamesExcept(const QString& hubId) const;

    int numberOfPages() const { return m_previewInfo.numberOfPages(); }
    QStringList pagesUrl() const { return m_previewInfo.pagesUrl(); }
    QStringList pagesLocalPath() const { return m_previewInfo.pagesLocalPath(); }
    int previewCurrentPage() const { return m_previewInfo.currentPage(); }
    void setPreviewCurrentPage(int page);
    const DocumentPreviewInfoModel& previewInfo() const { return m_previewInfo; }
    // The document's own preview info; the document keeps it.
    DocumentPreviewInfoModel* previewInfoObject() { return &m_previewInfo; }
    // Takes the values of info (see DocumentPreviewInfoModel's assignment), then announces every
    // preview property once.
    void setPreviewInfo(const DocumentPreviewInfoModel& info);
    void setNumberOfPages(int numberOfPages);
    // The hub has downloaded the page's picture into path (a file of the temporary folder): the
    // document lists it and deletes it when it is replaced or goes.
    void setPageLocalPath(int page, const QString& path);

signals:
    void nameChanged();
    void urlChanged();
    void fileUidChanged();
    void mimeTypeChanged();
    void sizeChanged();
    void creationTsChanged();
    void md5SumChanged();
    void stateChanged();
    void isOpenChanged();
    void hubsOnDocumentChanged();
    void uploadProgressChanged();
    void numberOfPagesChanged();
    void pagesUrlChanged();
    void pagesLocalPathChanged();
    void previewCurrentPageChanged();
    void previewInfoChanged();

private:
    void _relayPreviewInfo();
    DocumentModelPresences* _newPresence(const DocumentModelPresences& values);

    QString m_name;
    QString m_url;
    QString m_fileUid;
    QString m_mimeType;
    qlonglong m_size = 0;
    qlonglong m_creationTs = 0;
    QString m_md5Sum;
    DocumentState m_state = DOCUMENT_STATE_NONE;
    bool m_isOpen = false;
    // Children of the document.
    QList<DocumentModelPresences*> m_hubs;
    qlonglong m_uploadProgress = 0;
    QString m_localFilePath;
    DocumentPreviewInfoModel m_previewInfo;
};

Q_DECLARE_METATYPE(DocumentModel*)
