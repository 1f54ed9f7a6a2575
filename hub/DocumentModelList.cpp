/*
 * Keeps documents in rows for QML views and carries out the changes to them. Most operations find
 * the row by file uid, change the document through its setters and send dataChanged, since the
 * list does not listen to the documents' own signals. Rows stay in the order they were added; the
 * sort proxy, if set, gives the view its order. Two counters, of running and failed uploads,
 * compare a document's old and new state, and a change in either can put in or take out the
 * divider row, itself a document with a reserved uid.
 */
#include "hub/DocumentModelList.h"

#include "hub/DocumentSortProxyModel.h"

#include <QQmlEngine>

// Reserved for the divider row: a look-up with this uid finds the divider like any other document.
const QString DocumentModelList::dividerFileUid = QStringLiteral("UPLOADING_FILES_DIVISOR");

DocumentModelList::DocumentModelList(QObject* parent)
    : QAbstractListModel(parent)
{
    // The divider's template only ever gets a uid here. Its state stays NONE, so adding a copy of
    // it to the rows moves no counter.
    DocumentModel::registerMetaTypes();
    m_divider.setFileUid(dividerFileUid);
}

// The documents are the list's children: they go with it.
DocumentModelList::~DocumentModelList() = default;

int DocumentModelList::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is one of its rows, and rows have no children.
    return parent.isValid() ? 0 : m_documents.size();
}

DocumentModel* DocumentModelList::documentAt(int row) const
{
    // Out of range gives null, which lets callers pass the -1 of rowOf straight in.
    return row >= 0 && row < m_documents.size() ? m_documents.at(row) : nullptr;
}

// Looks from the top and stops at the first match, so of two documents with the same uid only the
// upper one can be reached by uid.
int DocumentModelList::rowOf(const QString& fileUid) const
{
    for (int row = 0; row < m_documents.size(); ++row)
        if (m_documents.at(row)->fileUid() == fileUid)
            return row;
    return -1;
}

QVariant DocumentModelList::data(const QModelIndex& index, int role) const
{
    // An index of the sort proxy counts rows in the view's order and would pick another document
    // here, so it has to be mapped to this model first.
    DocumentModel* document = index.isValid() && index.model() == this ? documentAt(index.row()) : nullptr;
    if (!document)
        return QVariant();
    switch (role) {
    case NameRole:
        return document->name();
    case UrlRole:
        return document->url();
    case FileUidRole:
        return document->fileUid();
    case MimeTypeRole:
        return document->mimeType();
    case SizeRole:
        return document->size();
    case CreationTsRole:
        return document->creationTs();
    case Md5SumRole:
        return document->md5Sum();
    case StateRole:
        return int(document->state());
    case IsOpenRole:
        return document->isOpen();
    case HubsOnDocumentRole:
        return document->hubsOnDocumentToQml();
    case UploadProgressRole:
        return document->uploadProgress();
    case PreviewInfoRole:
        return QVariant::fromValue(document->previewInfoObject());
    default:
        return QVariant();
    }
}

namespace {

// Accepts whatever QVariant can turn into a string, so the number 5 arrives as "5". On failure
// text is left as it was.
bool toText(const QVariant& value, QString& text)
{
    if (!value.isValid() || !value.canConvert<QString>())
        return false;
    text = value.toString();
    return true;
}

// Text that reads as a number passes, as "12" does, while "abc" is refused. On failure number
// holds 0 and must not be used.
bool toNumber(const QVariant& value, qlonglong& number)
{
    bool ok = false;
    number = value.toLongLong(&ok);
    return value.isValid() && ok;
}

// A preview info's values, held by value or as an object.
const DocumentPreviewInfoModel* previewInfoOf(const QVariant& value)
{
    // The result points into the variant and is valid only as long as the variant lives.
    if (value.userType() == qMetaTypeId<DocumentPreviewInfoModel>())
        return static_cast<const DocumentPreviewInfoModel*>(value.constData());
    // Gives null for an object of another class, which the caller treats as a refusal.
    if (value.canConvert<QObject*>())
        return qobject_cast<const DocumentPreviewInfoModel*>(value.value<QObject*>());
    return nullptr;
}

} // namespace

