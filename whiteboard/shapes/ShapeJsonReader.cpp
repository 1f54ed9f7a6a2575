#include "whiteboard/shapes/ShapeJsonReader.h"

#include "app/Logging.h"
#include "json/JsonReader.h"
#include "whiteboard/shapes/ArrowModel.h"
#include "whiteboard/shapes/EllipseModel.h"
#include "whiteboard/shapes/ImageModel.h"
#include "whiteboard/shapes/LineModel.h"
#include "whiteboard/shapes/MoxelTypes.h"
#include "whiteboard/shapes/OfficeDocumentModel.h"
#include "whiteboard/shapes/PenModel.h"
#include "whiteboard/shapes/PostItModel.h"
#include "whiteboard/shapes/RectangleModel.h"
#include "whiteboard/shapes/ShapeJson.h"
#include "whiteboard/shapes/TextModel.h"

namespace {

using Json::ondemand::json_type;
using Json::ondemand::value;

// The root object's own values are at depth 2, the coordinates of a stroke's point at 4.
constexpr int fieldDepth = 2;

bool isType(value& v, json_type wanted)
{
    json_type type;
    return v.type().get(type) == simdjson::SUCCESS && type == wanted;
}

// A number as convert takes it (as QJsonValue does); another value gives the fallback.
template <typename Target, typename Convert>
bool readNumberOr(value& v, int depth, Target fallback, Target* out, Convert convert)
{
    Json::Number number;
    bool isNumber = false;
    if (!Json::readNumber(v, number, &isNumber))
        return false;
    if (!isNumber) {
        *out = fallback;
        return Json::skip(v, depth);
    }
    *out = convert(number);
    return true;
}

// QJsonValue::toDouble(fallback).
bool readDouble(value& v, int depth, double fallback, double* out)
{
    return readNumberOr(v, depth, fallback, out, [](const Json::Number& number) { return number.toDouble(); });
}

// QJsonValue::toInt(0).
bool readInt(value& v, int depth, int* out)
{
    return readNumberOr(v, depth, 0, out, [](const Json::Number& number) { return number.toInt(0); });
}

// QJsonValue::toString, kept only up to maxLength UTF-16 units.
bool readText(value& v, int depth, int maxLength, QString* out, bool* tooLong)
{
    *tooLong = false;
    out->clear();
    if (!isType(v, json_type::string))
        return Json::skip(v, depth);
    std::string_view raw;
    return Json::rawString(v, raw) && Json::unescape(raw, out, maxLength, tooLong);
}

// The key when it is exactly name, without escapes: the common case, told at a glance.
bool isPlainKey(const char* raw, std::string_view name)
{
    for (char c : name)
        if (*raw++ != c)
            return false;
    return *raw == '"';
}

// Two numbers of an object, 0 for what is missing or no number; (0, 0) for what is no object.
bool readPair(value& v, int depth, std::string_view first, std::string_view second, QPointF* out)
{
    *out = QPointF();
    if (!isType(v, json_type::object))
        return Json::skip(v, depth);
    Json::ondemand::object object;
    if (depth > Json::maxDepth || v.get_object().get(object) != simdjson::SUCCESS)
        return false;
    double x = 0;
    double y = 0;
    for (auto entry : object) {
        Json::ondemand::field field;
        if (std::move(entry).get(field) != simdjson::SUCCESS)
            return false;
        const char* raw = field.key().raw();
        double* target = isPlainKey(raw, first) ? &x : isPlainKey(raw, second) ? &y : nullptr;
        if (!target) {
            std::string_view key;
            if (!Json::keyText(Json::rawKey(field), &key))
                return false;
            target = key == first ? &x : key == second ? &y : nullptr;
        }
        const bool ok = target ? readDouble(field.value(), depth + 1, 0, target) : Json::skip(field.value(), depth + 1);
        if (!ok)
            return false;
    }
    *out = QPointF(x, y);
    return true;
}

bool readPoint(value& v, int depth, QPointF* out)
{
    return readPair(v, depth, "x", "y", out);
}

// How far the points beyond a stroke's limit are looked at.
enum class Excess {
    // Not looked at: the item is a stroke and refused anyway, whatever and however many they are.
    Ignore,
    // Read to their end, for an item that turned out not to be a stroke: the text must still be
    // JSON throughout, as Qt's reader demanded.
    Check
};

// The stroke's points as they come, counted and kept while within the limit.
bool readPoints(value& v, int depth, Excess excess, ShapeData* data, bool* uncheckedExcess)
{
    data->pointCount = 0;
    data->pointCountIsAtLeast = false;
    data->points.clear();
    if (!isType(v, json_type::array))
        return Json::skip(v, depth);
    Json::ondemand::array array;
    if (depth > Json::maxDepth || v.get_array().get(array) != simdjson::SUCCESS)
        return false;
    // Enough for a stroke drawn in a few seconds; longer ones grow as they come.
    data->points.reserve(512);
    for (auto element : array) {
        value item;
        if (std::move(element).get(item) != simdjson::SUCCESS)
            return false;
        if (++data->pointCount > ShapeJson::maxPenPoints) {
            if (!data->points.isEmpty())
                data->points = QVector<QPointF>();
            // Left unread, the parser steps over the rest of the list by its brackets alone.
            if (excess == Excess::Ignore) {
                *uncheckedExcess = true;
                data->pointCountIsAtLeast = true;
                return true;
            }
            if (!Json::skip(item, depth + 1))
                return false;
            continue;
        }
        QPointF point;
        if (!readPoint(item, depth + 1, &point))
            return false;
        data->points.append(point);
    }
    return true;
}

// key is not looked at once a value has been read: reading it may reuse the key's buffer.
bool readField(std::string_view key, value& v, Excess excess, ShapeData* data, bool* uncheckedExcess)
{
    const int depth = fieldDepth;
    if (key == "points")
        return readPoints(v, depth, excess, data, uncheckedExcess);
    if (key == "uuid")
        return readText(v, depth, ShapeJson::maxStringLength, &data->uuid, &data->uuidTooLong);
    if (key == "type")
        return readInt(v, depth, &data->type);
    if (key == "position")
        return readPoint(v, depth, &data->position);
    if (key == "size") {
        QPointF extent;
        if (!readPair(v, depth, "width", "height", &extent))
            return false;
        data->size = QSizeF(extent.x(), extent.y());
        return true;
    }
    if (key == "lineWidth")
        return readInt(v, depth, &data->lineWidth);
    QRgb* color = key == "lineColor" ? &data->lineColor
                  : key == "brushColor" ? &data->brushColor
                  : key == "backgroundcolor" ? &data->backgroundColor
                                             : nullptr;
    if (color) {
        int number = 0;
        if (!readInt(v, depth, &number))
            return false;
        *color = QRgb(number);
        return true;
    }
    if (key == "rotation")
        return readDouble(v, depth, 0, &data->rotation);
    if (key == "scale")
        return readDouble(v, depth, 1.0, &data->scale);
    if (key == "creationDate")
        return readDouble(v, depth, 0, &data->creationDate);
    if (key == "modificationDate")
        return readDouble(v, depth, 0, &data->modificationDate);
    if (key == "startPoint")
        return readPoint(v, depth, &data->startPoint);
    if (key == "endPoint")
        return readPoint(v, depth, &data->endPoint);
    if (key == "text")
        return readText(v, depth, ShapeJson::maxTextLength, &data->text, &data->textTooLong);
    if (key == "path")
        return readText(v, depth, ShapeJson::maxStringLength, &data->path, &data->pathTooLong);
    if (key == "url")
        return readText(v, depth, ShapeJson::maxStringLength, &data->url, &data->urlTooLong);
    return Json::skip(v, depth);
}

// One reading of the text; *uncheckedExcess tells whether points beyond a stroke's limit were
// left unread.
ShapeJsonReader::Result readDocument(const char* text, qint64 size, Excess excess, ShapeData* data, bool* uncheckedExcess)
{
    *uncheckedExcess = false;
    Json::Document document(text, std::size_t(size));
    Json::ondemand::object root;
    if (!document.object(root))
        return ShapeJsonReader::NotAnObject;
    ShapeData read;
    for (auto entry : root) {
        Json::ondemand::field field;
        std::string_view key;
        if (std::move(entry).get(field) != simdjson::SUCCESS || !Json::keyText(Json::rawKey(field), &key))
            return ShapeJsonReader::NotAnObject;
        if (!readField(key, field.value(), excess, &read, uncheckedExcess))
            return ShapeJsonReader::NotAnObject;
    }
    if (!document.atEnd())
        return ShapeJsonReader::NotAnObject;
    *data = std::move(read);
    return ShapeJsonReader::Read;
}

} // namespace

