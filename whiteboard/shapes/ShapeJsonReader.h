#pragma once

#include "whiteboard/shapes/ShapeData.h"
#include "whiteboard/shapes/ShapeServices.h"

#include <QByteArray>
#include <QString>

#include <memory>

class ShapeModel;

// Reads shape JSON text straight into a ShapeData, one value at a time, with the limits of
// ShapeJson.h applied while it reads: a text beyond maxItemBytes is refused before it is looked
// at, a stroke's points are counted as they come and none is kept past maxPenPoints, strings are
// kept only up to their caps, and nesting is bounded. Every value is what Qt's reader and
// ShapeModel::fromJson made of the same text. Any thread; nothing is shared.
class ShapeJsonReader
{
public:
    enum Result {
        Read,
        // Not a JSON object (malformed, another JSON value, nested beyond the bound).
        NotAnObject,
        // Longer than maxItemBytes; a warning says so.
        TooLong
    };

    static Result read(const char* text, qint64 size, ShapeData* data);
    static Result read(const QByteArray& text, ShapeData* data);

    // A new model of the class that shows the type, or null for a type without one. Picture
    // models get the services.
    static std::unique_ptr<ShapeModel> newModel(int type, const ShapeServices& services = ShapeServices::processWide());

    // The model the text describes, or null: no shape object, a type without a model (with a
    // warning), or an item its model refuses (with the model's warning).
    static std::unique_ptr<ShapeModel> readModel(const QByteArray& text,
                                                 const ShapeServices& services = ShapeServices::processWide());
    static std::unique_ptr<ShapeModel> readModel(const QString& text,
                                                 const ShapeServices& services = ShapeServices::processWide());
};
