/*
 * Sends workspace and board requests to the REST client and turns each answer into a signal, so
 * callers get nothing back directly. A request returns a response object, and a handler tied to
 * this object adds the ids the answer lacks before it emits. Opening and closing a board goes out
 * through the messenger instead, and the outcome comes back later through the slots the
 * constructor connects. Thumbnail downloads and shared PDFs use files reserved in one temporary
 * folder, and the paths of PDFs not yet sent are kept in a list that a cancel empties.
 */
#include "hub/WorkspaceOperations.h"

#include "app/Logging.h"
#include "network/rest/PlovantAPI.h"
#include "network/rest/responses/CopyBoardResponse.h"
#include "network/rest/responses/CreateBoardResponse.h"
#include "network/rest/responses/DeleteBoardResponse.h"
#include "network/rest/responses/DeleteWorkspaceResponse.h"
#include "network/rest/responses/DuplicateWorkspaceResponse.h"
#include "network/rest/responses/GetWorkspaceResponse.h"
#include "network/rest/responses/LeaveWorkspaceResponse.h"
#include "network/rest/responses/ListWorkspacesResponse.h"
#include "network/rest/responses/SaveWorkspaceResponse.h"
#include "network/rest/responses/ShareWorkspaceResponse.h"
#include "network/rest/responses/ThumbnailDownloadResponse.h"
#include "network/rest/responses/ThumbnailUploadResponse.h"
#include "network/rest/responses/UpdateBoardResponse.h"
#include "network/rest/responses/UpdateWorkspaceResponse.h"
#include "xmpp/XMPPMessenger.h"

#include <QTextBoundaryFinder>
#include <QUrl>

#include <memory>

using namespace Plovant;

namespace {

// The status of a controller without a workspace open.
constexpr int kNoWorkspace = -1;

// The messenger and the REST records each have a hub type of their own; signals leave here with
// the REST one, so the messenger's entries are converted on the way out.
HubInfo toHubInfo(const xmpp::iq::HubInfo& hub)
{
    return HubInfo(hub.id, hub.name);
}

} // namespace

// Until setWorkspaceStatusSource is called, the default source answers kNoWorkspace, so
// saveWorkspace is not held back.
WorkspaceOperations::WorkspaceOperations(PlovantAPI* api, XMPPMessenger* messenger, const QString& hubId,
                                         const QString& hubName, const QString& temporaryFolder, QObject* parent)
    : QObject(parent)
    , m_api(api)
    , m_messenger(messenger)
    , m_hubId(hubId)
    , m_hubName(hubName)
    , m_temporary(temporaryFolder)
    , m_workspaceStatus([] { return kNoWorkspace; })
{
    // Qt can carry these record types through queued connections only once they are registered,
    // and a receiver may be connected that way.
    qRegisterMetaType<HubWorkspaceInfo>();
    qRegisterMetaType<QList<HubWorkspaceInfo>>();
    qRegisterMetaType<HubBoardInfo>();
    qRegisterMetaType<QList<HubBoardInfo>>();
    qRegisterMetaType<HubInfo>();
    // Without a messenger the REST operations still work; only the board events are missing, and
    // _boardRequest reports an error for each open or close that names a board.
    if (!messenger)
        return;
    connect(messenger, &XMPPMessenger::boardNameChanged, this, &WorkspaceOperations::onBoardNameChanged);
    connect(messenger, &XMPPMessenger::boardThumbnailGenerated, this, &WorkspaceOperations::onBoardThumbnailGenerated);
    connect(messenger, &XMPPMessenger::boardCreated, this, &WorkspaceOperations::onBoardCreated);
    connect(messenger, &XMPPMessenger::boardDeleted, this, &WorkspaceOperations::onBoardDeleted);
    connect(messenger, &XMPPMessenger::boardsOrderUpdated, this, &WorkspaceOperations::onBoardsOrderUpdated);
    connect(messenger, &XMPPMessenger::boardOpened, this, &WorkspaceOperations::onBoardOpened);
    connect(messenger, &XMPPMessenger::boardClosed, this, &WorkspaceOperations::onBoardClosed);
    connect(messenger, &XMPPMessenger::boardOpenReceived, this, &WorkspaceOperations::onBoardOpenReceived);
    connect(messenger, &XMPPMessenger::boardCloseReceived, this, &WorkspaceOperations::onBoardCloseReceived);
}

