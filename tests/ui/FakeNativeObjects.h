#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

// Recording stand-ins for the native objects that the QML screens drive. Every call lands in one
// shared CallLog ("object.method" with its arguments), so tests can check the order of calls
// across objects; signals are emitted by the tests themselves.

class CallLog : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList entries READ entries NOTIFY changed)

public:
    using QObject::QObject;

    QStringList entries() const { return m_entries; }

    Q_INVOKABLE void record(const QString& name, const QVariantList& arguments = {});
    Q_INVOKABLE int count(const QString& name) const;
    // Arguments of the last call of that name; empty when there was none.
    Q_INVOKABLE QVariantList lastArguments(const QString& name) const;
    // Position of the first call of that name, -1 when there was none.
    Q_INVOKABLE int indexOf(const QString& name) const;
    Q_INVOKABLE void clear();

signals:
    void changed();

private:
    QStringList m_entries;
    QList<QVariantList> m_arguments;
};

class RecordingObject : public QObject
{
    Q_OBJECT

public:
    RecordingObject(const QString& name, CallLog* log, QObject* parent = nullptr);

protected:
    void _record(const char* method, const QVariantList& arguments = {}) const;

private:
    QString m_name;
    CallLog* m_log;
};

class FakeHubConnectionManager : public RecordingObject
{
    Q_OBJECT
    Q_PROPERTY(int callStatus READ callStatus WRITE setCallStatus NOTIFY callStatusChanged)
    Q_PROPERTY(int workspaceStatus READ workspaceStatus WRITE setWorkspaceStatus NOTIFY workspaceStatusChanged)
    // The feedback form's spinner follows it; a test sets it.
    Q_PROPERTY(bool submittingFeedback MEMBER m_submittingFeedback NOTIFY submittingFeedbackChanged)
    // The sharing panel: the invitation's state and the private file an e-mail's PDF goes to.
    Q_PROPERTY(int workspaceInviteStatus MEMBER m_workspaceInviteStatus NOTIFY workspaceInviteStatusChanged)
    Q_PROPERTY(QString invitehubnameOtherpeer MEMBER m_invitehubnameOtherpeer NOTIFY invitehubnameOtherpeerChanged)
    Q_PROPERTY(QString sharePdfPath MEMBER m_sharePdfPath)
    Q_PROPERTY(int workspaceInviteToFileStatus MEMBER m_workspaceInviteToFileStatus NOTIFY workspaceInviteToFileStatusChanged)
    // What acceptInviteToFile answers: whether the acceptance went to the inviting hub.
    Q_PROPERTY(bool acceptInviteToFileSent MEMBER m_acceptInviteToFileSent)

public:
    enum CallStatus {
        CALL_STATUS_NONE = -1,
        CALL_STATUS_SEARCHING,
        CALL_STATUS_CALLING,
        CALL_STATUS_RINGING,
        CALL_STATUS_CONNECTING,
        CALL_STATUS_CONNECTED,
        CALL_STATUS_DROP,
        CALL_STATUS_MAX
    };
    Q_ENUM(CallStatus)
    enum WorkspaceStatus {
        WORKSPACE_STATUS_NONE = -1,
        WORKSPACE_STATUS_SEARCHING,
        WORKSPACE_STATUS_REQUESTING,
        WORKSPACE_STATUS_JOINING,
        WORKSPACE_STATUS_RINGING,
        WORKSPACE_STATUS_OPENING,
        WORKSPACE_STATUS_OPEN,
        WORKSPACE_STATUS_MAX
    };
    Q_ENUM(WorkspaceStatus)
    // The invitation's states, for the invite screen.
    enum WorkspaceInviteStatus {
        WORKSPACE_STATUS_INVITE_NONE = -1,
        WORKSPACE_STATUS_INVITE_SEARCHING,
        WORKSPACE_STATUS_INVITE_REQUESTING,
        WORKSPACE_STATUS_INVITE_RINGING,
        WORKSPACE_STATUS_INVITE_MAX
    };
    Q_ENUM(WorkspaceInviteStatus)

