/*
 * Holds the values of one document and tells its listeners when they change. A plain property
 * setter signals a new value and passes over an equal one in silence, while changes to the hub
 * list and the taking over of a whole preview info are signalled each time. Hubs arrive as values
 * and become presence objects that belong to the document, so QML gets stable pointers and C++
 * callers get copies. The preview info is a member with its own signals, which the document passes
 * on as its own; setPreviewInfo cuts that relay while it assigns.
 */
#include "hub/DocumentModel.h"

#include <QQmlEngine>

#include <algorithm>

DocumentModel::DocumentModel(QObject* parent)
    : QObject(parent)
    , m_previewInfo(this)
{
    // The preview info is a member and not a heap object of its own, so a QML engine that gets its
    // pointer must never delete it.
    QQmlEngine::setObjectOwnership(&m_previewInfo, QQmlEngine::CppOwnership);
    _relayPreviewInfo();
}

DocumentModel::DocumentModel(const DocumentModel& other, QObject* parent)
    : QObject(parent)
    , m_name(other.m_name)
    , m_url(other.m_url)
    , m_fileUid(other.m_fileUid)
    , m_mimeType(other.m_mimeType)
    , m_size(other.m_size)
    , m_creationTs(other.m_creationTs)
    , m_md5Sum(other.m_md5Sum)
    , m_state(other.m_state)
    , m_localFilePath(other.m_localFilePath)
    , m_previewInfo(this)
{
    QQmlEngine::setObjectOwnership(&m_previewInfo, QQmlEngine::CppOwnership);
    // Each hub gets a new presence object here, so the two documents share none and either may go
    // first.
    for (const DocumentModelPresences* hub : other.m_hubs)
        m_hubs.append(_newPresence(*hub));
    _relayPreviewInfo();
    m_previewInfo = other.m_previewInfo;
}

DocumentModel::~DocumentModel() = default;

void DocumentModel::registerMetaTypes()
{
    // The initialiser of a local static runs once, on the first call, so the list's constructor
    // and registerQmlType can both call this without registering twice.
    static const bool registered = [] {
        qRegisterMetaType<DocumentModel::DocumentState>("DocumentModel::DocumentState");
        qRegisterMetaType<DocumentModel*>();
        qRegisterMetaType<DocumentPreviewInfoModel>();
        qRegisterMetaType<DocumentPreviewInfoModel*>();
        return true;
    }();
    Q_UNUSED(registered)
}

void DocumentModel::registerQmlType()
{
    registerMetaTypes();
    qmlRegisterUncreatableType<DocumentModel>("Hub", 1, 0, "DocumentModel", QString());
}

bool DocumentModel::isUploadingState(int state)
{
    // Takes a plain int, as the list's counters pass states as numbers. NONE (-1) and the values
    // from CANCELLED (3) on give false.
    return state == DOCUMENT_STATE_WAITING || state == DOCUMENT_STATE_UPLOADING || state == DOCUMENT_STATE_PROCESSING;
}

// Stores a new value and announces it; an equal value changes nothing.
#define TESSARY_SETTER(member, signal)                                                                                 \
    if (member == value)                                                                                               \
        return;                                                                                                        \
    member = value;                                                                                                    \
    emit signal();

// The macro relies on the parameter being called value. It stores before it emits, so a handler
// that reads the property back sees the new value.
void DocumentModel::setName(const QString& value) { TESSARY_SETTER(m_name, nameChanged) }
void DocumentModel::setUrl(const QString& value) { TESSARY_SETTER(m_url, urlChanged) }
void DocumentModel::setFileUid(const QString& value) { TESSARY_SETTER(m_fileUid, fileUidChanged) }
void DocumentModel::setMimeType(const QString& value) { TESSARY_SETTER(m_mimeType, mimeTypeChanged) }
void DocumentModel::setSize(qlonglong value) { TESSARY_SETTER(m_size, sizeChanged) }
void DocumentModel::setCreationTs(qlonglong value) { TESSARY_SETTER(m_creationTs, creationTsChanged) }
void DocumentModel::setMd5Sum(const QString& value) { TESSARY_SETTER(m_md5Sum, md5SumChanged) }
void DocumentModel::setState(DocumentState value) { TESSARY_SETTER(m_state, stateChanged) }
void DocumentModel::setIsOpen(bool value) { TESSARY_SETTER(m_isOpen, isOpenChanged) }
void DocumentModel::setUploadProgress(qlonglong value) { TESSARY_SETTER(m_uploadProgress, uploadProgressChanged) }

#undef TESSARY_SETTER

// No signal goes with it: the path is not a QML property.
void DocumentModel::setLocalFilePath(const QString& localFilePath)
{
    m_localFilePath = localFilePath;
}

DocumentModelPresences* DocumentModel::_newPresence(const DocumentModelPresences& values)
{
    // The document is the parent and so deletes the presence with itself; only the hub's id and
    // name are taken over.
    auto* presence = new DocumentModelPresences(values.hubId(), values.hubName(), this);
    QQmlEngine::setObjectOwnership(presence, QQmlEngine::CppOwnership);
    return presence;
}

