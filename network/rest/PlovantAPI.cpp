#include "network/rest/PlovantAPI.h"

#include "app/Logging.h"
#include "network/NetworkAccessManager.h"
#include "network/rest/Endpoints.h"
#include "network/rest/RecordTypes.h"
#include "network/rest/UploadBody.h"
#include "network/rest/responses/AddItemResponse.h"
#include "network/rest/responses/CopyBoardResponse.h"
#include "network/rest/responses/CreateBoardResponse.h"
#include "network/rest/responses/CreateWorkspaceResponse.h"
#include "network/rest/responses/DeleteBoardResponse.h"
#include "network/rest/responses/DeleteItemResponse.h"
#include "network/rest/responses/DeleteItemsResponse.h"
#include "network/rest/responses/DeleteWorkspaceResponse.h"
#include "network/rest/responses/DuplicateWorkspaceResponse.h"
#include "network/rest/responses/FeedbackResponse.h"
#include "network/rest/responses/FileDeleteResponse.h"
#include "network/rest/responses/FileDownloadResponse.h"
#include "network/rest/responses/FilePagePreviewResponse.h"
#include "network/rest/responses/FilePreviewInfoResponse.h"
#include "network/rest/responses/FileUploadEditableResponse.h"
#include "network/rest/responses/FilesUploadResponse.h"
#include "network/rest/responses/GetBoardResponse.h"
#include "network/rest/responses/GetWorkspaceResponse.h"
#include "network/rest/responses/GrantAccessResponse.h"
#include "network/rest/responses/LeaveWorkspaceResponse.h"
#include "network/rest/responses/ListWorkspacesResponse.h"
#include "network/rest/responses/LockResponse.h"
#include "network/rest/responses/LoginResponse.h"
#include "network/rest/responses/RedoResponse.h"
#include "network/rest/responses/RefreshLoginResponse.h"
#include "network/rest/responses/SaveWorkspaceResponse.h"
#include "network/rest/responses/ShareWorkspaceResponse.h"
#include "network/rest/responses/ThumbnailDownloadResponse.h"
#include "network/rest/responses/ThumbnailUploadResponse.h"
#include "network/rest/responses/TimedUploadSecResponse.h"
#include "network/rest/responses/UndoResponse.h"
#include "network/rest/responses/UnlockResponse.h"
#include "network/rest/responses/UpdateBoardResponse.h"
#include "network/rest/responses/UpdateItemResponse.h"
#include "network/rest/responses/UpdateItemsResponse.h"
#include "network/rest/responses/UpdateWorkspaceResponse.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QtDebug>

