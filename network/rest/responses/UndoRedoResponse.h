#pragma once

#include "network/NetworkAPIResponse.h"

#include <functional>

namespace Plovant {

// Base of the undo and redo answers, which the status alone decides: the service carried the
// step out (204), had nothing to do (412), or failed (anything else, logged with the subclass's
// words). A subclass declares its three signals and names them.
class UndoRedoResponse : public NetworkAPIResponse
{
    Q_OBJECT

public:
    void treatResponseData(QNetworkReply* reply) final;

protected:
    template <typename Response>
    UndoRedoResponse(const char* failureWords, void (Response::*performed)(), void (Response::*nothingToDo)(),
                     void (Response::*failed)(), QObject* parent)
        : NetworkAPIResponse(parent)
        , m_failureWords(failureWords)
        , m_performed(_emitter(performed))
        , m_nothingToDo(_emitter(nothingToDo))
        , m_failed(_emitter(failed))
    {
    }

private:
    template <typename Response>
    std::function<void()> _emitter(void (Response::*signal)())
    {
        return [this, signal]() { emit(static_cast<Response*>(this)->*signal)(); };
    }

    const char* m_failureWords;
    std::function<void()> m_performed;
    std::function<void()> m_nothingToDo;
    std::function<void()> m_failed;
};

} // namespace Plovant