// Responses still waiting answer to nobody: their connections end with this object.
WorkspaceOperations::~WorkspaceOperations() = default;

// Both values are read when a board opens or closes, not when the request is sent. A change made
// between the request and its answer therefore already shows in that answer's signal.
void WorkspaceOperations::setHubIdentity(const QString& hubId, const QString& hubName)
{
    m_hubId = hubId;
    m_hubName = hubName;
}

// ------------------------------------------------------------------ workspaces

void WorkspaceOperations::retrieveWorkspaces()
{
    auto* response = m_api->listWorkspaces();
    connect(response, &ListWorkspacesResponse::workspacesRetrieved, this, &WorkspaceOperations::workspacesRetrieved);
}

void WorkspaceOperations::updateWorkspace(const QString& uuid, const QString& title, const QString& description)
{
    auto* response = m_api->updateWorkspace(uuid, title, description);
    // The flag tells a plain edit (false) from a workspace fetched to be opened (true, in
    // requestWorkspaceInformation). A receiver that adds unknown workspaces should do so only for
    // true.
    connect(response, &UpdateWorkspaceResponse::boardUpdated, this,
            [this](const HubWorkspaceInfo& workspace) { emit workspaceUpdated(workspace, false); });
    connect(response, &UpdateWorkspaceResponse::errorUpdatingBoard, this, &WorkspaceOperations::workspaceUpdateError);
}

void WorkspaceOperations::duplicateWorkspace(const QString& uuid, const QString& title, const QString& description)
{
    auto* response = m_api->duplicateWorkspace(uuid, title, description);
    connect(response, &DuplicateWorkspaceResponse::workspaceDuplicated, this, [this](const HubWorkspaceInfo& copy) {
        // The copy is announced before its thumbnails are requested, so a receiver can list the
        // workspace first. A thumbnail signal for a workspace it does not know yet would find no
        // board to attach to.
        emit workspaceDuplicated(copy);
        _downloadThumbnails(copy);
    });
}

void WorkspaceOperations::removeWorkspace(const QString& uuid)
{
    auto* response = m_api->deleteWorkspace(uuid);
    // The answer is a bare bool, so the uuid is captured by value: the caller's string may be gone
    // by the time the handler runs.
    connect(response, &DeleteWorkspaceResponse::workspaceDeleted, this, [this, uuid](bool done) {
        if (done)
            emit workspaceDeleted(uuid);
        else
            emit workspaceDeleteError(uuid);
    });
}

void WorkspaceOperations::leaveWorkspace(const QString& uuid)
{
    auto* response = m_api->leaveWorkspace(uuid);
    // As in removeWorkspace, the captured uuid is what ties the bool to a workspace when several
    // requests are under way.
    connect(response, &LeaveWorkspaceResponse::workspaceLeft, this, [this, uuid](bool done) {
        if (done)
            emit workspaceLeft(uuid);
        else
            emit workspaceLeaveError(uuid);
    });
}

void WorkspaceOperations::saveWorkspace(const QString& uuid)
{
    // The screens close a workspace before they save it.
    const int status = m_workspaceStatus ? m_workspaceStatus() : kNoWorkspace;
    // An empty status source counts as no workspace open. For example, status -1 lets the request
    // go out, while status 2 logs the warning and returns before the REST client is called.
    if (status != kNoWorkspace) {
        LOG_WARN << "Trying to save a workspace when Hub is in" << status << "state";
        return;
    }
    auto* response = m_api->saveWorkspace(uuid);
    connect(response, &SaveWorkspaceResponse::workspaceSaved, this, [this, uuid](bool done) {
        if (done)
            emit workspaceSaved(uuid);
        else
            emit workspaceSaveError(uuid);
    });
}

