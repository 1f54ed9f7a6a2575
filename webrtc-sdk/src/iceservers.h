#pragma once

#include <string>
#include <vector>

namespace kvrtc {

// The STUN and TURN servers of one call. Nothing of it is built into the layer: the servers and
// the TURN account are provisioned with the installation and handed in with every call. The
// password is never logged.
class IceServers
{
public:
    IceServers() = default;

    void setUser(const std::string& user) { m_user = user; }
    void setPassword(const std::string& password) { m_password = password; }
    // "stun:host[:port]".
    void addStunUrl(const std::string& url) { m_stunUrls.push_back(url); }
    // "turn:host[:port][?transport=udp|tcp]" or "turns:host[:port][?transport=tcp]".
    void addTurnUrl(const std::string& url) { m_turnUrls.push_back(url); }
    // Candidates through the TURN servers only (a site whose firewall lets nothing else pass).
    void setRelayOnly(bool relayOnly) { m_relayOnly = relayOnly; }
    // A PEM file of certificate authorities trusted for "turns:" servers besides the system's.
    void setCaCertificates(const std::string& pemFile) { m_caCertificates = pemFile; }

    const std::string& user() const { return m_user; }
    const std::string& password() const { return m_password; }
    const std::vector<std::string>& stunUrls() const { return m_stunUrls; }
    const std::vector<std::string>& turnUrls() const { return m_turnUrls; }
    bool relayOnly() const { return m_relayOnly; }
    const std::string& caCertificates() const { return m_caCertificates; }

    // True when user, password and both lists are empty: the peers then get no server at all.
    bool isEmpty() const;
    // Every STUN URL, then every TURN URL, each in insertion order.
    std::vector<std::string> urls() const;

private:
    std::string m_user;
    std::string m_password;
    std::vector<std::string> m_stunUrls;
    std::vector<std::string> m_turnUrls;
    bool m_relayOnly = false;
    std::string m_caCertificates;
};

} // namespace kvrtc
