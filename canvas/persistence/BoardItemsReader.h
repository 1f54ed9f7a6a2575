#pragma once

#include "canvas/models/CanvasItem.h"

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUuid>
#include <QVector>

#include <memory>

class BoardDecoder;
class ShapeModel;

// A board answer's text turned into canvas items off the GUI thread: the board record is read on
// a worker of the pool, then the items' shape JSON on the pool's workers (BoardDecoder). The GUI
// thread only receives the finished models, gives each the service's id and times and files it
// by its shape uuid (of two items with one shape uuid the one stored first stays, as on every
// hub). An item that is not a shape this program builds is left out
// with a warning. A reader asked for some shapes only reads each item's shape uuid on the worker
// and builds only theirs: the GUI thread never sees the rest of the board.
// GUI thread; deleting the reader cancels the reading and deletes what it made and nobody took.
class BoardItemsReader : public QObject
{
    Q_OBJECT

public:
    // request: the number of the retrieval it answers; only: the shapes whose items are read
    // (empty: all of them).
    BoardItemsReader(const QByteArray& canvasId, const QByteArray& boardId, quint64 request, const QByteArray& answer,
                     QObject* parent = nullptr, const QSet<QUuid>& only = {});
    ~BoardItemsReader() override;

    QByteArray canvasId() const { return m_canvasId; }
    QByteArray boardId() const { return m_boardId; }
    quint64 request() const { return m_request; }
    bool isDone() const { return m_done; }
    // The items read; they pass to the caller. Empty until done.
    CanvasItemsMap takeItems();
    // A record of a shape that the answer holds more than once (each of them).
    struct Repeated
    {
        QUuid shape;
        QByteArray externalId;
        qint64 creationTs = 0;
    };
    QList<Repeated> repeated() const { return m_repeated; }

signals:
    // The answer is a board with undo and redo so available; its items are being read.
    void boardRead(bool undoEnabled, bool redoEnabled);
    // The answer is not a board (the reading said why); nothing more comes.
    void notABoard();
    // Every item has been read or left out.
    void done();

private:
    // The service's id and times of each item, by the item's place in the answer.
    struct Record
    {
        QByteArray uuid;
        qint64 creationTs = 0;
        qint64 lastModificationTs = 0;
        bool read = false;
    };
    // What the worker read of the answer.
    struct Answer
    {
        bool isBoard = false;
        bool undoEnabled = false;
        bool redoEnabled = false;
        QStringList contents;
        QVector<Record> records;
    };

    static Answer _readAnswer(const QByteArray& text, const QSet<QUuid>& only);
    void _answerRead(const Answer& answer);
    void _decoded(int index, ShapeModel* model);
    void _finished();

    QByteArray m_canvasId;
    QByteArray m_boardId;
    quint64 m_request = 0;
    QVector<Record> m_records;
    BoardDecoder* m_decoder;
    CanvasItemsMap m_items;
    QList<Repeated> m_repeated;
    bool m_done = false;
    // Cleared when the reader goes, so that an answer read after that is dropped.
    std::shared_ptr<BoardItemsReader*> m_alive;
};