void WorkspaceOperations::requestWorkspaceInformation(const QString& uuid)
{
    auto* response = m_api->getWorkspace(uuid);
    connect(response, &GetWorkspaceResponse::workspaceRetrieved, this, [this](const HubWorkspaceInfo& workspace) {
        // The order matters to receivers: the full record comes first, then the notice that names
        // only its uuid, and the thumbnails last, when the boards they belong to can already be
        // listed.
        emit workspaceUpdated(workspace, true);
        emit workspaceInformationRetrieved(workspace.uuid());
        _downloadThumbnails(workspace);
    });
    // The error carries just a code, which is dropped; the uuid comes from the request, since no
    // record exists on this path.
    connect(response, &GetWorkspaceResponse::errorRetrievingWorkspace, this,
            [this, uuid](int) { emit workspaceInformationRetrievedError(uuid); });
}

// ------------------------------------------------------------------ boards

void WorkspaceOperations::_reportNameClash(int code)
{
    // Shared by the create, copy and update requests, so that a taken title gives the same signal
    // whichever of them met it.
    if (code == NetworkAPIResponse::TitleTaken)
        emit boardNameExists();
}

void WorkspaceOperations::addBoard(const QString& workspaceId, const QString& boardName)
{
    auto* response = m_api->createBoard(workspaceId, boardName, QString());
    connect(response, &CreateBoardResponse::boardCreated, this, [this, workspaceId](const HubBoardInfo& board) {
        // The first signal carries the record for the list, the second only the page order.
        // Emitting the record first lets a receiver of the second find the board already in place.
        emit boardCreated(workspaceId, board);
        emit boardCreatedSuccesfully(board.pageOrder());
    });
    connect(response, &CreateBoardResponse::errorCreatingBoard, this, &WorkspaceOperations::_reportNameClash);
}

void WorkspaceOperations::duplicateBoard(const QString& workspaceId, const QString& boardId, const QString& boardName)
{
    auto* response = m_api->copyBoard(workspaceId, boardId, boardName, QString());
    connect(response, &CopyBoardResponse::boardCopied, this, [this, workspaceId](const HubBoardInfo& board) {
        emit boardCreated(workspaceId, board);
        emit boardCreatedSuccesfully(board.pageOrder());
        // A copy may bring the picture of its source, whereas addBoard starts no download. An
        // empty thumbnail entry means there is nothing to fetch, and asking anyway could end in a
        // needless boardThumbnailError.
        if (!board.thumbnailInfo().isEmpty())
            _downloadThumbnail(workspaceId, board.uuid());
    });
    connect(response, &CopyBoardResponse::errorCopyingBoard, this, &WorkspaceOperations::_reportNameClash);
}

void WorkspaceOperations::updateBoard(const QString& workspaceId, const QString& boardId, const QString& name, int pageOrder)
{
    auto* response = m_api->updateBoard(workspaceId, boardId, name, pageOrder);
    connect(response, &UpdateBoardResponse::boardUpdated, this,
            [this, workspaceId](const HubBoardInfo& board) { emit boardUpdated(workspaceId, board); });
    // A name clash gives two signals, boardNameExists and then updateBoardError with the same
    // code; any other code gives only the second. A receiver of both should not show two messages
    // for one failure.
    connect(response, &UpdateBoardResponse::errorUpdatingBoard, this, [this, workspaceId, boardId](int code) {
        _reportNameClash(code);
        emit updateBoardError(workspaceId, boardId, code);
    });
}

void WorkspaceOperations::deleteBoard(const QString& workspaceId, const QString& boardId)
{
    auto* response = m_api->deleteBoard(workspaceId, boardId);
    connect(response, &DeleteBoardResponse::boardDeleted, this,
            [this, workspaceId, boardId]() { emit boardDeleted(workspaceId, boardId); });
    connect(response, &DeleteBoardResponse::errorDeletingBoard, this,
            [this, workspaceId, boardId](int) { emit boardCannotBeDeleted(workspaceId, boardId); });
}

void WorkspaceOperations::uploadThumbnail(const QString& path, const QString& workspaceUuid, const QString& boardUuid)
{
    // Its answer changes nothing here: the other hubs hear of the new thumbnail from the hub server.
    if (!m_api->uploadThumbnail(path, workspaceUuid, boardUuid))
        LOG_WARN << "The thumbnail" << path << "of board" << boardUuid << "could not be sent";
}

void WorkspaceOperations::openBoard(const QString& workspaceId, const QString& boardId)
{
    _boardRequest(BoardRequest::Open, workspaceId, boardId);
}

