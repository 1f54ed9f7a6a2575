#pragma once

class AppConfiguration;
class XMPPMessenger;

// The messenger's part of the settings file: the CAs of private deployments
// ("rest/caCertificates"), trusted for the XMPP server as for the REST service, and the proxy.
// The XMPP connection goes through the application's proxy like every other connection; when
// that proxy asks for credentials it gets those of "proxy/user" and "proxy/password" (read at
// that moment), and only the proxy the hub is configured with gets them.
class MessengerSettings
{
public:
    // The configuration outlives the messenger.
    static void apply(XMPPMessenger& messenger, const AppConfiguration& configuration);
};
