/*
 * Puts the rows of a document list in display order and answers lookups on it. Setting the list
 * ties its counter signals to the proxy's own and starts the sort; from then on lessThan reads the
 * state and creation time of two source rows and leaves the decision to the static sortsBefore.
 * Lookups by row number go through the proxy's order, whereas those by uid, name or hub ask the
 * source list directly, whose row numbers differ. While no list is set, the counters are 0 and the
 * lookups give an invalid value.
 */
#include "hub/DocumentSortProxyModel.h"

#include "hub/DocumentModelList.h"

#include <QUrl>

DocumentSortProxyModel::DocumentSortProxyModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{
    // lessThan does not use this role; it tells the base class which change of data can move a
    // row.
    setSortRole(DocumentModelList::StateRole);
    setDynamicSortFilter(true);
}

void DocumentSortProxyModel::setDocumentModelList(DocumentModelList* list)
{
    // Cuts the old list off first, or its counter signals would still be relayed after the switch.
    if (m_list)
        m_list->disconnect(this);
    m_list = list;
    setSourceModel(list);
    if (list) {
        connect(list, &DocumentModelList::lengthChanged, this, &DocumentSortProxyModel::lengthChanged);
        connect(list, &DocumentModelList::uploadCounterChanged, this, &DocumentSortProxyModel::uploadCounterChanged);
        connect(list, &DocumentModelList::failedCounterChanged, this, &DocumentSortProxyModel::failedCounterChanged);
        // Having this object as context lets the disconnect above end the lambda's connection too.
        // The index range is dropped because a new sort covers all rows.
        connect(list, &DocumentModelList::dataChanged, this,
                [this](const QModelIndex&, const QModelIndex&, const QVector<int>& roles) { _onSourceDataChanged(roles); });
    }
    // The base class keeps the source order until sort() has been called once; dynamic sorting
    // only maintains an order already asked for.
    sort(0, Qt::AscendingOrder);
    // Sent for a null list as well, since the counts then fall to zero and bindings have to read
    // them again.
    emit lengthChanged();
    emit uploadCounterChanged();
    emit failedCounterChanged();
}

int DocumentSortProxyModel::uploadCounter() const
{
    return m_list ? m_list->uploadCounter() : 0;
}

int DocumentSortProxyModel::failedCounter() const
{
    return m_list ? m_list->failedCounter() : 0;
}

namespace {

int groupOf(int state)
{
    if (DocumentModel::isUploadingState(state))
        return 0;
    return state == DocumentModel::DOCUMENT_STATE_NONE ? 1 : 2;
}

} // namespace

// A total key, so that the sort sees a strict weak ordering: two rows never come before each
// other, and equal keys keep the list's order.
bool DocumentSortProxyModel::sortsBefore(int leftState, qint64 leftCreationTs, int rightState, qint64 rightCreationTs)
{
    // The group decides first and the time only within one group. Of two uploads with times 50 and
    // 80 the one with 50 comes first; of two finished documents the one with 80 does.
    const int leftGroup = groupOf(leftState);
    const int rightGroup = groupOf(rightState);
    if (leftGroup != rightGroup)
        return leftGroup < rightGroup;
    // Uploads wait in the order they came; the others show the newest first.
    return leftGroup == 0 ? leftCreationTs < rightCreationTs : leftCreationTs > rightCreationTs;
}

bool DocumentSortProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    // Both indexes belong to the source model, so the values must be read there and not through
    // this proxy's data().
    const QAbstractItemModel* model = sourceModel();
    return sortsBefore(model->data(left, DocumentModelList::StateRole).toInt(),
                       model->data(left, DocumentModelList::CreationTsRole).toLongLong(),
                       model->data(right, DocumentModelList::StateRole).toInt(),
                       model->data(right, DocumentModelList::CreationTsRole).toLongLong());
}

// The proxy sorts again by itself when the state (its sort role) changes; a creation time that
// changes alone moves the row too.
void DocumentSortProxyModel::_onSourceDataChanged(const QVector<int>& roles)
{
    // When the state is among the changed roles the base class already sorts, so a second full
    // sort is spared.
    if (roles.contains(DocumentModelList::CreationTsRole) && !roles.contains(DocumentModelList::StateRole))
        invalidate();
}

