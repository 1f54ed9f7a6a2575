#pragma once

#include <QString>

namespace xmpp {

// Whether two XMPP addresses name the same entity, as XMPP compares them: the local part and the
// domain without regard to case (servers deliver them in lower case, the hub server may write
// them otherwise), the resource exactly. No address matches an empty one. Every check of who
// sent a stanza compares through this.
bool sameAddress(const QString& a, const QString& b);

} // namespace xmpp
