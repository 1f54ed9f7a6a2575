#pragma once

#include <QObject>
#include <QString>

// One recently contacted hub, as the recent-hub screens list it: when it was last added (seconds
// since 1970, UTC), its name and its id.
class RecentDataObject : public QObject
{
    Q_OBJECT
    Q_PROPERTY(uint timestamp READ timestamp WRITE setTimestamp NOTIFY timestampChanged)
    Q_PROPERTY(QString hubName READ hubName WRITE setHubName NOTIFY hubNameChanged)
    Q_PROPERTY(QString hubId READ hubId WRITE setHubId NOTIFY hubIdChanged)

public:
    explicit RecentDataObject(QObject* parent = nullptr);
    RecentDataObject(uint timestamp, const QString& hubName, const QString& hubId, QObject* parent = nullptr);

    uint timestamp() const { return m_timestamp; }
    void setTimestamp(uint timestamp);
    QString hubName() const { return m_hubName; }
    void setHubName(const QString& hubName);
    QString hubId() const { return m_hubId; }
    void setHubId(const QString& hubId);

signals:
    void timestampChanged();
    void hubNameChanged();
    void hubIdChanged();

private:
    uint m_timestamp = 0;
    QString m_hubName;
    QString m_hubId;
};