    FakeHubConnectionManager(CallLog* log, QObject* parent = nullptr);

    int callStatus() const { return m_callStatus; }
    void setCallStatus(int status);
    int workspaceStatus() const { return m_workspaceStatus; }
    void setWorkspaceStatus(int status);

    Q_INVOKABLE void login() { _record("login"); }
    Q_INVOKABLE void abortLogin() { _record("abortLogin"); }
    Q_INVOKABLE void xmppConnect() { _record("xmppConnect"); }
    Q_INVOKABLE void closeCall(bool stopCamera = true) { _record("closeCall", { stopCamera }); }
    Q_INVOKABLE void closeWorkspace(const QString& id) { _record("closeWorkspace", { id }); }
    Q_INVOKABLE void openWorkspace(const QString& id) { _record("openWorkspace", { id }); }
    Q_INVOKABLE void cancelInvite() { _record("cancelInvite"); }
    Q_INVOKABLE void inviteToHub(const QString& hubId, const QString& workspaceId) { _record("inviteToHub", { hubId, workspaceId }); }
    Q_INVOKABLE void submitFeedback(const QString& firstName, const QString& lastName, const QString& email,
                                    const QString& comment, bool attachLogs)
    {
        _record("submitFeedback", { firstName, lastName, email, comment, attachLogs });
    }
    Q_INVOKABLE void setXmppHubName(const QString& name) { _record("setXmppHubName", { name }); }
    Q_INVOKABLE QString newSharePdfPath()
    {
        _record("newSharePdfPath");
        return m_sharePdfPath;
    }
    Q_INVOKABLE void sendWorkspaceViaEmail(const QString& workspaceId, const QString& filePath, const QString& emailAddress,
                                           const QString& message, const QString& fileName, const QString& senderName)
    {
        _record("sendWorkspaceViaEmail", { workspaceId, filePath, emailAddress, message, fileName, senderName });
    }
    Q_INVOKABLE void cancelSendWorkspaceViaEmail() { _record("cancelSendWorkspaceViaEmail"); }
    // The document panel's requests.
    Q_INVOKABLE void openFile(const QString& fileUid, const QString& workspaceId) { _record("openFile", { fileUid, workspaceId }); }
    Q_INVOKABLE void closeFile(const QString& fileUid, const QString& workspaceId) { _record("closeFile", { fileUid, workspaceId }); }
    Q_INVOKABLE void filesUploaded(const QString& workspaceId) { _record("filesUploaded", { workspaceId }); }
    Q_INVOKABLE void filePreviewInfo(const QString& workspaceId, const QString& fileUid, int page)
    {
        _record("filePreviewInfo", { workspaceId, fileUid, page });
    }
    Q_INVOKABLE void pagePreview(const QString& fileUid, int page, const QString& url) { _record("pagePreview", { fileUid, page, url }); }
    Q_INVOKABLE void retryUploadDocument(const QString& fileUid, const QString& workspaceId)
    {
        _record("retryUploadDocument", { fileUid, workspaceId });
    }
    Q_INVOKABLE void cancelUploadDocument(const QString& fileUid) { _record("cancelUploadDocument", { fileUid }); }
    Q_INVOKABLE void cancelUploadDocumentQueue() { _record("cancelUploadDocumentQueue"); }
    // The document window's presentation requests.
    Q_INVOKABLE void inviteToFile(const QString& hubId, const QString& workspaceId, const QString& fileUid, const QString& name)
    {
        _record("inviteToFile", { hubId, workspaceId, fileUid, name });
    }
    Q_INVOKABLE void cancelInviteToFile() { _record("cancelInviteToFile"); }
    Q_INVOKABLE void stopFilePresentation(const QString& hubId, const QString& workspaceId, const QString& fileUid, const QString& name)
    {
        _record("stopFilePresentation", { hubId, workspaceId, fileUid, name });
    }
    Q_INVOKABLE void leaveFilePresentation(const QString& hubId, const QString& workspaceId, const QString& fileUid, const QString& name)
    {
        _record("leaveFilePresentation", { hubId, workspaceId, fileUid, name });
    }
    // The document host: invitations to a presentation, and the other hub told of open documents.
    Q_INVOKABLE bool acceptInviteToFile()
    {
        _record("acceptInviteToFile");
        return m_acceptInviteToFileSent;
    }
    Q_INVOKABLE void rejectInviteToFile() { _record("rejectInviteToFile"); }
    Q_INVOKABLE void openingFile(const QString& hubId, const QString& workspaceId, const QString& fileUid)
    {
        _record("openingFile", { hubId, workspaceId, fileUid });
    }
    Q_INVOKABLE void closingFile(const QString& hubId, const QString& workspaceId, const QString& fileUid)
    {
        _record("closingFile", { hubId, workspaceId, fileUid });
    }
    Q_INVOKABLE void uploadDocument(const QString& filePath, const QString& fileName, const QString& workspaceId, bool replace = false)
    {
        _record("uploadDocument", { filePath, fileName, workspaceId, replace });
    }
    Q_INVOKABLE void downloadDocument(const QUrl& fileUrl, const QString& fileUid, const QString& workspaceId)
    {
        _record("downloadDocument", { fileUrl.toString(), fileUid, workspaceId });
    }
    Q_INVOKABLE void deleteDocument(const QString& fileUid, const QString& workspaceId) { _record("deleteDocument", { fileUid, workspaceId }); }
    // The board host, with its answers to other hubs' join requests.
    Q_INVOKABLE void joinWorkspace(const QString& id) { _record("joinWorkspace", { id }); }
    Q_INVOKABLE void acceptJoin(const QString& hubId, const QString& hubName, const QString& workspaceId)
    {
        _record("acceptJoin", { hubId, hubName, workspaceId });
    }
    Q_INVOKABLE void rejectJoinByUser(const QString& hubId) { _record("rejectJoinByUser", { hubId }); }
    Q_INVOKABLE void rejectJoinByBusy(const QString& hubId) { _record("rejectJoinByBusy", { hubId }); }
    Q_INVOKABLE void rejectJoinByNotActive(const QString& hubId) { _record("rejectJoinByNotActive", { hubId }); }
    Q_INVOKABLE bool isConnectedToXMPPServers() const { return m_xmppConnected; }
    Q_INVOKABLE void setXmppConnected(bool connected) { m_xmppConnected = connected; }

signals:
    void workspaceClosed(const QString& workspaceId);
    void leaveWorkspaceError(int code);
    void callStatusChanged();
    void workspaceStatusChanged();
    void loginOk(const QString& token);
    void loginError(int httpErrorCode);
    void loginFullDone();
    void workspaceOpen(const QString& workspaceId);
    void openWorkspaceError(int error);
    void workspaceOngoing(const QString& hubId);
    void workspaceFull(const QString& workspaceId);
    void inviteAccepted(const QString& hubName);
    void inviteRefused(const QString& hubName, int code);
    void servicesConnectionError();
    void callClosed(const QString& hubId);
    void callConnected(const QString& hubId);
    void feedbackOk();
    void feedbackError(int code);
    void submittingFeedbackChanged();
    void workspaceInviteStatusChanged();
    void invitehubnameOtherpeerChanged();
    void workspaceInviteToFileStatusChanged();
    void shareWorkspaceUploaded(const QString& emailAddress);
    void shareWorkspaceCompleted(const QString& emailAddress);
    void shareWorkspaceFailed(const QString& emailAddress);
    void uploadDocumentFinished(const QString& workspaceId);
    void uploadDocumentAlreadyExist(const QString& fileName, const QString& filePath, const QString& workspaceId);
    void pagePreviewError(const QString& fileUid, int pageNumber);
    // The document host's presentation signals.
    void inviteToFileTimeout(const QString& fileUid);
    void inviteToFileAccepted(const QString& fileUid, const QString& hubId);
    void inviteToFileRejected(const QString& fileUid, const QString& hubId);
    void inviteToFileReceived(const QString& emisor, const QString& receiver, const QString& emisorName, const QString& workspaceId,
                              const QString& fileUuid, const QString& fileName);
    void inviteToFileCanceled(const QString& fileUid, const QString& hubId);
    void stopPresenting(const QString& fileUuid);
    void leavePresenting(const QString& fileUuid);
    void openingFileReceived(const QString& hubId, const QString& fileUuid);
    void closingFileReceived(const QString& hubId, const QString& fileUuid);
    void newHubWorkspaceLeft(const QString& workspaceId, const QString& hubId, const QString& hubName);
    void joinRequest(const QString& hubId, const QString& hubName);
    void joinCanceled(const QString& hubId);

private:
    int m_callStatus = CALL_STATUS_NONE;
    int m_workspaceStatus = WORKSPACE_STATUS_NONE;
    bool m_submittingFeedback = false;
    int m_workspaceInviteStatus = -1;
    QString m_invitehubnameOtherpeer;
    QString m_sharePdfPath;
    int m_workspaceInviteToFileStatus = -1;
    bool m_acceptInviteToFileSent = true;
    bool m_xmppConnected = true;
};

