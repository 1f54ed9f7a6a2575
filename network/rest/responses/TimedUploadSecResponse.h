#pragma once

#include "network/NetworkAPIResponse.h"

#include <QPointer>

namespace Plovant {

// The answer to the upload of a picture placed on a board: the URL where the service keeps it.
// Keeps its reply only while the reply exists, so cancel is safe at any time.
class TimedUploadSecResponse : public NetworkAPIResponse
{
    Q_OBJECT

public:
    explicit TimedUploadSecResponse(QNetworkReply* reply = nullptr, QObject* parent = nullptr);

    void treatResponseData(QNetworkReply* reply) override;
    void replyStarted(QNetworkReply* reply) override;
    // Aborts the upload while it runs; afterwards it does nothing.
    void cancel();

signals:
    void timedUploaded(bool done, QString url);
    void uploadProgress(qlonglong bytesSent, qlonglong bytesTotal);

private:
    QPointer<QNetworkReply> m_reply;
};

} // namespace Plovant
