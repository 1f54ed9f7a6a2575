#pragma once

#include <QByteArray>

class QQuickItem;

// Qt Quick's own items (the text of the text boxes, the board cache's layer), made from small
// components of a private QML engine: the items need no context of the screens, and the engine
// stays apart from the one that loads the interface.
namespace QuickComponents {

// A rich-text Text item that fills parent within the text frame's margin. GUI thread. Give it
// only text that loads nothing (SafeRichText).
QQuickItem* createText(QQuickItem* parent);
// A ShaderEffectSource child of parent. GUI thread.
QQuickItem* createEffectSource(QQuickItem* parent);

} // namespace QuickComponents
