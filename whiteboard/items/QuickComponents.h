#pragma once

#include <QByteArray>

class QQuickItem;

// Qt Quick's own items (the text of the text boxes, the board cache's layer), made from small
// components of a private QML engine that resolves no address an item's content names: the rich
// text of a board item comes from other hubs, and an image or link in it must not make this
// program read a file or fetch anything.
namespace QuickComponents {

// A rich-text Text item that fills parent within the text frame's margin. GUI thread.
QQuickItem* createText(QQuickItem* parent);
// A ShaderEffectSource child of parent. GUI thread.
QQuickItem* createEffectSource(QQuickItem* parent);

} // namespace QuickComponents
