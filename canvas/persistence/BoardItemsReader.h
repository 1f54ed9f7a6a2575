#pragma once

#include "canvas/models/CanvasItem.h"
#include "network/rest/records/BoardItem.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QVector>

class BoardDecoder;
class ShapeModel;

// The items of one board answer turned into canvas items with the shapes' JSON read on the worker
// pool (BoardDecoder): the GUI thread only receives the finished models, gives each the service's
// id and times and files it by its shape uuid, as Plovant::Helper::canvasItemsFromBoardInfo does
// (of two items with one shape uuid the later one stays). An item that is not a shape this program
// builds is left out with a warning. GUI thread; deleting the reader cancels the reading and
// deletes what it made and nobody took.
class BoardItemsReader : public QObject
{
    Q_OBJECT

public:
    BoardItemsReader(const QByteArray& canvasId, const QByteArray& boardId, const QList<Plovant::BoardItem>& items,
                     QObject* parent = nullptr);
    ~BoardItemsReader() override;

    QByteArray canvasId() const { return m_canvasId; }
    QByteArray boardId() const { return m_boardId; }
    bool isDone() const { return m_done; }
    // The items read; they pass to the caller. Empty until done.
    CanvasItemsMap takeItems();

signals:
    // Every item has been read or left out.
    void done();

private:
    void _decoded(int index, ShapeModel* model);
    void _finished();

    QByteArray m_canvasId;
    QByteArray m_boardId;
    // The service's id and times of each item, by the item's place in the answer.
    struct Record
    {
        QByteArray uuid;
        qint64 creationTs = 0;
        qint64 lastModificationTs = 0;
        bool read = false;
    };
    QVector<Record> m_records;
    BoardDecoder* m_decoder;
    CanvasItemsMap m_items;
    bool m_done = false;
};