ShapeJsonReader::Result ShapeJsonReader::read(const char* text, qint64 size, ShapeData* data)
{
    if (size > ShapeJson::maxItemBytes) {
        LOG_WARN << "Shape refused," << size << "bytes of shape JSON; at most" << ShapeJson::maxItemBytes;
        return TooLong;
    }
    bool uncheckedExcess = false;
    Result result = readDocument(text, size, Excess::Ignore, data, &uncheckedExcess);
    // A stroke beyond the limit is refused however its excess points look; anything else with
    // such a list (rare) is read again, this time to the last point.
    if (result == Read && uncheckedExcess && data->type != MoxelTypes::Pen && data->type != MoxelTypes::Highlight)
        result = readDocument(text, size, Excess::Check, data, &uncheckedExcess);
    return result;
}

ShapeJsonReader::Result ShapeJsonReader::read(const QByteArray& text, ShapeData* data)
{
    return read(text.constData(), text.size(), data);
}

std::unique_ptr<ShapeModel> ShapeJsonReader::newModel(int type, const ShapeServices& services)
{
    switch (type) {
    case MoxelTypes::Pen:
    case MoxelTypes::Highlight:
        return std::make_unique<PenModel>();
    case MoxelTypes::Rectangle:
        return std::make_unique<RectangleModel>();
    case MoxelTypes::Ellipse:
        return std::make_unique<EllipseModel>();
    case MoxelTypes::Line:
        return std::make_unique<LineModel>();
    case MoxelTypes::Arrow:
        return std::make_unique<ArrowModel>();
    case MoxelTypes::Image:
        return std::make_unique<ImageModel>(services);
    case MoxelTypes::Text:
        return std::make_unique<TextModel>();
    case MoxelTypes::PostIt:
        return std::make_unique<PostItModel>();
    case MoxelTypes::OfficeDocument:
        return std::make_unique<OfficeDocumentModel>();
    default:
        return nullptr;
    }
}

std::unique_ptr<ShapeModel> ShapeJsonReader::readModel(const QByteArray& text, const ShapeServices& services)
{
    ShapeData data;
    if (read(text, &data) != Read)
        return nullptr;
    std::unique_ptr<ShapeModel> model = newModel(data.type, services);
    if (!model) {
        LOG_WARN << "Shape" << data.uuid << "of type" << data.type << "has no model; skipped";
        return nullptr;
    }
    if (!model->fromShapeData(data))
        return nullptr;
    return model;
}

std::unique_ptr<ShapeModel> ShapeJsonReader::readModel(const QString& text, const ShapeServices& services)
{
    return readModel(text.toUtf8(), services);
}
