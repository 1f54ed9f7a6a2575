#include "network/rest/records/HubDataObject.h"

namespace Plovant {

HubDataObject::HubDataObject(const QString& id, const QString& name, QObject* parent)
    : QObject(parent)
    , m_id(id)
    , m_name(name)
{
}

void HubDataObject::setId(const QString& value)
{
    if (value == m_id)
        return;
    m_id = value;
    emit idChanged();
}

void HubDataObject::setName(const QString& value)
{
    if (value == m_name)
        return;
    m_name = value;
    emit nameChanged();
}

} // namespace Plovant
