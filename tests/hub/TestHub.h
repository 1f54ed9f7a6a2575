#pragma once

#include "app/AppConfiguration.h"
#include "hub/DocumentModelList.h"
#include "hub/HubConnectionManager.h"
#include "hub/RecentListControl.h"
#include "network/rest/PlovantAPI.h"
#include "tests/hub/FakeCallBridge.h"
#include "tests/hub/HubPeers.h"
#include "xmpp/XMPPMessenger.h"

#include <QTemporaryDir>

#include <memory>

class ManualClock;
class NetworkControl;

// A hub of the tests in this process: the controller as start-up builds it (its own settings
// file and data folder, a REST client, a messenger, the recent hubs and the document list) with
// a fake call bridge, against the test peers. Its time-outs run on the clock given.
class TestHub
{
public:
    TestHub(HubPeers& peers, const TestHubAccount& account, ManualClock* clock = nullptr,
            const QVariantMap& extraSettings = QVariantMap(), bool withNetworkControl = false);
    ~TestHub();

    // Signs in as the screens do (login, then xmppConnect on loginOk) and waits for loginFullDone.
    bool signIn();

    const TestHubAccount account;
    QTemporaryDir folder;
    std::unique_ptr<AppConfiguration> settings;
    std::unique_ptr<Plovant::PlovantAPI> api;
    std::unique_ptr<XMPPMessenger> messenger;
    std::unique_ptr<FakeCallBridge> bridge;
    std::unique_ptr<RecentListControl> recent;
    std::unique_ptr<NetworkControl> network;
    std::unique_ptr<DocumentModelList> documents;
    std::unique_ptr<HubConnectionManager> controller;
};
