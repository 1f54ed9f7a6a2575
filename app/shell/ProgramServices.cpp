#include "app/shell/ProgramServices.h"

#include "app/AppConfiguration.h"
#include "app/StandardPaths.h"
#include "canvas/realtime/SocketIOClient.h"
#include "hub/MessengerSettings.h"
#include "whiteboard/shapes/ImageCache.h"

#include "app/Logging.h"

#include <QApplication>
#include <QQmlContext>

namespace {

// The start-up log says which of the hub's objects the interface finds on its context.
void reportPublished(QQmlContext* context, std::initializer_list<const char*> names)
{
    QStringList found;
    QStringList missing;
    for (const char* name : names)
        (context->contextProperty(QLatin1String(name)).isValid() ? found : missing).append(QLatin1String(name));
    LOG_INFO << "Hub objects for the interface:" << found.join(QLatin1String(", "));
    if (!missing.isEmpty())
        LOG_WARN << "Hub objects missing from the interface:" << missing.join(QLatin1String(", "));
}

SocketIOClient::Settings realTimeSettings(const AppConfiguration& configuration)
{
    SocketIOClient::Settings settings = SocketIOClient::Settings::fromConfiguration(configuration);
    settings.connectWithFirstRoom = true;
    return settings;
}

} // namespace

ProgramServices::ProgramServices(QApplication& application, AppConfiguration& configuration, QQmlContext* context,
                                 bool h264HardwareSupported)
    : m_rtcLayer(h264HardwareSupported)
    , m_hubSignaling(&m_messenger, configuration.hubId())
    , m_callBridge(&m_hubSignaling, &configuration)
    , m_proxyControl(configuration)
    , m_hubServiceManager(&configuration)
    , m_volumeControl(configuration)
    , m_mediaControl(configuration)
    , m_networkControl(configuration)
    , m_plovantAPI(Plovant::ClientSettings::fromConfiguration(configuration))
    , m_persistence(&m_plovantAPI)
    , m_recentList(context, applicationDataFolder())
    , m_hubConnectionManager(&configuration, &m_plovantAPI, &m_messenger, &m_callBridge, &m_recentList, &m_networkControl)
    , m_workspacesList(context, &m_hubConnectionManager, &m_persistence)
    , m_pictureDownloader(Plovant::ClientSettings::fromConfiguration(configuration), &ImageCache::instance())
    , m_realTimeClient(realTimeSettings(configuration))
    , m_canvasManager(configuration, &m_realTimeClient)
    , m_nativeEventFilter(&m_canvasManager)
{
    // Every request of the program goes through the configured proxy, the REST client's first.
    context->setContextProperty(QStringLiteral("PROXY_CONTROL"), &m_proxyControl);
    m_proxyControl.applySettings(false);
    context->setContextProperty(QStringLiteral("PROXY_HELPER"), &m_proxyHelper);
    context->setContextProperty(QStringLiteral("hubServiceManager"), &m_hubServiceManager);
    HubServiceManager::removeDownloadedInstallers();
    context->setContextProperty(QStringLiteral("VOLUME_CONTROL"), &m_volumeControl);
    context->setContextProperty(QStringLiteral("MEDIA_CONTROL"), &m_mediaControl);
    context->setContextProperty(QStringLiteral("NETWORK_CONTROL"), &m_networkControl);
    MessengerSettings::apply(m_messenger, configuration);
    // Every sign-in's token goes to the real-time channel and the release service too.
    SocketIOClient* realTime = &m_realTimeClient;
    m_hubConnectionManager.addApiTokenHolder([realTime](const QString& token) { realTime->setApiToken(token); });
    HubServiceManager* hubService = &m_hubServiceManager;
    m_hubConnectionManager.addApiTokenHolder([hubService](const QString& token) { hubService->setToken(token); });
    context->setContextProperty(QStringLiteral("hubConnectionManager"), &m_hubConnectionManager);
    // Negotiation goes to, and is taken from, the hub of the controller's call.
    QObject::connect(&m_hubConnectionManager, &HubConnectionManager::callhubidOtherpeerChanged, &m_hubSignaling,
                     &HubSignaling::onCallhubidOtherpeerChanged);
    context->setContextProperty(QStringLiteral("HUB_SIGNALING"), &m_hubSignaling);
    context->setContextProperty(QStringLiteral("WEBRTC_CONNECTION"), &m_callBridge);
    m_workspacesList.setOwnHubId(configuration.hubId());
    context->setContextProperty(QStringLiteral("WORKSPACES_LIST_CONTROL"), &m_workspacesList);
    m_canvasManager.setPersistence(&m_persistence);
    m_canvasManager.setPictureDownloader(&m_pictureDownloader);
    context->setContextProperty(QStringLiteral("CANVAS_MANAGER"), &m_canvasManager);
    context->setContextProperty(QStringLiteral("RECENTS_LIST_CONTROL"), &m_recentList);
    m_documentSortProxy.setDocumentModelList(&m_documentList);
    m_documentList.setSortProxy(&m_documentSortProxy);
    context->setContextProperty(QStringLiteral("DOCUMENT_MODEL_LIST"), &m_documentSortProxy);
    m_hubConnectionManager.setDocumentModelList(&m_documentList);
    connectCanvasManager();
    context->setContextProperty(QStringLiteral("DRIVES_MODEL"), &m_drivesModel);
    context->setContextProperty(QStringLiteral("DEVICE_WATCHER"), &m_driveWatcher);
    QObject::connect(&m_driveWatcher, &DriveWatcher::deviceAdded, &m_drivesModel, &DrivesListModel::reload);
    QObject::connect(&m_driveWatcher, &DriveWatcher::deviceRemoved, &m_drivesModel, &DrivesListModel::reload);
    m_driveWatcher.start();
    reportPublished(context, { "hubConnectionManager", "HUB_SIGNALING", "WEBRTC_CONNECTION", "WORKSPACES_LIST_CONTROL", "WORKSPACES_LIST_MODEL", "RECENTS_LIST_CONTROL",
                               "RECENTS_LIST_MODEL", "DOCUMENT_MODEL_LIST", "DRIVES_MODEL", "DEVICE_WATCHER" });
    application.installEventFilter(&m_nativeEventFilter);
}