class FakeCanvasManager : public RecordingObject
{
    Q_OBJECT
    Q_PROPERTY(QString currentCanvasId READ currentCanvasId WRITE setCurrentCanvasId NOTIFY currentCanvasIdChanged)
    Q_PROPERTY(bool locked READ locked WRITE setLocked NOTIFY lockedChanged)
    Q_PROPERTY(QStringList ipAddresses MEMBER m_ipAddresses)
    // The sharing panel's export names and hub count; a test sets them.
    Q_PROPERTY(QVariant connectedHubs MEMBER m_connectedHubs NOTIFY connectedHubsChanged)
    // The board's other hub as hubConnectedExcludeHubId gives it ({hubId, hubName}); a test sets it.
    Q_PROPERTY(QVariant otherHub MEMBER m_otherHub)
    // The board host's save-or-close step.
    Q_PROPERTY(QString currentCanvasOwnerId MEMBER m_currentCanvasOwnerId)
    Q_PROPERTY(QString currentCanvasName MEMBER m_currentCanvasName NOTIFY currentCanvasNameChanged)
    Q_PROPERTY(bool draft MEMBER m_draft)
    // The workspace screen's periodic save clears it; nothing here sets it.
    Q_PROPERTY(bool hasChanges MEMBER m_hasChanges NOTIFY hasChangesChanged)

public:
    FakeCanvasManager(CallLog* log, QObject* parent = nullptr);

