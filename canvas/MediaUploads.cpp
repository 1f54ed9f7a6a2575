/*
 * Passes upload progress and finished addresses to the models on the whiteboard, and remembers
 * each address by shape id so that withAddress can fill it into a state kept earlier. Each address
 * is remembered before the model is looked up, so it is kept even when there is no whiteboard or
 * no matching model.
 */
#include "canvas/MediaUploads.h"

#include "canvas/WhiteboardTarget.h"
#include "whiteboard/WhiteboardCanvas.h"
#include "whiteboard/shapes/ImageModel.h"
#include "whiteboard/shapes/OfficeDocumentModel.h"
#include "whiteboard/shapes/ShapeModel.h"

MediaUploads::MediaUploads(const WhiteboardTarget& target)
    : m_target(target)
{
}

void MediaUploads::progress(const QByteArray& id, double percent)
{
    WhiteboardCanvas* whiteboard = m_target.whiteboard();
    if (ShapeModel* model = whiteboard ? whiteboard->getShapeModel(QUuid(id)) : nullptr)
        model->setUploadingPercent(percent);
}

void MediaUploads::pictureUploaded(const QByteArray& id, const QString& url)
{
    _uploaded(QUuid(id), url);
    WhiteboardCanvas* whiteboard = m_target.whiteboard();
    if (auto* model = qobject_cast<ImageModel*>(whiteboard ? whiteboard->getShapeModel(QUuid(id)) : nullptr))
        model->setUrl(url);
}

void MediaUploads::documentUploaded(const QByteArray& id, const QString& url)
{
    _uploaded(QUuid(id), url);
    WhiteboardCanvas* whiteboard = m_target.whiteboard();
    if (auto* model = qobject_cast<OfficeDocumentModel*>(whiteboard ? whiteboard->getShapeModel(QUuid(id)) : nullptr))
        model->setUrl(url);
}

QJsonObject MediaUploads::withAddress(const QUuid& id, const QJsonObject& state) const
{
    const auto url = m_addresses.constFind(id);
    // A missing or non-string url reads as empty here; a state that already has one keeps it.
    if (url == m_addresses.cend() || !state.value(QStringLiteral("url")).toString().isEmpty())
        return state;
    QJsonObject addressed = state;
    addressed.insert(QStringLiteral("url"), url.value());
    addressed.insert(QStringLiteral("path"), QString());
    return addressed;
}

void MediaUploads::_uploaded(const QUuid& id, const QString& url)
{
    // Checked before the insert, so the table never outgrows maxUploads. Clearing forgets all
    // earlier addresses: withAddress then returns their states unchanged.
    if (m_addresses.size() >= maxUploads)
        m_addresses.clear();
    m_addresses.insert(id, url);
}