namespace Plovant {

namespace {

// Compact JSON, keys in alphabetical order.
QByteArray json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray jsonArray(const QJsonArray& array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

} // namespace

PlovantAPI::PlovantAPI(const ClientSettings& settings, QObject* parent)
    : NetworkAPI(parent)
    , m_settings(settings)
    , m_transport(networkAccessManager(), settings)
{
    registerRecordTypes();
    networkAccessManager()->setProxyCredentialsSource(settings.proxyCredentials);
    // Runs after the dispatch, which was connected first.
    connect(networkAccessManager(), &NetworkAccessManager::finished, this, [this](QNetworkReply* reply) {
        if (reply == m_pendingLogin)
            m_pendingLogin = nullptr;
    });
}

PlovantAPI::~PlovantAPI() = default;

void PlovantAPI::setApiToken(const QString& token)
{
    m_transport.setApiToken(token);
}

void PlovantAPI::openServiceConnection()
{
    m_transport.openServiceConnection();
}

QNetworkReply* PlovantAPI::_enter(QNetworkReply* reply, Request& request, NetworkAPIResponse* response)
{
    if (!reply) {
        refuse(request, request.operation(),
               request.isValid() ? QStringLiteral("the network access layer is not available") : request.refusal(), response);
        return nullptr;
    }
    expectAnswer(reply, response);
    response->replyStarted(reply);
    return reply;
}

QNetworkReply* PlovantAPI::_send(Request& request, NetworkAPIResponse* response, const QByteArray& body)
{
    return _enter(request.isValid() ? m_transport.send(request, body) : nullptr, request, response);
}

QNetworkReply* PlovantAPI::_sendMultipart(Request& request, MultipartBody* body, NetworkAPIResponse* response)
{
    QNetworkReply* reply = nullptr;
    if (request.isValid())
        reply = m_transport.sendMultipart(request, body);
    else
        delete body;
    return _enter(reply, request, response);
}

// ------------------------------------------------------------------ sign-in

LoginResponse* PlovantAPI::login(const QString& password, const QString& serialNumber)
{
    LoginRequest request(serviceUrl());
    const QString userId = m_settings.userId ? m_settings.userId() : QString();
    if (userId.isEmpty())
        request.refuse(QStringLiteral("the local account has no id to sign in with"));
    else
        request.setRawHeader(QByteArrayLiteral("X-User-Id"), userId.toUtf8());
    const QByteArray body = json(QJsonObject { { QStringLiteral("password"), password }, { QStringLiteral("hubSerialNumber"), serialNumber } });
    auto* response = new LoginResponse(this);
    m_pendingLogin = _enter(request.isValid() ? m_transport.sendWithoutToken(request, body) : nullptr, request, response);
    if (!m_pendingLogin)
        m_pendingLogin = replyOf(response);
    return response;
}

RefreshLoginResponse* PlovantAPI::refreshLogin(const QString& token)
{
    RefreshLoginRequest request(serviceUrl());
    auto* response = new RefreshLoginResponse(this);
    _enter(m_transport.sendWithToken(request, QByteArrayLiteral("{}"), token), request, response);
    return response;
}

void PlovantAPI::abortLogin()
{
    QNetworkReply* reply = m_pendingLogin;
    m_pendingLogin = nullptr;
    if (reply)
        reply->abort();
}

// ------------------------------------------------------------------ workspaces

ListWorkspacesResponse* PlovantAPI::listWorkspaces()
{
    ListWorkspacesRequest request(serviceUrl());
    return _call(request, new ListWorkspacesResponse(this));
}

CreateWorkspaceResponse* PlovantAPI::createWorkspace(const QString& title, const QString& description, int width, int height)
{
    _resetBoardLocks();
    CreateWorkspaceRequest request(serviceUrl());
    return _call(request, new CreateWorkspaceResponse(this),
                 json(QJsonObject { { QStringLiteral("title"), title }, { QStringLiteral("description"), description },
                        { QStringLiteral("width"), width }, { QStringLiteral("height"), height } }));
}

GetWorkspaceResponse* PlovantAPI::getWorkspace(const QString& uuid)
{
    _resetBoardLocks();
    GetWorkspaceRequest request(serviceUrl(), uuid);
    return _call(request, new GetWorkspaceResponse(this));
}

UpdateWorkspaceResponse* PlovantAPI::updateWorkspace(const QString& uuid, const QString& title, const QString& description)
{
    UpdateWorkspaceRequest request(serviceUrl(), uuid);
    return _call(request, new UpdateWorkspaceResponse(this),
                 json(QJsonObject { { QStringLiteral("title"), title }, { QStringLiteral("description"), description } }));
}

DeleteWorkspaceResponse* PlovantAPI::deleteWorkspace(const QString& uuid)
{
    DeleteWorkspaceRequest request(serviceUrl(), uuid);
    return _call(request, new DeleteWorkspaceResponse(this));
}

GrantAccessResponse* PlovantAPI::grantAccess(const QString& workspaceUuid, const QString& hubId)
{
    GrantAccessRequest request(serviceUrl(), workspaceUuid);
    return _call(request, new GrantAccessResponse(this), json(QJsonObject { { QStringLiteral("hubId"), hubId } }));
}

LeaveWorkspaceResponse* PlovantAPI::leaveWorkspace(const QString& uuid)
{
    LeaveWorkspaceRequest request(serviceUrl(), uuid);
    return _call(request, new LeaveWorkspaceResponse(this));
}

DuplicateWorkspaceResponse* PlovantAPI::duplicateWorkspace(const QString& sourceUuid, const QString& title, const QString& description)
{
    DuplicateWorkspaceRequest request(serviceUrl());
    return _call(request, new DuplicateWorkspaceResponse(this),
                 json(QJsonObject { { QStringLiteral("sourceWorkspaceUuid"), sourceUuid }, { QStringLiteral("title"), title },
                        { QStringLiteral("description"), description } }));
}

SaveWorkspaceResponse* PlovantAPI::saveWorkspace(const QString& uuid)
{
    SaveWorkspaceRequest request(serviceUrl(), uuid);
    return _call(request, new SaveWorkspaceResponse(this));
}

// ------------------------------------------------------------------ items

AddItemResponse* PlovantAPI::addItem(const QString& workspaceUuid, const QString& boardUuid, const QString& content)
{
    AddItemRequest request(serviceUrl(), workspaceUuid, boardUuid);
    return _call(request, new AddItemResponse(this), json(QJsonObject { { QStringLiteral("content"), content } }));
}

UpdateItemResponse* PlovantAPI::updateItem(const QString& workspaceUuid, const QString& boardUuid, const QString& itemUuid,
                                           const QString& content)
{
    UpdateItemRequest request(serviceUrl(), workspaceUuid, boardUuid, itemUuid);
    return _call(request, new UpdateItemResponse(this), json(QJsonObject { { QStringLiteral("content"), content } }));
}

DeleteItemResponse* PlovantAPI::deleteItem(const QString& workspaceUuid, const QString& boardUuid, const QString& itemUuid)
{
    DeleteItemRequest request(serviceUrl(), workspaceUuid, boardUuid, itemUuid);
    return _call(request, new DeleteItemResponse(this));
}

UpdateItemsResponse* PlovantAPI::updateItems(const QString& workspaceUuid, const QString& boardUuid,
                                             const QStringList& itemUuids, const QStringList& contents)
{
    UpdateItemsRequest request(serviceUrl(), workspaceUuid, boardUuid);
    // No item is paired with another one's content.
    if (itemUuids.size() != contents.size())
        request.refuse(QStringLiteral("%1 item ids for %2 contents").arg(itemUuids.size()).arg(contents.size()));
    QJsonArray items;
    for (int i = 0; i < itemUuids.size() && i < contents.size(); ++i)
        items.append(QJsonObject { { QStringLiteral("uuid"), itemUuids.at(i) }, { QStringLiteral("content"), contents.at(i) } });
    return _call(request, new UpdateItemsResponse(this), jsonArray(items));
}

DeleteItemsResponse* PlovantAPI::deleteItems(const QString& workspaceUuid, const QString& boardUuid, const QStringList& itemUuids)
{
    DeleteItemsRequest request(serviceUrl(), workspaceUuid, boardUuid);
    return _call(request, new DeleteItemsResponse(this), jsonArray(QJsonArray::fromStringList(itemUuids)));
}

// ------------------------------------------------------------------ boards

GetBoardResponse* PlovantAPI::getBoard(const QString& workspaceUuid, const QString& boardUuid)
{
    _resetBoardLocks();
    GetBoardRequest request(serviceUrl(), workspaceUuid, boardUuid);
    return _call(request, new GetBoardResponse(this));
}

CreateBoardResponse* PlovantAPI::createBoard(const QString& workspaceUuid, const QString& title, const QString& description)
{
    _resetBoardLocks();
    CreateBoardRequest request(serviceUrl(), workspaceUuid);
    return _call(request, new CreateBoardResponse(this),
                 json(QJsonObject { { QStringLiteral("title"), title }, { QStringLiteral("description"), description } }));
}

CopyBoardResponse* PlovantAPI::copyBoard(const QString& workspaceUuid, const QString& sourceBoardUuid, const QString& title,
                                         const QString& description)
{
    _resetBoardLocks();
    CopyBoardRequest request(serviceUrl(), workspaceUuid);
    return _call(request, new CopyBoardResponse(this),
                 json(QJsonObject { { QStringLiteral("sourceBoardUuid"), sourceBoardUuid }, { QStringLiteral("title"), title },
                        { QStringLiteral("description"), description } }));
}

UpdateBoardResponse* PlovantAPI::updateBoard(const QString& workspaceUuid, const QString& boardUuid, const QString& title, int pageOrder)
{
    UpdateBoardRequest request(serviceUrl(), workspaceUuid, boardUuid);
    return _call(request, new UpdateBoardResponse(this),
                 json(QJsonObject { { QStringLiteral("title"), title }, { QStringLiteral("pageOrder"), pageOrder } }));
}

DeleteBoardResponse* PlovantAPI::deleteBoard(const QString& workspaceUuid, const QString& boardUuid)
{
    _resetBoardLocks();
    DeleteBoardRequest request(serviceUrl(), workspaceUuid, boardUuid);
    return _call(request, new DeleteBoardResponse(this));
}

LockResponse* PlovantAPI::lockBoard(const QString& workspaceUuid, const QByteArray& boardUuid, bool& sent)
{
    quint64 generation = 0;
    sent = m_boardLocks.take(boardUuid, workspaceUuid, &generation);
    if (!sent)
        return nullptr;
    LockBoardRequest request(serviceUrl(), workspaceUuid, QString::fromUtf8(boardUuid));
    auto* response = new LockResponse(this);
    // Connected before the caller can connect: the count is right when the caller hears.
    connect(response, &LockResponse::locked, this, [this, boardUuid, generation](bool done) {
        if (!done && m_boardLocks.dropRefused(boardUuid, generation))
            LOG_WARN << "The lock of board" << boardUuid << "was refused; it is not held";
    });
    return _call(request, response);
}

UnlockResponse* PlovantAPI::unlockBoard(const QString& workspaceUuid, const QByteArray& boardUuid, bool& sent)
{
    sent = m_boardLocks.release(boardUuid);
    return sent ? _sendUnlock(workspaceUuid, boardUuid) : nullptr;
}

int PlovantAPI::lockCountOf(const QByteArray& boardUuid) const
{
    return m_boardLocks.count(boardUuid);
}

UnlockResponse* PlovantAPI::_sendUnlock(const QString& workspaceUuid, const QByteArray& boardUuid)
{
    UnlockBoardRequest request(serviceUrl(), workspaceUuid, QString::fromUtf8(boardUuid));
    return _call(request, new UnlockResponse(this));
}

void PlovantAPI::_resetBoardLocks()
{
    // Nobody waits for these answers: the responses go by themselves once answered.
    const auto held = m_boardLocks.takeAll();
    for (const auto& lock : held) {
        LOG_INFO << "Releasing the lock of board" << lock.first;
        _sendUnlock(lock.second, lock.first);
    }
}

UndoResponse* PlovantAPI::undo(const QString& workspaceUuid, const QByteArray& boardUuid)
{
    UndoRequest request(serviceUrl(), workspaceUuid, QString::fromUtf8(boardUuid));
    return _call(request, new UndoResponse(this));
}

RedoResponse* PlovantAPI::redo(const QString& workspaceUuid, const QByteArray& boardUuid)
{
    RedoRequest request(serviceUrl(), workspaceUuid, QString::fromUtf8(boardUuid));
    return _call(request, new RedoResponse(this));
}

} // namespace Plovant
