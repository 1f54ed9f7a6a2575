#include "whiteboard/shapes/TextModel.h"

#include "app/Logging.h"
#include "whiteboard/shapes/ColorTable.h"
#include "whiteboard/shapes/ShapeJson.h"
#include "whiteboard/shapes/TextShapeFrameCreator.h"

namespace {

const QLatin1String textKey("text");
// All lower case, unlike the common keys.
const QLatin1String backgroundColorKey("backgroundcolor");

} // namespace

TextModel::TextModel(QObject* parent)
    : ShapeModel(parent)
    , m_text(QStringLiteral(" "))
    , m_backgroundColor(ColorTable::textBackgroundColor)
    , m_frameCreator(new TextShapeFrameCreator(this))
{
    setType(MoxelTypes::Text);
}

void TextModel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
}

void TextModel::setBackgroundColor(const QColor& color)
{
    if (color == m_backgroundColor)
        return;
    m_backgroundColor = color;
    emit backgroundColorChanged();
}

void TextModel::addPoint(const QPointF& point)
{
    m_frameCreator->addPoint(point);
}

void TextModel::toJson(QJsonObject& json) const
{
    ShapeModel::toJson(json);
    json.insert(textKey, m_text);
    json.insert(backgroundColorKey, ShapeJson::colorValue(m_backgroundColor));
}

bool TextModel::fromShapeData(const ShapeData& data)
{
    if (data.textTooLong) {
        LOG_WARN << "Shape" << data.uuid << "refused, text longer than" << ShapeJson::maxTextLength << "characters";
        return false;
    }
    if (!ShapeModel::fromShapeData(data))
        return false;
    m_text = data.text;
    m_backgroundColor = ShapeJson::color(data.backgroundColor);
    return true;
}

void TextModel::emitAllChanged()
{
    ShapeModel::emitAllChanged();
    emit textChanged();
    emit backgroundColorChanged();
}

void TextModel::toVariantMap(QVariantMap& map) const
{
    ShapeModel::toVariantMap(map);
    map.insert(textKey, m_text);
    map.insert(backgroundColorKey, m_backgroundColor);
}

void TextModel::fromVariantMap(const QVariantMap& map, bool* ok)
{
    ShapeModel::fromVariantMap(map, ok);
    if (map.contains(textKey))
        m_text = map.value(textKey).toString();
    if (map.contains(backgroundColorKey))
        m_backgroundColor = map.value(backgroundColorKey).value<QColor>();
    if (ok)
        *ok = true;
}
