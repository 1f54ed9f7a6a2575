#pragma once

// What the convergence oracle's checks share: the times they allow for what crosses on its way, and
// the comparisons of what a hub shows against what the service holds.

#include "tests/hub/ServiceLedger.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QPointF>
#include <QString>
#include <QStringList>

namespace convergence {

using Record = ServiceLedger::Record;
using Step = ServiceLedger::Step;

// How long before a settling deletion a person's erasure of the earlier record may have come
// without the settling hub having heard of it.
constexpr double kSettleCrossingMs = 1000;

// How soon after a record of an erased shape is stored again (a creation that reached the service
// after the erasure) a hub deletes it: the time for the erasing hub to hear of it and answer.
constexpr double kErasedAgainDeletedMs = 2000;

// How long before a change a person's action that took its shape away may have reached the service
// without the changing hub having heard of it.
constexpr double kCrossingMs = 1500;

// How long a hub may hold a change of a shape back before it sends it: an earlier write of the
// shape still on its way (answered up to 1.5 s late), the announcement of its record.
constexpr double kHoldMs = 2000;

// How soon after the answer to the write a change waited behind the hub sends the change: at
// once, as the answer is taken, on a hub that may be busy.
constexpr double kSentAfterAnswerMs = 500;

// How soon a hub tries a failed write again: its back-off starts at 200 ms and doubles while writes
// keep failing, which they rarely do twice in a row here (200, 400, 800 ms).
constexpr double kRetryWindowMs = 1000;

inline QPointF positionOf(const QJsonObject& content)
{
    const QJsonValue position = content.value("position");
    if (position.isArray())
        return QPointF(position[0].toDouble(), position[1].toDouble());
    return QPointF(position["x"].toDouble(), position["y"].toDouble());
}

inline bool samePlace(const QPointF& a, const QPointF& b)
{
    return qAbs(a.x() - b.x()) <= 0.5 && qAbs(a.y() - b.y()) <= 0.5;
}

inline QString stateName(int state)
{
    static const char* const names[] = { "Drawing", "Drawed", "Selected", "Grouped", "Saved", "Locked", "Persisting", "Reading" };
    return state >= 0 && state < 8 ? QString::fromLatin1(names[state]) : QString::number(state);
}

inline QString compact(const QJsonValue& value)
{
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    if (value.isString())
        return '"' + value.toString().left(80) + '"';
    return value.toVariant().toString();
}

// What a hub shows of a shape (its stored form) against the service's content of its record:
// with visibleOnly, only what a person sees of a shape of that type (a rectangle's outline and fill,
// a stroke's colour, width and points, a text's text and background, a picture's address; the
// pixels are compared apart), else every key.
inline QStringList differences(const QJsonObject& shown, const QJsonObject& stored, bool visibleOnly)
{
    const int type = stored.value("type").toInt();
    const bool stroke = type == 1 || type == 7;
    const bool outlined = type == 2 || type == 4 || type == 5 || type == 6;
    const bool text = type == 15 || type == 16;
    const bool file = type == 8 || type == 17;
    QStringList found;
    auto number = [&](const char* key, double tolerance) {
        const double a = shown.value(key).toDouble(), b = stored.value(key).toDouble();
        if (qAbs(a - b) > tolerance)
            found.append(QStringLiteral("%1 %2, stored %3").arg(key).arg(a).arg(b));
    };
    auto pair = [&](const char* key, const char* x, const char* y) {
        const QJsonObject a = shown.value(key).toObject(), b = stored.value(key).toObject();
        if (qAbs(a.value(x).toDouble() - b.value(x).toDouble()) > 0.5 || qAbs(a.value(y).toDouble() - b.value(y).toDouble()) > 0.5)
            found.append(QStringLiteral("%1 %2, stored %3").arg(key, compact(a), compact(b)));
    };
    auto same = [&](const char* key) {
        if (shown.value(key) != stored.value(key))
            found.append(QStringLiteral("%1 %2, stored %3").arg(key, compact(shown.value(key)), compact(stored.value(key))));
    };
    same("type");
    pair("position", "x", "y");
    pair("size", "width", "height");
    number("rotation", 0.01);
    number("scale", 1e-6);
    if (!visibleOnly || stroke || outlined) {
        same("lineColor");
        same("lineWidth");
    }
    if (!visibleOnly || outlined)
        same("brushColor");
    if (!visibleOnly || text) {
        same("text");
        same("backgroundcolor");
    }
    if (!visibleOnly || file)
        same("url");
    // A dump gives a stroke's number of points, a record the points.
    auto points = [](const QJsonValue& value) { return value.isArray() ? int(value.toArray().size()) : value.toInt(); };
    if (stored.contains("points") && points(shown.value("points")) != points(stored.value("points")))
        found.append(QStringLiteral("%1 points, stored %2").arg(points(shown.value("points"))).arg(points(stored.value("points"))));
    return found;
}


// The keys a step of the service's history holds of a record's state that differ in another state
// (a record's content, or another step): the ones the step names.
inline QStringList stateDifferences(const QJsonObject& state, const QJsonObject& step)
{
    QStringList found;
    auto points = [](const QJsonValue& value) { return value.isArray() ? int(value.toArray().size()) : value.toInt(); };
    for (const char* key : { "type", "position", "size", "rotation", "scale", "lineColor", "lineWidth", "brushColor", "text",
                             "backgroundcolor", "url", "points" }) {
        if (!step.contains(key))
            continue;
        const QJsonValue mine = state.value(key), theirs = step.value(key);
        bool same = true;
        if (qstrcmp(key, "position") == 0) {
            same = samePlace(positionOf(state), positionOf(step));
        } else if (qstrcmp(key, "size") == 0) {
            same = qAbs(mine["width"].toDouble() - theirs["width"].toDouble()) <= 0.5
                && qAbs(mine["height"].toDouble() - theirs["height"].toDouble()) <= 0.5;
        } else if (qstrcmp(key, "rotation") == 0 || qstrcmp(key, "scale") == 0) {
            same = qAbs(mine.toDouble() - theirs.toDouble()) <= 1e-6;
        } else if (qstrcmp(key, "points") == 0) {
            same = points(mine) == points(theirs);
        } else {
            same = mine == theirs;
        }
        if (!same)
            found.append(QStringLiteral("%1 %2, not %3").arg(QString::fromLatin1(key), compact(mine), compact(theirs)));
    }
    return found;
}

// Where the shape is drawn against what its model holds: the place, size and turn on the
// screen are the stored ones.
inline QStringList screenDifferences(const QJsonObject& shape)
{
    QStringList found;
    const QJsonObject item = shape.value("item").toObject();
    const QJsonObject content = shape.value("content").toObject();
    const QPointF position = positionOf(content);
    const QJsonObject size = content.value("size").toObject();
    if (!samePlace(QPointF(item.value("x").toDouble(), item.value("y").toDouble()), position))
        found.append(QStringLiteral("drawn at (%1, %2), its model at (%3, %4)")
                         .arg(item.value("x").toDouble())
                         .arg(item.value("y").toDouble())
                         .arg(position.x())
                         .arg(position.y()));
    if (qAbs(item.value("width").toDouble() - size.value("width").toDouble()) > 0.5
        || qAbs(item.value("height").toDouble() - size.value("height").toDouble()) > 0.5)
        found.append(QStringLiteral("drawn %1 x %2, its model %3 x %4")
                         .arg(item.value("width").toDouble())
                         .arg(item.value("height").toDouble())
                         .arg(size.value("width").toDouble())
                         .arg(size.value("height").toDouble()));
    if (qAbs(item.value("rotation").toDouble() - content.value("rotation").toDouble()) > 0.01 || qAbs(item.value("scale").toDouble() - 1) > 1e-6)
        found.append(QStringLiteral("drawn turned %1 at scale %2, its model turned %3")
                         .arg(item.value("rotation").toDouble())
                         .arg(item.value("scale").toDouble())
                         .arg(content.value("rotation").toDouble()));
    return found;
}


} // namespace convergence
