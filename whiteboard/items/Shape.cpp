#include "whiteboard/items/Shape.h"

#include "whiteboard/shapes/FixedShapeModel.h"
#include "whiteboard/shapes/ImageModel.h"
#include "whiteboard/shapes/OfficeDocumentModel.h"
#include "whiteboard/shapes/PenModel.h"
#include "whiteboard/shapes/TextModel.h"

template class Shape<FixedShapeModel>;
template class Shape<PenModel>;
template class Shape<ImageModel>;
template class Shape<TextModel>;
template class Shape<OfficeDocumentModel>;
