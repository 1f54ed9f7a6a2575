/*
 * Keeps at most one file invitation pending, sent or received, and relays the messages of a
 * running presentation. Both directions share the four stored fields, the status and one timer: a
 * sent invitation waits in Inviting, a received one in Invited. An answer, a cancel, the time-out
 * or a lost connection brings the status back to None. Sending needs the stored fields, so a
 * message about the invitation goes out before they are cleared. Stop, leave, opening and closing
 * messages pass through without touching this state.
 */
#include "hub/PresentationFlow.h"

#include "app/Logging.h"
#include "xmpp/XMPPMessenger.h"

PresentationFlow::PresentationFlow(AppConfiguration* settings, XMPPMessenger* messenger, QObject* parent)
    : HubFlow(settings, messenger, parent)
{
    connect(&m_timer, &Countdown::expired, this, &PresentationFlow::_onTimeout);
    if (!messenger)
        return;
    using M = XMPPMessenger;
    connect(messenger, &M::inviteToFileReceived, this, &PresentationFlow::_onInviteReceived);
    // The answer handlers need just the sender and the file's id, which together identify the
    // invitation; the other arguments are dropped.
    connect(messenger, &M::acceptInviteToFileReceived, this,
            [this](const QString& from, const QString&, const QString&, const QString&, const QString& fileUuid, const QString&) {
                _onAnswerReceived(Q_FUNC_INFO, "Cannot accept. Invalid status: ", from, fileUuid, true);
            });
    connect(messenger, &M::rejectInviteToFileReceived, this,
            [this](const QString& from, const QString&, const QString&, const QString&, const QString& fileUuid, const QString&) {
                _onAnswerReceived(Q_FUNC_INFO, "Cannot reject. Invalid status: ", from, fileUuid, false);
            });
    connect(messenger, &M::cancelInviteToFileReceived, this,
            [this](const QString& from, const QString&, const QString&, const QString&, const QString& fileUuid, const QString&) {
                _onCancelReceived(from, fileUuid);
            });
    // This and the three connections below concern a presentation, not an invitation, so they are
    // passed on in any status.
    connect(messenger, &M::stopFilePresentationReceived, this,
            [this](const QString&, const QString&, const QString&, const QString&, const QString& fileUuid, const QString&) {
                emit stopPresenting(fileUuid);
            });
    connect(messenger, &M::leaveFilePresentationReceived, this,
            [this](const QString&, const QString&, const QString&, const QString&, const QString& fileUuid, const QString&) {
                emit leavePresenting(fileUuid);
            });
    connect(messenger, &M::openingFileReceived, this,
            [this](const QString& from, const QString&, const QString&, const QString& fileUuid) {
                emit openingFileReceived(from, fileUuid);
            });
    connect(messenger, &M::closingFileReceived, this,
            [this](const QString& from, const QString&, const QString&, const QString& fileUuid) {
                emit closingFileReceived(from, fileUuid);
            });
}

void PresentationFlow::setClock(ManualClock* clock)
{
    HubFlow::setClock(clock);
    m_timer.setClock(clock);
}

// Accepts None up to the value before Max, which is a bound and not a status. Setting None also
// stops the timer; setting another status does not start it.
void PresentationFlow::setStatus(int status)
{
    if (status < None || status >= Max) {
        LOG_WARN << "Not a file invitation status:" << status;
        return;
    }
    if (status == None)
        m_timer.stop();
    _setStatus(status);
}

void PresentationFlow::_setStatus(int status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged();
}

// Works from any status and sends nothing to the other hub. Listeners hear of it through
// statusChanged, if the status was not None already.
void PresentationFlow::resetForLostConnection()
{
    _end();
}

void PresentationFlow::_store(const QString& hubId, const QString& workspaceId, const QString& fileUuid, const QString& fileName)
{
    m_hubId = hubId;
    m_workspaceId = workspaceId;
    m_fileUuid = fileUuid;
    m_fileName = fileName;
}

void PresentationFlow::_clear()
{
    _store(QString(), QString(), QString(), QString());
}

// The status changes last: a slot on statusChanged finds the fields already empty, and an
// invitation it starts at once is not wiped afterwards.
void PresentationFlow::_end()
{
    m_timer.stop();
    _clear();
    _setStatus(None);
}

