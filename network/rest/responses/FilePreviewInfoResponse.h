#pragma once

#include "network/NetworkAPIResponse.h"
#include "network/rest/records/FilePreviewInfoResponseModel.h"

namespace Plovant {

// The answer to a file's preview information: its pages, none (204), or -1 pages on failure.
class FilePreviewInfoResponse : public NetworkAPIResponse
{
    Q_OBJECT

public:
    explicit FilePreviewInfoResponse(const QString& fileUid, QObject* parent = nullptr);

    void treatResponseData(QNetworkReply* reply) override;
    QString fileUid() const { return m_fileUid; }

signals:
    void filePreviewInfo(bool done, FilePreviewInfoResponseModel previewInfoModel);

private:
    QString m_fileUid;
};

} // namespace Plovant
