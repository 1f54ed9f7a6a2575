#include "app/ApplicationIdentity.h"

#include <QCoreApplication>

namespace ApplicationIdentity {

void apply(const QString& organizationName, const QString& organizationDomain, const QString& applicationName)
{
    QCoreApplication::setOrganizationName(organizationName);
    QCoreApplication::setOrganizationDomain(organizationDomain);
    QCoreApplication::setApplicationName(applicationName);
}

void apply()
{
    apply(QLatin1String(kOrganizationName), QLatin1String(kOrganizationDomain), QLatin1String(kApplicationName));
}

} // namespace ApplicationIdentity
