#pragma once

#include "network/NetworkAPIResponse.h"
#include "network/rest/records/FileUploadEditableResponseModel.h"

namespace Plovant {

// The answer to an office document upload: the file record, or that a file of that name exists (412).
class FileUploadEditableResponse : public NetworkAPIResponse
{
    Q_OBJECT

public:
    explicit FileUploadEditableResponse(QObject* parent = nullptr);

    void treatResponseData(QNetworkReply* reply) override;

signals:
    void fileUploaded(bool done, FileUploadEditableResponseModel fileModel);
    void uploadProgress(qlonglong bytesSent, qlonglong bytesTotal);
    void fileAlreadyExist();

public slots:
    void onUploadProgress(qlonglong bytesSent, qlonglong bytesTotal);
};

} // namespace Plovant
