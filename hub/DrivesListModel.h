#pragma once

#include "hub/MountTable.h"

#include <QObject>
#include <QString>
#include <QStringList>

// The drives the file chooser offers (DRIVES_MODEL): the mount points of the mounted drives
// (MountTable::isDrive), read afresh on every read of model. reload() tells bindings to read it
// again, as the chooser does when it opens and when a drive comes or goes.
class DrivesListModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList model READ model NOTIFY modelChanged)

public:
    explicit DrivesListModel(const QString& mountInfoPath = MountTable::selfMountInfo, QObject* parent = nullptr);

    QStringList model() const;
    Q_INVOKABLE void reload();

signals:
    void modelChanged();

private:
    QString m_path;
};
