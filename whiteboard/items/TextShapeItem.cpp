#include "whiteboard/items/TextShapeItem.h"

#include "whiteboard/items/QuickComponents.h"
#include "whiteboard/items/SafeRichText.h"
#include "whiteboard/painters/TextPainter.h"

#include <QTextDocumentFragment>

TextShapeItem::TextShapeItem(QQuickItem* parent, TextModel* model)
    : Shape<TextModel>(parent, model)
    , m_text(QuickComponents::createText(this))
{
}

void TextShapeItem::createDefaultModel()
{
    if (!m_model)
        m_model = new TextModel;
}

void TextShapeItem::connectModel()
{
    Shape<TextModel>::connectModel();
    if (!m_model)
        return;
    connect(m_model, &TextModel::textChanged, this, [this] { _showText(); });
    connect(m_model, &TextModel::backgroundColorChanged, this, [this] { requestSynchronize(); });
    _showText();
}

void TextShapeItem::_showText()
{
    if (m_text && m_model)
        m_text->setProperty("text", SafeRichText::withoutResources(m_model->text()));
}

QString TextShapeItem::text() const
{
    return m_model ? m_model->text() : QString();
}

void TextShapeItem::setText(const QString& text, bool notifyPersistence)
{
    if (!m_model)
        return;
    m_model->setText(text);
    emit textChanged(QString::fromLatin1(id()), notifyPersistence);
}

bool TextShapeItem::hasContent() const
{
    return m_model && !QTextDocumentFragment::fromHtml(m_model->text()).toPlainText().trimmed().isEmpty();
}

void TextShapeItem::resizeFinished(const QPointF& position, const QSizeF& size, const QString& text, bool, bool notifyPersistence)
{
    if (!m_model)
        return;
    setPosition(position);
    setSize(size);
    m_model->setText(text);
    m_lastResizeSize = size;
    emit resized(QString::fromLatin1(id()), ShapeResize(position, size), notifyPersistence);
}

ShapeDrawData TextShapeItem::drawData() const
{
    ShapeDrawData data = Shape<TextModel>::drawData();
    if (m_model)
        data.backgroundColor = m_model->backgroundColor();
    return data;
}

std::shared_ptr<ItemPainter> TextShapeItem::createItemPainter()
{
    return std::make_shared<TextPainter>();
}

void TextShapeItem::geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    Shape<TextModel>::geometryChanged(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        requestSynchronize();
}
