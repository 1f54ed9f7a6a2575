#include "network/rest/RecordTypes.h"

#include "network/rest/records/BoardItem.h"
#include "network/rest/records/BoardItemCreationResponse.h"
#include "network/rest/records/FilePreviewInfoResponseModel.h"
#include "network/rest/records/FileUploadEditableResponseModel.h"
#include "network/rest/records/HubBoardInfo.h"
#include "network/rest/records/HubInfo.h"
#include "network/rest/records/HubWorkspaceInfo.h"
#include "network/rest/records/ThumbnailUploadResponseModel.h"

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
