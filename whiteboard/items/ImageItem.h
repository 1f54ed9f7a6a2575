#pragma once

#include "whiteboard/items/ImageShapeItem.h"

#include <memory>

class ImagePainter;

// The picture the factory makes. Once the model's picture file is loaded, the file is decoded on
// a borrowed worker (scaled down beyond 4096 pixels a side) and shown as a texture over the
// model's size; until then nothing is drawn. A picture from another hub is only an address in
// its model: nothing is read until the download (elsewhere) gives the model a local file.
class ImageItem : public ImageShapeItem
{
    Q_OBJECT

public:
    // Takes the model, or makes one without a picture.
    explicit ImageItem(QQuickItem* parent = nullptr, ImageModel* model = nullptr);
    ~ImageItem() override;

    void connectModel() override;
    ShapeDrawData drawData() const override;
    void painterNotified() override;

protected:
    std::shared_ptr<ItemPainter> createItemPainter() override;

private:
    void _loadPicture();

    quint64 m_loadSerial = 0;
};
