#pragma once

#include "hub/TemporaryFolder.h"
#include "network/rest/records/HubBoardInfo.h"
#include "network/rest/records/HubInfo.h"
#include "network/rest/records/HubWorkspaceInfo.h"
#include "xmpp/iq/BoardOrder.h"
#include "xmpp/iq/HubInfo.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class XMPPMessenger;

namespace Plovant {
class PlovantAPI;
class ShareWorkspaceResponse;
} // namespace Plovant

// The hub controller's workspace and board operations: workspaces and boards over REST, opening
// and closing a board through the hub server, the hub server's board events as the service's
// records, board thumbnails downloaded into the private temporary folder, and a workspace sent by
// e-mail. GUI thread only. Every result is a signal named as the controller names it, so the
// controller connects each one to its own signal of the same name.
//
// What the controller hands over:
// - the REST client and the messenger (the messenger may be null: board opening then fails
//   with openBoardError), not owned; the constructor connects the messenger's board events;
// - this hub's id and name, again through setHubIdentity when they change;
// - the private temporary folder (firstStandardLocation of the temporary type);
// - its workspace status, through setWorkspaceStatusSource: a workspace is saved only while
//   that status is -1 (none open).
// What it connects: every signal below to its own signal of the same name, and sendFailed
// to its failure path for a lost XMPP connection.
//
// Failures are reported, never taken for success: a workspace that could not be deleted, left
// or saved gives workspaceDeleteError, workspaceLeaveError or workspaceSaveError instead of
// workspaceDeleted, workspaceLeft or workspaceSaved; a thumbnail that could not be downloaded
// gives boardThumbnailError and leaves no file. A board is named in a file only when its id is a
// uuid. Opening or closing a board without a workspace id gives openBoardError or closeBoardError;
// only a send the messenger could not make is an XMPP failure.
class WorkspaceOperations : public QObject
{
    Q_OBJECT

public:
    // The longest file name sent with a shared workspace (in UTF-16 units); longer ones are cut
    // to make room for "...".
    static constexpr int kMaxSharedFileName = 77;

    WorkspaceOperations(Plovant::PlovantAPI* api, XMPPMessenger* messenger, const QString& hubId, const QString& hubName,
                        const QString& temporaryFolder, QObject* parent = nullptr);
    ~WorkspaceOperations() override;

    void setHubIdentity(const QString& hubId, const QString& hubName);
    void setWorkspaceStatusSource(std::function<int()> status) { m_workspaceStatus = std::move(status); }

    // ---- for the workspace list control
    void retrieveWorkspaces();
    void updateWorkspace(const QString& uuid, const QString& title, const QString& description);
    void duplicateWorkspace(const QString& uuid, const QString& title, const QString& description);
    void removeWorkspace(const QString& uuid);
    void leaveWorkspace(const QString& uuid);
    void saveWorkspace(const QString& uuid);

    // ---- the controller's invokables of this flow
    void requestWorkspaceInformation(const QString& uuid);
    void sendWorkspaceViaEmail(const QString& workspaceId, const QString& fullFilePath, const QString& emailAddress,
                               const QString& message, const QString& shortFileName, const QString& senderName);
    void cancelSendWorkspaceViaEmail();
    void updateBoard(const QString& workspaceId, const QString& boardId, const QString& name, int pageOrder);
    void addBoard(const QString& workspaceId, const QString& boardName);
    void duplicateBoard(const QString& workspaceId, const QString& boardId, const QString& boardName);
    void deleteBoard(const QString& workspaceId, const QString& boardId);
    void openBoard(const QString& workspaceId, const QString& boardId);
    void closeBoard(const QString& workspaceId, const QString& boardId);
    void uploadThumbnail(const QString& path, const QString& workspaceUuid, const QString& boardUuid);

