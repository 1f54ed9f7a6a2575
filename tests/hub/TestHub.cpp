/*
 * Puts together a hub whose parts TestHub owns and whose controller reaches them by raw pointer,
 * so the parts are made first and the controller last. Construction does not sign in; signIn()
 * does that, and the destructor ends the session if one is still open.
 */
#include "tests/hub/TestHub.h"

#include "hub/MessengerSettings.h"
#include "network/NetworkControl.h"
#include "network/rest/ClientSettings.h"

#include <QSignalSpy>

TestHub::TestHub(HubPeers& peers, const TestHubAccount& hub, ManualClock* clock, const QVariantMap& extraSettings,
                 bool withNetworkControl)
    : account(hub)
{
    settings = std::make_unique<AppConfiguration>(peers.writeSettings(hub, folder.path(), extraSettings));
    api = std::make_unique<Plovant::PlovantAPI>(Plovant::ClientSettings::fromConfiguration(*settings));
    messenger = std::make_unique<XMPPMessenger>();
    MessengerSettings::apply(*messenger, *settings);
    messenger->setClock(clock);
    bridge = std::make_unique<FakeCallBridge>();
    recent = std::make_unique<RecentListControl>(nullptr, folder.path());
    if (withNetworkControl)
        network = std::make_unique<NetworkControl>(*settings);
    documents = std::make_unique<DocumentModelList>();
    // network.get() is null here unless withNetworkControl was set.
    controller = std::make_unique<HubConnectionManager>(settings.get(), api.get(), messenger.get(), bridge.get(),
                                                        recent.get(), network.get());
    controller->setDocumentModelList(documents.get());
    controller->setClock(clock);
}

TestHub::~TestHub()
{
    // The controller holds a raw pointer to the messenger, so it goes first and is no longer there
    // when the logout runs.
    controller.reset();
    if (messenger && messenger->isConnected())
        messenger->logout();
}

bool TestHub::signIn()
{
    QSignalSpy done(controller.get(), &HubConnectionManager::loginFullDone);
    // The connection below ends with this local, so a second signIn() does not call xmppConnect
    // twice.
    QObject context;
    QObject::connect(controller.get(), &HubConnectionManager::loginOk, &context, [this] { controller->xmppConnect(); });
    controller->login();
    return done.wait(15000) && controller->isConnectedToXMPPServers();
}
