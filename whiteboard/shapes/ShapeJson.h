#pragma once

#include <QColor>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1String>
#include <QPointF>
#include <QSizeF>

#include <limits>

// Pieces of the shape JSON shared by the models, and the ranges that a shape read from the cloud
// service or from another hub must keep. A board item outside them is refused (the caller skips
// that one item) because the engine would turn it into overflowing arithmetic, endless frames or
// unbounded memory. The ranges are far beyond anything a board draws.
namespace ShapeJson {

// "Not placed yet": a new model's position, size and two-point ends hold it until the first
// point arrives. Our own JSON may carry it, so it reads back.
constexpr double unset = std::numeric_limits<double>::max();

constexpr double maxCoordinate = 1e7;  // positions and points, canvas units, either sign
constexpr double maxExtent = 1e8;      // width and height
constexpr double maxRotation = 1e6;    // degrees, either sign; rotation is never normalised
constexpr double minScale = 1e-3;      // the scale of one gesture
constexpr double maxScale = 1e3;
constexpr double maxDate = 8.64e15;    // milliseconds from the epoch, either sign (100 million days)
constexpr int maxLineWidth = 10000;    // larger widths are lowered to this
constexpr int maxPenPoints = 100000;   // points of one stroke
// A text box's rich text, in UTF-16 units: a full 4K screen of the smallest legible characters is
// about 100,000 of them, and the HTML around styled runs takes up to ten times as much.
constexpr int maxTextLength = 1000000;
// Any other string a model keeps (uuid, a file path, an address): far beyond the longest path or
// URL a system accepts.
constexpr int maxStringLength = 65536;
// The text of one item, refused before it is read: a stroke of maxPenPoints points written at full
// precision is about 6 MB, and so is the longest text with every character escaped.
constexpr qint64 maxItemBytes = qint64(8) << 20;

bool isUnset(const QPointF& point);
bool isUnset(const QSizeF& size);

// Finite and within maxCoordinate on both axes.
bool isCoordinate(const QPointF& point);
// A coordinate pair, or the unset marker.
bool isPosition(const QPointF& point);
// Finite, 0 to maxExtent on both axes, or the unset marker.
bool isExtent(const QSizeF& size);
bool isRotation(double degrees);
bool isScale(double factor);
bool isDate(double milliseconds);

// A number of the object, the default when the key is missing or holds no number.
double number(const QJsonObject& object, QLatin1String key, double defaultValue = 0);
// {"x": number, "y": number}; (0, 0) for what is not an object, 0 for a missing coordinate.
QPointF point(const QJsonValue& value);
QJsonObject pointObject(const QPointF& point);

// Colours travel as the signed 32-bit value of their ARGB word (opaque red is -65536).
qint32 colorValue(const QColor& color);
// The colour of such a value; fully transparent black for what is not a 32-bit integer.
QColor color(const QJsonValue& value);
QColor color(QRgb argb);

} // namespace ShapeJson