QVariant DocumentSortProxyModel::_roleAt(int index, int role) const
{
    // The parameter hides the method index(), hence the explicit this-> below.
    if (!m_list || index < 0 || index >= rowCount())
        return QVariant();
    return data(this->index(index, 0), role);
}

QVariant DocumentSortProxyModel::url(int index) const
{
    return _roleAt(index, DocumentModelList::UrlRole);
}

QVariant DocumentSortProxyModel::name(int index) const
{
    return _roleAt(index, DocumentModelList::NameRole);
}

QVariant DocumentSortProxyModel::fileUid(int index) const
{
    return _roleAt(index, DocumentModelList::FileUidRole);
}

QVariant DocumentSortProxyModel::mimeType(int index) const
{
    return _roleAt(index, DocumentModelList::MimeTypeRole);
}

QVariant DocumentSortProxyModel::state(int index) const
{
    return _roleAt(index, DocumentModelList::StateRole);
}

QVariant DocumentSortProxyModel::isOpen(int index) const
{
    return _roleAt(index, DocumentModelList::IsOpenRole);
}

void DocumentSortProxyModel::setIsOpen(int index, bool isOpen)
{
    if (!m_list || index < 0 || index >= rowCount())
        return;
    setData(this->index(index, 0), isOpen, DocumentModelList::IsOpenRole);
}

void DocumentSortProxyModel::setIsOpenByFileUid(const QString& uid, bool isOpen)
{
    if (!m_list)
        return;
    // This is a row of the source list, so the write goes to the list itself; using it on the
    // proxy would hit another document once the orders differ. A negative row means no such uid,
    // and nothing is written.
    const int row = m_list->rowOf(uid);
    if (row >= 0)
        m_list->setData(m_list->index(row), isOpen, DocumentModelList::IsOpenRole);
}

QVariant DocumentSortProxyModel::isOpenById(const QString& fileUid) const
{
    const DocumentModel* document = m_list ? m_list->documentByFileUid(fileUid) : nullptr;
    return document ? QVariant(document->isOpen()) : QVariant();
}

QVariant DocumentSortProxyModel::isOpenByName(const QString& name) const
{
    if (!m_list)
        return QVariant();
    // Walks the list's own order, so among documents with the same name the first in the list
    // answers, not the first on screen.
    for (int row = 0; row < m_list->rowCount(); ++row) {
        const DocumentModel* document = m_list->documentAt(row);
        if (document->name() == name)
            return document->isOpen();
    }
    return QVariant();
}

QVariant DocumentSortProxyModel::hubConnectedByHubId(const QString& fileUid, const QString& hubId) const
{
    if (!m_list)
        return QVariant();
    const DocumentModel* document = m_list->documentByFileUid(fileUid);
    // An unknown document gives an empty string, while a missing list gives an invalid value.
    return document ? document->hubNameOf(hubId) : QString(QLatin1String(""));
}

QVariant DocumentSortProxyModel::hubConnectedExcludeHubId(const QString& fileUid, const QString& hubId) const
{
    if (!m_list)
        return QVariant();
    const DocumentModel* document = m_list->documentByFileUid(fileUid);
    return document ? QVariant(document->hubNamesExcept(hubId)) : QVariant(QString(QLatin1String("")));
}

void DocumentSortProxyModel::removeDocument(const QString& fileUid)
{
    if (m_list)
        m_list->removeDocument(fileUid);
}

QVariant DocumentSortProxyModel::documentModelByFileUid(const QString& fileUid) const
{
    DocumentModel* document = m_list ? m_list->documentByFileUid(fileUid) : nullptr;
    return document ? QVariant::fromValue(document) : QVariant();
}

bool DocumentSortProxyModel::checkFilenameLenght(const QString& fileName) const
{
    // Counts bytes after encoding, not letters: "é" becomes %C3%A9, six bytes, so 16 of them (96)
    // pass and 17 (102) do not.
    return QUrl::toPercentEncoding(fileName).size() <= maxEncodedFileNameLength;
}
