/*
 * Holds what one write carries and derives from its shapes the record ids, the retry key and the
 * text for the log.
 */
#include "canvas/ServiceWrite.h"

ServiceWrite::ServiceWrite(Kind kind, const BoardKey& board, const QList<Shape>& shapes)
    : kind(kind)
    , board(board)
    , shapes(shapes)
{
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
    // A deletion goes by record and other kinds by shape, so their keys never meet; the first
    // shape stands for a batch.
    if (kind == Delete)
        return QByteArrayLiteral("delete:") + shapes.first().externalId;
    return shapes.first().id.toString().toUtf8();
}

QString ServiceWrite::describe() const
{
    // Indexed by kind, so the order must follow enum Kind.
    static const char* const kinds[] = { "creation", "update", "deletion" };
    QStringList what;
    for (const Shape& shape : shapes)
        what.append(shape.externalId.isEmpty() ? shape.id.toString()
                                               : shape.id.toString() + QLatin1String(" (") + QString::fromUtf8(shape.externalId) + QLatin1Char(')'));
    return QStringLiteral("%1 of %2 on board %3")
        .arg(QLatin1String(kinds[kind]), what.join(QLatin1String(", ")), QString::fromUtf8(board.second));
}
