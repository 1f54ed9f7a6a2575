#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QSharedPointer>
#include <QMetaType>
#include <QString>

namespace Plovant {

// One item (shape) of a board; content is the shape's JSON text.
class BoardItem
{
public:
    static QSharedPointer<BoardItem> parseFromJson(const QByteArray& json);
    // The same for an element of a board's "items"; one that is no object reads as {}.
    static QSharedPointer<BoardItem> parseFromJsonValue(const QJsonValue& element);

    QString uuid() const { return m_uuid; }
    QString content() const { return m_content; }
    qint64 creationTs() const { return m_creationTs; }
    qint64 lastModificationTs() const { return m_lastModificationTs; }
    void setUuid(const QString& value) { m_uuid = value; }
    void setContent(const QString& value) { m_content = value; }
    void setCreationTs(qint64 value) { m_creationTs = value; }
    void setLastModificationTs(qint64 value) { m_lastModificationTs = value; }

private:
    QString m_uuid;
    QString m_content;
    qint64 m_creationTs = 0;
    qint64 m_lastModificationTs = 0;
};

} // namespace Plovant

Q_DECLARE_METATYPE(Plovant::BoardItem)
