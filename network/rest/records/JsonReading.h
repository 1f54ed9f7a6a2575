#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QtDebug>
#include <QUrl>
#include <QJsonValue>
#include <QRegularExpression>
#include <QStringList>
#include <QVariant>

// The lenient reading of the service's JSON: wrong types fall back to empty, 0 or false.
namespace Plovant::json {

inline QString text(const QJsonValue& value)
{
    return value.toString();
}

// Numbers are rounded; a text of decimal digits is read as its number; anything else gives 0.
inline qint64 timestamp(const QJsonValue& value)
{
    return value.toVariant().toLongLong();
}

// Only an integral number counts.
inline int integer(const QJsonValue& value)
{
    return value.toInt(0);
}

inline bool flag(const QJsonValue& value)
{
    return value.toBool(false);
}

// Present with any value, null included, when the optional part is to be read.
inline bool hasValue(const QJsonObject& object, const QString& key)
{
    return object.contains(key) && !object.value(key).isNull();
}

// A file name the service sent percent-encoded, decoded as UTF-8 and reduced to a plain name:
// directory parts and control characters go, so that the name can never lead elsewhere when a
// caller builds a path with it.
inline QString fileName(const QJsonValue& value)
{
    QString name = QUrl::fromPercentEncoding(value.toString().toUtf8());
    const int separator = qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    name = name.mid(separator + 1);
    name.remove(QRegularExpression(QStringLiteral("[\\x00-\\x1f\\x7f-\\x9f]")));
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        name.clear();
    return name;
}

inline bool hasAll(const QJsonObject& object, const QStringList& keys)
{
    for (const QString& key : keys)
        if (!object.contains(key))
            return false;
    return true;
}

// The largest string a record keeps: an item's content, shape JSON, which the whiteboard refuses
// beyond 8 MiB anyway. A longer string reads as null (with a warning) before it costs memory.
constexpr int maxStringBytes = 8 << 20;

// The top-level object of a record's JSON when it holds every required key. Otherwise a warning
// that begins with the reading function's signature ("No object in json", or missingText) and false.
// The text is read by the program's JSON reader (json/JsonReader.h), which reads every value as Qt's
// reader did, without its leak on repeated keys and with its limits.
bool recordObject(const QByteArray& json, const QStringList& required, const char* function, QJsonObject* object,
                  const char* missingText = "Some expected field is not in the json");

// The same for an element of a list inside another record: one that is no object reads as {}, so
// it lacks the required keys.
bool recordElement(const QJsonValue& element, const QStringList& required, const char* function, QJsonObject* object,
                   const char* missingText = "Some expected field is not in the json");

// The whole text as a JSON object or array (*isObject tells which); false, without a warning,
// for text that is neither.
bool document(const QByteArray& json, const char* function, QJsonValue* root, bool* isObject);

// The whole text as a JSON object; false, without a warning, for text that is no object.
bool objectDocument(const QByteArray& json, const char* function, QJsonObject* object);

} // namespace Plovant::json
