#pragma once

#include "network/rest/Request.h"

namespace Plovant {

// POST ".../files/editable", multipart: an office document; "X-Override-File" allows
// replacing one of the same name.
class UploadEditableFileRequest : public Request
{
public:
    UploadEditableFileRequest(const QUrl& baseUrl, const QString& workspaceUuid, const QString& fileName, bool overrideFile);

    QString workspaceUuid;
    QString fileName;
    bool overrideFile = false;
};

} // namespace Plovant
