#pragma once

#include "network/NetworkAPIResponse.h"

#include <QSharedPointer>

#include <functional>

namespace Plovant {

// Base of the responses that carry the record of a successful answer, or a code: the HTTP
// status of a failed answer, or NotARecord when a successful answer's body is not the record.
// A subclass declares its two signals and names them with the record's parser and the words
// that open its failure warning (null: a failure is not logged; empty: logged with the status,
// the error and its text only).
class RecordResponse : public NetworkAPIResponse
{
    Q_OBJECT

public:
    void treatResponseData(QNetworkReply* reply) final;

protected:
    // What a successful answer's body gives: false when it is not the record.
    virtual bool readBody(const QByteArray& body) { return m_succeed(body); }

    // The record parsed from the body; a null one means the body is not the record.
    template <typename Response, typename Record>
    RecordResponse(const char* failureWords, QSharedPointer<Record> (*parse)(const QByteArray&),
                   void (Response::*succeeded)(Record), void (Response::*failed)(int), QObject* parent)
        : RecordResponse(failureWords, failed, parent)
    {
        m_succeed = [this, parse, succeeded](const QByteArray& body) {
            const QSharedPointer<Record> record = parse(body);
            if (record)
                emit(static_cast<Response*>(this)->*succeeded)(*record);
            return !record.isNull();
        };
    }

    // What a parser that always gives something (possibly empty) makes of the body.
    template <typename Response, typename Record>
    RecordResponse(const char* failureWords, Record (*parse)(const QByteArray&), void (Response::*succeeded)(Record),
                   void (Response::*failed)(int), QObject* parent)
        : RecordResponse(failureWords, failed, parent)
    {
        m_succeed = [this, parse, succeeded](const QByteArray& body) {
            emit(static_cast<Response*>(this)->*succeeded)(parse(body));
            return true;
        };
    }

    // A success that carries nothing: the body is not read.
    template <typename Response>
    RecordResponse(const char* failureWords, void (Response::*succeeded)(), void (Response::*failed)(int), QObject* parent)
        : RecordResponse(failureWords, failed, parent)
    {
        m_succeed = [this, succeeded](const QByteArray&) {
            emit(static_cast<Response*>(this)->*succeeded)();
            return true;
        };
    }

private:
    template <typename Response>
    RecordResponse(const char* failureWords, void (Response::*failed)(int), QObject* parent)
        : NetworkAPIResponse(parent)
        , m_failureWords(failureWords)
        , m_fail([this, failed](int code) { emit(static_cast<Response*>(this)->*failed)(code); })
    {
    }

    const char* m_failureWords;
    std::function<bool(const QByteArray&)> m_succeed;
    std::function<void(int)> m_fail;
};

} // namespace Plovant
