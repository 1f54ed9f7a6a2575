#pragma once

// Two programs brought into one workspace as a person does it: the host program invites the
// guest hub through its sharing panel and invite screen; the guest program accepts on its prompt
// and leaves its own new workspace unsaved, then shows the host's board.

#include "tests/common/PeerProcess.h"
#include "tests/common/ProgramRunner.h"
#include "tests/common/SyntheticKeyboard.h"
#include "tests/common/SyntheticPointer.h"
#include "tests/common/VirtualDisplay.h"
#include "tests/hub/HubPeers.h"
#include "tests/ui/ProgramScreens.h"

#include <QString>
#include <QTest>

namespace ProgramScreens {

// The host runs on the test's display, the guest on guestDisplay. Empty when the guest shows the
// host's board, else what did not happen.
inline QString inviteThroughTheScreens(ProgramRunner& host, ProgramRunner& guest, const VirtualDisplay& guestDisplay,
                                       const TestHubAccount& guestHub)
{
    SyntheticPointer hostPointer;
    SyntheticKeyboard hostKeyboard;
    SyntheticPointer guestPointer(guestDisplay.name());
    if (!hostPointer.isOpen() || !hostKeyboard.isOpen() || !guestPointer.isOpen())
        return QStringLiteral("no pointer or keyboard on the displays");
    const QString hostBoard = lastBoard(host.output());
    if (hostBoard.isEmpty())
        return QStringLiteral("the host shows no board");

    // On the host: Share, Invite, the guest's Workspace ID, Invite.
    hostPointer.click(shareButton);
    if (!PeerProcess::waitUntil([] { return sharePanelShown(testScreen()); }, 5000))
        return QStringLiteral("the sharing panel did not open");
    hostPointer.click(shareInvite);
    if (!host.waitForOutput("HubInviteScreen.shown", 10000))
        return QStringLiteral("the invite screen did not open");
    QTest::qWait(500);
    hostPointer.click(inviteField);
    QTest::qWait(200);
    if (!hostKeyboard.type(guestHub.id))
        return QStringLiteral("the Workspace ID could not be typed");
    QTest::qWait(300);
    hostPointer.click(inviteSend);
    if (!host.waitForOutput("HubInviteScreen.inviting", 15000))
        return QStringLiteral("the invitation was not sent");

    // On the guest: Accept on the prompt, and its own new workspace left unsaved.
    if (!guest.waitForOutput("HubIncomingInvite.shown", 15000))
        return QStringLiteral("the guest was not asked");
    if (!PeerProcess::waitUntil([&guestDisplay] { return promptShown(guestDisplay.grab()); }, 5000))
        return QStringLiteral("the guest's prompt is not on its screen");
    const int guestBoards = guest.output().count(boardShown);
    guestPointer.click(acceptButton);
    if (!guest.waitForOutput("HubWorkspaceSave.shown", 15000))
        return QStringLiteral("the guest's save prompt did not come");
    QTest::qWait(500);
    guestPointer.click(savePromptDelete);
    if (!host.waitForOutput("HubInviteScreen.answered accepted " + guestHub.name.toUtf8(), 15000))
        return QStringLiteral("the host did not hear the guest accept");

    if (!PeerProcess::waitUntil([&guest, guestBoards] { return guest.output().count(boardShown) > guestBoards; }, 30000))
        return QStringLiteral("the guest shows no new board");
    if (lastBoard(guest.output()) != hostBoard)
        return QStringLiteral("the guest shows another board than the host's");
    return QString();
}

} // namespace ProgramScreens
