#pragma once

#include <QMetaMethod>
#include <QObject>
#include <QStringList>

// The names of the signals a model emits, in the order they arrive.
class SignalLog : public QObject
{
    Q_OBJECT

public:
    explicit SignalLog(QObject* model)
    {
        const QMetaMethod slot = staticMetaObject.method(staticMetaObject.indexOfSlot("record()"));
        const QMetaObject* meta = model->metaObject();
        for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
            if (meta->method(i).methodType() == QMetaMethod::Signal)
                connect(model, meta->method(i), this, slot);
        }
    }

    QStringList names;

    QStringList sorted() const
    {
        QStringList copy = names;
        copy.sort();
        return copy;
    }

private slots:
    void record() { names << QString::fromLatin1(sender()->metaObject()->method(senderSignalIndex()).name()); }
};
