#pragma once

#include "canvas/models/CanvasItem.h"

class CanvasModel;

namespace Plovant {

class BoardItem;
class HubBoardInfo;
class HubWorkspaceInfo;

// The cloud service's records turned into the in-memory board. Everything made is new, without
// parent, and passes to the caller.
class Helper
{
public:
    // An item over a new shape model with the service's id and times; null, with a warning, for
    // content that is not a shape this program builds.
    static CanvasItem* canvasItemFromBoardItem(const BoardItem& item);
    static CanvasModel* canvasModelFromWorkspaceInfo(const HubWorkspaceInfo& info);
    // The usable items by shape uuid; of two items with one shape uuid the later one stays.
    static CanvasItemsMap canvasItemsFromBoardInfo(const HubBoardInfo& board);
};

} // namespace Plovant
