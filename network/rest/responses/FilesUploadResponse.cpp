#include "network/rest/responses/FilesUploadResponse.h"

#include "app/Logging.h"

#include <QJsonArray>
#include <QJsonDocument>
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
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
    if (!document.isObject()) {
        qWarning("%s No object in file upload response", Q_FUNC_INFO);
        emit filesUploaded(false, {});
        return;
    }
    const QJsonObject object = document.object();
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
