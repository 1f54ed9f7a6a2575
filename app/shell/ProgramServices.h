#pragma once

#include "app/shell/HubNativeEventFilter.h"
#include "canvas/CanvasManager.h"
#include "canvas/persistence/PlovantPersintenceAPI.h"
#include "canvas/realtime/SocketIOClient.h"
#include "hub/DocumentModelList.h"
#include "hub/DocumentSortProxyModel.h"
#include "hub/DriveWatcher.h"
#include "hub/DrivesListModel.h"
#include "hub/HubConnectionManager.h"
#include "hub/RecentListControl.h"
#include "hub/WorkspacesListControl.h"
#include "whiteboard/shapes/PictureDownloader.h"
#include "network/NetworkControl.h"
#include "network/proxy/ProxyControl.h"
#include "network/proxy/ProxyHelper.h"
#include "network/rest/PlovantAPI.h"
#include "network/update/HubServiceManager.h"
#include "rtc/MediaControl.h"
#include "rtc/HubSignaling.h"
#include "rtc/VolumeControl.h"
#include "rtc/WebrtcConnection.h"
#include "webrtc-sdk/src/kvrtc.h"
#include "xmpp/XMPPMessenger.h"

class AppConfiguration;
class QApplication;
class QQmlContext;

// The long-lived objects of the running program. They are built in the order in which they
// depend on one another, each handed the objects it needs, and published to the interface where
// it uses them; they are destroyed in the reverse order, before the QML engine that refers to
// them. A subsystem adds its objects here, as members at their place in that order.
class ProgramServices
{
public:
    // The configuration outlives these objects; the context is the QML engine's root context.
    // h264HardwareSupported: the hardware codec probe's answer, which decides the calls' codecs.
    ProgramServices(QApplication& application, AppConfiguration& configuration, QQmlContext* context,
                    bool h264HardwareSupported = false);
    ~ProgramServices();
    ProgramServices(const ProgramServices&) = delete;
    ProgramServices& operator=(const ProgramServices&) = delete;

    // The secure connection to the cloud service, set up while the interface loads so that the
    // sign-in finds it ready.
    void openServiceConnection();
    // The hub's REST sign-in, asked for before the interface is built. The request's body reaches
    // Qt's HTTP thread (through the GUI thread) in the first turn of the event loop, ahead of the
    // window's first frame, which holds the GUI thread while the software renderer compiles its
    // shaders; the answer is then waiting when that frame is done. The interface's own sign-in
    // joins this one.
    void startSignIn();

private:
    void connectCanvasManager();

    // The XMPP connection, through which the hub controller talks to other hubs and the hub
    // server, and whose events (other hubs' changes) reach the canvas manager.
    XMPPMessenger m_messenger;
    // The media layer: devices, camera capture and the main loop of the media pipelines. Before
    // everything else of the media, as calls are built on it; last of them to stop.
    kvrtc::RtcLayer m_rtcLayer;
    // A call's negotiation data to and from the call's peer over the messenger (HUB_SIGNALING),
    // and the call bridge that carries the call's media (WEBRTC_CONNECTION); the bridge ends a
    // call still running before the transport and the media layer go.
    HubSignaling m_hubSignaling;
    WebrtcConnection m_callBridge;
    // The process-wide proxy, applied from the settings at once (PROXY_CONTROL), and its type names.
    ProxyControl m_proxyControl;
    ProxyHelper m_proxyHelper;
    // The hub's identity and the software updater (hubServiceManager).
    HubServiceManager m_hubServiceManager;
    // The system volume, applied from the settings at once (VOLUME_CONTROL), and the stored media
    // device choices (MEDIA_CONTROL).
    VolumeControl m_volumeControl;
    MediaControl m_mediaControl;
    // Whether the hub is online (NETWORK_CONTROL).
    NetworkControl m_networkControl;
    // The cloud service's REST client; the board synchronisation and the hub controller share it.
    Plovant::PlovantAPI m_plovantAPI;
    // The boards' persistence over that client, and the owner of the open board (CANVAS_MANAGER).
    PlovantPersintenceAPI m_persistence;
    // The hubs recently talked to (RECENTS_LIST_CONTROL, RECENTS_LIST_MODEL), for the hub controller
    // and the call, invite and join screens.
    RecentListControl m_recentList;
    // The hub controller (hubConnectionManager): sign-in, the service connections, calls, joins,
    // invitations and file presentations.
    HubConnectionManager m_hubConnectionManager;
    // The workspaces the hub knows (WORKSPACES_LIST_CONTROL, WORKSPACES_LIST_MODEL).
    WorkspacesListControl m_workspacesList;
    // The open workspace's documents, which the hub controller fills, and the sorted view of them
    // that the document panel shows (DOCUMENT_MODEL_LIST).
    DocumentModelList m_documentList;
    DocumentSortProxyModel m_documentSortProxy;
    // Fetches the stored pictures of the boards from the service's host only.
    PictureDownloader m_pictureDownloader;
    // The real-time channel of the open board's room; it connects once the first board opens.
    SocketIOClient m_realTimeClient;
    CanvasManager m_canvasManager;
    // The file chooser's drives (DRIVES_MODEL) and their arrivals and departures (DEVICE_WATCHER).
    DrivesListModel m_drivesModel;
    DriveWatcher m_driveWatcher;
    // Keeps pen, fingers and mouse apart on the board; last, as it looks at every input event.
    // It drives the board once a board object exists.
    HubNativeEventFilter m_nativeEventFilter;
};
