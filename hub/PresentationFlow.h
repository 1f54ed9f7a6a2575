#pragma once

#include "app/Countdown.h"
#include "hub/HubFlow.h"

// Presenting a document to another hub of the workspace: the invitation to watch it (one at a
// time, either way, ended by an answer, a cancel or kInviteTimeoutMs), and the presentation's
// messages between the two hubs. An answer or a cancel counts only from the other hub of the
// invitation and for its file; the time-out is stopped only by that invitation's own end.
class PresentationFlow : public HubFlow
{
    Q_OBJECT

public:
    // The values of HubConnectionManager::WorkspaceInviteToFileStatus.
    enum Status { None = -1, Inviting = 0, Invited = 1, Max = 2 };

    static constexpr int kInviteTimeoutMs = 20000;

    PresentationFlow(AppConfiguration* settings, XMPPMessenger* messenger, QObject* parent = nullptr);

    void setClock(ManualClock* clock) override;

    int status() const { return m_status; }
    void setStatus(int status);
    bool isTimerActive() const { return m_timer.isActive(); }

    void inviteToFile(const QString& hubId, const QString& workspaceId, const QString& fileUuid, const QString& fileName);
    void cancelInviteToFile();
    // True only when the acceptance was sent; an invitation no longer pending, or one whose
    // acceptance could not be sent (it still ends here), gives false.
    bool acceptInviteToFile();
    void rejectInviteToFile();
    void stopFilePresentation(const QString& hubId, const QString& workspaceId, const QString& fileUuid, const QString& fileName);
    void leaveFilePresentation(const QString& hubId, const QString& workspaceId, const QString& fileUuid, const QString& fileName);
    void openingFile(const QString& hubId, const QString& workspaceId, const QString& fileUuid);
    void closingFile(const QString& hubId, const QString& workspaceId, const QString& fileUuid);

    void resetForLostConnection();

signals:
    void statusChanged();
    void inviteToFileTimeout(QString fileUid);
    void inviteToFileAccepted(QString fileUid, QString hubId);
    void inviteToFileRejected(QString fileUid, QString hubId);
    void inviteToFileReceived(QString emisor, QString receiver, QString emisorName, QString workspaceId, QString fileUuid,
                              QString fileName);
    void inviteToFileCanceled(QString fileUid, QString hubId);
    void stopPresenting(QString fileUuid);
    void leavePresenting(QString fileUuid);
    void openingFileReceived(QString hubId, QString fileUuid);
    void closingFileReceived(QString hubId, QString fileUuid);

private:
    using FileSend = bool (XMPPMessenger::*)(QString, QString, QString, QString);

    void _setStatus(int status);
    void _store(const QString& hubId, const QString& workspaceId, const QString& fileUuid, const QString& fileName);
    void _clear();
    // Ends the invitation here: its time-out, its texts, the status back to NONE.
    void _end();
    // An answer or cancel of the stored invitation's own hub, about its own file.
    bool _ownAnswer(const char* signature, const QString& from, const QString& fileUuid) const;
    Sent _sendStored(const char* what, FileSend send);
    void _sendFileMessage(const char* what, FileSend send, const QString& hubId, const QString& workspaceId,
                          const QString& fileUuid, const QString& fileName);
    void _onInviteReceived(const QString& from, const QString& to, const QString& name, const QString& workspaceId,
                           const QString& fileUuid, const QString& fileName);
    void _onAnswerReceived(const char* signature, const char* refusal, const QString& from, const QString& fileUuid,
                           bool accepted);
    void _onCancelReceived(const QString& from, const QString& fileUuid);
    void _onTimeout();

    int m_status = None;
    Countdown m_timer;
    QString m_hubId;
    QString m_workspaceId;
    QString m_fileUuid;
    QString m_fileName;
};
