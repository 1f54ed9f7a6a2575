#include "network/rest/requests/TimedUploadRequest.h"

namespace Plovant {

TimedUploadRequest::TimedUploadRequest(const QUrl& baseUrl, const QString& fileName_)
    : Request(baseUrl, QStringLiteral("/sec/hub/files/upload"))
    , fileName(fileName_)
{
    setFileNameHeader(fileName);
}

} // namespace Plovant