bool DocumentModelList::setData(const QModelIndex& index, const QVariant& value, int role)
{
    DocumentModel* document = index.isValid() && index.model() == this ? documentAt(index.row()) : nullptr;
    if (!document)
        return false;
    QString text;
    qlonglong number = 0;
    switch (role) {
    case NameRole:
    case UrlRole:
    case FileUidRole:
    case MimeTypeRole:
    case Md5SumRole:
        if (!toText(value, text))
            return false;
        if (role == NameRole)
            document->setName(text);
        else if (role == UrlRole)
            document->setUrl(text);
        else if (role == FileUidRole)
            document->setFileUid(text);
        else if (role == MimeTypeRole)
            document->setMimeType(text);
        else
            document->setMd5Sum(text);
        break;
    case SizeRole:
    case CreationTsRole:
    case UploadProgressRole:
        if (!toNumber(value, number))
            return false;
        if (role == SizeRole)
            document->setSize(number);
        else if (role == CreationTsRole)
            document->setCreationTs(number);
        else
            document->setUploadProgress(number);
        break;
    // The range is checked before the cast, so -1 to 7 pass and MAX (8) is refused; no number
    // without a name in the enum becomes a state.
    case StateRole:
        if (!toNumber(value, number) || number < DocumentModel::DOCUMENT_STATE_NONE
            || number >= DocumentModel::DOCUMENT_STATE_MAX)
            return false;
        document->setState(DocumentModel::DocumentState(number));
        break;
    case IsOpenRole:
        if (!value.isValid() || !value.canConvert<bool>())
            return false;
        document->setIsOpen(value.toBool());
        break;
    case PreviewInfoRole: {
        const DocumentPreviewInfoModel* info = previewInfoOf(value);
        if (!info)
            return false;
        // Values only: a path written from outside never becomes the document's to delete.
        const DocumentPreviewInfoModel values(*info);
        // Being a copy, the values also stay intact when the variant holds the document's own
        // preview info, as it does when QML writes back what it read from this role.
        document->setPreviewInfo(values);
        break;
    }
    default:
        // The hubs change only through the controller; any other role holds nothing to set.
        break;
    }
    // Sent even if the setter found an equal value and stayed silent.
    emit dataChanged(index, index, { role });
    return true;
}

// Delegates bind to these names, which are also the property names of DocumentModel, so a renamed
// entry breaks bindings without a compile error.
QHash<int, QByteArray> DocumentModelList::roleNames() const
{
    return {
        { NameRole, "name" },
        { UrlRole, "url" },
        { FileUidRole, "fileUid" },
        { MimeTypeRole, "mimeType" },
        { SizeRole, "size" },
        { CreationTsRole, "creationTs" },
        { Md5SumRole, "md5Sum" },
        { StateRole, "state" },
        { IsOpenRole, "isOpen" },
        { HubsOnDocumentRole, "hubsOnDocument" },
        { UploadProgressRole, "uploadProgress" },
        { PreviewInfoRole, "previewInfo" },
    };
}

// Rows are added and taken out only by the list's own operations, which change the rows between
// the begin and the end of their announcement; a view asking for new or fewer rows changes nothing.
bool DocumentModelList::insertRows(int, int, const QModelIndex&)
{
    return false;
}

bool DocumentModelList::removeRows(int, int, const QModelIndex&)
{
    return false;
}

// The row is a copy that the list owns; the caller keeps its own document, and later changes to
// that one do not reach the row. The copy starts closed and with no upload progress, as the copy
// constructor leaves both out.
bool DocumentModelList::addDocument(const DocumentModel& document, bool sort)
{
    auto* copy = new DocumentModel(document, this);
    QQmlEngine::setObjectOwnership(copy, QQmlEngine::CppOwnership);
    const int row = m_documents.size();
    // The new row goes at the end, so no existing row number shifts.
    beginInsertRows(QModelIndex(), row, row);
    m_documents.append(copy);
    endInsertRows();
    emit lengthChanged();
    if (sort)
        sortView();
    // Comes last because it may add the divider, which calls addDocument again. That inner call
    // goes from NONE to NONE, moves no counter and so ends there.
    _updateUploadCounter(DocumentModel::DOCUMENT_STATE_NONE, copy->state());
    return true;
}

