#include "whiteboard/items/ImageItem.h"

#include "app/WorkerExecutor.h"
#include "app/WorkerExecutorPool.h"
#include "whiteboard/items/PainterMailbox.h"
#include "whiteboard/painters/ImagePainter.h"

ImageItem::ImageItem(QQuickItem* parent, ImageModel* model)
    : ImageShapeItem(parent, model ? model : new ImageModel)
{
    PainterMailbox::instance();
    setPosition(m_model->position());
    setSize(m_model->size());
}

ImageItem::~ImageItem()
{
    if (const std::shared_ptr<ItemPainter> made = existingPainter())
        PainterMailbox::instance().unregisterItem(made.get());
}

std::shared_ptr<ItemPainter> ImageItem::createItemPainter()
{
    auto self = std::make_shared<std::weak_ptr<ItemPainter>>();
    auto made = std::make_shared<ImagePainter>(PainterMailbox::notifierFor(self));
    *self = made;
    PainterMailbox::instance().registerItem(made.get(), this);
    return made;
}

void ImageItem::connectModel()
{
    ImageShapeItem::connectModel();
    if (!m_model)
        return;
    connect(m_model, &ImageModel::imageLoaded, this, [this] {
        _loadPicture();
        requestSynchronize();
    });
    connect(m_model, &ShapeModel::sizeChanged, this, [this] { requestSynchronize(); });
    _loadPicture();
}

void ImageItem::_loadPicture()
{
    if (!m_model || !m_model->isLoaded() || m_model->picture().isEmpty())
        return;
    const auto image = std::static_pointer_cast<ImagePainter>(painter());
    const quint64 serial = ++m_loadSerial;
    image->beginLoad(serial);
    WorkerExecutor* worker = WorkerExecutorPool::instance().acquire();
    // The task shares the painter, not the item; the worker goes back once it has run.
    worker->post([image, file = m_model->picture(), serial, worker] {
        image->decode(file, serial);
        WorkerExecutorPool::instance().release(worker);
    });
}

ShapeDrawData ImageItem::drawData() const
{
    ShapeDrawData data = ImageShapeItem::drawData();
    data.loaded = m_model && m_model->isLoaded() && !m_model->picture().isEmpty();
    return data;
}

void ImageItem::painterNotified()
{
    update();
}
