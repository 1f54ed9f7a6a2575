#include "network/rest/records/HubDataObject.h"

namespace Plovant {

HubDataObject::HubDataObject(const QString& id, const QString& name, QObject* parent)
    : QObject(parent)
    , m_id(id)
    , m_name(name)
{
}

} // namespace Plovant