    QString currentCanvasId() const { return m_currentCanvasId; }
    void setCurrentCanvasId(const QString& id);
    bool locked() const { return m_locked; }
    void setLocked(bool locked);

    Q_INVOKABLE int createWhiteboard(const QString& name) { _record("createWhiteboard", { name }); return 0; }
    Q_INVOKABLE void closeCanvas(const QString& id) { _record("closeCanvas", { id }); }
    Q_INVOKABLE bool isThereCanvas() const { return !m_currentCanvasId.isEmpty(); }
    Q_INVOKABLE QStringList allIpAddresses() const { _record("allIpAddresses"); return m_ipAddresses; }
    Q_INVOKABLE void cancelUpload(const QByteArray& id) { _record("cancelUpload", { QString::fromUtf8(id) }); }
    Q_INVOKABLE void showVirtualKeyboard() { _record("showVirtualKeyboard"); emit virtualKeyboardRequested(); }
    Q_INVOKABLE void undo() { _record("undo"); }
    Q_INVOKABLE void redo() { _record("redo"); }
    Q_INVOKABLE bool isDraft() const { return m_draft; }
    Q_INVOKABLE void startPersistence() { _record("startPersistence"); }
    // The workspace screen's answer to the hub server's board-opened.
    Q_INVOKABLE void changeToActiveBoard(QObject*) { _record("changeToActiveBoard"); }