// Hides the base class's removeRow, which would go through removeRows and be refused. The counters
// are left alone here: removeDocument moves them, and the divider, taken out directly, counts in
// neither.
bool DocumentModelList::removeRow(int row)
{
    if (row < 0 || row >= m_documents.size())
        return false;
    beginRemoveRows(QModelIndex(), row, row);
    DocumentModel* document = m_documents.takeAt(row);
    endRemoveRows();
    // Forgetting the pointer lets _placeDivider put in a new divider later and keeps it from using
    // a deleted one.
    if (document == m_dividerRow)
        m_dividerRow = nullptr;
    emit lengthChanged();
    // Later: QML may be inside a handler of the document that asked for its removal.
    document->deleteLater();
    return true;
}

bool DocumentModelList::removeDocument(const QString& fileUid)
{
    const int row = rowOf(fileUid);
    if (row < 0)
        return false;
    // Read before the removal, as the counters need it afterwards. Removing the only UPLOADING
    // document takes the upload counter from 1 to 0, and a divider goes with it.
    const int oldState = m_documents.at(row)->state();
    if (!removeRow(row))
        return false;
    _updateUploadCounter(oldState, DocumentModel::DOCUMENT_STATE_NONE);
    _updateFailedCounter(oldState, DocumentModel::DOCUMENT_STATE_NONE);
    return true;
}

void DocumentModelList::clearDocuments()
{
    // The first row is read anew each time, because one removal can take out the divider too, or
    // put it back when the divider itself went first. The break prevents an endless loop if a
    // removal fails.
    while (!m_documents.isEmpty()) {
        if (!removeDocument(m_documents.first()->fileUid()))
            break;
    }
    emit documentsCleared();
}

void DocumentModelList::removeFailedDocuments()
{
    // The uids are gathered first, since each removal changes the list and may also take out the
    // divider, which would upset a loop over the rows.
    QStringList failed;
    for (const DocumentModel* document : qAsConst(m_documents))
        if (document->state() == DocumentModel::DOCUMENT_STATE_FAILED)
            failed.append(document->fileUid());
    for (const QString& fileUid : failed)
        removeDocument(fileUid);
}

bool DocumentModelList::setDocumentState(const QString& fileUid, int state)
{
    const int row = rowOf(fileUid);
    if (row < 0 || state < DocumentModel::DOCUMENT_STATE_NONE || state >= DocumentModel::DOCUMENT_STATE_MAX)
        return false;
    DocumentModel* document = m_documents.at(row);
    const int oldState = document->state();
    // A document going from UPLOADING to FAILED as the only upload moves both counters: the upload
    // counter falls to 0 and takes the divider out, then the failed counter rises to 1 and puts
    // one in again if there are other documents.
    document->setState(DocumentModel::DocumentState(state));
    // Must come before the counters: they can take out the divider and shift the rows, after which
    // row could mean another document.
    _emitRowChanged(row, { StateRole });
    _updateUploadCounter(oldState, state);
    _updateFailedCounter(oldState, state);
    sortView();
    return true;
}

// Unlike the copy constructor this also takes isOpen and uploadProgress. It takes the uid as well,
// which updateDocument puts right when it was given one.
void DocumentModelList::_copyDocumentFields(DocumentModel& target, const DocumentModel& source)
{
    target.setCreationTs(source.creationTs());
    target.setLocalFilePath(source.localFilePath());
    target.setFileUid(source.fileUid());
    target.setHubsOnDocument(source.hubsOnDocument());
    target.setIsOpen(source.isOpen());
    target.setMd5Sum(source.md5Sum());
    target.setMimeType(source.mimeType());
    target.setName(source.name());
    target.setPreviewInfo(source.previewInfo());
    target.setSize(source.size());
    target.setState(source.state());
    target.setUploadProgress(source.uploadProgress());
    target.setUrl(source.url());
}

