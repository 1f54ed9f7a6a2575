#pragma once

#include "canvas/models/CanvasModel.h"

#include <QList>
#include <QObject>
#include <QUuid>

class PersistenceAPI;

// The open board's canvas model bound to the persistence: each change goes into the model and,
// when the caller asks it to notify, to the persistence too. Owns its canvas model. A change of
// an item the service has not confirmed yet (no external id) is never sent with an empty id:
// the caller learns which ones were held back and sends them once the id is known.
class SharedModel : public QObject
{
    Q_OBJECT

public:
    SharedModel(PersistenceAPI* persistence, CanvasModel* model, QObject* parent = nullptr);
    ~SharedModel() override;

    void addItem(CanvasItem* item, bool notify);
    // False when the item has no external id yet: stored locally, nothing sent.
    bool updateItem(CanvasItem* item, bool notify);
    // With notify, sends the stored items that have an external id in one request; returns the
    // uuids of the stored ones held back for lack of one.
    QList<QUuid> updateItems(const QList<CanvasItem*>& items, bool notify);
    // False when the item had no external id: removed locally, nothing sent.
    bool removeItem(const QUuid& id, bool notify);
    // Removes the stored ids; with notify, deletes those with an external id in one request and
    // returns the uuids of the removed ones that had none.
    QList<QUuid> removeItems(const QList<QUuid>& ids, bool notify);
    // Removes every item, deleting the stored ones at the service one by one.
    void clear();

    bool contains(const QUuid& id) const;
    QString workspaceId() const;
    QString boardId() const;
    QString name() const;
    CanvasModel* model() const { return m_model; }

signals:
    void itemAdded(CanvasItem* item);
    void itemDeleted(QUuid itemId);

private:
    PersistenceAPI* m_persistence;
    CanvasModel* m_model;
};
