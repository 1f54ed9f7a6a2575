/*
 * Implements the value object for one hub and the helpers for maps of them. The setters signal a
 * change only when the value differs, and updateFrom runs through them. Maps are filled with
 * ownedCopy objects and emptied by release.
 */
#include "canvas/models/HubPresence.h"

#include <QQmlEngine>

HubPresence::HubPresence(QObject* parent)
    : QObject(parent)
{
}

HubPresence::HubPresence(const HubPresence& other, QObject* parent)
    : QObject(parent)
    , m_hubId(other.m_hubId)
    , m_hubName(other.m_hubName)
    , m_activeBoard(other.m_activeBoard)
{
}

void HubPresence::setHubId(const QString& hubId)
{
    if (m_hubId == hubId)
        return;
    m_hubId = hubId;
    emit hubIdChanged();
}

void HubPresence::setHubName(const QString& hubName)
{
    if (m_hubName == hubName)
        return;
    m_hubName = hubName;
    emit hubNameChanged();
}

void HubPresence::setActiveBoard(int position)
{
    if (m_activeBoard == position)
        return;
    m_activeBoard = position;
    emit activeBoardChanged();
}

void HubPresence::updateFrom(const HubPresence& other)
{
    // Each signal goes out before the next value is set, so a slot on hubIdChanged still sees the
    // old name.
    setHubId(other.m_hubId);
    setHubName(other.m_hubName);
    setActiveBoard(other.m_activeBoard);
}

HubPresence* HubPresence::ownedCopy(const HubPresence& other)
{
    auto* copy = new HubPresence(other);
    // Otherwise the QML engine could garbage-collect a parentless object that the map still points
    // to.
    QQmlEngine::setObjectOwnership(copy, QQmlEngine::CppOwnership);
    return copy;
}

namespace presences {

void registerTypes()
{
    static const bool registered = [] {
        qRegisterMetaType<PresencesMap>("PresencesMap");
        qRegisterMetaType<HubPresence*>();
        return true;
    }();
    Q_UNUSED(registered)
}

QVariantList toQml(const PresencesMap& map)
{
    QVariantList list;
    for (HubPresence* presence : map)
        list.append(QVariant::fromValue(presence));
    return list;
}

void release(PresencesMap& map)
{
    // Deferred deletion lets slots that are still running finish with the object.
    for (HubPresence* presence : map)
        if (presence)
            presence->deleteLater();
    map.clear();
}

} // namespace presences
