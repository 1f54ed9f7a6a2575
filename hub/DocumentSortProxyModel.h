#pragma once

#include <QSortFilterProxyModel>
#include <QVariant>

class DocumentModelList;

// The document list as the screens see it (DOCUMENT_MODEL_LIST): the uploads in progress first,
// the oldest of them first; then the divider; then every other document, the newest first. Rows
// with the same place (same group, same creation time) keep the list's order. It adds lookups by
// row and by file uid, and the file chooser's check of a name's length.
class DocumentSortProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_PROPERTY(int length READ length NOTIFY lengthChanged)
    Q_PROPERTY(int uploadCounter READ uploadCounter NOTIFY uploadCounterChanged)
    Q_PROPERTY(int failedCounter READ failedCounter NOTIFY failedCounterChanged)

public:
    // A name's percent-encoded UTF-8 form may be this long, and no longer.
    static constexpr int maxEncodedFileNameLength = 100;

    explicit DocumentSortProxyModel(QObject* parent = nullptr);

    // The list to show and relay; it is not owned.
    void setDocumentModelList(DocumentModelList* list);
    DocumentModelList* documentModelList() const { return m_list; }

    int length() const { return rowCount(); }
    int uploadCounter() const;
    int failedCounter() const;

    // Row-based, on a row of this proxy; invalid outside it.
    Q_INVOKABLE QVariant url(int index) const;
    Q_INVOKABLE QVariant name(int index) const;
    Q_INVOKABLE QVariant fileUid(int index) const;
    Q_INVOKABLE QVariant mimeType(int index) const;
    Q_INVOKABLE QVariant state(int index) const;
    Q_INVOKABLE QVariant isOpen(int index) const;
    Q_INVOKABLE void setIsOpen(int index, bool isOpen);
    Q_INVOKABLE void setIsOpenByFileUid(const QString& uid, bool isOpen);
    // Whether the first document with that uid (or name) is open here; invalid when none.
    Q_INVOKABLE QVariant isOpenById(const QString& fileUid) const;
    Q_INVOKABLE QVariant isOpenByName(const QString& name) const;
    // The name of that hub on the document; "" when the document or the hub is not there.
    Q_INVOKABLE QVariant hubConnectedByHubId(const QString& fileUid, const QString& hubId) const;
    // The names of the document's other hubs; "" when the document is not there.
    Q_INVOKABLE QVariant hubConnectedExcludeHubId(const QString& fileUid, const QString& hubId) const;
    Q_INVOKABLE void removeDocument(const QString& fileUid);
    // The listed document itself; invalid when none.
    Q_INVOKABLE QVariant documentModelByFileUid(const QString& fileUid) const;
    // Whether the service takes the name: its percent-encoded UTF-8 form is at most 100 bytes.
    Q_INVOKABLE bool checkFilenameLenght(const QString& fileName) const;

    // The order's key of a row: its group (0 uploading, 1 the divider, 2 the rest), then its time
    // (older first among uploads, newer first among the rest).
    static bool sortsBefore(int leftState, qint64 leftCreationTs, int rightState, qint64 rightCreationTs);

signals:
    void lengthChanged();
    void uploadCounterChanged();
    void failedCounterChanged();

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    QVariant _roleAt(int index, int role) const;
    void _onSourceDataChanged(const QVector<int>& roles);

    DocumentModelList* m_list = nullptr;
};
