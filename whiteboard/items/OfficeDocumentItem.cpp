#include "whiteboard/items/OfficeDocumentItem.h"

OfficeDocumentItem::OfficeDocumentItem(QQuickItem* parent, OfficeDocumentModel* model)
    : Shape<OfficeDocumentModel>(parent, model)
{
}

QString OfficeDocumentItem::url() const
{
    return m_model ? m_model->url() : QString();
}

void OfficeDocumentItem::createDefaultModel()
{
    if (!m_model)
        m_model = new OfficeDocumentModel;
}

void OfficeDocumentItem::connectModel()
{
    Shape<OfficeDocumentModel>::connectModel();
    if (m_model)
        connect(m_model, &OfficeDocumentModel::urlChanged, this, &OfficeDocumentItem::urlChanged);
}

void OfficeDocumentItem::resizeFinished(const QPointF& position, const QSizeF& size, bool notifyPersistence)
{
    setPosition(position);
    setSize(size);
    emit resized(QString::fromLatin1(id()), ShapeResize(position, size), notifyPersistence);
}
