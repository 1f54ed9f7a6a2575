#include "network/rest/records/HubInfo.h"

namespace Plovant {

HubInfo::HubInfo(const QString& hubId, const QString& hubName)
    : m_hubId(hubId)
    , m_hubName(hubName)
{
}

} // namespace Plovant