// Sends one of the messenger's file messages about the stored invitation; the member pointer picks
// which one.
HubFlow::Sent PresentationFlow::_sendStored(const char* what, FileSend send)
{
    // Copies, so that the message keeps its values even if something called during the send clears
    // the fields.
    const QString hubId = m_hubId, workspaceId = m_workspaceId, fileUuid = m_fileUuid, fileName = m_fileName;
    return _sendToHub(what, hubId, [&] { return (m_messenger->*send)(hubId, workspaceId, fileUuid, fileName); },
                      { workspaceId, fileUuid, fileName });
}

// ---------------------------------------------------------------- this hub invites

void PresentationFlow::inviteToFile(const QString& hubId, const QString& workspaceId, const QString& fileUuid,
                                    const QString& fileName)
{
    // One invitation at a time: a second one is refused here, before it could overwrite the stored
    // fields of the first.
    if (m_status != None) {
        LOG_WARN << "Cannot invite to file. Invalid status: " << m_status;
        return;
    }
    _store(hubId, workspaceId, fileUuid, fileName);
    switch (_sendStored("The file invitation", &XMPPMessenger::inviteToFile)) {
    case Sent::Done:
        // Inviting is entered and the timer started only once the message went out, so a failed
        // send leaves the status at None.
        _setStatus(Inviting);
        m_timer.start(kInviteTimeoutMs);
        return;
    case Sent::Unaddressable:
        // The window waits for an answer: this is the one it gets.
        emit inviteToFileRejected(fileUuid, hubId);
        return;
    case Sent::Lost:
        return;
    }
}

void PresentationFlow::cancelInviteToFile()
{
    if (m_status != Inviting) {
        LOG_WARN << "Cannot cancel invite to file. Invalid status: " << m_status;
        return;
    }
    // Stopped first, so that the time-out cannot report an invitation that is being cancelled.
    m_timer.stop();
    // The result is ignored: the invitation ends here whether or not the other hub could be told.
    _sendStored("The file invitation's cancel", &XMPPMessenger::cancelInviteToFile);
    _end();
}

// True only if the acceptance was sent. The invitation is over in either case, so a failed
// acceptance cannot be tried again.
bool PresentationFlow::acceptInviteToFile()
{
    if (m_status != Invited) {
        LOG_WARN << "Cannot accept invite to file. Invalid status: " << m_status;
        return false;
    }
    m_timer.stop();
    // Must come before _end, which empties the fields the message is made from.
    const Sent sent = _sendStored("The file invitation's acceptance", &XMPPMessenger::acceptInviteToFile);
    _end();
    return sent == Sent::Done;
}

void PresentationFlow::rejectInviteToFile()
{
    if (m_status != Invited) {
        LOG_WARN << "Cannot reject invite to file. Invalid status: " << m_status;
        return;
    }
    m_timer.stop();
    _sendStored("The file invitation's refusal", &XMPPMessenger::rejectInviteToFile);
    // As with a cancel, the refusal ends the invitation here even if it could not be sent.
    _end();
}

// Matches hub and file for both directions, as m_hubId is the other hub in either. Say hub A was
// invited to file 1, that was cancelled, and A is now invited to file 2: a late answer about file
// 1 has the right hub but the wrong file and is dropped.
bool PresentationFlow::_ownAnswer(const char* signature, const QString& from, const QString& fileUuid) const
{
    if (from != m_hubId || fileUuid != m_fileUuid) {
        qWarning() << signature << "Not an answer of the file invitation under way: hub" << from << "file" << fileUuid;
        return false;
    }
    return true;
}

// Shared by acceptance and refusal. The signature and the refusal text serve only the log lines.
void PresentationFlow::_onAnswerReceived(const char* signature, const char* refusal, const QString& from,
                                         const QString& fileUuid, bool accepted)
{
    if (m_status != Inviting) {
        LOG_WARN << refusal << m_status;
        return;
    }
    if (!_ownAnswer(signature, from, fileUuid))
        return;
    // Copied so that the signal's argument holds even if a slot changes the stored fields.
    const QString hubId = m_hubId;
    if (accepted)
        emit inviteToFileAccepted(fileUuid, hubId);
    else
        emit inviteToFileRejected(fileUuid, hubId);
    // Ends after the signal, so during it the status is still Inviting, and a slot that calls
    // inviteToFile directly is turned down.
    _end();
}

