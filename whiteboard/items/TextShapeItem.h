#pragma once

#include "whiteboard/items/Shape.h"
#include "whiteboard/shapes/TextModel.h"

#include <QPointer>

// A text box on the board: its background drawn as geometry, its rich text by Qt Quick's own
// text item (see QuickComponents), a child that spans the item inside the text frame's margin. The
// editing overlay and its properties belong to the text tool.
class TextShapeItem : public Shape<TextModel>
{
    Q_OBJECT

public:
    explicit TextShapeItem(QQuickItem* parent = nullptr, TextModel* model = nullptr);

    void createDefaultModel() override;
    void connectModel() override;
    QString text() const override;
    void setText(const QString& text, bool notifyPersistence) override;
    // Something is written: the text without its markup is not blank.
    bool hasContent() const override;
    // An edit that changed the size ends: the item's final geometry and text.
    Q_INVOKABLE void resizeFinished(const QPointF& position, const QSizeF& size, const QString& text, bool colorChanged = false,
                                    bool notifyPersistence = true);
    ShapeDrawData drawData() const override;

    // The text item that shows the text (null when it could not be made).
    QQuickItem* textItem() const { return m_text; }

protected:
    std::shared_ptr<ItemPainter> createItemPainter() override;
    void geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void _showText();

    QPointer<QQuickItem> m_text;
};
