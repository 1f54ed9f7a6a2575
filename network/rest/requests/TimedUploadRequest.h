#pragma once

#include "network/rest/Request.h"

namespace Plovant {

// POST "/sec/hub/files/upload", multipart: one picture placed on a board.
class TimedUploadRequest : public Request
{
public:
    TimedUploadRequest(const QUrl& baseUrl, const QString& fileName);

    QString fileName;
};

} // namespace Plovant
