#pragma once

#include "network/NetworkAPIResponse.h"

#include <functional>

namespace Plovant {

// Base of the responses that tell only whether the service carried the request out; the body
// is not read. A subclass declares its signal and names it, with the words that open its
// failure warning.
class OutcomeResponse : public NetworkAPIResponse
{
    Q_OBJECT

public:
    void treatResponseData(QNetworkReply* reply) final;

protected:
    // answered: the subclass's signal. failureWords: null, a failure is not logged; empty,
    // logged without opening words. requiredStatus: the one status that means done (0: any
    // answer without an error).
    template <typename Response>
    OutcomeResponse(const char* failureWords, void (Response::*answered)(bool), QObject* parent, int requiredStatus = 0)
        : NetworkAPIResponse(parent)
        , m_failureWords(failureWords)
        , m_requiredStatus(requiredStatus)
        , m_answer([this, answered](bool done) { emit(static_cast<Response*>(this)->*answered)(done); })
    {
    }

    virtual void logFailure(QNetworkReply* reply);
    const char* failureWords() const { return m_failureWords; }

private:
    const char* m_failureWords;
    int m_requiredStatus;
    std::function<void(bool)> m_answer;
};

} // namespace Plovant
