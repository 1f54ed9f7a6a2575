#include "whiteboard/shapes/OfficeDocumentModel.h"

namespace {

const QLatin1String documentPathKey("path");
const QLatin1String documentUrlKey("url");

} // namespace

OfficeDocumentModel::OfficeDocumentModel(QObject* parent)
    : ShapeModel(parent)
{
    setType(MoxelTypes::OfficeDocument);
    setPosition(QPointF(0, 0));
    setSize(QSizeF(800, 600));
    setRotation(0);
    setCurrentState(MoxelTypes::Drawed);
}

void OfficeDocumentModel::setUrl(const QString& url)
{
    if (url == m_url)
        return;
    m_url = url;
    emit urlChanged();
}

void OfficeDocumentModel::addPoint(const QPointF&)
{
}

void OfficeDocumentModel::toJson(QJsonObject& json) const
{
    ShapeModel::toJson(json);
    json.insert(documentPathKey, m_path);
    json.insert(documentUrlKey, m_url);
}

bool OfficeDocumentModel::fromShapeData(const ShapeData& data)
{
    return _fromShapeDataWithFile(data, &m_path, &m_url);
}
