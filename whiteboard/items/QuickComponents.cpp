#include "whiteboard/items/QuickComponents.h"

#include "app/Logging.h"

#include <QCoreApplication>
#include <QHash>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

namespace {

QQmlEngine* privateEngine()
{
    // Kept for the life of the process, like the items it makes.
    static QQmlEngine* engine = [] {
        return new QQmlEngine(QCoreApplication::instance());
    }();
    return engine;
}

QQuickItem* create(const char* name, const QByteArray& qml, QQuickItem* parent)
{
    static QHash<QByteArray, QQmlComponent*> components;
    QQmlComponent*& component = components[QByteArray(name)];
    if (!component) {
        component = new QQmlComponent(privateEngine(), privateEngine());
        // A resource address: local, so the component is ready at once, and no folder of files
        // beside it can be imported.
        component->setData(qml, QUrl(QStringLiteral("qrc:/tessary-private/") + QString::fromLatin1(name) + QStringLiteral(".qml")));
        if (!component->isReady())
            LOG_WARN << "The item" << name << "cannot be made:" << component->errorString();
    }
    if (!component->isReady())
        return nullptr;
    QObject* object = component->beginCreate(privateEngine()->rootContext());
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item) {
        delete object;
        return nullptr;
    }
    item->setParentItem(parent);
    item->setParent(parent);
    component->completeCreate();
    return item;
}

} // namespace

namespace QuickComponents {

QQuickItem* createText(QQuickItem* parent)
{
    return create("ShapeText",
                  "import QtQuick 2.15\n"
                  "Text { textFormat: Text.RichText; wrapMode: Text.Wrap; anchors.fill: parent; anchors.margins: 18 }\n",
                  parent);
}

QQuickItem* createEffectSource(QQuickItem* parent)
{
    return create("BoardCacheLayer",
                  "import QtQuick 2.15\n"
                  "ShaderEffectSource { hideSource: true; live: true; smooth: true }\n",
                  parent);
}

} // namespace QuickComponents
