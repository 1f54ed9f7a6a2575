#pragma once

#include "network/rest/Request.h"

// Every endpoint of the cloud service's REST interface, and the name of its request. A new
// endpoint is one row here, one alias below, its method on PlovantAPI and its response class.
namespace Plovant::endpoints {

//                                            verb                  path                                                                               body           timing            largest answer
inline constexpr Endpoint login              { Verb::Post,           "/login",                                                                          Content::Json, Timing::Ordinary, answers::record };
inline constexpr Endpoint refreshLogin       { Verb::Put,            "/login",                                                                          Content::Json, Timing::Ordinary, answers::record };

inline constexpr Endpoint listWorkspaces     { Verb::Get,            "/sec/hub/workspaces",                                                             Content::None, Timing::Ordinary, answers::list };
inline constexpr Endpoint createWorkspace    { Verb::Post,           "/sec/hub/workspaces",                                                             Content::Json, Timing::Ordinary, answers::workspace };
inline constexpr Endpoint getWorkspace       { Verb::Get,            "/sec/hub/workspaces/{uuid}",                                                      Content::None, Timing::Ordinary, answers::workspace };
inline constexpr Endpoint updateWorkspace    { Verb::Put,            "/sec/hub/workspaces/{uuid}",                                                      Content::Json, Timing::Ordinary, answers::workspace };
inline constexpr Endpoint deleteWorkspace    { Verb::Delete,         "/sec/hub/workspaces/{uuid}",                                                      Content::None, Timing::Ordinary, answers::record };
inline constexpr Endpoint grantAccess        { Verb::Put,            "/sec/hub/workspaces/{uuid}/grant-access",                                         Content::Json, Timing::Ordinary, answers::record };
inline constexpr Endpoint leaveWorkspace     { Verb::Delete,         "/sec/hub/workspaces/{uuid}/leave",                                                Content::None, Timing::Ordinary, answers::record };
inline constexpr Endpoint duplicateWorkspace { Verb::Post,           "/sec/hub/workspaces/copy",                                                        Content::Json, Timing::Ordinary, answers::workspace };
inline constexpr Endpoint saveWorkspace      { Verb::Put,            "/sec/hub/workspaces/{uuid}/save",                                                 Content::None, Timing::Ordinary, answers::record };

inline constexpr Endpoint addItem            { Verb::Post,           "/sec/hub/workspaces/{workspace-uuid}/boards/{board-uuid}/items",                  Content::Json, Timing::Ordinary, answers::record };
inline constexpr Endpoint updateItem         { Verb::Put,            "/sec/hub/workspaces/{workspace-uuid}/boards/{board-uuid}/items/{item-uuid}",      Content::Json, Timing::Ordinary, answers::record };
inline constexpr Endpoint deleteItem         { Verb::Delete,         "/sec/hub/workspaces/{workspace-uuid}/boards/{board-uuid}/items/{item-uuid}",      Content::None, Timing::Ordinary, answers::record };
inline constexpr Endpoint updateItems        { Verb::Put,            "/sec/hub/workspaces/{workspace-uuid}/boards/{board-uuid}/items/bulk",             Content::Json, Timing::Ordinary, answers::record };
inline constexpr Endpoint deleteItems        { Verb::DeleteWithBody, "/sec/hub/workspaces/{workspace-uuid}/boards/{board-uuid}/items/bulk",             Content::Json, Timing::Ordinary, answers::record };

inline constexpr Endpoint getBoard           { Verb::Get,            "/sec/hub/workspaces/{workspace-uuid}/boards/{board-uuid}",                        Content::None, Timing::Ordinary, answers::board };
inline constexpr Endpoint createBoard        { Verb::Post,           "/sec/hub/workspaces/{workspace-uuid}/boards",                                     Content::Json, Timing::Ordinary, answers::board };
inline constexpr Endpoint copyBoard          { Verb::Post,           "/sec/hub/workspaces/{workspace-uuid}/boards/copy",                                Content::Json, Timing::Ordinary, answers::board };
inline constexpr Endpoint updateBoard        { Verb::Put,            "/sec/hub/workspaces/{workspace-uuid}/boards/{board-uuid}",                        Content::Json, Timing::Ordinary, answers::workspace };
inline constexpr Endpoint deleteBoard        { Verb::Delete,         "/sec/hub/workspaces/{workspace-uuid}/boards/{board-uuid}",                        Content::None, Timing::Ordinary, answers::record };
inline constexpr Endpoint lockBoard          { Verb::Put,            "/sec/hub/workspaces/{workspace-uuid}/boards/{board-uuid}/lock",                   Content::None, Timing::Ordinary, answers::record };
inline constexpr Endpoint unlockBoard        { Verb::Put,            "/sec/hub/workspaces/{workspace-uuid}/boards/{board-uuid}/unlock",                 Content::None, Timing::Ordinary, answers::record };
inline constexpr Endpoint undo               { Verb::Post,           "/sec/hub/workspaces/{workspace-uuid}/boards/{board-uuid}/undo",                   Content::Json, Timing::Ordinary, answers::record };
inline constexpr Endpoint redo               { Verb::Post,           "/sec/hub/workspaces/{workspace-uuid}/boards/{board-uuid}/redo",                   Content::Json, Timing::Ordinary, answers::record };

inline constexpr Endpoint uploadEditableFile { Verb::Post,           "/sec/hub/workspaces/{workspace-uuid}/files/editable",                             Content::None, Timing::Transfer, answers::record };
inline constexpr Endpoint getFiles           { Verb::Get,            "/sec/hub/workspaces/{workspace-uuid}/files",                                      Content::None, Timing::Ordinary, answers::list };
inline constexpr Endpoint downloadFile       { Verb::Get,            "/sec/hub/workspaces/{workspace-uuid}/files/{uuid}/download",                      Content::None, Timing::Transfer, answers::document };
inline constexpr Endpoint deleteFile         { Verb::Delete,         "/sec/hub/workspaces/{workspace-uuid}/files/{uuid}",                               Content::None, Timing::Ordinary, answers::record };
inline constexpr Endpoint filePreviewInfo    { Verb::Get,            "/sec/hub/workspaces/{workspace-uuid}/files/{uuid}/preview-info",                  Content::None, Timing::Ordinary, answers::workspace };
// The page image's own absolute address stands in for the base URL.
inline constexpr Endpoint pagePreview        { Verb::Get,            "",                                                                                Content::None, Timing::Transfer, answers::picture };
inline constexpr Endpoint timedUpload        { Verb::Post,           "/sec/hub/files/upload",                                                           Content::None, Timing::Transfer, answers::record };

inline constexpr Endpoint downloadThumbnail  { Verb::Get,            "/sec/hub/workspaces/{workspace-uuid}/boards/{board-uuid}/thumbnails",             Content::None, Timing::Transfer, answers::picture };
inline constexpr Endpoint uploadThumbnail    { Verb::Put,            "/sec/hub/workspaces/{workspace-uuid}/boards/{board-uuid}/thumbnails",             Content::None, Timing::Transfer, answers::record };
inline constexpr Endpoint shareWorkspace     { Verb::Post,           "/sec/hub/workspaces/{workspace-uuid}/share",                                      Content::None, Timing::Transfer, answers::record };
inline constexpr Endpoint feedback           { Verb::Post,           "/sec/hub/feedback",                                                               Content::None, Timing::Transfer, answers::record };

} // namespace Plovant::endpoints