bool DocumentModelList::updateDocument(const DocumentModel& source, const QString& uid)
{
    // A null uid means the source's own. An empty but non-null string is looked up as it stands.
    const int row = rowOf(uid.isNull() ? source.fileUid() : uid);
    if (row < 0)
        return false;
    DocumentModel* document = m_documents.at(row);
    // The row's own document has nothing new to bring; the answer is the same as for an unknown
    // uid.
    if (document == &source)
        return false;
    const int oldState = document->state();
    _copyDocumentFields(*document, source);
    // The copy has just overwritten the uid under which the row was found, so it is restored.
    if (!uid.isNull())
        document->setFileUid(uid);
    // An empty role list tells views that any role may have changed. As in setDocumentState, this
    // has to precede the counters, which may shift the rows.
    _emitRowChanged(row, {});
    _updateUploadCounter(oldState, source.state());
    _updateFailedCounter(oldState, source.state());
    return true;
}

bool DocumentModelList::changeFileUid(const QString& oldUid, const QString& newUid)
{
    const int row = rowOf(oldUid);
    if (row < 0)
        return false;
    // The row, its document object and the counters stay; only look-ups by the old uid stop
    // finding it.
    m_documents.at(row)->setFileUid(newUid);
    _emitRowChanged(row, { FileUidRole });
    return true;
}

bool DocumentModelList::setUploadProgress(const QString& fileUid, qint64 bytesSent, qint64 bytesTotal)
{
    const int row = rowOf(fileUid);
    // A total of 0 or less gives no percentage and would divide by zero below.
    if (row < 0 || bytesTotal <= 0)
        return false;
    DocumentModel* document = m_documents.at(row);
    // The total only fills in a size that is still 0; a known size is kept.
    if (document->size() == 0) {
        document->setSize(bytesTotal);
        _emitRowChanged(row, { SizeRole });
    }
    // Clamping keeps the percentage between 0 and 100: 3000 bytes of 2048 count as 2048.
    const qint64 sent = qBound<qint64>(0, bytesSent, bytesTotal);
    // Multiplies before dividing, as sent / total alone would be 0 until the end, and in 128 bits
    // so that the product cannot overflow. 512 of 2048 gives 25; 2047 of 2048 gives 99, so 100
    // appears only once everything is sent.
    document->setUploadProgress(qint64(static_cast<__int128>(sent) * 100 / bytesTotal));
    _emitRowChanged(row, { UploadProgressRole });
    return true;
}

bool DocumentModelList::setDocumentPreviewInfo(const QString& fileUid, const DocumentPreviewInfoModel& info)
{
    const int row = rowOf(fileUid);
    if (row < 0)
        return false;
    m_documents.at(row)->setPreviewInfo(info);
    _emitRowChanged(row, { PreviewInfoRole });
    return true;
}

// Changes nothing itself. It is for a preview changed directly on the document, as by
// setPageLocalPath, which the list does not notice.
bool DocumentModelList::notifyPreviewInfoChanged(const QString& fileUid)
{
    const int row = rowOf(fileUid);
    if (row < 0)
        return false;
    _emitRowChanged(row, { PreviewInfoRole });
    return true;
}

bool DocumentModelList::resetPreviewInfo(const QString& fileUid)
{
    const int row = rowOf(fileUid);
    if (row < 0)
        return false;
    DocumentModel* document = m_documents.at(row);
    DocumentPreviewInfoModel empty;
    // The page is handed to the empty info first, because setPreviewInfo takes over its values and
    // would lose the document's current page.
    empty.setCurrentPage(document->previewCurrentPage());
    document->setPreviewInfo(empty);
    _emitRowChanged(row, { PreviewInfoRole });
    return true;
}

bool DocumentModelList::addHubToDocument(const QString& fileUid, const DocumentModelPresences& presence)
{
    const int row = rowOf(fileUid);
    if (row < 0)
        return false;
    m_documents.at(row)->addHubOnDocument(presence);
    // Sent also when the hub was listed already and only its name was set.
    _emitRowChanged(row, { HubsOnDocumentRole });
    return true;
}

