#pragma once

#include "network/NetworkAPIResponse.h"

#include <QPointer>
#include <QSaveFile>
#include <QString>

#include <functional>
#include <memory>

namespace Plovant {

// Base of the responses that download into a local file. The body goes to disk as it arrives,
// into a temporary file beside the target that replaces it only when the whole body is written:
// a failed or short download never leaves a truncated or half-written file behind. A subclass
// declares its signal and names it, with the words of its warnings.
class FileWritingResponse : public NetworkAPIResponse
{
    Q_OBJECT

public:
    ~FileWritingResponse() override;

    QString localPath() const { return m_localPath; }
    void replyStarted(QNetworkReply* reply) final;
    void treatResponseData(QNetworkReply* reply) final;

protected:
    // failureWords open the warning of a failed download, notCreatedWords that of a local file
    // that cannot be made.
    template <typename Response>
    FileWritingResponse(const QString& localPath, const char* failureWords, const char* notCreatedWords,
                        void (Response::*answered)(bool), QObject* parent)
        : NetworkAPIResponse(parent)
        , m_localPath(localPath)
        , m_failureWords(failureWords)
        , m_notCreatedWords(notCreatedWords)
        , m_answer([this, answered](bool done) { emit(static_cast<Response*>(this)->*answered)(done); })
    {
    }

private:
    enum class Outcome { Written, Failed, NotCreated, NotWritten };

    // Ends the download when the reply has finished.
    Outcome _finish(QNetworkReply* reply);
    void _receive();
    void _write(const QByteArray& data);

    QString m_localPath;
    const char* m_failureWords;
    const char* m_notCreatedWords;
    std::function<void(bool)> m_answer;
    std::unique_ptr<QSaveFile> m_file;
    QPointer<QNetworkReply> m_reply;
    bool m_created = false;
    QString m_writeError;
    QString m_failure;
    qint64 m_received = 0;
};

} // namespace Plovant
