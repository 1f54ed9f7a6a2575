/*
 * Each setter compares before it stores, so a change signal goes out only when the value really
 * differs and a binding that writes back the same value ends there; the constructors fill the
 * fields without any signal.
 */
#include "hub/RecentDataObject.h"

RecentDataObject::RecentDataObject(QObject* parent)
    : QObject(parent)
{
}

RecentDataObject::RecentDataObject(uint timestamp, const QString& hubName, const QString& hubId, QObject* parent)
    : QObject(parent)
    , m_timestamp(timestamp)
    , m_hubName(hubName)
    , m_hubId(hubId)
{
}

void RecentDataObject::setTimestamp(uint timestamp)
{
    if (m_timestamp == timestamp)
        return;
    m_timestamp = timestamp;
    emit timestampChanged();
}

void RecentDataObject::setHubName(const QString& hubName)
{
    if (m_hubName == hubName)
        return;
    m_hubName = hubName;
    emit hubNameChanged();
}

void RecentDataObject::setHubId(const QString& hubId)
{
    if (m_hubId == hubId)
        return;
    m_hubId = hubId;
    emit hubIdChanged();
}
