/*
 * Tests for server data and joins the URL lists.
 */
#include "webrtc-sdk/src/iceservers.h"

namespace kvrtc {

bool IceServers::isEmpty() const
{
    // Relay-only or a CA file alone still counts as empty.
    return m_user.empty() && m_password.empty() && m_stunUrls.empty() && m_turnUrls.empty();
}

std::vector<std::string> IceServers::urls() const
{
    std::vector<std::string> result = m_stunUrls;
    result.insert(result.end(), m_turnUrls.begin(), m_turnUrls.end());
    return result;
}

} // namespace kvrtc
