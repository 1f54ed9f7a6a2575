#include "whiteboard/items/QuickComponents.h"

#include "app/Logging.h"

#include <QCoreApplication>
#include <QHash>
#include <QQmlAbstractUrlInterceptor>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

namespace {

// Lets the engine load the QtQuick module it needs and nothing an item's content refers to.
class RefusingInterceptor : public QQmlAbstractUrlInterceptor
{
public:
    QUrl intercept(const QUrl& url, DataType type) override
    {
        if (type == UrlString)
            return QUrl();
        return url;
    }
};

QQmlEngine* privateEngine()
{
    // Kept for the life of the process, like the items it makes.
    static QQmlEngine* engine = [] {
        auto* made = new QQmlEngine(QCoreApplication::instance());
        made->setUrlInterceptor(new RefusingInterceptor);
        return made;
    }();
    return engine;
}

QQuickItem* create(const char* name, const QByteArray& qml, QQuickItem* parent)
{
    static QHash<QByteArray, QQmlComponent*> components;
    QQmlComponent*& component = components[QByteArray(name)];
    if (!component) {
        component = new QQmlComponent(privateEngine(), privateEngine());
        component->setData(qml, QUrl(QStringLiteral("tessary:/") + QString::fromLatin1(name) + QStringLiteral(".qml")));
        if (component->isError())
            LOG_WARN << "The item" << name << "cannot be made:" << component->errorString();
    }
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