bool DocumentModelList::removeHubFromDocument(const QString& fileUid, const DocumentModelPresences& presence)
{
    const int row = rowOf(fileUid);
    if (row < 0)
        return false;
    m_documents.at(row)->removeHubOnDocument(presence);
    _emitRowChanged(row, { HubsOnDocumentRole });
    return true;
}

DocumentModel* DocumentModelList::documentByFileUid(const QString& fileUid) const
{
    return documentAt(rowOf(fileUid));
}

DocumentModel* DocumentModelList::documentByName(const QString& name) const
{
    // Blanks around either name do not count but case does: " a.pdf" finds "a.pdf", not "A.pdf".
    // The first match wins.
    const QString wanted = name.trimmed();
    for (DocumentModel* document : m_documents)
        if (document->name().trimmed() == wanted)
            return document;
    return nullptr;
}

bool DocumentModelList::containsName(const QString& name) const
{
    return documentByName(name) != nullptr;
}

int DocumentModelList::stateByFileUid(const QString& fileUid) const
{
    const DocumentModel* document = documentByFileUid(fileUid);
    // -1 is also the value of DOCUMENT_STATE_NONE, so a caller that must tell an unknown uid from
    // that state needs documentByFileUid.
    return document ? int(document->state()) : -1;
}

void DocumentModelList::setSortProxy(DocumentSortProxyModel* proxy)
{
    m_sortProxy = proxy;
}

void DocumentModelList::sortView()
{
    // Sorts the proxy only. The rows here do not move, so row numbers held by the callers stay
    // valid.
    if (m_sortProxy)
        m_sortProxy->sort(0, Qt::AscendingOrder);
}

void DocumentModelList::_emitRowChanged(int row, const QVector<int>& roles)
{
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, roles);
}

// Counts documents entering and leaving the uploading states. NONE to WAITING adds one, WAITING to
// UPLOADING changes nothing, PROCESSING to UPLOADED takes one off.
void DocumentModelList::_updateUploadCounter(int oldState, int newState)
{
    const int before = m_uploadCounter;
    if (DocumentModel::isUploadingState(newState) && !DocumentModel::isUploadingState(oldState))
        ++m_uploadCounter;
    else if (!DocumentModel::isUploadingState(newState) && DocumentModel::isUploadingState(oldState) && m_uploadCounter > 0)
        --m_uploadCounter;
    if (m_uploadCounter == before)
        return;
    // Handlers of this signal run before the divider is put in or taken out.
    emit uploadCounterChanged();
    _placeDivider(m_uploadCounter);
}

// Only a failure out of an uploading state counts; a document that came to FAILED any other way
// was never added. The test for more than 0 keeps such a document from pushing the counter below
// zero when it leaves FAILED.
void DocumentModelList::_updateFailedCounter(int oldState, int newState)
{
    const int before = m_failedCounter;
    if (DocumentModel::isUploadingState(oldState) && newState == DocumentModel::DOCUMENT_STATE_FAILED)
        ++m_failedCounter;
    else if (oldState == DocumentModel::DOCUMENT_STATE_FAILED && newState != DocumentModel::DOCUMENT_STATE_FAILED
             && m_failedCounter > 0)
        --m_failedCounter;
    if (m_failedCounter == before)
        return;
    emit failedCounterChanged();
    _placeDivider(m_failedCounter);
}

// Keeps at most one divider. The argument is the counter that has just changed.
void DocumentModelList::_placeDivider(int counter)
{
    // An existing divider stays for any count above 0. It is found by pointer, and removeRow
    // clears m_dividerRow.
    if (m_dividerRow) {
        if (counter == 0)
            removeRow(m_documents.indexOf(m_dividerRow));
        return;
    }
    // With every document counted there is nothing to divide: a count of 2 puts a divider among 3
    // documents but not among 2.
    if (counter == 0 || m_documents.size() <= counter)
        return;
    addDocument(m_divider, true);
    // addDocument appends its copy, and sorting moves rows only in the proxy, so the last row is
    // the new divider.
    m_dividerRow = m_documents.last();
}
