#pragma once

#include "hub/DocumentModel.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

class DocumentSortProxyModel;

// The documents of the open workspace, one row per file, for the document panel (through its
// sorted proxy, DOCUMENT_MODEL_LIST) and the hub controller, which alone adds, changes and removes
// rows. The list owns a copy of every document it is given.
//
// It counts the uploads in progress (WAITING, UPLOADING, PROCESSING) and the uploads that failed,
// and shows one divider row between the uploads and the other documents: a change of either
// counter that leaves it at 0 takes a shown divider out; a change that leaves it above 0 brings
// the divider in when there are more rows than that counter.
class DocumentModelList : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int length READ length NOTIFY lengthChanged)
    Q_PROPERTY(int uploadCounter READ uploadCounter NOTIFY uploadCounterChanged)
    Q_PROPERTY(int failedCounter READ failedCounter NOTIFY failedCounterChanged)

public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        UrlRole,
        FileUidRole,
        MimeTypeRole,
        SizeRole,
        CreationTsRole,
        Md5SumRole,
        StateRole,
        IsOpenRole,
        HubsOnDocumentRole,
        UploadProgressRole,
        PreviewInfoRole,
    };

    // The divider row's file uid.
    static const QString dividerFileUid;

    explicit DocumentModelList(QObject* parent = nullptr);
    ~DocumentModelList() override;

    int length() const { return m_documents.size(); }
    int uploadCounter() const { return m_uploadCounter; }
    int failedCounter() const { return m_failedCounter; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // The row's value; the hubs and the preview info are the row's own objects.
    QVariant data(const QModelIndex& index, int role) const override;
    // Roles name to previewInfo (not hubsOnDocument, which only the controller changes) through
    // the document's setters, then dataChanged for that role. False for a row outside the list
    // and for a value the role cannot take; the counters are not touched.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QHash<int, QByteArray> roleNames() const override;
    // Announce rows the list has already appended or taken out; only the list calls them.
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

    // ---- the hub controller's operations; an unknown uid changes nothing and signals nothing.
    // Appends a copy of the document; with sort, the proxy sorts again.
    bool addDocument(const DocumentModel& document, bool sort);
    // Takes the row out and destroys its document; false for a row outside the list.
    bool removeRow(int row);
    bool removeDocument(const QString& fileUid);
    // Removes every row, then emits documentsCleared.
    void clearDocuments();
    void removeFailedDocuments();
    bool setDocumentState(const QString& fileUid, int state);
    // Copies the source's fields into the row with the source's uid, or, with a uid, into the row
    // with that uid (which keeps it).
    bool updateDocument(const DocumentModel& source, const QString& uid = QString());
    bool changeFileUid(const QString& oldUid, const QString& newUid);
    // Takes the total as the size while it is 0; the progress is bytesSent * 100 / bytesTotal,
    // within 0 to 100. False for an unknown uid or a total that is not above 0.
    bool setUploadProgress(const QString& fileUid, qint64 bytesSent, qint64 bytesTotal);
    bool setDocumentPreviewInfo(const QString& fileUid, const DocumentPreviewInfoModel& info);
    bool notifyPreviewInfoChanged(const QString& fileUid);
    // An empty preview info (0 pages) that keeps the document's current page.
    bool resetPreviewInfo(const QString& fileUid);
    bool addHubToDocument(const QString& fileUid, const DocumentModelPresences& presence);
    bool removeHubFromDocument(const QString& fileUid, const DocumentModelPresences& presence);
    DocumentModel* documentByFileUid(const QString& fileUid) const;
    // The first document whose name, trimmed, equals the given name trimmed.
    DocumentModel* documentByName(const QString& name) const;
    bool containsName(const QString& name) const;
    // The state, or -1.
    int stateByFileUid(const QString& fileUid) const;
    void setSortProxy(DocumentSortProxyModel* proxy);
    void sortView();

    // The listed document of a row; null outside the list.
    DocumentModel* documentAt(int row) const;
    int rowOf(const QString& fileUid) const;

signals:
    void lengthChanged();
    void uploadCounterChanged();
    void failedCounterChanged();
    // The list was emptied (the workspace closed, or its files are fetched again).
    void documentsCleared();

private:
    static void _copyDocumentFields(DocumentModel& target, const DocumentModel& source);
    void _emitRowChanged(int row, const QVector<int>& roles);
    void _updateUploadCounter(int oldState, int newState);
    void _updateFailedCounter(int oldState, int newState);
    // Brings the divider in or takes it out after a counter changed to counter.
    void _placeDivider(int counter);

    QList<DocumentModel*> m_documents;
    DocumentSortProxyModel* m_sortProxy = nullptr;
    int m_uploadCounter = 0;
    int m_failedCounter = 0;
    // The model the divider row is copied from.
    DocumentModel m_divider;
    // The divider row while it is listed.
    DocumentModel* m_dividerRow = nullptr;
};
