#include "canvas/ServiceWrite.h"

#include <algorithm>

bool ServiceWrite::carries(const QUuid& shape) const
{
    return std::any_of(shapes.cbegin(), shapes.cend(), [&shape](const Shape& one) { return one.id == shape; });
}

bool ServiceWrite::carriesRecord(const QByteArray& externalId) const
{
    return !externalId.isEmpty()
        && std::any_of(shapes.cbegin(), shapes.cend(), [&externalId](const Shape& one) { return one.externalId == externalId; });
}

QStringList ServiceWrite::externalIds() const
{
    QStringList ids;
    for (const Shape& shape : shapes)
        if (!shape.externalId.isEmpty())
            ids.append(QString::fromUtf8(shape.externalId));
    return ids;
}

QByteArray ServiceWrite::retryKey() const
{
    if (shapes.isEmpty())
        return QByteArray();
    if (kind == Delete)
        return QByteArrayLiteral("delete:") + shapes.first().externalId;
    return shapes.first().id.toString().toUtf8();
}

ServiceWrite ServiceWrite::single(Kind kind, const BoardKey& board, const QUuid& shape, const QByteArray& externalId,
                                  const QJsonObject& state)
{
    ServiceWrite write;
    write.kind = kind;
    write.board = board;
    write.shapes.append({ shape, externalId, state, false });
    return write;
}
