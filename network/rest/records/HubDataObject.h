#pragma once

#include <QObject>
#include <QString>

namespace Plovant {

// A hub connected to a workspace, as an object QML can read.
class HubDataObject : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString id READ id WRITE setId NOTIFY idChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)

public:
    HubDataObject(const QString& id, const QString& name, QObject* parent = nullptr);

    QString id() const { return m_id; }
    QString name() const { return m_name; }
    // Each emits its change signal when the value changes.
    void setId(const QString& value);
    void setName(const QString& value);

signals:
    void idChanged();
    void nameChanged();

private:
    QString m_id;
    QString m_name;
};

} // namespace Plovant
