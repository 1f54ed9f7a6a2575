#include "xmpp/iq/BoardOrder.h"

#include "xmpp/iq/StanzaXml.h"

namespace xmpp::iq {

void BoardOrder::parse(const QDomElement& element)
{
    if (element.isNull())
        return;
    boardId = element.attribute(QStringLiteral("board-id"));
    order = xml::toInt(element.attribute(QStringLiteral("order")));
}

QList<BoardOrder> BoardOrder::parseList(const QDomElement& list)
{
    QList<BoardOrder> boards;
    if (list.isNull())
        return boards;
    const QString entry = QStringLiteral("board");
    for (QDomElement element = list.firstChildElement(entry); !element.isNull(); element = element.nextSiblingElement(entry)) {
        BoardOrder board;
        board.parse(element);
        boards.append(board);
    }
    return boards;
}

} // namespace xmpp::iq