void WorkspaceOperations::closeBoard(const QString& workspaceId, const QString& boardId)
{
    _boardRequest(BoardRequest::Close, workspaceId, boardId);
}

// A true result from the messenger means only that the request was sent. Success is reported later
// by onBoardOpened or onBoardClosed, so nothing is emitted here when the send works.
void WorkspaceOperations::_boardRequest(BoardRequest request, const QString& workspaceId, const QString& boardId)
{
    // An empty board id ends the request without a signal, as there is no board an error could
    // name.
    if (boardId.isEmpty())
        return;
    const bool open = request == BoardRequest::Open;
    // A request that names no workspace is the caller's error, not a lost connection.
    if (workspaceId.isEmpty() || !m_messenger) {
        // m_messenger is a QPointer and turns null if the messenger is destroyed, so it is tested
        // at each request. If it is null and the workspace id is empty too, the log names the
        // missing messenger.
        LOG_WARN << (open ? "Open" : "Close") << "board" << boardId << (m_messenger ? "without a workspace id" : "without a messenger");
        if (open)
            emit openBoardError(workspaceId, boardId);
        else
            emit closeBoardError(workspaceId, boardId);
        return;
    }
    // Both ids are filled in from here on, so a false result concerns the connection and goes to
    // sendFailed, not to the error signals of the board.
    const bool sent = open ? m_messenger->openBoard(workspaceId, boardId) : m_messenger->closeBoard(workspaceId, boardId);
    if (!sent)
        emit sendFailed();
}

// ------------------------------------------------------------------ the hub server's board events

void WorkspaceOperations::onBoardOpened(const QString& workspaceId, const QString& boardId,
                                        const QList<xmpp::iq::HubInfo>& presences)
{
    // This record holds only the uuid and the connected hubs; title, page order and thumbnail keep
    // their defaults. Receivers should take the presences from it and not overwrite a listed board
    // with it.
    HubBoardInfo board;
    board.setUuid(boardId);
    for (const xmpp::iq::HubInfo& hub : presences)
        board.addConnectedHub(toHubInfo(hub));
    // This hub is added from its own identity, after the hubs named in the answer: presences A and
    // B give A, B and then this hub.
    board.addConnectedHub(HubInfo(m_hubId, m_hubName));
    emit boardOpened(workspaceId, boardId, board);
}

void WorkspaceOperations::onBoardClosed(const QString& workspaceId, const QString& boardId)
{
    // The event names no hub because it answers this hub's own request, so the id is supplied
    // here. onBoardCloseReceived gets its hub from the event instead.
    emit boardClosed(workspaceId, boardId, m_hubId);
}

void WorkspaceOperations::onBoardOpenReceived(const QString& workspaceId, const QString& boardId, const xmpp::iq::HubInfo& hubInfo)
{
    emit boardOpenReceived(workspaceId, boardId, toHubInfo(hubInfo));
}

void WorkspaceOperations::onBoardCloseReceived(const QString& workspaceId, const QString& boardId, const xmpp::iq::HubInfo& hubInfo)
{
    emit boardCloseReceived(workspaceId, boardId, toHubInfo(hubInfo));
}

void WorkspaceOperations::onBoardCreated(const QString& workspaceId, const QString& boardId, const QString& boardName, int pageOrder)
{
    // The event brings no description or thumbnail, so those stay at their defaults; a picture is
    // announced separately through onBoardThumbnailGenerated.
    HubBoardInfo board;
    board.setUuid(boardId);
    board.setTitle(boardName);
    board.setPageOrder(pageOrder);
    emit boardCreatedReceived(workspaceId, board);
}

void WorkspaceOperations::onBoardDeleted(const QString& workspaceId, const QString& boardId, const QList<xmpp::iq::BoardOrder>&,
                                         const xmpp::iq::HubInfo&)
{
    // This is the signal deleteBoard also emits on its REST answer, so receivers must accept it
    // for a board they have already removed. The new order of the remaining boards is not passed
    // on from here.
    emit boardDeleted(workspaceId, boardId);
}

