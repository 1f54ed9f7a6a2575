#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QUuid>

class WhiteboardTarget;

// The uploads of this hub's pictures and documents, before their items are added: their progress
// and the address each upload gave, shown on the shape and kept for its record (a state of the
// shape kept while it was still uploading has none). GUI thread only.
class MediaUploads
{
public:
    // The whiteboard shows the shapes being uploaded.
    explicit MediaUploads(const WhiteboardTarget& target);

    void progress(const QByteArray& id, double percent);
    void pictureUploaded(const QByteArray& id, const QString& url);
    void documentUploaded(const QByteArray& id, const QString& url);
    // A kept state of the shape id with the address its upload gave, when it has none.
    QJsonObject withAddress(const QUuid& id, const QJsonObject& state) const;

private:
    void _uploaded(const QUuid& id, const QString& url);

    // Uploads remembered, at most: beyond, the memory starts again.
    static constexpr int maxUploads = 200000;

    const WhiteboardTarget& m_target;
    QHash<QUuid, QString> m_addresses;
};
