#include "xmpp/XMPPAddress.h"

namespace xmpp {

bool sameAddress(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    // The resource begins at the first "/"; the local part and the domain stand before it.
    const int slashA = a.indexOf(QLatin1Char('/'));
    const int slashB = b.indexOf(QLatin1Char('/'));
    const QStringRef bareA = slashA < 0 ? QStringRef(&a) : a.leftRef(slashA);
    const QStringRef bareB = slashB < 0 ? QStringRef(&b) : b.leftRef(slashB);
    const QStringRef resourceA = slashA < 0 ? QStringRef() : a.midRef(slashA + 1);
    const QStringRef resourceB = slashB < 0 ? QStringRef() : b.midRef(slashB + 1);
    return (slashA < 0) == (slashB < 0) && bareA.compare(bareB, Qt::CaseInsensitive) == 0 && resourceA == resourceB;
}

} // namespace xmpp