void WorkspaceOperations::onBoardNameChanged(const QString& workspaceId, const QString& boardId, const QString& boardName)
{
    emit boardNameChanged(workspaceId, boardId, boardName);
}

void WorkspaceOperations::onBoardsOrderUpdated(const QString& workspaceId, const QList<xmpp::iq::BoardOrder>& boards,
                                               const xmpp::iq::HubInfo&)
{
    // The entries keep the order they arrive in and are not sorted: (b1, 2), (b2, 1) gives b1 and
    // then b2, with the page orders 2 and 1 set. Only the uuid and the page order are filled in.
    QList<HubBoardInfo> ordered;
    for (const xmpp::iq::BoardOrder& entry : boards) {
        HubBoardInfo board;
        board.setUuid(entry.boardId);
        board.setPageOrder(entry.order);
        ordered.append(board);
    }
    emit boardsOrderUpdated(workspaceId, ordered);
}

void WorkspaceOperations::onBoardThumbnailGenerated(const QString& workspaceId, const QString& boardId, const QString& url)
{
    // The event's address is not fetched: the thumbnail comes from the service's own endpoint.
    if (!url.isEmpty())
        _downloadThumbnail(workspaceId, boardId);
}

// ------------------------------------------------------------------ thumbnails

void WorkspaceOperations::_downloadThumbnails(const HubWorkspaceInfo& workspace)
{
    // Each board gets its own request and its own signal, so pictures may arrive in any order and
    // one failure does not stop the others.
    for (const HubBoardInfo& board : workspace.boards())
        if (!board.thumbnailInfo().isEmpty())
            _downloadThumbnail(workspace.uuid(), board.uuid());
}

void WorkspaceOperations::_downloadThumbnail(const QString& workspaceId, const QString& boardId)
{
    // The board's id ends the file's name, so it must be nothing but a uuid.
    if (!TemporaryFolder::isUuid(boardId)) {
        // The test comes before the reserve, so a refused id never becomes part of a path and
        // leaves no file to clean up. The caller still gets an error signal, as with a failed
        // download.
        LOG_WARN << "No thumbnail for a board whose id is not a uuid:" << boardId;
        emit boardThumbnailError(workspaceId, boardId);
        return;
    }
    // Named like the hub's other pictures, which a later start removes if they are left behind.
    const QString path = m_temporary.reserve(TemporaryFolder::picturePrefix(), boardId + QStringLiteral(".png"));
    // An empty path means no file could be reserved. Going on would hand the REST client a target
    // without a file name.
    if (path.isEmpty()) {
        emit boardThumbnailError(workspaceId, boardId);
        return;
    }
    // The file is reserved before the download starts and its path is captured by the handler, so
    // downloads running side by side each report and clean up their own file.
    auto* response = m_api->downloadThumbnail(workspaceId, boardId, QUrl::fromLocalFile(path));
    connect(response, &ThumbnailDownloadResponse::thumbnailDownloaded, this, [this, workspaceId, boardId, path](bool done) {
        if (done) {
            // From here on the file belongs to whoever shows it; nothing in this class removes a
            // picture that was delivered.
            emit boardThumnailChanged(workspaceId, boardId, path);
            return;
        }
        // A failed download may leave an empty or partial file, so it is removed before the error
        // is announced.
        m_temporary.remove(path);
        emit boardThumbnailError(workspaceId, boardId);
    });
}

// ------------------------------------------------------------------ sharing by e-mail

QString WorkspaceOperations::shortenedFileName(const QString& name)
{
    if (name.size() <= kMaxSharedFileName)
        return name;
    const QString ellipsis = QStringLiteral("...");
    // The last place a character ends at or before the room left; a grapheme boundary keeps
    // surrogate pairs and combining sequences whole.
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, name);
    // The room left is 77 - 3 = 74 units. A plain name of 100 letters is cut at 74 and comes out
    // 77 long with the dots. If a surrogate pair fills units 73 and 74, position 74 lies inside
    // it, the cut moves back to 73 and the result has 76 units.
    boundaries.setPosition(kMaxSharedFileName - ellipsis.size());
    if (!boundaries.isAtBoundary())
        boundaries.toPreviousBoundary();
    // The finder reports -1 when it has no position, and left() would take a negative length as
    // the whole name; the lower bound of 0 leaves just the dots in that case.
    const int cut = qMax(0, boundaries.position());
    return name.left(cut) + ellipsis;
}

