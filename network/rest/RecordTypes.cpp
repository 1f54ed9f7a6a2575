#include "RecordTypes.h"

#include "records/BoardItem.h"
#include "records/BoardItemCreationResponse.h"
#include "records/FilePreviewInfoResponseModel.h"
#include "records/FileUploadEditableResponseModel.h"
#include "records/HubBoardInfo.h"
#include "records/HubInfo.h"
#include "records/HubWorkspaceInfo.h"
#include "records/ThumbnailUploadResponseModel.h"

#include <QList>
#include <QMetaType>

namespace Plovant {

void registerRecordTypes()
{
    static const bool registered = [] {
        qRegisterMetaType<HubWorkspaceInfo>();
        qRegisterMetaType<HubWorkspaceInfo>("HubWorkspaceInfo");
        qRegisterMetaType<QList<HubWorkspaceInfo>>();
        qRegisterMetaType<QList<HubWorkspaceInfo>>("QList<HubWorkspaceInfo>");
        qRegisterMetaType<HubBoardInfo>();
        qRegisterMetaType<HubBoardInfo>("HubBoardInfo");
        qRegisterMetaType<HubInfo>();
        qRegisterMetaType<HubInfo>("HubInfo");
        qRegisterMetaType<BoardItem>();
        qRegisterMetaType<BoardItem>("BoardItem");
        qRegisterMetaType<BoardItemCreationResponse>();
        qRegisterMetaType<BoardItemCreationResponse>("BoardItemCreationResponse");
        qRegisterMetaType<FileUploadEditableResponseModel>();
        qRegisterMetaType<FileUploadEditableResponseModel>("FileUploadEditableResponseModel");
        qRegisterMetaType<QList<FileUploadEditableResponseModel>>();
        qRegisterMetaType<QList<FileUploadEditableResponseModel>>("QList<FileUploadEditableResponseModel>");
        qRegisterMetaType<FilePreviewInfoResponseModel>();
        qRegisterMetaType<FilePreviewInfoResponseModel>("FilePreviewInfoResponseModel");
        qRegisterMetaType<ThumbnailUploadResponseModel>();
        qRegisterMetaType<ThumbnailUploadResponseModel>("ThumbnailUploadResponseModel");
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace Plovant
