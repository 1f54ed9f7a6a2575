#include "network/rest/records/JsonReading.h"

#include "json/JsonReader.h"

namespace Plovant::json {

bool document(const QByteArray& text, const char* function, QJsonValue* root, bool* isObject)
{
    Json::Document document(text);
    Json::ondemand::value value;
    int dropped = 0;
    if (!document.root(value, isObject) || !Json::build(value, 1, maxStringBytes, root, &dropped) || !document.atEnd())
        return false;
    if (dropped > 0)
        qWarning("%s Dropped %d strings longer than %d bytes", function, dropped, maxStringBytes);
    return true;
}

bool objectDocument(const QByteArray& json, const char* function, QJsonObject* object)
{
    QJsonValue root;
    bool isObject = false;
    if (!document(json, function, &root, &isObject) || !isObject)
        return false;
    *object = root.toObject();
    return true;
}

bool recordObject(const QByteArray& json, const QStringList& required, const char* function, QJsonObject* object,
                  const char* missingText)
{
    QJsonValue root;
    bool isObject = false;
    if (!document(json, function, &root, &isObject) || !isObject) {
        qWarning("%s No object in json", function);
        return false;
    }
    *object = root.toObject();
    if (!hasAll(*object, required)) {
        qWarning("%s %s", function, missingText);
        return false;
    }
    return true;
}

bool recordElement(const QJsonValue& element, const QStringList& required, const char* function, QJsonObject* object,
                   const char* missingText)
{
    *object = element.toObject();
    if (!hasAll(*object, required)) {
        qWarning("%s %s", function, missingText);
        return false;
    }
    return true;
}

} // namespace Plovant::json
