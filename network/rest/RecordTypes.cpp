#include "RecordTypes.h"

#include "records/BoardItem.h"
#include "records/BoardItemCreationResponse.h"
#include "records/HubBoardInfo.h"
#include "records/HubInfo.h"
#include "records/HubWorkspaceInfo.h"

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
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace Plovant
