#pragma once

#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>

class ShapeModel;

// A board item that the cloud service announces (another hub created or changed it) as a new shape
// model: the shape its content describes, with the item's id as external id and the item's dates
// (without a creation date, the one of the content stays). Null, with a warning, for content that
// is no shape this program builds. The canvas manager and the live-command listener both take the
// service's items through here.
std::unique_ptr<ShapeModel> shapeFromServiceItem(const QJsonObject& content, const QString& itemId,
                                                 std::optional<qint64> creationTs, qint64 modificationTs);
