#pragma once

#include "whiteboard/items/Shape.h"
#include "whiteboard/shapes/ImageModel.h"

// A picture on the board: always valid, hit anywhere in its bounding rectangle.
class ImageShapeItem : public Shape<ImageModel>
{
    Q_OBJECT

public:
    explicit ImageShapeItem(QQuickItem* parent = nullptr, ImageModel* model = nullptr)
        : Shape<ImageModel>(parent, model)
    {
    }

    using Shape<ImageModel>::isInHitArea;

    bool isValid() const override { return true; }
    bool isInHitArea(const QPointF& point, int) override { return boundingRect().contains(point); }
    void createDefaultModel() override
    {
        if (!m_model)
            m_model = new ImageModel;
    }
};
