#pragma once

#include <QMetaType>
#include <QString>

namespace Plovant {

// A hub that has a board open.
class HubInfo
{
public:
    HubInfo() = default;
    HubInfo(const QString& hubId, const QString& hubName);

    QString hubId() const { return m_hubId; }
    QString hubName() const { return m_hubName; }
    void setHubId(const QString& value) { m_hubId = value; }
    void setHubName(const QString& value) { m_hubName = value; }

    bool operator==(const HubInfo& other) const { return m_hubId == other.m_hubId && m_hubName == other.m_hubName; }

private:
    QString m_hubId;
    QString m_hubName;
};

} // namespace Plovant

Q_DECLARE_METATYPE(Plovant::HubInfo)
