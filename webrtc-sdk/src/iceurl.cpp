/*
 * Splits an ICE address from both ends: the scheme off the front, the options off the back, then
 * host and port from what is left. "turn:host:3479?transport=TCP" gives turn, host, 3479 and tcp.
 * A refusal can come after some fields are written, so the result is for use after true only.
 */
#include "webrtc-sdk/src/iceurl.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace kvrtc {

bool parseIceUrl(const std::string& url, IceUrl* parsed)
{
    const size_t colon = url.find(':');
    if (colon == std::string::npos)
        return false;
    parsed->scheme = url.substr(0, colon);
    std::string rest = url.substr(colon + 1);
    if (rest.compare(0, 2, "//") == 0)
        rest.erase(0, 2);
    const size_t query = rest.find('?');
    if (query != std::string::npos) {
        const std::string options = rest.substr(query + 1);
        rest.erase(query);
        // "transport=" as the URI scheme has it; "protocol=" as the hub's settings write it.
        for (const char* key : { "transport=", "protocol=" }) {
            const size_t found = options.find(key);
            const size_t length = std::strlen(key);
            // A key counts only at the start of an option. In "a=1&transport=tcp&b=2" found is 4,
            // length 10 and the next '&' at 17, so 3 characters are taken. With both keys present,
            // "protocol=" is read last and wins.
            if (found != std::string::npos && (found == 0 || options[found - 1] == '&'))
                parsed->transport = options.substr(found + length, options.find('&', found) - found - length);
        }
    }
    std::string port;
    if (!rest.empty() && rest[0] == '[') {
        const size_t close = rest.find(']');
        if (close == std::string::npos)
            return false;
        // The brackets keep the colons of an IPv6 address apart from the port's.
        parsed->host = rest.substr(1, close - 1);
        if (close + 1 < rest.size() && rest[close + 1] == ':')
            port = rest.substr(close + 2);
    } else {
        const size_t portColon = rest.rfind(':');
        parsed->host = rest.substr(0, portColon);
        if (portColon != std::string::npos)
            port = rest.substr(portColon + 1);
    }
    if (parsed->host.empty())
        return false;
    if (!port.empty()) {
        char* end = nullptr;
        const long number = std::strtol(port.c_str(), &end, 10);
        if (*end != '\0' || number <= 0 || number > 65535)
            return false;
        parsed->port = int(number);
    } else {
        parsed->port = parsed->scheme == "turns" ? 5349 : 3478;
    }
    for (char& c : parsed->transport)
        c = char(std::tolower(c));
    return true;
}

} // namespace kvrtc
