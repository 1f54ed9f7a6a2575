#pragma once

#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariantList>

// One hub present in a workspace or on a board, with the position of the board it is on (-1:
// none). The workspace and board models keep their own copies, which they alone release.
class HubPresence : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString hubId READ hubId WRITE setHubId NOTIFY hubIdChanged)
    Q_PROPERTY(QString hubName READ hubName WRITE setHubName NOTIFY hubNameChanged)
    Q_PROPERTY(int activeBoard READ activeBoard WRITE setActiveBoard NOTIFY activeBoardChanged)

public:
    explicit HubPresence(QObject* parent = nullptr);
    // Copies the values without signals.
    HubPresence(const HubPresence& other, QObject* parent = nullptr);

    QString hubId() const { return m_hubId; }
    void setHubId(const QString& hubId);
    QString hubName() const { return m_hubName; }
    void setHubName(const QString& hubName);
    int activeBoard() const { return m_activeBoard; }
    void setActiveBoard(int position);

    // Takes over each value of other that differs, with its signal.
    void updateFrom(const HubPresence& other);

    // A new copy without parent that QML never deletes: the copy an owning map stores.
    static HubPresence* ownedCopy(const HubPresence& other);

signals:
    void hubIdChanged();
    void hubNameChanged();
    void activeBoardChanged();

private:
    QString m_hubId;
    QString m_hubName;
    int m_activeBoard = -1;
};

// Hub id to presence, ordered by hub id.
using PresencesMap = QMap<QString, HubPresence*>;
Q_DECLARE_METATYPE(PresencesMap)

namespace presences {
// Registers "PresencesMap" and the model pointer types with the meta-type system, once.
void registerTypes();
// The presences as QVariants holding HubPresence pointers, in hub-id order.
QVariantList toQml(const PresencesMap& map);
// Releases every presence of the map (deleteLater) and empties it.
void release(PresencesMap& map);
} // namespace presences