// ---------------------------------------------------------------- this hub is invited

void PresentationFlow::_onInviteReceived(const QString& from, const QString& to, const QString& name,
                                         const QString& workspaceId, const QString& fileUuid, const QString& fileName)
{
    // A busy hub refuses by itself, using the values of the arriving message and not the stored
    // ones. If A's invitation to file 1 is pending and B invites to file 2, B gets a refusal for
    // file 2 and A's invitation stays untouched.
    if (m_status != None) {
        LOG_WARN << "Invalid status: " << m_status;
        _sendFileMessage("The file invitation's refusal", &XMPPMessenger::rejectInviteToFile, from, workspaceId, fileUuid,
                         fileName);
        return;
    }
    // Stored and marked as Invited before the signal, because accepting or rejecting from a slot
    // needs both.
    _store(from, workspaceId, fileUuid, fileName);
    _setStatus(Invited);
    emit inviteToFileReceived(from, to, name, workspaceId, fileUuid, fileName);
    m_timer.start(kInviteTimeoutMs);
}

void PresentationFlow::_onCancelReceived(const QString& from, const QString& fileUuid)
{
    if (m_status != Invited) {
        LOG_WARN << "Cannot cancel. Invalid status: " << m_status;
        return;
    }
    // Only the hub that invited, naming the same file, can withdraw the invitation.
    if (!_ownAnswer(Q_FUNC_INFO, from, fileUuid))
        return;
    // Copied for the signal, so its arguments do not depend on the members.
    const QString storedFile = m_fileUuid, storedHub = m_hubId;
    m_timer.stop();
    _setStatus(None);
    emit inviteToFileCanceled(storedFile, storedHub);
    _clear();
}

// Serves both directions, since each side runs its own timer of kInviteTimeoutMs. The other hub is
// sent nothing.
void PresentationFlow::_onTimeout()
{
    // With no invitation pending, an expiry has nothing to report.
    if (m_status == None)
        return;
    const QString fileUuid = m_fileUuid;
    LOG_INFO << "File invitation timed out:" << fileUuid;
    emit inviteToFileTimeout(fileUuid);
    _clear();
    _setStatus(None);
}

// ---------------------------------------------------------------- the presentation

void PresentationFlow::_sendFileMessage(const char* what, FileSend send, const QString& hubId, const QString& workspaceId,
                                        const QString& fileUuid, const QString& fileName)
{
    // Works from its arguments alone, so it can be used in any status and leaves a pending
    // invitation as it is. The outcome of the send is not passed back.
    _sendToHub(what, hubId, [&] { return (m_messenger->*send)(hubId, workspaceId, fileUuid, fileName); },
               { workspaceId, fileUuid, fileName });
}

// None of these stops a pending invitation's time-out: only its own end does.
void PresentationFlow::stopFilePresentation(const QString& hubId, const QString& workspaceId, const QString& fileUuid,
                                            const QString& fileName)
{
    _sendFileMessage("The end of the presentation", &XMPPMessenger::stopFilePresentation, hubId, workspaceId, fileUuid, fileName);
}

void PresentationFlow::leaveFilePresentation(const QString& hubId, const QString& workspaceId, const QString& fileUuid,
                                             const QString& fileName)
{
    _sendFileMessage("The leave of the presentation", &XMPPMessenger::leaveFilePresentation, hubId, workspaceId, fileUuid,
                     fileName);
}

void PresentationFlow::openingFile(const QString& hubId, const QString& workspaceId, const QString& fileUuid)
{
    // This message carries no file name, so it does not fit FileSend and calls the messenger
    // directly; closingFile does the same.
    _sendToHub("The file's opening", hubId, [&] { return m_messenger->openingFile(hubId, workspaceId, fileUuid); },
               { workspaceId, fileUuid });
}

void PresentationFlow::closingFile(const QString& hubId, const QString& workspaceId, const QString& fileUuid)
{
    _sendToHub("The file's closing", hubId, [&] { return m_messenger->closingFile(hubId, workspaceId, fileUuid); },
               { workspaceId, fileUuid });
}