    // The name sent with a shared workspace: as it is up to kMaxSharedFileName units, else cut
    // where a character ends (never inside a surrogate pair or a combining sequence) to leave room
    // for "...".
    static QString shortenedFileName(const QString& name);
    // A fresh owner-only file of the private temporary folder for the PDF of an e-mail; it is
    // removed when its share ends, or by a cancel that comes before the share has started.
    QString newSharePdfPath();

public slots:
    // The hub server's board events and answers (connected to the messenger by the constructor).
    void onBoardOpened(const QString& workspaceId, const QString& boardId, const QList<xmpp::iq::HubInfo>& presences);
    void onBoardClosed(const QString& workspaceId, const QString& boardId);
    void onBoardOpenReceived(const QString& workspaceId, const QString& boardId, const xmpp::iq::HubInfo& hubInfo);
    void onBoardCloseReceived(const QString& workspaceId, const QString& boardId, const xmpp::iq::HubInfo& hubInfo);
    void onBoardCreated(const QString& workspaceId, const QString& boardId, const QString& boardName, int pageOrder);
    void onBoardDeleted(const QString& workspaceId, const QString& boardId, const QList<xmpp::iq::BoardOrder>& boardsOrder,
                        const xmpp::iq::HubInfo& hubInfo);
    void onBoardNameChanged(const QString& workspaceId, const QString& boardId, const QString& boardName);
    void onBoardsOrderUpdated(const QString& workspaceId, const QList<xmpp::iq::BoardOrder>& boards,
                              const xmpp::iq::HubInfo& hubInfo);
    void onBoardThumbnailGenerated(const QString& workspaceId, const QString& boardId, const QString& url);

signals:
    void workspacesRetrieved(QList<Plovant::HubWorkspaceInfo> workspaces);
    void workspaceUpdated(Plovant::HubWorkspaceInfo board, bool opening);
    void workspaceInformationRetrieved(QString workspaceId);
    void workspaceInformationRetrievedError(QString workspaceId);
    void workspaceUpdateError(int error);
    void workspaceDeleted(QString workspaceId);
    void workspaceLeft(QString workspaceId);
    void workspaceDuplicated(Plovant::HubWorkspaceInfo board);
    void workspaceSaved(QString workspaceId);
    void workspaceDeleteError(QString workspaceId);
    void workspaceLeaveError(QString workspaceId);
    void workspaceSaveError(QString workspaceId);

    void shareWorkspaceUploaded(QString emailAddress);
    void shareWorkspaceCompleted(QString emailAddress);
    void shareWorkspaceFailed(QString emailAddress);

    void boardUpdated(QString workspaceId, Plovant::HubBoardInfo boardInfo);
    void updateBoardError(QString workspaceId, QString boardId, int error);
    void boardNameChanged(QString workspaceId, QString boardId, QString boardName);
    void boardThumnailChanged(QString workspaceId, QString boardId, QString thumbnailPath);
    void boardThumbnailError(QString workspaceId, QString boardId);
    void boardCreated(QString workspaceId, Plovant::HubBoardInfo boardInfo);
    void boardCreatedReceived(QString workspaceId, Plovant::HubBoardInfo boardInfo);
    void boardsOrderUpdated(QString workspaceId, QList<Plovant::HubBoardInfo> boards);
    void boardCreatedSuccesfully(int pageOrder);
    void boardDeleted(QString workspaceId, QString boardId);
    void boardOpened(QString workspaceId, QString boardId, Plovant::HubBoardInfo boardInfo);
    void boardClosed(QString workspaceId, QString boardId, QString hubId);
    void boardOpenReceived(QString workspaceId, QString boardId, Plovant::HubInfo hubInfo);
    void boardCloseReceived(QString workspaceId, QString boardId, Plovant::HubInfo hubInfo);
    void boardCannotBeDeleted(QString workspaceId, QString boardId);
    void boardNameExists();
    void openBoardError(QString workspaceId, QString boardId);
    void closeBoardError(QString workspaceId, QString boardId);

    // The messenger could not send (no connection, or the send failed).
    void sendFailed();

private:
    // Downloads a board's thumbnail into a fresh file of the temporary folder and reports it.
    void _downloadThumbnail(const QString& workspaceId, const QString& boardId);
    void _downloadThumbnails(const Plovant::HubWorkspaceInfo& workspace);
    // The board request's answer with a name clash: boardNameExists for 412.
    void _reportNameClash(int code);
    // Ends the share whose response answered or was given up, and removes its PDF.
    void _endShare(Plovant::ShareWorkspaceResponse* response, const QString& filePath);
    // Sends through the messenger when the ids are given; which is what the error names.
    enum class BoardRequest { Open, Close };
    void _boardRequest(BoardRequest request, const QString& workspaceId, const QString& boardId);

    Plovant::PlovantAPI* m_api;
    QPointer<XMPPMessenger> m_messenger;
    QString m_hubId;
    QString m_hubName;
    TemporaryFolder m_temporary;
    std::function<int()> m_workspaceStatus;
    // The latest share by e-mail while it runs.
    QPointer<Plovant::ShareWorkspaceResponse> m_shareResponse;
    QString m_shareFilePath;
    // PDFs made for an e-mail that no share has taken yet.
    QStringList m_pendingSharePdfs;
};
