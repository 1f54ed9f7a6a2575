#pragma once

#include <string>

namespace kvrtc {

// How a call reports its events to the call manager.
class CallNotification
{
public:
    virtual ~CallNotification() = default;
    virtual void initialized(const int& callId) = 0;
    virtual void connected(const int& callId) = 0;
    virtual void disconnected(const int& callId) = 0;
    virtual void closed(const int& callId, const std::string& message) = 0;
    virtual void failed(const int& callId, const std::string& message) = 0;
    virtual void error(const int& callId, const std::string& message) = 0;
};

} // namespace kvrtc
