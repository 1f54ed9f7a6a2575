#pragma once

#include <QObject>
#include <QString>

class QJSEngine;
class QQmlEngine;

// The rich text of a board item as the interface may show it (QML singleton RichTextFilter of
// "Moxel" 1.0). A text box's text comes from other hubs, and Qt Quick's text editor loads every
// picture and style sheet that rich text names, from the network or any local file; the editor
// shows the text through this filter, which keeps the text and its formatting without them.
class RichTextFilter : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    static void registerQmlType();

    Q_INVOKABLE QString withoutResources(const QString& html) const;

private:
    static QObject* _create(QQmlEngine* engine, QJSEngine* scriptEngine);
};
