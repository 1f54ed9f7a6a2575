#pragma once

#include "app/AppConfiguration.h"
#include "hub/DocumentModelList.h"
#include "hub/RecentListControl.h"
#include "network/NetworkControl.h"
#include "network/rest/PlovantAPI.h"
#include "xmpp/XMPPMessenger.h"

#include <QJsonArray>
#include <QJsonObject>

#include <functional>
#include <memory>

class CallBridge;
class HubConnectionManager;

// Each line of the standard input as it comes; the application quits when the input closes.
void readStandardInputLines(const std::function<void(const QByteArray&)>& onLine);

// What a driver program needs to run a hub as a process of its own (hub_driver, call_hub_driver):
// the parts of the hub controller as start-up builds them (its settings file and data folder, the
// REST client, the messenger, the recent hubs, the connectivity object and the document list),
// and the drivers' line protocol: commands, one JSON object a line on the standard input; on the
// standard output "READY", then "EVENT " and a JSON object a line.
class DriverHub
{
public:
    DriverHub(const QString& settingsFile, const QString& dataFolder);
    ~DriverHub();
    DriverHub(const DriverHub&) = delete;
    DriverHub& operator=(const DriverHub&) = delete;

    AppConfiguration& settings() { return m_settings; }
    XMPPMessenger& messenger() { return m_messenger; }
    Plovant::PlovantAPI& api() { return m_api; }

    // The controller over the bridge; the caller keeps it, and the bridge must outlive it.
    std::unique_ptr<HubConnectionManager> makeController(CallBridge* bridge);
    // Accepts an incoming call as soon as it rings (callReceived comes before the status rings).
    static void acceptIncomingCalls(HubConnectionManager& controller);

    // Writes each signal of the controller as an event ({"signal", "args", "ns", "status": [call,
    // workspace, invitation, file invitation]}), then "READY"; hands each command to handle, a
    // command it does not take being reported as {"refused": <command>}; returns when the input
    // closes, signed out of the messenger.
    int run(HubConnectionManager& controller, const std::function<bool(const QJsonObject&)>& handle);

    static void writeEvent(const QJsonObject& event);
    // Calls the invokable with that name and as many arguments, each converted to its parameter's type.
    static bool invoke(QObject* target, const QString& name, const QJsonArray& args);

private:
    AppConfiguration m_settings;
    XMPPMessenger m_messenger;
    Plovant::PlovantAPI m_api;
    RecentListControl m_recent;
    NetworkControl m_network;
    DocumentModelList m_documents;
};
