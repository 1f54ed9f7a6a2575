#pragma once

#include "xmpp/iq/BoardHubEventIq.h"

namespace xmpp::iq {

// "board-opened": a hub opened a board.
class BoardOpenedIq : public BoardHubEventIq
{
public:
    BoardOpenedIq()
        : BoardHubEventIq("board-opened")
    {
    }

    static bool isBoardOpenedIq(const QDomElement& iq) { return isKind(iq, "board-opened"); }
};

} // namespace xmpp::iq
