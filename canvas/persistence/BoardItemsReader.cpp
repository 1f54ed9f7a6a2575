#include "canvas/persistence/BoardItemsReader.h"

#include "app/Logging.h"
#include "whiteboard/BoardDecoder.h"
#include "whiteboard/shapes/ShapeModel.h"

#include <QStringList>

BoardItemsReader::BoardItemsReader(const QByteArray& canvasId, const QByteArray& boardId, const QList<Plovant::BoardItem>& items,
                                   QObject* parent)
    : QObject(parent)
    , m_canvasId(canvasId)
    , m_boardId(boardId)
    , m_decoder(new BoardDecoder(ShapeServices::processWide(), 0, this))
{
    QStringList contents;
    contents.reserve(items.size());
    m_records.reserve(items.size());
    for (const Plovant::BoardItem& item : items) {
        contents.append(item.content());
        m_records.append({ item.uuid().toUtf8(), item.creationTs(), item.lastModificationTs() });
    }
    connect(m_decoder, &BoardDecoder::shapeDecoded, this, &BoardItemsReader::_decoded);
    connect(m_decoder, &BoardDecoder::finished, this, &BoardItemsReader::_finished);
    m_decoder->decode(contents);
}

BoardItemsReader::~BoardItemsReader()
{
    m_decoder->cancel();
    for (CanvasItem* item : qAsConst(m_items))
        delete (item ? item->model() : nullptr);
}

CanvasItemsMap BoardItemsReader::takeItems()
{
    CanvasItemsMap items;
    items.swap(m_items);
    return items;
}

void BoardItemsReader::_decoded(int index, ShapeModel* model)
{
    Record& record = m_records[index];
    record.read = true;
    // The service's times replace those the content carries.
    model->setExternalId(record.uuid);
    model->setCreationDate(double(record.creationTs));
    model->setModificationDate(record.lastModificationTs);
    auto* item = new CanvasItem(model);
    // The earlier item of a repeated shape uuid is nobody's: it goes with its model.
    if (CanvasItem* earlier = m_items.value(item->uuid()))
        delete earlier->model();
    m_items.insert(item->uuid(), item);
}

void BoardItemsReader::_finished()
{
    // The decoder said why for each; the service's id says which.
    for (const Record& record : qAsConst(m_records))
        if (!record.read)
            LOG_WARN << "Board item" << record.uuid << "is not a shape this program builds: left out";
    m_done = true;
    emit done();
}
