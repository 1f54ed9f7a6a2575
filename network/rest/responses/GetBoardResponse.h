#pragma once

#include "network/rest/records/HubBoardInfo.h"
#include "network/rest/responses/RecordResponse.h"

namespace Plovant {

// The answer to a board read: the board with its items, or the status (600: not a board).
class GetBoardResponse : public RecordResponse
{
    Q_OBJECT

public:
    explicit GetBoardResponse(QObject* parent = nullptr);

    // A successful answer's text goes to boardTextRetrieved unread, for a receiver that reads it
    // on a worker: a board of thousands of items takes a while to read.
    void setTextHandedOver(bool handedOver) { m_textHandedOver = handedOver; }

signals:
    void boardRetrieved(HubBoardInfo canvasBoard);
    // With setTextHandedOver, in place of boardRetrieved.
    void boardTextRetrieved(QByteArray text);
    void errorRetrievingBoard(int httpCode);

protected:
    bool readBody(const QByteArray& body) override;

private:
    bool m_textHandedOver = false;
};

} // namespace Plovant
