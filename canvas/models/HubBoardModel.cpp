/*
 * Stores the values of one board and governs how long its local thumbnail file lives. Boards hold
 * a shared pointer to a ThumbnailFile, found by path in a static table of weak pointers, so copies
 * of a board and separate boards naming one file share an owner whose destructor deletes the file.
 * Presences are kept as the board's own copies, so callers keep what they pass in. The setters
 * emit only on a real change, while the presence methods signal on each call.
 */
#include "canvas/models/HubBoardModel.h"

#include "app/Logging.h"
#include "app/StandardPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QWeakPointer>

// The one owner of a local thumbnail file, shared by every board object that names the path:
// the last one to let go removes the file, when it lies in the program's temporary folder.
class ThumbnailFile
{
public:
    explicit ThumbnailFile(const QString& path)
        : m_path(path)
    {
    }
    ~ThumbnailFile()
    {
        // The entry goes first, so a later request for this path makes a new owner instead of
        // finding a dead weak pointer.
        s_owners.remove(m_path);
        _remove();
    }

    static QSharedPointer<ThumbnailFile> of(const QString& path)
    {
        if (path.isEmpty())
            return {};
        // One owner per file, however the path is spelt.
        const QString key = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
        // The table holds weak pointers, so it does not keep a file alive by itself; an expired
        // entry yields null here and is overwritten below.
        QSharedPointer<ThumbnailFile> owner = s_owners.value(key).toStrongRef();
        if (!owner) {
            owner.reset(new ThumbnailFile(key));
            s_owners.insert(key, owner);
        }
        return owner;
    }

private:
    void _remove() const
    {
        const QFileInfo file(m_path);
        // exists() follows links and is false for a link whose target is gone, so isSymLink()
        // keeps such a link from being passed over.
        if (!file.exists() && !file.isSymLink())
            return;
        // Only the program's own pictures go: a path from elsewhere (the user's files, another
        // program's) is left alone whatever a board record says.
        const QString folder = firstStandardLocation(QStandardPaths::TempLocation);
        const QString cleaned = QDir::cleanPath(file.absoluteFilePath());
        // The added slash makes this a test for a folder and not for a mere prefix: with the
        // folder /tmp, /tmp/a.png passes and /tmp2/a.png does not. Both sides are cleaned first,
        // so that ".." parts cannot distort the comparison.
        if (folder.isEmpty() || !cleaned.startsWith(QDir::cleanPath(folder) + QLatin1Char('/'))) {
            LOG_WARN << "Thumbnail outside the temporary folder left in place:" << m_path;
            return;
        }
        if (!QFile::remove(cleaned))
            LOG_WARN << "Thumbnail could not be removed:" << cleaned;
    }

    QString m_path;
    // GUI thread only.
    static QHash<QString, QWeakPointer<ThumbnailFile>> s_owners;
};

QHash<QString, QWeakPointer<ThumbnailFile>> ThumbnailFile::s_owners;

HubBoardModel::HubBoardModel(QObject* parent)
    : QObject(parent)
{
    presences::registerTypes();
}

// Taking over m_thumbnailFile adds a reference, so the file outlasts the original for as long as
// this copy names it.
HubBoardModel::HubBoardModel(const HubBoardModel& other, QObject* parent)
    : QObject(parent)
    , m_name(other.m_name)
    , m_description(other.m_description)
    , m_thumbsnailUrl(other.m_thumbsnailUrl)
    , m_thumbsnailLocalPath(other.m_thumbsnailLocalPath)
    , m_thumbnailFile(other.m_thumbnailFile)
    , m_isActive(other.m_isActive)
    , m_position(other.m_position)
    , m_uuid(other.m_uuid)
    , m_isPlaceholder(other.m_isPlaceholder)
{
    presences::registerTypes();
    setPresences(other.m_presences);
}

HubBoardModel::~HubBoardModel()
{
    presences::release(m_presences);
}

void HubBoardModel::setName(const QString& name)
{
    if (m_name == name)
        return;
    m_name = name;
    emit nameChanged();
}

void HubBoardModel::setDescription(const QString& description)
{
    if (m_description == description)
        return;
    m_description = description;
    emit descriptionChanged();
}

void HubBoardModel::setThumbsnailUrl(const QString& url)
{
    if (m_thumbsnailUrl == url)
        return;
    m_thumbsnailUrl = url;
    emit thumbsnailUrlChanged();
}

void HubBoardModel::setThumbsnailLocalPath(const QString& path)
{
    if (m_thumbsnailLocalPath == path)
        return;
    m_thumbsnailLocalPath = path;
    // This assignment drops the old owner; if it was the last reference, the old file is removed
    // here, before the signal. An empty path leaves the board with no owner.
    m_thumbnailFile = ThumbnailFile::of(path);
    emit thumbsnailLocalPathChanged();
}

void HubBoardModel::shareThumbnailWith(const HubBoardModel& other)
{
    // The owner is compared as well as the path, because equal paths alone do not show that both
    // boards hold the same owner.
    if (m_thumbsnailLocalPath == other.m_thumbsnailLocalPath && m_thumbnailFile == other.m_thumbnailFile)
        return;
    m_thumbnailFile = other.m_thumbnailFile;
    if (m_thumbsnailLocalPath != other.m_thumbsnailLocalPath) {
        m_thumbsnailLocalPath = other.m_thumbsnailLocalPath;
        emit thumbsnailLocalPathChanged();
    }
}

void HubBoardModel::setIsActive(bool active)
{
    if (m_isActive == active)
        return;
    m_isActive = active;
    emit isActiveChanged();
}

void HubBoardModel::setPosition(int position)
{
    if (m_position == position)
        return;
    m_position = position;
    emit positionChanged();
}

void HubBoardModel::setUuid(const QString& uuid)
{
    if (m_uuid == uuid)
        return;
    m_uuid = uuid;
    emit uuidChanged();
}

void HubBoardModel::setIsPlaceholder(bool placeholder)
{
    if (m_isPlaceholder == placeholder)
        return;
    m_isPlaceholder = placeholder;
    emit isPlaceholderChanged();
}

void HubBoardModel::setPresences(const PresencesMap& given)
{
    // Copy first: the given map may be this board's own.
    PresencesMap copies;
    // Null entries are dropped, so the stored map holds real objects only.
    for (auto it = given.cbegin(); it != given.cend(); ++it)
        if (it.value())
            copies.insert(it.key(), HubPresence::ownedCopy(*it.value()));
    presences::release(m_presences);
    emit presencesChanged();
    m_presences = copies;
    emit presencesChanged();
}

void HubBoardModel::updatePresence(const QString& hubId, const HubPresence& presence)
{
    // A known hub is updated in place, so pointers to its presence stay valid; a missing or null
    // entry gets a new copy.
    if (HubPresence* held = m_presences.value(hubId))
        held->updateFrom(presence);
    else
        m_presences.insert(hubId, HubPresence::ownedCopy(presence));
    emit presencesChanged();
}

bool HubBoardModel::removePresence(const QString& hubId)
{
    // take() gives null for an unknown hub. The removed presence is released after the signal, so
    // it still exists while listeners react.
    HubPresence* removed = m_presences.take(hubId);
    emit presencesChanged();
    if (!removed)
        return false;
    removed->deleteLater();
    return true;
}