QString WorkspaceOperations::newSharePdfPath()
{
    const QString path = m_temporary.reserve(QStringLiteral("share-"), QStringLiteral(".pdf"));
    // The path stays listed until sendWorkspaceViaEmail takes it, so a cancel made while the PDF
    // is still being written can find the file. An empty path, meaning the reserve failed, is
    // returned but not listed, and callers have to test for it.
    if (!path.isEmpty())
        m_pendingSharePdfs.append(path);
    return path;
}

void WorkspaceOperations::sendWorkspaceViaEmail(const QString& workspaceId, const QString& fullFilePath,
                                                const QString& emailAddress, const QString& message,
                                                const QString& shortFileName, const QString& senderName)
{
    // The file now belongs to the share. If it stayed listed, a later cancel would delete it as
    // unsent while an upload may still be reading it. A path that was never listed is simply not
    // found.
    m_pendingSharePdfs.removeAll(fullFilePath);
    ShareWorkspaceResponse* response
        = m_api->shareWorkspace(workspaceId, emailAddress, message, fullFilePath, shortenedFileName(shortFileName), senderName);
    // Only the latest share is tracked; an earlier one still ends through its own handlers.
    m_shareResponse = response;
    m_shareFilePath = fullFilePath;
    if (!response) {
        emit shareWorkspaceFailed(emailAddress);
        return;
    }
    connect(response, &ShareWorkspaceResponse::workspaceShared, this, [this, response, emailAddress, fullFilePath](bool done) {
        // The share is ended before its result is announced, so a receiver that starts the next
        // share from the signal does not have its new tracking cleared by this one.
        _endShare(response, fullFilePath);
        if (done)
            emit shareWorkspaceCompleted(emailAddress);
        else
            emit shareWorkspaceFailed(emailAddress);
    });
    // Once, when the whole file has gone: the service then sends the e-mail.
    auto uploaded = std::make_shared<bool>(false);
    // The flag is shared because the handler runs many times and its captures are const; the
    // pointer lets each run see what an earlier one set.
    connect(response, &ShareWorkspaceResponse::uploadProgress, this,
            [this, emailAddress, uploaded](qlonglong bytesSent, qlonglong bytesTotal) {
                // Progress may be reported as 0 of 0, which would otherwise look complete. So 0 of
                // 0 and 500 of 1000 are passed over, the first 1000 of 1000 emits, and a repeat of
                // it does not.
                if (*uploaded || bytesTotal == 0 || bytesSent != bytesTotal)
                    return;
                *uploaded = true;
                emit shareWorkspaceUploaded(emailAddress);
            });
}

void WorkspaceOperations::cancelSendWorkspaceViaEmail()
{
    // A PDF still being made (or made and not yet sent) is never sent now.
    for (const QString& path : qAsConst(m_pendingSharePdfs))
        m_temporary.remove(path);
    m_pendingSharePdfs.clear();
    // Null when no share is running or its response has been destroyed; the cancel then ends after
    // clearing the unsent PDFs. The pointer is copied because the abort can reset the member
    // before the call returns.
    ShareWorkspaceResponse* response = m_shareResponse.data();
    if (!response)
        return;
    // The abort ends the request at once: its handler reports the failure and forgets it.
    m_api->cancelShareWorkspace(response);
    if (m_shareResponse == response)
        _endShare(response, m_shareFilePath);
}

void WorkspaceOperations::_endShare(ShareWorkspaceResponse* response, const QString& filePath)
{
    // Cuts all connections from this response to this object, so late progress or a second answer
    // cannot report the share again.
    disconnect(response, nullptr, this, nullptr);
    // An older share may end while a newer one runs. With A sent and then B, the end of A finds B
    // tracked here and leaves it alone, so B can still be cancelled.
    if (m_shareResponse == response) {
        m_shareResponse = nullptr;
        m_shareFilePath.clear();
    }
    // The PDF was made for this e-mail alone; a file outside the temporary folder stays.
    if (m_temporary.ownFile(filePath).isEmpty())
        return;
    m_temporary.remove(filePath);
}
