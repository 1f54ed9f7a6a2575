/*
 * Converts the service's records into the canvas's own objects, with no state kept between calls.
 * A board's items go one by one through canvasItemFromBoardItem, which parses the shape JSON, has
 * the factory build a model and wraps it in a CanvasItem; a workspace record becomes a CanvasModel
 * without items. What is returned is newly allocated and passes to the caller.
 */
#include "canvas/persistence/PlovantHelper.h"

#include "canvas/models/CanvasModel.h"
#include "network/rest/records/BoardItem.h"
#include "network/rest/records/HubBoardInfo.h"
#include "network/rest/records/HubDataObject.h"
#include "network/rest/records/HubWorkspaceInfo.h"
#include "network/rest/records/JsonReading.h"
#include "whiteboard/ShapeFactory.h"
#include "whiteboard/shapes/ShapeJson.h"
#include "whiteboard/shapes/ShapeModel.h"

#include <QJsonObject>

namespace Plovant {

CanvasItem* Helper::canvasItemFromBoardItem(const BoardItem& item)
{
    // Converted first because the limit counts bytes, not characters: "é" is one character but two
    // bytes in UTF-8.
    const QByteArray content = item.content().toUtf8();
    // An item beyond what any shape writes is refused before it is read.
    if (content.size() > ShapeJson::maxItemBytes) {
        qWarning() << Q_FUNC_INFO << "Content received is too large:" << content.size() << "bytes";
        return nullptr;
    }
    QJsonObject object;
    if (!Plovant::json::objectDocument(content, Q_FUNC_INFO, &object)) {
        qWarning() << Q_FUNC_INFO << "Content received is not a Json";
        return nullptr;
    }
    ShapeModel* model = ShapeFactory::getInstance().create(object);
    if (!model) {
        qWarning() << Q_FUNC_INFO << "Impossible to retrieve a CanvasModel";
        return nullptr;
    }
    // Set after the factory has built the model, so that the service's id and times win over any
    // the content carries.
    model->setExternalId(item.uuid().toUtf8());
    model->setCreationDate(double(item.creationTs()));
    model->setModificationDate(item.lastModificationTs());
    return new CanvasItem(model);
}

CanvasModel* Helper::canvasModelFromWorkspaceInfo(const HubWorkspaceInfo& info)
{
    auto* model = new CanvasModel();
    model->setWorkspaceId(info.uuid().toUtf8());
    model->setName(info.title());
    model->setWidth(info.width());
    model->setHeight(info.height());
    model->setLastModificationTs(info.lastModificationTs());
    model->setCreationTs(info.creationTs());
    model->setDraft(info.draft());
    model->setOwnerId(info.ownerHubId());
    model->setOwnerName(info.ownerHubName());
    model->setOwnerUserId(info.ownerUserId());
    for (const HubDataObject* hub : info.connectedHubs())
        if (hub)
            model->addConnectedHub(DocumentModelPresences(hub->id(), hub->name()));
    // The workspace's first board, which a join that names none shows.
    const HubBoardInfo* first = nullptr;
    // The lowest page order wins, and the strict comparison keeps the earlier board on a tie:
    // orders 2, 1, 1 choose the second board. A workspace without boards leaves the model's board
    // id unset.
    for (const HubBoardInfo& board : info.boards())
        if (!first || board.pageOrder() < first->pageOrder())
            first = &board;
    if (first)
        model->setBoardId(first->uuid().toUtf8());
    return model;
}

// An item that cannot be built is left out and does not fail the board, so the map may hold fewer
// entries than the record has items.
CanvasItemsMap Helper::canvasItemsFromBoardInfo(const HubBoardInfo& board)
{
    CanvasItemsMap items;
    for (const BoardItem& record : board.items()) {
        CanvasItem* item = canvasItemFromBoardItem(record);
        if (!item)
            continue;
        // The earlier item of a repeated shape uuid is nobody's: it goes with its model.
        if (CanvasItem* earlier = items.value(item->uuid()))
            delete earlier->model();
        items.insert(item->uuid(), item);
    }
    return items;
}

} // namespace Plovant