    Q_INVOKABLE QVariant hubConnectedExcludeHubId(const QString& hubId)
    {
        _record("hubConnectedExcludeHubId", { hubId });
        return m_otherHub;
    }

signals:
    void currentCanvasNameChanged();
    void connectedHubsChanged();
    void currentCanvasIdChanged();
    void lockedChanged();
    void hasChangesChanged();
    void canvasCreated(const QString& id);
    // A board shown, or with a null whiteboard and an error code, one that could not be read.
    void whiteboardCreated(QObject* whiteboard, QObject* navigationPanel, int errorCode);
    void canvasClosed();
    void progressBarStart(bool value);
    void progressBarCanceled();
    void progressBarFail();
    void progressBarFinished();
    void virtualKeyboardRequested();
    void uploadImageFailed();
    // Changes given up, said in a sentence for the board.
    void changesNotStored(const QString& message);

private:
    QString m_currentCanvasName;
    QVariant m_connectedHubs;
    QVariant m_otherHub;
    QString m_currentCanvasId;
    bool m_locked = false;
    QStringList m_ipAddresses;
    QString m_currentCanvasOwnerId;
    bool m_draft = false;
    bool m_hasChanges = false;
};

class FakeWorkspacesListControl : public RecordingObject
{
    Q_OBJECT
    // The hubs in every workspace, as numHubConnectedToAWorkspace answers; a test sets it.
    Q_PROPERTY(int hubsInWorkspace MEMBER m_hubsInWorkspace)

public:
    FakeWorkspacesListControl(CallLog* log, QObject* parent = nullptr) : RecordingObject("workspacesListControl", log, parent) {}
    Q_INVOKABLE int numHubConnectedToAWorkspace(const QString& workspaceId) const
    {
        Q_UNUSED(workspaceId)
        return m_hubsInWorkspace;
    }
    Q_INVOKABLE void retrieveWorkspaces() { _record("retrieveWorkspaces"); }
    // The saved sessions list's operations.
    Q_INVOKABLE void setFilterString(const QString& text) { _record("setFilterString", { text }); }
    Q_INVOKABLE void sortByLastModifiedTs() { _record("sortByLastModifiedTs"); }
    Q_INVOKABLE void sortByCreatedTs() { _record("sortByCreatedTs"); }
    Q_INVOKABLE void sortByWorkspaceName() { _record("sortByWorkspaceName"); }
    Q_INVOKABLE void updateWorkspace(const QString& uuid, const QString& title, const QString& description)
    {
        _record("updateWorkspace", { uuid, title, description });
    }
    Q_INVOKABLE void duplicateWorkspace(const QString& uuid, const QString& title, const QString& description)
    {
        _record("duplicateWorkspace", { uuid, title, description });
    }
    Q_INVOKABLE void removeWorkspace(const QString& uuid) { _record("removeWorkspace", { uuid }); }
    Q_INVOKABLE void leaveWorkspace(const QString& uuid) { _record("leaveWorkspace", { uuid }); }

signals:
    void workspaceDeleted(const QString& workspaceId);
    void workspaceLeft(const QString& workspaceId);

private:
    int m_hubsInWorkspace = 1;
};

class FakeNetworkControl : public RecordingObject
{
    Q_OBJECT
    Q_PROPERTY(bool isOnline MEMBER m_isOnline NOTIFY isOnlineChanged)

public:
    FakeNetworkControl(CallLog* log, QObject* parent = nullptr) : RecordingObject("networkControl", log, parent) {}

signals:
    void isOnlineChanged();

private:
    bool m_isOnline = true;
};

