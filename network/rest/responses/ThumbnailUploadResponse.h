#pragma once

#include "network/NetworkAPIResponse.h"
#include "network/rest/records/ThumbnailUploadResponseModel.h"

namespace Plovant {

// The answer to a thumbnail upload: the thumbnail the service now holds.
class ThumbnailUploadResponse : public NetworkAPIResponse
{
    Q_OBJECT

public:
    explicit ThumbnailUploadResponse(QObject* parent = nullptr);

    void treatResponseData(QNetworkReply* reply) override;

signals:
    void thumbnailUploaded(bool done, ThumbnailUploadResponseModel thumbnailModel);
    void uploadProgress(qlonglong bytesSent, qlonglong bytesTotal);

public slots:
    void onUploadProgress(qlonglong bytesSent, qlonglong bytesTotal);
};

} // namespace Plovant
