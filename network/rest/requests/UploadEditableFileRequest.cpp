#include "network/rest/requests/UploadEditableFileRequest.h"

namespace Plovant {

UploadEditableFileRequest::UploadEditableFileRequest(const QUrl& baseUrl, const QString& workspaceUuid_, const QString& fileName_, bool overrideFile_)
    : Request(baseUrl, QStringLiteral("/sec/hub/workspaces/{workspace-uuid}/files/editable"))
    , workspaceUuid(workspaceUuid_)
    , fileName(fileName_)
    , overrideFile(overrideFile_)
{
    fillPlaceholder(QStringLiteral("{workspace-uuid}"), workspaceUuid);
    setFileNameHeader(fileName);
    setRawHeader(QByteArrayLiteral("X-Override-File"), overrideFile ? QByteArrayLiteral("true") : QByteArrayLiteral("false"));
}

} // namespace Plovant