class FakeWebrtcConnection : public RecordingObject
{
    Q_OBJECT
    Q_PROPERTY(bool localCameraStarted MEMBER m_localCameraStarted NOTIFY localCameraStartedChanged)

public:
    FakeWebrtcConnection(CallLog* log, QObject* parent = nullptr) : RecordingObject("webrtcConnection", log, parent) {}
    // The settings screen's device lists.
    Q_INVOKABLE void refreshRecordingAudioDevices() { _record("refreshRecordingAudioDevices"); }
    Q_INVOKABLE void refreshPlayoutAudioDevices() { _record("refreshPlayoutAudioDevices"); }
    Q_INVOKABLE void refreshVideoDevices() { _record("refreshVideoDevices"); }
    // The settings screen's preview.
    Q_INVOKABLE void startLocalCamera()
    {
        _record("startLocalCamera");
        m_localCameraStarted = true;
    }
    Q_INVOKABLE void stopLocalCamera()
    {
        _record("stopLocalCamera");
        m_localCameraStarted = false;
    }

signals:
    void userDisconnected();
    void localCameraStartedChanged();

private:
    bool m_localCameraStarted = false;
};

class FakeVolumeControl : public RecordingObject
{
    Q_OBJECT
    Q_PROPERTY(int alertVolume MEMBER m_alertVolume NOTIFY alertVolumeChanged)
    // The bottom bar's volume menu.
    Q_PROPERTY(int volume MEMBER m_volume NOTIFY volumeChanged)
    Q_PROPERTY(bool mute MEMBER m_mute NOTIFY muteChanged)
    Q_PROPERTY(int minVolume MEMBER m_minVolume CONSTANT)
    Q_PROPERTY(int maxVolume MEMBER m_maxVolume CONSTANT)

public:
    FakeVolumeControl(CallLog* log, QObject* parent = nullptr) : RecordingObject("volumeControl", log, parent) {}

signals:
    void alertVolumeChanged();
    void volumeChanged();
    void muteChanged();

private:
    int m_alertVolume = 100;
    int m_volume = 100;
    bool m_mute = false;
    int m_minVolume = 0;
    int m_maxVolume = 100;
};

class FakeHubServiceManager : public RecordingObject
{
    Q_OBJECT
    Q_PROPERTY(QString hubName MEMBER m_hubName NOTIFY hubNameChanged)
    Q_PROPERTY(QString hubId MEMBER m_hubId CONSTANT)

public:
    FakeHubServiceManager(CallLog* log, QObject* parent = nullptr) : RecordingObject("hubServiceManager", log, parent) {}
    Q_INVOKABLE void setToken(const QString& token) { _record("setToken", { token }); }

signals:
    void hubNameChanged();

private:
    QString m_hubName = QStringLiteral("Boardroom 3");
    QString m_hubId = QStringLiteral("1234567");
};

class FakeDeviceWatcher : public RecordingObject
{
    Q_OBJECT

public:
    FakeDeviceWatcher(CallLog* log, QObject* parent = nullptr) : RecordingObject("deviceWatcher", log, parent) {}

signals:
    void deviceAdded(const QString& dev);
    void deviceRemoved(const QString& dev);
};

// The file chooser's drives (DRIVES_MODEL): a test sets what is mounted (current); model gives it
// only after reload(), as the real list does for bindings.
class FakeDrivesModel : public RecordingObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList model READ model NOTIFY modelChanged)
    Q_PROPERTY(QStringList current MEMBER m_current)

public:
    FakeDrivesModel(CallLog* log, QObject* parent = nullptr) : RecordingObject("drivesModel", log, parent) {}

    QStringList model() const { return m_read; }
    Q_INVOKABLE void reload()
    {
        _record("reload");
        m_read = m_current;
        emit modelChanged();
    }

signals:
    void modelChanged();

private:
    QStringList m_current;
    QStringList m_read;
};