namespace Plovant {

using LoginRequest = EndpointRequest<endpoints::login>;
using RefreshLoginRequest = EndpointRequest<endpoints::refreshLogin>;
using ListWorkspacesRequest = EndpointRequest<endpoints::listWorkspaces>;
using CreateWorkspaceRequest = EndpointRequest<endpoints::createWorkspace>;
using GetWorkspaceRequest = EndpointRequest<endpoints::getWorkspace>;
using UpdateWorkspaceRequest = EndpointRequest<endpoints::updateWorkspace>;
using DeleteWorkspaceRequest = EndpointRequest<endpoints::deleteWorkspace>;
using GrantAccessRequest = EndpointRequest<endpoints::grantAccess>;
using LeaveWorkspaceRequest = EndpointRequest<endpoints::leaveWorkspace>;
using DuplicateWorkspaceRequest = EndpointRequest<endpoints::duplicateWorkspace>;
using SaveWorkspaceRequest = EndpointRequest<endpoints::saveWorkspace>;
using AddItemRequest = EndpointRequest<endpoints::addItem>;
using UpdateItemRequest = EndpointRequest<endpoints::updateItem>;
using DeleteItemRequest = EndpointRequest<endpoints::deleteItem>;
using UpdateItemsRequest = EndpointRequest<endpoints::updateItems>;
using DeleteItemsRequest = EndpointRequest<endpoints::deleteItems>;
using GetBoardRequest = EndpointRequest<endpoints::getBoard>;
using CreateBoardRequest = EndpointRequest<endpoints::createBoard>;
using CopyBoardRequest = EndpointRequest<endpoints::copyBoard>;
using UpdateBoardRequest = EndpointRequest<endpoints::updateBoard>;
using DeleteBoardRequest = EndpointRequest<endpoints::deleteBoard>;
using LockBoardRequest = EndpointRequest<endpoints::lockBoard>;
using UnlockBoardRequest = EndpointRequest<endpoints::unlockBoard>;
using UndoRequest = EndpointRequest<endpoints::undo>;
using RedoRequest = EndpointRequest<endpoints::redo>;
using UploadEditableFileRequest = EndpointRequest<endpoints::uploadEditableFile>;
using GetFilesRequest = EndpointRequest<endpoints::getFiles>;
using DownloadFileRequest = EndpointRequest<endpoints::downloadFile>;
using DeleteFileRequest = EndpointRequest<endpoints::deleteFile>;
using FilePreviewInfoRequest = EndpointRequest<endpoints::filePreviewInfo>;
using PagePreviewRequest = EndpointRequest<endpoints::pagePreview>;
using TimedUploadRequest = EndpointRequest<endpoints::timedUpload>;
using DownloadThumbnailRequest = EndpointRequest<endpoints::downloadThumbnail>;
using UploadThumbnailRequest = EndpointRequest<endpoints::uploadThumbnail>;
using ShareWorkspaceRequest = EndpointRequest<endpoints::shareWorkspace>;
using FeedbackRequest = EndpointRequest<endpoints::feedback>;

} // namespace Plovant
