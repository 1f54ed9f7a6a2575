#pragma once

#include "xmpp/iq/BoardHubEventIq.h"

namespace xmpp::iq {

// "board-closed": a hub closed a board.
class BoardClosedIq : public BoardHubEventIq
{
public:
    BoardClosedIq()
        : BoardHubEventIq("board-closed")
    {
    }

    static bool isBoardClosedIq(const QDomElement& iq) { return isKind(iq, "board-closed"); }
};

} // namespace xmpp::iq
