#pragma once

#include "network/NetworkAPIResponse.h"

#include <QPointer>
#include <QString>

#include <memory>

class QSaveFile;

namespace Plovant {

// Base of the responses that download into a local file. The body goes to disk as it arrives,
// into a temporary file beside the target that replaces it only when the whole body is written:
// a failed or short download never leaves a truncated or half-written file behind.
class FileWritingResponse : public NetworkAPIResponse
{
    Q_OBJECT

public:
    explicit FileWritingResponse(const QString& localPath, QObject* parent = nullptr);
    ~FileWritingResponse() override;

    QString localPath() const { return m_localPath; }
    void replyStarted(QNetworkReply* reply) override;

protected:
    enum class Outcome { Written, Failed, NotCreated, NotWritten };

    // Ends the download when the reply has finished.
    Outcome finishDownload(QNetworkReply* reply);
    QString writeError() const { return m_writeError; }

private:
    void _receive();
    void _write(const QByteArray& data);

    QString m_localPath;
    std::unique_ptr<QSaveFile> m_file;
    QPointer<QNetworkReply> m_reply;
    bool m_created = false;
    QString m_writeError;
};

} // namespace Plovant
