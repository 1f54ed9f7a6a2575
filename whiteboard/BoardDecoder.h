#pragma once

#include "whiteboard/shapes/ShapeServices.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QVector>

#include <memory>

class ShapeModel;
struct BoardDecodeJob;

// Turns a board's items into shape models: the shape JSON of each item, in the order the service
// gave them, is read on borrowed workers of the pool, several items at once and each on its own,
// and the models are handed over on the decoder's own thread (the GUI thread) in that same order,
// a few milliseconds' worth a turn of its event loop.
// That thread never reads JSON; it only receives models.
//
// An item that is no shape, whose type has no model or that its model refuses is skipped with a
// warning; the others keep their places. A board closed while it loads cancels its decoding:
// nothing more is emitted, and the models not yet handed over are deleted.
class BoardDecoder : public QObject
{
    Q_OBJECT

public:
    // The items are read on the services' worker pool, and picture models get the services.
    // workers: how many of the pool's workers one board borrows while it loads; 0 for one per
    // processor core. They go back to the pool when the board is decoded or cancelled.
    explicit BoardDecoder(const ShapeServices& services, int workers = 0, QObject* parent = nullptr);
    // Cancels a decoding in progress.
    ~BoardDecoder() override;

    // Starts decoding the items' contents (a decoding in progress is cancelled first). The
    // models arrive through shapeDecoded, then finished, also for an empty board.
    void decode(const QStringList& contents);
    void decode(const QVector<QByteArray>& contents);
    void cancel();
    bool isDecoding() const { return m_job != nullptr; }

signals:
    // One per item read, in the items' order; index is the item's place in the contents. The
    // receiver owns the model, which lives on this decoder's thread. A model no receiver is
    // connected for is deleted.
    void shapeDecoded(int index, ShapeModel* model);
    // Every item has been handed over or skipped.
    void finished(int decoded, int skipped);

private:
    void _start(std::shared_ptr<BoardDecodeJob> job);
    // Hands over the models that are ready, in order; runs on this decoder's thread.
    void _deliver(const std::shared_ptr<BoardDecodeJob>& job);

    ShapeServices m_services;
    int m_workers;
    std::shared_ptr<BoardDecodeJob> m_job;
    int m_next = 0;
    int m_decoded = 0;
    int m_skipped = 0;
};
