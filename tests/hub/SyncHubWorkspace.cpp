// How the hub signs in, goes into its workspace (again after a loss or a leave) and follows the
// board the workspace makes active.

#include "tests/hub/SyncHub.h"

#include "canvas/models/HubBoardModel.h"
#include "canvas/models/HubBoardModelList.h"
#include "canvas/models/HubWorkspaceModel.h"
#include "hub/HubConnectionManager.h"

#include <QTimer>

using synchub::now;
using synchub::writeEvent;

void SyncHub::signIn()
{
    m_controller->login();
}

void SyncHub::_signInLater()
{
    QTimer::singleShot(1000, this, [this] { m_controller->login(); });
}

void SyncHub::_onSignedIn()
{
    writeEvent({ { "mark", "signedIn" } });
    if (m_lost) {
        m_lost = false;
        _enter();
    }
}

void SyncHub::_onLost()
{
    writeEvent({ { "mark", "lost" } });
    m_lost = true;
    m_opened.clear();
    m_closing = false;
    m_canvas.closeCanvas(m_canvas.currentCanvasId());
    if (!m_workspace.isEmpty())
        m_controller->closeWorkspace(m_workspace);
    QTimer::singleShot(300, this, [this] { m_controller->login(); });
}

void SyncHub::_leave(int away)
{
    _write({ { "mark", "left" }, { "board", m_opened }, { "at", now() } }, m_gesture ? m_gestureSeq : m_seq);
    m_away = true;
    m_opened.clear();
    m_closing = false;
    const QString id = m_canvas.currentCanvasId();
    m_controller->closeWorkspace(m_workspace);
    m_canvas.closeCanvas(id);
    QTimer::singleShot(qMax(0, away), this, [this] { _enter(); });
}

void SyncHub::_enterLater()
{
    QTimer::singleShot(500, this, [this] {
        if (!m_lost)
            _enter();
    });
}

void SyncHub::_enter()
{
    if (m_owner)
        m_controller->openWorkspace(m_workspace);
    else
        m_controller->joinToHub(m_ownerHub);
}

void SyncHub::_onInWorkspace(const QString& workspaceId)
{
    m_away = false;
    m_workspace = workspaceId;
    m_controller->requestWorkspaceInformation(workspaceId);
}

void SyncHub::_onWorkspaceRead(const QString& workspaceId)
{
    HubWorkspaceModel* workspace = m_list.activeWorkspace();
    if (!workspace || workspace->uuid() != workspaceId)
        return;
    if (workspace != m_followed) {
        // The screen acts once a change of the active board has wholly arrived.
        m_followed = workspace;
        connect(workspace, &HubWorkspaceModel::activeBoardNumberChanged, this, [this] {
            QTimer::singleShot(0, this, [this] { _followActiveBoard(); });
        });
    }
    // Back in the workspace (after a loss or a leave) the person goes back to the board they
    // chose last, when it is still there.
    const HubBoardModel* wanted = workspace->boardList()->boardById(m_wanted);
    if (wanted)
        workspace->setActiveBoardNumber(wanted->position());
    else if (workspace->activeBoardNumber() < 1)
        workspace->setActiveBoardNumber(1);
    m_opened.clear();
    m_closing = false;
    if (HubBoardModel* board = workspace->activeBoard()) {
        // The board shown at the first entry is the one the person is on until they switch:
        // back in, they go back to it, whichever board the workspace has made active since.
        if (m_wanted.isEmpty())
            m_wanted = board->uuid();
        m_controller->openBoard(workspaceId, board->uuid());
    }
}

bool SyncHub::_switch(const QString& boardId)
{
    HubWorkspaceModel* workspace = m_list.activeWorkspace();
    const HubBoardModel* board = workspace ? workspace->boardList()->boardById(boardId) : nullptr;
    if (!board)
        return false;
    m_wanted = boardId;
    workspace->setActiveBoardNumber(board->position());
    _followActiveBoard();
    return true;
}

void SyncHub::_followActiveBoard()
{
    HubWorkspaceModel* workspace = m_list.activeWorkspace();
    if (!workspace || !workspace->activeBoard() || m_away || m_lost)
        return;
    if (!m_opened.isEmpty() && !workspace->hasBoard(m_opened)) {
        m_opened.clear();
        m_closing = false;
    }
    const QString active = workspace->activeBoard()->uuid();
    if (m_opened.isEmpty() || m_closing || active == m_opened)
        return;
    m_closing = true;
    m_controller->closeBoard(m_workspace, m_opened);
}

void SyncHub::_onBoardClosed()
{
    m_closing = false;
    m_opened.clear();
    HubWorkspaceModel* workspace = m_list.activeWorkspace();
    if (workspace && workspace->activeBoard() && !m_away)
        m_controller->openBoard(m_workspace, workspace->activeBoard()->uuid());
}

void SyncHub::_onBoardOpened(const QString&, const QString& boardId)
{
    HubWorkspaceModel* workspace = m_list.activeWorkspace();
    if (!workspace || !workspace->activeBoard() || m_away)
        return;
    // Another board was asked for meanwhile: this one is closed again, and no board is shown
    // until that one opens (the whiteboard still holds the board before).
    if (workspace->activeBoard()->uuid() != boardId) {
        m_opened.clear();
        m_closing = true;
        m_controller->closeBoard(m_workspace, boardId);
        return;
    }
    m_opened = boardId;
    m_loadAsked = true;
    m_loaded.clear();
    m_canvas.changeToActiveBoard(workspace);
}

void SyncHub::_onBoardDeleted(const QString&, const QString& boardId)
{
    if (m_deleting.contains(boardId))
        _made({ { "made", "deleteBoard" }, { "board", boardId } }, m_deleting.take(boardId));
    if (boardId != m_opened)
        return;
    m_opened.clear();
    m_closing = false;
    HubWorkspaceModel* workspace = m_list.activeWorkspace();
    const QString active = workspace && workspace->activeBoard() ? workspace->activeBoard()->uuid() : QString();
    writeEvent({ { "mark", "boardGone" }, { "board", boardId }, { "to", active }, { "at", now() } });
    if (!active.isEmpty())
        m_wanted = active;
    if (!active.isEmpty() && !m_away && !m_lost)
        m_controller->openBoard(m_workspace, active);
}
