#include "whiteboard/items/OfficeDocumentItem.h"

#include <cmath>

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
    bool changed = false;
    if (std::abs(position.x() - m_lastPosition.x()) > 1e-12 || std::abs(position.y() - m_lastPosition.y()) > 1e-12) {
        m_lastPosition = position;
        setPosition(position);
        changed = true;
    }
    // QSizeF compares fuzzily.
    if (size != m_lastSize) {
        m_lastSize = size;
        setSize(size);
        changed = true;
    }
    if (changed)
        emit resized(QString::fromLatin1(id()), ShapeResize(position, size), notifyPersistence);
}
