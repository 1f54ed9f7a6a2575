#pragma once

#include <QObject>
#include <QString>

// One hub (id and name) that has a board or a document open. Used as a value: the canvas model
// keeps a list of them and hands copies to QML.
class DocumentModelPresences : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString hubId READ hubId WRITE setHubId NOTIFY hubIdChanged)
    Q_PROPERTY(QString hubName READ hubName WRITE setHubName NOTIFY hubNameChanged)

public:
    explicit DocumentModelPresences(QObject* parent = nullptr);
    DocumentModelPresences(const QString& hubId, const QString& hubName, QObject* parent = nullptr);
    // Copies carry the values only, never the parent.
    DocumentModelPresences(const DocumentModelPresences& other);
    DocumentModelPresences& operator=(const DocumentModelPresences& other);

    QString hubId() const { return m_hubId; }
    void setHubId(const QString& hubId);
    QString hubName() const { return m_hubName; }
    void setHubName(const QString& hubName);

signals:
    void hubIdChanged();
    void hubNameChanged();

private:
    QString m_hubId;
    QString m_hubName;
};
