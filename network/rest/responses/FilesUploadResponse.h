#pragma once

#include "network/NetworkAPIResponse.h"
#include "network/rest/records/FileUploadEditableResponseModel.h"

#include <QList>

namespace Plovant {

// The answer to the list of a workspace's files; a badly described file is left out.
class FilesUploadResponse : public NetworkAPIResponse
{
    Q_OBJECT

public:
    explicit FilesUploadResponse(QObject* parent = nullptr);

    void treatResponseData(QNetworkReply* reply) override;

signals:
    void filesUploaded(bool done, QList<FileUploadEditableResponseModel> filesModel);
};

} // namespace Plovant
