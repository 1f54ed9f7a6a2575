#pragma once

// A service of the test's own process that holds one board of stored rectangles and refuses every
// write, for what the canvas manager does with writes that cannot be stored, at a scale the cloud
// stand-in would take minutes to serve. Its board's answer is read as the cloud persistence reads
// one (BoardItemsReader, off the GUI thread); the refusals come as a network client's replies do: in
// the order asked, at most as many in one turn of the event loop as the client has connections to
// the host (six).

#include "canvas/models/CanvasItem.h"
#include "canvas/persistence/BoardItemsReader.h"
#include "canvas/persistence/PersistenceAPI.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QTimer>

#include <functional>

namespace refusing {

inline const QByteArray kWorkspace = "{11111111-0000-4000-8000-000000000001}";
inline const QByteArray kBoard = "{22222222-0000-4000-8000-000000000002}";

inline QByteArray shapeId(int n)
{
    return QStringLiteral("{00000000-0000-4000-8000-%1}").arg(n, 12, 10, QLatin1Char('0')).toUtf8();
}

inline QJsonObject rectangle(int n)
{
    return QJsonObject { { "uuid", QString::fromUtf8(shapeId(n)) },
                         { "type", 2 },
                         { "position", QJsonObject { { "x", double(n % 3000) }, { "y", 6 } } },
                         { "size", QJsonObject { { "width", 70 }, { "height", 80 } } },
                         { "creationDate", 1000.0 + n },
                         { "modificationDate", 1000.0 + n } };
}

// The service: the board of items rectangles (their records item-1, item-2, ...), every write refused.
class RefusingPersistence : public PersistenceAPI
{
public:
    explicit RefusingPersistence(int items)
        : m_items(items)
    {
        m_replies.setInterval(0);
        QObject::connect(&m_replies, &QTimer::timeout, this, [this] {
            for (int i = 0; i < kConnections && !m_waiting.isEmpty(); ++i)
                m_waiting.takeFirst()();
            if (m_waiting.isEmpty())
                m_replies.stop();
        });
    }

    int requests = 0;
    // Whether refusals are still to come.
    bool answering() const { return !m_waiting.isEmpty(); }

    void setAuthenticationData(const QByteArray&) override {}
    void setResourceClientData(const QByteArray&) override {}
    void createCanvas(CanvasModel*) override {}
    void retrieveCanvas(const QByteArray&) override {}
    quint64 retrieveCanvas(const QByteArray& canvasId, const QByteArray& boardId) override
    {
        return _retrieve(canvasId, boardId, {});
    }
    quint64 retrieveShapes(const QByteArray& canvasId, const QByteArray& boardId, const QSet<QUuid>& shapes) override
    {
        return shapes.isEmpty() ? 0 : _retrieve(canvasId, boardId, shapes);
    }
    void closeCanvas(const QByteArray&) override {}
    void deleteCanvas(const QByteArray&) override {}
    quint64 createItem(CanvasItem* item) override { return _refuse([this, id = item->id()](quint64 r) { emit createItemError(id, r); }); }
    quint64 updateItem(CanvasItem* item) override
    {
        return _refuse([this, id = item->externalId()](quint64 r) { emit updateItemError(id, r); });
    }
    quint64 updateItems(const QList<CanvasItem*>&) override { return _refuse([this](quint64 r) { emit updateItemError(QByteArray(), r); }); }
    quint64 deleteItem(const QByteArray&, const QByteArray&, const QByteArray& externalId) override
    {
        return _refuse([this, externalId](quint64 r) { emit deleteItemError(externalId, r); });
    }
    quint64 deleteItems(const QByteArray&, const QString&, const QStringList&) override
    {
        return _refuse([this](quint64 r) { emit deleteItemError(QByteArray(), r); });
    }
    void saveCanvas(CanvasModel*, HubWorkspaceModel*) override {}
    void saveBoard(CanvasModel*, HubBoardModel*) override {}
    quint64 undo(const QByteArray&, const QByteArray&) override { return 0; }
    quint64 redo(const QByteArray&, const QByteArray&) override { return 0; }
    bool lock(const QByteArray&, const QByteArray&) override { return false; }
    bool unlock(const QByteArray&, const QByteArray&) override { return false; }
    bool cancelUpload(const QByteArray&) override { return false; }

private:
    // The board's answer, read as the cloud persistence reads one: off the GUI thread, the models
    // handed over when done; with shapes, only theirs.
    quint64 _retrieve(const QByteArray& canvasId, const QByteArray& boardId, const QSet<QUuid>& shapes)
    {
        const quint64 request = ++m_last;
        auto* reader = new BoardItemsReader(canvasId, boardId, request, _answer(canvasId, boardId), this, shapes);
        connect(reader, &BoardItemsReader::boardRead, this, [this, canvasId, boardId, request](bool undo, bool redo) {
            emit undoRedoEnabled(canvasId, boardId, undo, redo, request);
        });
        connect(reader, &BoardItemsReader::done, this, [this, reader, canvasId, boardId, request] {
            const CanvasItemsMap items = reader->takeItems();
            reader->deleteLater();
            emit loadingCanvasItemsRetrieved(canvasId, boardId, items, request);
        });
        return request;
    }
    // The board's record as the service answers it: its rectangles, stored once.
    QByteArray _answer(const QByteArray& canvasId, const QByteArray& boardId)
    {
        if (!m_answer.isEmpty())
            return m_answer;
        QJsonArray items;
        for (int n = 1; n <= m_items; ++n)
            items.append(QJsonObject { { "uuid", QStringLiteral("item-%1").arg(n) },
                                       { "content", CanvasItem::contentText(QString::fromUtf8(canvasId), QString::fromUtf8(boardId), rectangle(n)) },
                                       { "creationTs", 1000 + n },
                                       { "lastModificationTs", 1000 + n } });
        const QJsonObject board { { "uuid", QString::fromUtf8(boardId) }, { "title", "Board" }, { "description", "" },
                                  { "creationTs", 1 }, { "lastModificationTs", 1 }, { "pageOrder", 1 },
                                  { "thumbnailInfo", QJsonValue() }, { "connectedHubs", QJsonArray() }, { "items", items },
                                  { "undoRedoStatus", QJsonObject { { "undoEnabled", false }, { "redoEnabled", false } } } };
        m_answer = QJsonDocument(board).toJson(QJsonDocument::Compact);
        return m_answer;
    }

    template <typename Answer>
    quint64 _refuse(Answer answer)
    {
        ++requests;
        const quint64 request = ++m_last;
        m_waiting.append([answer, request] { answer(request); });
        if (!m_replies.isActive())
            m_replies.start();
        return request;
    }

    static constexpr int kConnections = 6;
    int m_items = 0;
    quint64 m_last = 0;
    QByteArray m_answer;
    QList<std::function<void()>> m_waiting;
    QTimer m_replies;
};

} // namespace refusing