QList<DocumentModelPresences> DocumentModel::hubsOnDocument() const
{
    QList<DocumentModelPresences> hubs;
    for (const DocumentModelPresences* hub : m_hubs)
        hubs.append(*hub);
    return hubs;
}

void DocumentModel::setHubsOnDocument(const QList<DocumentModelPresences>& hubs)
{
    // The objects QML may hold keep their identity where a position stays.
    for (int i = 0; i < hubs.size(); ++i) {
        // Going from hubs A, B to the single hub C, the object that stood for A becomes C and the
        // one for B leaves the list below.
        if (i < m_hubs.size()) {
            m_hubs.at(i)->setHubId(hubs.at(i).hubId());
            m_hubs.at(i)->setHubName(hubs.at(i).hubName());
        } else {
            m_hubs.append(_newPresence(hubs.at(i)));
        }
    }
    while (m_hubs.size() > hubs.size())
        m_hubs.takeLast()->deleteLater();
    emit hubsOnDocumentChanged();
}

QVariantList DocumentModel::hubsOnDocumentToQml() const
{
    QVariantList list;
    list.reserve(m_hubs.size());
    for (DocumentModelPresences* hub : m_hubs)
        list.append(QVariant::fromValue(hub));
    return list;
}

void DocumentModel::addHubOnDocument(const DocumentModelPresences& presence)
{
    // The hub id alone decides: a listed hub takes the new name, an unknown one goes to the end,
    // so adding the same hub twice leaves one entry.
    auto found = std::find_if(m_hubs.begin(), m_hubs.end(),
                              [&](const DocumentModelPresences* hub) { return hub->hubId() == presence.hubId(); });
    if (found != m_hubs.end())
        (*found)->setHubName(presence.hubName());
    else
        m_hubs.append(_newPresence(presence));
    emit hubsOnDocumentChanged();
}

void DocumentModel::removeHubOnDocument(const DocumentModelPresences& presence)
{
    auto found = std::find_if(m_hubs.begin(), m_hubs.end(),
                              [&](const DocumentModelPresences* hub) { return hub->hubId() == presence.hubId(); });
    // The deletion waits for the event loop, so the pointer is still valid while the entry is
    // erased after it.
    if (found != m_hubs.end()) {
        (*found)->deleteLater();
        m_hubs.erase(found);
    }
    emit hubsOnDocumentChanged();
}

QString DocumentModel::hubNameOf(const QString& hubId) const
{
    for (const DocumentModelPresences* hub : m_hubs)
        if (hub->hubId() == hubId)
            return hub->hubName();
    // A listed hub without a name gives the same answer, so an empty result does not prove that
    // the hub is absent.
    return QString();
}

QStringList DocumentModel::hubNamesExcept(const QString& hubId) const
{
    QStringList names;
    for (const DocumentModelPresences* hub : m_hubs)
        if (hub->hubId() != hubId)
            names.append(hub->hubName());
    return names;
}

void DocumentModel::setPreviewCurrentPage(int page)
{
    m_previewInfo.setCurrentPage(page);
}

// Connects signal to signal, so the document needs no slots for it. Each call adds a full set of
// connections: without a disconnect in between, a second call would announce every change twice.
void DocumentModel::_relayPreviewInfo()
{
    connect(&m_previewInfo, &DocumentPreviewInfoModel::numberOfPagesChanged, this, &DocumentModel::numberOfPagesChanged);
    connect(&m_previewInfo, &DocumentPreviewInfoModel::pagesUrlChanged, this, &DocumentModel::pagesUrlChanged);
    connect(&m_previewInfo, &DocumentPreviewInfoModel::pagesLocalPathChanged, this, &DocumentModel::pagesLocalPathChanged);
    connect(&m_previewInfo, &DocumentPreviewInfoModel::currentPageChanged, this, &DocumentModel::previewCurrentPageChanged);
}

void DocumentModel::setPreviewInfo(const DocumentPreviewInfoModel& info)
{
    // The new contents arrive quietly and are announced once, each preview property in turn.
    m_previewInfo.disconnect(this);
    // Only the connections to this document are cut; other objects connected to the preview info
    // itself keep theirs.
    m_previewInfo = info;
    // Reconnecting before the assignment would announce its changes once through the relay and
    // again through the signals below.
    _relayPreviewInfo();
    emit numberOfPagesChanged();
    emit pagesUrlChanged();
    emit pagesLocalPathChanged();
    emit previewCurrentPageChanged();
    emit previewInfoChanged();
}

void DocumentModel::setNumberOfPages(int numberOfPages)
{
    m_previewInfo.setNumberOfPages(numberOfPages);
}

void DocumentModel::setPageLocalPath(int page, const QString& path)
{
    m_previewInfo.adoptPageFile(page, path);
}
