#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>

// Base of every REST response object: reads its finished reply and answers through its own
// signals, once. The client that makes it is its parent and deletes it once it has answered;
// a caller that wants to keep it longer gives it another parent, which then owns it.
class NetworkAPIResponse : public QObject
{
    Q_OBJECT

public:
    // The codes a failure signal carries besides the HTTP status of the service's answer.
    enum Code {
        NoHttpStatus = 0, // no answer: no connection, TLS failure, abort, a request never sent
        TitleTaken = 412, // the service refuses a board title the workspace already has
        NotARecord = 600, // the answer succeeded but its body is not the record it should carry
    };
    Q_ENUM(Code)

    explicit NetworkAPIResponse(QObject* parent = nullptr);

    virtual void treatResponseData(QNetworkReply* reply) = 0;
    // Reads the finished reply: keeps its HTTP status, then treatResponseData.
    void answer(QNetworkReply* reply);
    // The HTTP status of the answer read, 0 before one or when it carried none.
    int answerStatus() const { return m_answerStatus; }
    // Called once the request is on its way, with its reply (never for a refused request):
    // responses that follow the transfer (downloads to disk, uploads) attach to it here.
    virtual void replyStarted(QNetworkReply* reply);

    // The reply's HTTP status, 0 when it carries none.
    static int httpStatus(const QNetworkReply* reply);
    // An answer of the service with a success status (2xx) and no network error. Redirects are
    // not followed, so a 3xx answer finishes without an error: it is a failure all the same.
    static bool succeeded(const QNetworkReply* reply);
    // What went wrong, for the log: the reply's error text without the query of any URL in it
    // (a query may hold a signature), or the status of an answer that is not a success.
    static QString errorText(const QNetworkReply* reply);

protected:
    // The signature of the most derived class's treatResponseData, as the compiler writes it:
    // the heading of that class's warnings, whichever base logs them.
    QByteArray answeringFunction() const;

private:
    int m_answerStatus = 0;
};
