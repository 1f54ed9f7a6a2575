#include "network/rest/responses/FilesUploadResponse.h"

#include "app/Logging.h"
#include "network/rest/records/JsonReading.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkReply>
#include <QtDebug>

namespace Plovant {

FilesUploadResponse::FilesUploadResponse(QObject* parent)
    : NetworkAPIResponse(parent)
{
}

void FilesUploadResponse::treatResponseData(QNetworkReply* reply)
{
    if (!succeeded(reply)) {
        LOG_WARN << "Impossible to upload file:" << reply->error() << errorText(reply);
        emit filesUploaded(false, {});
        return;
    }
    QJsonObject object;
    if (!json::objectDocument(reply->readAll(), Q_FUNC_INFO, &object)) {
        qWarning("%s No object in file upload response", Q_FUNC_INFO);
        emit filesUploaded(false, {});
        return;
    }
    if (!object.contains(QStringLiteral("files"))) {
        qWarning("%s No files field on json received", Q_FUNC_INFO);
        emit filesUploaded(false, {});
        return;
    }
    QList<FileUploadEditableResponseModel> files;
    const QJsonArray elements = object.value(QStringLiteral("files")).toArray();
    for (const QJsonValue& element : elements) {
        FileUploadEditableResponseModel model;
        if (model.fromJson(element.toObject()))
            files.append(model);
        else
            qWarning("%s Some document is not well/full defined", Q_FUNC_INFO);
    }
    emit filesUploaded(true, files);
}

} // namespace Plovant
