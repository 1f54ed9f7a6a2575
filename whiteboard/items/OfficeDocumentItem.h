#pragma once

#include "whiteboard/items/Shape.h"
#include "whiteboard/shapes/OfficeDocumentModel.h"

// An office document on the board: a frame that the document viewer fills; the item itself draws
// nothing.
class OfficeDocumentItem : public Shape<OfficeDocumentModel>
{
    Q_OBJECT
    Q_PROPERTY(QString url READ url NOTIFY urlChanged)

public:
    explicit OfficeDocumentItem(QQuickItem* parent = nullptr, OfficeDocumentModel* model = nullptr);

    QString url() const;
    bool isValid() const override { return true; }
    // The viewer moves and sizes a document; it is not pinched.
    bool pinchEnabled() const override { return false; }
    bool isInHitArea(const QPointF& point, int) override { return boundingRect().contains(point); }
    using Shape<OfficeDocumentModel>::isInHitArea;
    void createDefaultModel() override;
    void connectModel() override;
    // A resize or move ends: the item's final position and size; reported only when one changed.
    Q_INVOKABLE void resizeFinished(const QPointF& position, const QSizeF& size, bool notifyPersistence = true);

signals:
    void urlChanged();

private:
    QPointF m_lastPosition { ShapeJson::unset, ShapeJson::unset };
    QSizeF m_lastSize { ShapeJson::unset, ShapeJson::unset };
};
