#pragma once

// Values every hub shares with the XMPP server and the hub server. The namespaces are fixed
// strings of the wire format; the host and domain are the defaults of the "xmpp/" settings and
// stay under the reserved ".test" domain so that a build that was never provisioned talks to
// nobody.
namespace xmpp {

// Default namespace of the "hub-signaling" wrapper of every hub-to-hub stanza.
inline constexpr char kHubSignalingNamespace[] = "https://signaling.brindlewick.test/ns/hub-signaling";
// Default namespace of the "hub" wrapper of every stanza exchanged with the hub server.
inline constexpr char kHubNamespace[] = "https://hub.brindlewick.test/ns/hub";

inline constexpr char kDefaultHost[] = "xmpp.tessary.test";
inline constexpr char kDefaultDomain[] = "xmpp.tessary.test";

// The hub server is the component "hub." followed by the XMPP domain.
inline constexpr char kHubComponentPrefix[] = "hub.";

} // namespace xmpp