void ProgramServices::openServiceConnection()
{
    m_plovantAPI.openServiceConnection();
}

void ProgramServices::startSignIn()
{
    m_hubConnectionManager.login();
}

ProgramServices::~ProgramServices() = default;

// Other hubs' changes and the loss of the service connections reach the open board, and so do
// the workspace list's events about the open workspace.
void ProgramServices::connectCanvasManager()
{
    HubConnectionManager* hub = &m_hubConnectionManager;
    CanvasManager* canvas = &m_canvasManager;
    QObject::connect(hub, &HubConnectionManager::itemCreated, canvas, &CanvasManager::onPersistenceItemCreated);
    QObject::connect(hub, &HubConnectionManager::itemUpdated, canvas, &CanvasManager::onPersistenceItemUpdated);
    QObject::connect(hub, &HubConnectionManager::itemDeleted, canvas, &CanvasManager::onPersistenceItemDeleted);
    QObject::connect(hub, &HubConnectionManager::undoRedoStatus, canvas, &CanvasManager::onUndoRedoStatus);
    QObject::connect(hub, &HubConnectionManager::servicesConnectionError, canvas, &CanvasManager::onServiceConnectionError);
    WorkspacesListControl* list = &m_workspacesList;
    QObject::connect(list, &WorkspacesListControl::workspaceNameChanged, canvas, &CanvasManager::onWorkspaceNameChanged);
    QObject::connect(list, &WorkspacesListControl::workspaceSaved, canvas, &CanvasManager::onWorkspaceSaved);
    QObject::connect(list, &WorkspacesListControl::workspaceDeleted, canvas, &CanvasManager::onWorkspaceDeleted);
    QObject::connect(list, &WorkspacesListControl::hubJoined, canvas, &CanvasManager::onHubJoined);
    QObject::connect(list, &WorkspacesListControl::hubLeft, canvas, &CanvasManager::onHubLeft);
}
