#pragma once

#include <QDomElement>
#include <QList>
#include <QString>

namespace xmpp::iq {

// One "board" entry of a "boards" list: a board and its place in the workspace's order.
struct BoardOrder
{
    QString boardId;
    int order = 0;

    // A null element leaves the record as it is.
    void parse(const QDomElement& element);

    // The "board" children of a "boards" element, in document order; other children are skipped.
    static QList<BoardOrder> parseList(const QDomElement& list);

    bool operator==(const BoardOrder& other) const { return boardId == other.boardId && order == other.order; }
};

} // namespace xmpp::iq
