#pragma once

#include "canvas/models/HubPresence.h"

#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVariantList>

class ThumbnailFile;

// One board of a workspace: identity, name, thumbnail locations, active flag, 1-based position
// and the hubs present on it. The local thumbnail file belongs to the board objects that name
// it: it is removed once no board names it any more, and only when the program made it in its
// own temporary folder.
class HubBoardModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)
    Q_PROPERTY(QString thumbsnailUrl READ thumbsnailUrl WRITE setThumbsnailUrl NOTIFY thumbsnailUrlChanged)
    Q_PROPERTY(QString thumbsnailLocalPath READ thumbsnailLocalPath WRITE setThumbsnailLocalPath NOTIFY thumbsnailLocalPathChanged)
    Q_PROPERTY(bool isActive READ isActive WRITE setIsActive NOTIFY isActiveChanged)
    Q_PROPERTY(int position READ position WRITE setPosition NOTIFY positionChanged)
    Q_PROPERTY(QString uuid READ uuid WRITE setUuid NOTIFY uuidChanged)
    Q_PROPERTY(bool isPlaceholder READ isPlaceholder WRITE setIsPlaceholder NOTIFY isPlaceholderChanged)
    Q_PROPERTY(PresencesMap presences READ presences WRITE setPresences NOTIFY presencesChanged)
    Q_PROPERTY(QVariantList presencesToQml READ presencesToQml NOTIFY presencesChanged)

public:
    explicit HubBoardModel(QObject* parent = nullptr);
    // Copies the values and the presences (as its own copies); the copy shares the thumbnail file.
    HubBoardModel(const HubBoardModel& other, QObject* parent = nullptr);
    ~HubBoardModel() override;

    QString name() const { return m_name; }
    void setName(const QString& name);
    QString description() const { return m_description; }
    void setDescription(const QString& description);
    QString thumbsnailUrl() const { return m_thumbsnailUrl; }
    void setThumbsnailUrl(const QString& url);
    QString thumbsnailLocalPath() const { return m_thumbsnailLocalPath; }
    // A new path lets go of the file at the old one (removed when no other board names it).
    void setThumbsnailLocalPath(const QString& path);
    bool isActive() const { return m_isActive; }
    void setIsActive(bool active);
    int position() const { return m_position; }
    void setPosition(int position);
    QString uuid() const { return m_uuid; }
    void setUuid(const QString& uuid);
    bool isPlaceholder() const { return m_isPlaceholder; }
    void setIsPlaceholder(bool placeholder);

    PresencesMap presences() const { return m_presences; }
    // Releases the held presences and stores copies of the given ones.
    void setPresences(const PresencesMap& presences);
    QVariantList presencesToQml() const { return presences::toQml(m_presences); }
    void updatePresence(const QString& hubId, const HubPresence& presence);
    // Emits presencesChanged in any case; true when the hub was on the board.
    bool removePresence(const QString& hubId);

    // Takes the thumbnail file of other (same path) without touching the file.
    void shareThumbnailWith(const HubBoardModel& other);

signals:
    void nameChanged();
    void descriptionChanged();
    void thumbsnailUrlChanged();
    void thumbsnailLocalPathChanged();
    void isActiveChanged();
    void positionChanged();
    void uuidChanged();
    void isPlaceholderChanged();
    void presencesChanged();

private:
    QString m_name;
    QString m_description;
    QString m_thumbsnailUrl;
    QString m_thumbsnailLocalPath;
    QSharedPointer<ThumbnailFile> m_thumbnailFile;
    bool m_isActive = false;
    int m_position = -1;
    QString m_uuid;
    bool m_isPlaceholder = false;
    PresencesMap m_presences;
};
