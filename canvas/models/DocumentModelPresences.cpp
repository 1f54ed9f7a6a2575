/*
 * Holds a hub's id and name in a QObject that can be copied like a value, with change signals sent
 * only when a value differs.
 */
#include "canvas/models/DocumentModelPresences.h"

DocumentModelPresences::DocumentModelPresences(QObject* parent)
    : QObject(parent)
{
}

DocumentModelPresences::DocumentModelPresences(const QString& hubId, const QString& hubName, QObject* parent)
    : QObject(parent)
    , m_hubId(hubId)
    , m_hubName(hubName)
{
}

DocumentModelPresences::DocumentModelPresences(const DocumentModelPresences& other)
    : QObject(nullptr)
    , m_hubId(other.m_hubId)
    , m_hubName(other.m_hubName)
{
}

// Assigning through the setters keeps this object's parent and connections, and its listeners hear
// only of the values that changed; assigning an object to itself changes nothing.
DocumentModelPresences& DocumentModelPresences::operator=(const DocumentModelPresences& other)
{
    setHubId(other.m_hubId);
    setHubName(other.m_hubName);
    return *this;
}

void DocumentModelPresences::setHubId(const QString& hubId)
{
    if (m_hubId == hubId)
        return;
    m_hubId = hubId;
    emit hubIdChanged();
}

void DocumentModelPresences::setHubName(const QString& hubName)
{
    if (m_hubName == hubName)
        return;
    m_hubName = hubName;
    emit hubNameChanged();
}
