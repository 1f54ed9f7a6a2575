/*
 * Reads the mount table on each call and keeps nothing but its path.
 */
#include "hub/DrivesListModel.h"

DrivesListModel::DrivesListModel(const QString& mountInfoPath, QObject* parent)
    : QObject(parent)
    , m_path(mountInfoPath)
{
}

QStringList DrivesListModel::model() const
{
    return MountTable::drives(m_path);
}

void DrivesListModel::reload()
{
    emit modelChanged();
}
